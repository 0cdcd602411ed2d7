// SPDX-License-Identifier: GPL-3.0-or-later
// Plugin runs through the runtime to the real, confined runner built in the
// tree: replies, the Markdown check, cancellation and the limits, and no
// runner left behind after any run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>

#include "App/plugincontrol/PluginRuntime.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/MarkdownCheckReport.h"
#include "Editor/plugins/PluginResultValidator.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Editor/plugins/ValidatedPluginResult.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/Scheduler.h"
#include "tests/App/plugincontrol/PluginRunTestSupport.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScriptPackageFolder.h"

namespace nv {
namespace {

const QString& endToEndRunnerName() {
  static const QString name = QStringLiteral("norvel-plugin-runner");
  return name;
}

// A JavaScript package whose command is `script`.
PluginPackage endToEndScriptPackage(const QTemporaryDir& folder, const QString& name, const QByteArray& script) {
  return testing::writeScriptPackage(folder.filePath(name),
                                     R"({"format":1,"api":1,"id":"com.example.)" + name.toUtf8() +
                                         R"(","version":"1.0.0","name":"Test","scope":"document"})",
                                     script);
}

// A WebAssembly module in the Markdown check's shape whose start function never returns.
QByteArray endlessWasmModule() {
  static const unsigned char bytes[] = {
      0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x0d, 0x03, 0x60, 0x00, 0x00, 0x60, 0x01, 0x7f, 0x01, 0x7f,
      0x60, 0x00, 0x01, 0x7f, 0x03, 0x05, 0x04, 0x00, 0x01, 0x02, 0x02, 0x05, 0x03, 0x01, 0x00, 0x01, 0x07, 0x32, 0x04,
      0x06, 0x6d, 0x65, 0x6d, 0x6f, 0x72, 0x79, 0x02, 0x00, 0x0d, 0x70, 0x72, 0x65, 0x70, 0x61, 0x72, 0x65, 0x5f, 0x69,
      0x6e, 0x70, 0x75, 0x74, 0x00, 0x01, 0x05, 0x63, 0x68, 0x65, 0x63, 0x6b, 0x00, 0x02, 0x0d, 0x72, 0x65, 0x70, 0x6f,
      0x72, 0x74, 0x5f, 0x6f, 0x66, 0x66, 0x73, 0x65, 0x74, 0x00, 0x03, 0x08, 0x01, 0x00, 0x0a, 0x19, 0x04, 0x07, 0x00,
      0x03, 0x40, 0x0c, 0x00, 0x0b, 0x0b, 0x05, 0x00, 0x41, 0x80, 0x08, 0x0b, 0x04, 0x00, 0x41, 0x02, 0x0b, 0x04, 0x00,
      0x41, 0x10, 0x0b, 0x0b, 0x08, 0x01, 0x00, 0x41, 0x10, 0x0b, 0x02, 0x6f, 0x6b};
  return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

struct EndToEndOutcome {
  std::string code;  // empty for bytes
  QByteArray bytes;
  double seconds = 0;
};

EndToEndOutcome executeThroughRuntime(PluginRuntime& runtime, const PluginPackage& package, const QByteArray& input,
                                      int cancelAfterMs = -1) {
  auto outcome = std::make_shared<EndToEndOutcome>();
  auto done = std::make_shared<bool>(false);
  const auto started = std::chrono::steady_clock::now();
  auto read = [](async::Task<QByteArray> run, std::shared_ptr<EndToEndOutcome> outcome,
                 std::shared_ptr<bool> done) -> async::Task<void> {
    try {
      outcome->bytes = co_await std::move(run);
    } catch (const PluginRuntimeError& error) {
      outcome->code = error.code().toStdString();
    }
    *done = true;
  };
  async::TaskHandle<void> handle = async::spawnOnMain(read(runtime.execute(package, input, false), outcome, done));
  if (cancelAfterMs >= 0) {
    testwait::runUntil([] { return false; }, std::chrono::milliseconds(cancelAfterMs));
    handle.cancel();
  }
  if (!testwait::runUntil([&] { return *done; }, std::chrono::seconds(20))) outcome->code = "no outcome";
  outcome->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The runner leaves within the grace of a second, then is reaped.
  EXPECT_TRUE(testing::childrenNamedGoneWithin(endToEndRunnerName(), std::chrono::milliseconds(1500)));
  return *outcome;
}

class PluginRunnerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty())
      GTEST_SKIP() << "the plugin runner is not built beside this program";
  }
  PluginRuntime runtime;
  QTemporaryDir packages;
};

