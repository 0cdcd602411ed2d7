// SPDX-License-Identifier: GPL-3.0-or-later
// The official WebAssembly test suite through the sandbox: every command of
// the .wast files (converted to JSON and binaries by wast2json at build time)
// runs against Instance with the runner's features and limits. Modules that
// come as text (the malformed ones written in the text format) go through
// wabt's text reader first: refused there, or refused by the sandbox once
// converted. Differences from the suite's expectations are listed, each with
// its reason, in suite-differences.txt; an unlisted failure, or a listed one
// that passes, fails the test. A listed difference in a result stands for
// that command only; commands on a module that did not load, after an
// unlisted difference on it or after a call it could not make, are skipped.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <set>

#include "PluginRunner/wasmbox/wasmbox.h"
#include "tests/PluginRunner/support/WasmTestModules.h"
#include "tests/support/WatText.h"

namespace {

using wasmbox::Status;
using wasmbox::Value;
using wasmbox::ValueType;

std::optional<ValueType> suiteType(const QString& name) {
  if (name == "i32") return ValueType::i32;
  if (name == "i64") return ValueType::i64;
  if (name == "f32") return ValueType::f32;
  if (name == "f64") return ValueType::f64;
  if (name == "funcref") return ValueType::funcref;
  if (name == "externref") return ValueType::externref;
  return std::nullopt;
}

// An argument in the suite's form; nothing for a value the sandbox does not
// take (a v128, a non-null reference).
std::optional<Value> suiteArgument(const QJsonObject& arg) {
  auto type = suiteType(arg["type"].toString());
  if (!type) return std::nullopt;
  const QString text = arg["value"].toString();
  if (*type == ValueType::funcref || *type == ValueType::externref) {
    if (text != "null") return std::nullopt;
    return Value{*type, 0};
  }
  bool ok = false;
  const std::uint64_t bits = text.toULongLong(&ok);
  if (!ok) return std::nullopt;
  return Value{*type, bits};
}

// Whether `actual` is what the suite expects, NaN patterns included.
bool matches(const QJsonObject& expected, const Value& actual) {
  auto type = suiteType(expected["type"].toString());
  if (!type || *type != actual.type) return false;
  const QString text = expected["value"].toString();
  if (*type == ValueType::funcref || *type == ValueType::externref) {
    if (text == "null") return actual.bits == 0;
    return actual.bits != 0;
  }
  if (text == "nan:canonical" || text == "nan:arithmetic") {
    const bool canonical = text == "nan:canonical";
    if (*type == ValueType::f32) {
      const std::uint32_t bits = std::uint32_t(actual.bits);
      return canonical ? (bits & 0x7fffffffu) == 0x7fc00000u : (bits & 0x7fc00000u) == 0x7fc00000u;
    }
    const std::uint64_t quiet = 0x7ff8000000000000ull;
    return canonical ? (actual.bits & 0x7fffffffffffffffull) == quiet : (actual.bits & quiet) == quiet;
  }
  return text.toULongLong() == actual.bits;
}

std::vector<wasmbox::HostFunction> spectestHosts() {
  auto print = [](const char* name, std::vector<ValueType> params) {
    return wasmbox::HostFunction{
        "spectest", name, {std::move(params), {}}, [](const std::vector<Value>&, std::vector<Value>&, std::string&) {
          return true;
        }};
  };
  return {print("print", {}),
          print("print_i32", {ValueType::i32}),
          print("print_i64", {ValueType::i64}),
          print("print_f32", {ValueType::f32}),
          print("print_f64", {ValueType::f64}),
          print("print_i32_f32", {ValueType::i32, ValueType::f32}),
          print("print_f64_f64", {ValueType::f64, ValueType::f64})};
}

// The runner's features, limits and call depth, without the module shape
// caps, which most of the suite's modules are over by design.
wasmbox::Config suiteConfig() {
  wasmbox::Config config = nv::testing::runnerSandboxConfig(100000000);
  config.caps = {};
  config.tables = UINT32_MAX;
  config.memories = UINT32_MAX;
  return config;
}

struct SuiteCounts {
  int passed = 0;
  int text = 0;  // text-format modules read and judged
  int listed = 0;
  int skipped = 0;
  std::vector<std::string> unlisted;
  std::set<std::string> failedKeys;
};

class SuiteFile {
 public:
  SuiteFile(const QString& jsonPath, std::string key, const std::map<std::string, std::string>& listed,
            SuiteCounts& counts)
      : folder_(QFileInfo(jsonPath).absolutePath()), key_(std::move(key)), listed_(listed), counts_(counts) {}

  void run(const QJsonArray& commands) {
    for (const auto& value : commands) command(value.toObject());
  }

 private:
  // A loaded module; once registered, or once a command on it differed, its
  // state no longer follows the suite's and later commands on it are skipped.
  struct Loaded {
    std::unique_ptr<wasmbox::Instance> instance;
    bool registered = false;
    bool diverged = false;
  };
  using InstancePtr = std::shared_ptr<Loaded>;