TEST_F(PluginRunnerEndToEnd, AScriptAndTheMarkdownCheckAnswerWithTheirBytes) {
  const EndToEndOutcome upper =
      executeThroughRuntime(runtime,
                            endToEndScriptPackage(packages, QStringLiteral("upper"),
                                                  "function run(s){ return {text: s.text.toUpperCase()}; }"),
                            R"({"text":"abc"})");
  EXPECT_EQ(upper.code, "");
  EXPECT_EQ(upper.bytes, R"({"text":"ABC"})");

  const PluginPackage check = PluginPackage::load(QUrl::fromLocalFile(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE)));
  PluginSnapshot snapshot;
  snapshot.api = 2;
  snapshot.scope = PluginScope::document;
  snapshot.text = QStringLiteral("# Notes\n\n### Deep\n\nSee [here]() and ![](cat.png).\n");
  snapshot.params = PluginParameters{};
  const EndToEndOutcome checked = executeThroughRuntime(runtime, check, writeJSON(snapshot.toJSON()));
  ASSERT_EQ(checked.code, "");
  const ValidatedPluginResult result = PluginResultValidator::validate(checked.bytes, snapshot);
  const auto* text = result.result.as<PluginResult::Text>();
  ASSERT_NE(text, nullptr) << checked.bytes.toStdString();
  EXPECT_EQ(MarkdownCheckReport::validate(text->text.toUtf8(), snapshot.text).diagnostics().size(), 3u);
}

TEST_F(PluginRunnerEndToEnd, CancellationAndTheLimitsEndRunsWithTheirCodes) {
  const PluginPackage endless =
      endToEndScriptPackage(packages, QStringLiteral("endless"), "function run(){ while (true) {} }");
  const EndToEndOutcome cancelled = executeThroughRuntime(runtime, endless, "{}", 500);
  EXPECT_EQ(cancelled.code, "cancelled");
  EXPECT_LT(cancelled.seconds, 2.0);

  struct LimitCase {
    const char* name;
    PluginPackage package;
    std::string expected;
  };
  const std::vector<LimitCase> cases = {
      {"endless loop", endless, "timeout"},
      {"regular-expression bomb",
       endToEndScriptPackage(packages, QStringLiteral("regex"),
                             R"(function run(){ return {text: String(/^(a+)+$/.test("a".repeat(40) + "b"))}; })"),
       "timeout"},
      // Blocks of half the heap: the second is refused at once, so the cap ends
      // the run long before its 2 s, however loaded the machine.
      {"memory bomb",
       endToEndScriptPackage(packages, QStringLiteral("memory"),
                             "function run(){ const a = []; while (true) a.push(new ArrayBuffer(16 << 20)); }"),
       "memory-limit"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EndToEndOutcome outcome = executeThroughRuntime(runtime, c.package, "{}");
    EXPECT_EQ(outcome.code, c.expected);
    EXPECT_LT(outcome.seconds, 6.0);
  }

  // The module's own deadline ends it, before the watchdog would.
  const QString wasmFolder = packages.filePath(QStringLiteral("wasm"));
  QDir().mkpath(wasmFolder);
  QFile::copy(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE "/manifest.json"),
              wasmFolder + QStringLiteral("/manifest.json"));
  QFile module(wasmFolder + QStringLiteral("/command.wasm"));
  module.open(QIODevice::WriteOnly);
  module.write(endlessWasmModule());
  module.close();
  const PluginPackage endlessCheck = PluginPackage::load(QUrl::fromLocalFile(wasmFolder));
  ASSERT_EQ(endlessCheck.payload().kind(), PluginPackage::Payload::Kind::markdownCheckWasm);
  const EndToEndOutcome wasm = executeThroughRuntime(runtime, endlessCheck, R"({"text":"x"})");
  EXPECT_EQ(wasm.code, "timeout");
  EXPECT_GE(wasm.seconds, 1.9);
  EXPECT_LT(wasm.seconds, 3.0);
}

TEST_F(PluginRunnerEndToEnd, AMissingRunnerIsUnavailableAndStartsNothing) {
  PluginRunnerEnvironment environment = PluginRunnerEnvironment::defaults();
  environment.runnerPath = packages.filePath(QStringLiteral("norvel-plugin-runner"));
  environment.spawnPath = environment.runnerPath;
  runtime.setRunnerEnvironment(environment);
  const EndToEndOutcome outcome = executeThroughRuntime(
      runtime, endToEndScriptPackage(packages, QStringLiteral("any"), "function run(s){ return s; }"), "{}");
  EXPECT_EQ(outcome.code, "runner-unavailable");
  EXPECT_TRUE(testing::childProcessesNamed(endToEndRunnerName()).empty());
}

}  // namespace
}  // namespace nv