  void fail(int line, const std::string& why) {
    const std::string key = key_ + ":" + std::to_string(line);
    counts_.failedKeys.insert(key);
    counts_.unlisted.push_back(key + " " + why);
  }

  bool listed(int line) const { return listed_.count(key_ + ":" + std::to_string(line)) != 0; }

  std::vector<std::uint8_t> bytes(const QString& filename) {
    QFile file(folder_ + "/" + filename);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
  }

  std::unique_ptr<wasmbox::Instance> load(const QString& filename, wasmbox::Outcome& outcome) {
    const auto module = bytes(filename);
    return wasmbox::Instance::create(module.data(), module.size(), suiteConfig(), spectestHosts(), outcome);
  }

  // A malformed module in the text format: refused by the text reader, or,
  // when the reader takes it, by the sandbox.
  bool refusesText(const QString& filename, std::string& why) {
    const auto text = bytes(filename);
    std::string error;
    const auto binary =
        nv::testing::watToBinary(std::string(text.begin(), text.end()), key_.rfind("multi-memory/", 0) == 0, error);
    ++counts_.text;
    if (!binary) return true;
    wasmbox::Outcome outcome;
    auto instance = wasmbox::Instance::create(binary->data(), binary->size(), suiteConfig(), spectestHosts(), outcome);
    why = "the text reader and the sandbox took a module expected not to be read";
    return !instance && (outcome.status == Status::malformed || outcome.status == Status::moduleLimit);
  }

  // The sandbox links host functions only: a module importing another
  // module's exports, or spectest's memory, table or globals, cannot load.
  static bool needsLinking(const wasmbox::Outcome& outcome) {
    return outcome.status == Status::linkError && outcome.message.rfind("no host provides", 0) == 0;
  }

  // The module an action names, or the latest one; null when it did not load.
  InstancePtr target(const QJsonObject& action) {
    const QString name = action["module"].toString();
    if (name.isEmpty()) return current_;
    auto found = named_.find(name);
    return found == named_.end() ? nullptr : found->second;
  }

  // Runs an action: its outcome, or nothing when it cannot be run here.
  std::optional<wasmbox::Outcome> perform(const QJsonObject& action, int line) {
    InstancePtr loaded = target(action);
    if (!loaded || loaded->registered || loaded->diverged) return std::nullopt;
    wasmbox::Instance* instance = loaded->instance.get();
    lastTarget_ = loaded;
    const std::string field = action["field"].toString().toStdString();
    if (action["type"].toString() == "get") {
      auto value = instance->global(field);
      wasmbox::Outcome outcome;
      if (!value) {
        outcome.status = Status::badCall;
        outcome.message = "no such global";
      } else {
        outcome.results = {*value};
      }
      return outcome;
    }
    std::vector<Value> args;
    for (const auto& arg : action["args"].toArray()) {
      auto value = suiteArgument(arg.toObject());
      if (!value) {
        fail(line, "an argument the sandbox does not take: " + arg.toObject()["type"].toString().toStdString() + " " +
                       arg.toObject()["value"].toString().toStdString());
        // The call is not made, so the module's state no longer follows the suite's.
        loaded->diverged = true;
        return wasmbox::Outcome{Status::badCall, "unsupported argument", {}};
      }
      args.push_back(*value);
    }
    auto signature = instance->functionSignature(field);
    if (!signature) return wasmbox::Outcome{Status::badCall, "no function " + field, {}};
    return instance->call(field, *signature, args);
  }

  void command(const QJsonObject& command) {
    const QString type = command["type"].toString();
    const int line = command["line"].toInt();
    const int failuresBefore = int(counts_.unlisted.size());
    auto judge = [&](bool passed, const std::string& why) {
      if (passed) {
        ++counts_.passed;
      } else {
        fail(line, why);
      }
      return passed;
    };
    auto describe = [](const wasmbox::Outcome& outcome) {
      return std::string(wasmbox::statusName(outcome.status)) + ": " + outcome.message;
    };

    if (type == "module") {
      wasmbox::Outcome outcome;
      current_ = std::make_shared<Loaded>();
      current_->instance = load(command["filename"].toString(), outcome);
      if (!current_->instance) current_ = nullptr;
      if (command.contains("name")) named_[command["name"].toString()] = current_;
      if (!current_ && needsLinking(outcome)) {
        ++counts_.skipped;
      } else {
        judge(current_ != nullptr, "module did not load: " + describe(outcome));
      }
    } else if (type == "register") {
      const QString name = command["name"].toString();
      InstancePtr loaded = name.isEmpty() ? current_ : named_[name];
      if (loaded) loaded->registered = true;
      ++counts_.skipped;
    } else if (type == "assert_malformed" && command["module_type"].toString() == "text") {
      std::string why;
      judge(refusesText(command["filename"].toString(), why), why + ": " + command["text"].toString().toStdString());
    } else if (type == "assert_invalid" || type == "assert_malformed") {
      wasmbox::Outcome outcome;
      auto instance = load(command["filename"].toString(), outcome);
      judge(!instance && (outcome.status == Status::malformed || outcome.status == Status::moduleLimit),
            "loaded a module expected not to: " + command["text"].toString().toStdString());
    } else if (type == "assert_unlinkable") {
      wasmbox::Outcome outcome;
      auto instance = load(command["filename"].toString(), outcome);
      judge(!instance, "linked a module expected not to");
    } else if (type == "assert_uninstantiable" || (type == "assert_trap" && !command.contains("action"))) {
      wasmbox::Outcome outcome;
      auto instance = load(command["filename"].toString(), outcome);
      if (needsLinking(outcome)) {
        ++counts_.skipped;
        return;
      }
      judge(!instance && outcome.status == Status::trap, "expected a trap at instantiation, got " + describe(outcome));
    } else if (type == "action" || type == "assert_return" || type == "assert_trap" || type == "assert_exhaustion") {
      auto outcome = perform(command["action"].toObject(), line);
      if (int(counts_.unlisted.size()) != failuresBefore) return;
      if (!outcome) {
        ++counts_.skipped;
        return;
      }
      bool passed;
      if (type == "action") {
        passed = judge(outcome->ok(), "action failed: " + describe(*outcome));
      } else if (type == "assert_trap") {
        passed = judge(outcome->status == Status::trap,
                       "expected a trap (" + command["text"].toString().toStdString() + "), got " + describe(*outcome));
      } else if (type == "assert_exhaustion") {
        passed = judge(outcome->status == Status::trap && outcome->message.find("exhausted") != std::string::npos,
                       "expected exhaustion, got " + describe(*outcome));
      } else {
        const QJsonArray expected = command["expected"].toArray();
        bool same = outcome->ok() && std::size_t(expected.size()) == outcome->results.size();
        for (int i = 0; same && i < expected.size(); ++i) same = matches(expected[i].toObject(), outcome->results[i]);
        passed = judge(same, "unexpected result: " + describe(*outcome));
      }
      if (!passed && !listed(line)) lastTarget_->diverged = true;
    } else {
      ++counts_.skipped;
    }
  }

  QString folder_;
  std::string key_;
  const std::map<std::string, std::string>& listed_;
  SuiteCounts& counts_;
  InstancePtr current_;
  InstancePtr lastTarget_;
  std::map<QString, InstancePtr> named_;
};

// The listed differences: "<file>:<line> <reason>" per line, # for comments.
std::map<std::string, std::string> expectedDifferences() {
  std::map<std::string, std::string> listed;
  QFile file(QStringLiteral(NORVEL_WASM_EXPECTED_DIFFERENCES));
  if (!file.open(QIODevice::ReadOnly)) return listed;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const int space = line.indexOf(' ');
    listed[line.left(space).toStdString()] = space < 0 ? "" : line.mid(space + 1).toStdString();
  }
  return listed;
}

TEST(WasmboxOfficialSuite, PassesWithExactlyTheListedDifferences) {
  const QString suite = QStringLiteral(NORVEL_WASM_TESTSUITE);
  if (!QFileInfo(suite).isDir()) GTEST_SKIP() << "no official WebAssembly test suite at " << suite.toStdString();
  const QString converted = QStringLiteral(NORVEL_WASM_TESTSUITE_JSON);
  if (!QFileInfo(converted).isDir()) {
    GTEST_SKIP() << "the official test suite at " << suite.toStdString()
                 << " is not converted yet: configure the build again";
  }

  QStringList files;
  QDirIterator it(converted, {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  ASSERT_EQ(files.size(), 104) << "the suite's folder should hold 104 .wast files";

  const auto listed = expectedDifferences();
  SuiteCounts counts;
  for (const QString& path : files) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const std::string key = QDir(converted).relativeFilePath(path).replace(".json", ".wast").toStdString();
    SuiteFile(path, key, listed, counts).run(root["commands"].toArray());
  }

  std::vector<std::string> unexpected;
  int listedFailures = 0;
  for (const auto& failure : counts.unlisted) {
    const std::string key = failure.substr(0, failure.find(' '));
    if (listed.count(key)) {
      ++listedFailures;
    } else {
      unexpected.push_back(failure);
    }
  }
  std::vector<std::string> nowPassing;
  for (const auto& [key, reason] : listed) {
    if (!counts.failedKeys.count(key)) nowPassing.push_back(key + " " + reason);
  }
  std::cout << "official test suite: " << counts.passed << " passed (" << counts.text << " of them text modules), "
            << listedFailures << " listed differences, " << counts.skipped << " skipped" << std::endl;
  EXPECT_EQ(counts.text, 623) << "every text-format module is read";
  for (const auto& failure : unexpected) ADD_FAILURE() << "unlisted failure: " << failure;
  for (const auto& key : nowPassing) ADD_FAILURE() << "listed but passes: " << key;
}

}  // namespace
