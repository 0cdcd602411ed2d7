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
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>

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
#include "tests/PluginRunner/support/WasmModuleBuilder.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScriptPackageFolder.h"

namespace nv {
namespace {

// Twenty characters, longer than the 15 bytes that the process lookup compares, so the search is
// in effect for "norvel-plugin-r".
const QString& endToEndRunnerName() {
  static const QString name = QStringLiteral("norvel-plugin-runner");
  return name;
}

// A JavaScript package whose command is `script`.
PluginPackage endToEndScriptPackage(const QTemporaryDir& folder, const QString& name, const QByteArray& script) {
  // The name serves as folder and as the end of the ID: "upper" gives the folder "upper" and
  // "com.example.upper". Packages in one temporary folder therefore need different names, and as
  // the name goes into the JSON unescaped, it must hold no quotes or backslashes.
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
  // The length is passed explicitly because the table contains zero bytes, at which a plain C
  // string would end. QByteArray makes its own copy.
  return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A module in the Markdown check's shape whose start function calls, again
// and again, a function that declares 990,000 locals.
QByteArray manyLocalsWasmModule() {
  using testing::WasmModuleBuilder;
  WasmModuleBuilder builder;
  const auto none = builder.type({}, {});
  const auto oneToOne = builder.type({WasmModuleBuilder::i32}, {WasmModuleBuilder::i32});
  const auto toOne = builder.type({}, {WasmModuleBuilder::i32});
  // A function body made of nothing but one group of i64 locals. The count is written as
  // WebAssembly writes its integers, seven bits to a byte, so 990000 takes three bytes: b0 b6 3c.
  // A tiny module thus asks for a very large frame at each call.
  WasmModuleBuilder::Bytes locals{0x01};
  WasmModuleBuilder::leb(locals, 990000);
  locals.insert(locals.end(), {WasmModuleBuilder::i64, 0x0b});
  // Built before the loop, whose body has to contain this function's index.
  const auto callee = builder.function(none, locals);
  WasmModuleBuilder::Bytes loop{0x00, 0x03, 0x40, 0x10};
  WasmModuleBuilder::leb(loop, callee);
  loop.insert(loop.end(), {0x0c, 0x00, 0x0b, 0x0b});
  // A start function runs while the module is being instantiated, before a host can call an
  // export. As this one does not return, the run is stuck before the check itself begins.
  builder.start(builder.function(none, loop));
  builder.memory(1);
  // The exports are there to give the module the names and signatures of a Markdown check, so that
  // it is not refused for its shape before the start function runs.
  builder.exportMemory("memory", 0);
  builder.exportFunction("prepare_input", builder.function(oneToOne, {0x00, 0x41, 0x80, 0x08, 0x0b}));
  builder.exportFunction("check", builder.function(toOne, {0x00, 0x41, 0x02, 0x0b}));
  builder.exportFunction("report_offset", builder.function(toOne, {0x00, 0x41, 0x10, 0x0b}));
  const WasmModuleBuilder::Bytes bytes = builder.bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// What one run came to. Either `code` or `bytes` is filled; a test that expects a reply should
// look at `code` as well, since empty bytes alone do not tell a failure from an empty reply.
struct EndToEndOutcome {
  std::string code;  // empty for bytes
  QByteArray bytes;
  // Measured from just before the request, so it includes starting the runner.
  double seconds = 0;
  double afterCancel = 0;  // seconds from the cancel to the outcome
};

// Runs the package to its end while the main thread keeps serving, and turns reply or error into
// one value. A negative `cancelAfterMs` means no cancel. It also checks after every run that no
// runner process is left, so no test has to ask for that itself.
EndToEndOutcome executeThroughRuntime(PluginRuntime& runtime, const PluginPackage& package, const QByteArray& input,
                                      int cancelAfterMs = -1) {
  // Shared with the coroutine, which may still be suspended when the wait below gives up and this
  // function returns. It then writes into memory that is still alive.
  auto outcome = std::make_shared<EndToEndOutcome>();
  auto done = std::make_shared<bool>(false);
  const auto started = std::chrono::steady_clock::now();
  // Everything comes in as a parameter and nothing is captured: parameters are kept in the
  // coroutine's frame, whereas captures would belong to the lambda object, which is gone when this
  // function returns.
  auto read = [](async::Task<QByteArray> run, std::shared_ptr<EndToEndOutcome> outcome,
                 std::shared_ptr<bool> done) -> async::Task<void> {
    try {
      outcome->bytes = co_await std::move(run);
    } catch (const PluginRuntimeError& error) {
      // Only the runtime's own error type becomes a code. The flag is set after both ways out, so
      // the wait ends on a failure as it does on a reply.
      outcome->code = error.code().toStdString();
    }
    *done = true;
  };
  // The last argument of execute is false: a foreground request, as a user's command makes.
  async::TaskHandle<void> handle = async::spawnOnMain(read(runtime.execute(package, input, false), outcome, done));
  // Starts out equal to `started`, so without a cancel `afterCancel` is simply the whole duration.
  auto cancelled = started;
  if (cancelAfterMs >= 0) {
    // The condition is never true, so this passes the time while the main loop is served. A plain
    // sleep would keep the spawned request from getting under way before the cancel.
    testwait::runUntil([] { return false; }, std::chrono::milliseconds(cancelAfterMs));
    cancelled = std::chrono::steady_clock::now();
    handle.cancel();
  }
  // If nothing arrives, this text stands in the place of a code and matches none that the tests
  // expect, so the comparison in the test fails and names the reason.
  if (!testwait::runUntil([&] { return *done; }, std::chrono::seconds(20))) outcome->code = "no outcome";
  const auto ended = std::chrono::steady_clock::now();
  outcome->seconds = std::chrono::duration<double>(ended - started).count();
  outcome->afterCancel = std::chrono::duration<double>(ended - cancelled).count();
  // The runner leaves within the grace of a second, then is reaped.
  EXPECT_TRUE(testing::childrenNamedGoneWithin(endToEndRunnerName(), std::chrono::milliseconds(1500)));
  return *outcome;
}

class PluginRunnerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the body of the test from running too.
    if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty())
      GTEST_SKIP() << "the plugin runner is not built beside this program";
  }
  // One runtime for all runs of a test and a new one for the next test. Runs made one after
  // another thus also show that the runtime recovers from the one before.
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
  // The reply is compared byte for byte, so the runner has to write compact JSON without spaces.
  EXPECT_EQ(upper.bytes, R"({"text":"ABC"})");

  const PluginPackage check = PluginPackage::load(QUrl::fromLocalFile(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE)));
  // The same snapshot is sent as the input and used to validate the reply, so the two cannot
  // disagree about the text that was checked.
  PluginSnapshot snapshot;
  snapshot.api = 2;
  snapshot.scope = PluginScope::document;
  // Holds a heading that jumps from level 1 to level 3, a link with an empty target and an image
  // without alternative text; three diagnostics are expected below.
  snapshot.text = QStringLiteral("# Notes\n\n### Deep\n\nSee [here]() and ![](cat.png).\n");
  snapshot.params = PluginParameters{};
  const EndToEndOutcome checked = executeThroughRuntime(runtime, check, writeJSON(snapshot.toJSON()));
  ASSERT_EQ(checked.code, "");
  const ValidatedPluginResult result = PluginResultValidator::validate(checked.bytes, snapshot);
  // Null when the reply is a result of another kind; the assertion then prints the raw bytes.
  const auto* text = result.result.as<PluginResult::Text>();
  ASSERT_NE(text, nullptr) << checked.bytes.toStdString();
  // The text of the result is itself a report, which is validated a second time against the
  // document it speaks of.
  EXPECT_EQ(MarkdownCheckReport::validate(text->text.toUtf8(), snapshot.text).diagnostics().size(), 3u);
}

// A package in the Markdown check's shape whose module is `module`.
PluginPackage endToEndCheckPackage(const QTemporaryDir& folder, const QString& name, const QByteArray& module) {
  const QString path = folder.filePath(name);
  QDir().mkpath(path);
  // The real package's manifest is taken over unchanged, so the module is the one thing that
  // differs from the genuine check.
  QFile::copy(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE "/manifest.json"), path + QStringLiteral("/manifest.json"));
  QFile file(path + QStringLiteral("/command.wasm"));
  file.open(QIODevice::WriteOnly);
  file.write(module);
  // Closed before the load below, so that the whole module has reached the file when the package
  // is read.
  file.close();
  return PluginPackage::load(QUrl::fromLocalFile(path));
}

TEST_F(PluginRunnerEndToEnd, ACancelEndsARunOfEitherEngineAtOnceAndTheNextRunWorks) {
  struct CancelCase {
    const char* name;
    PluginPackage package;
    QByteArray input;
  };
  // Three ways to be stuck: in a script's own loop, inside one single call of the
  // regular-expression engine, and in a module. The pattern cannot match 40 times "a" followed by
  // "b", but the nested repeats can split the 40 letters in 2^39 ways, far more than can be tried
  // in the time of a test.
  const std::vector<CancelCase> cases = {
      {"native loop", endToEndScriptPackage(packages, QStringLiteral("endless"), "function run(){ while (true) {} }"),
       "{}"},
      {"regular-expression bomb",
       endToEndScriptPackage(packages, QStringLiteral("regex"),
                             R"(function run(){ return {text: String(/^(a+)+$/.test("a".repeat(40) + "b"))}; })"),
       "{}"},
      {"module loop", endToEndCheckPackage(packages, QStringLiteral("wasm"), endlessWasmModule()), R"({"text":"x"})"},
  };
  const PluginPackage upper = endToEndScriptPackage(packages, QStringLiteral("upper"),
                                                    "function run(s){ return {text: s.text.toUpperCase()}; }");
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The 300 ms let the runner start and get into the loop, so that the cancel hits running code.
    const EndToEndOutcome cancelled = executeThroughRuntime(runtime, c.package, c.input, 300);
    EXPECT_EQ(cancelled.code, "cancelled");
    // Within a tenth of a second when the machine is quiet; the bound leaves room for a loaded one.
    EXPECT_LT(cancelled.afterCancel, 0.5);
    std::printf("[ figure   ] %s: cancelled %.0f ms after the cancel\n", c.name, cancelled.afterCancel * 1000);
    // The runtime must be free as soon as the outcome is in, with no further turn of the loop.
    EXPECT_FALSE(runtime.isActive());
    // Uses the same runtime right after the cancel, to show that nothing of the stopped run holds
    // up the next one or gets into its reply.
    const EndToEndOutcome next = executeThroughRuntime(runtime, upper, R"({"text":"abc"})");
    EXPECT_EQ(next.bytes, R"({"text":"ABC"})") << next.code;
  }
}

TEST_F(PluginRunnerEndToEnd, CancellationAndTheLimitsEndRunsWithTheirCodes) {
  const PluginPackage endless =
      endToEndScriptPackage(packages, QStringLiteral("endless"), "function run(){ while (true) {} }");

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
  // No cancel is passed here, so whatever ends these runs is a limit.
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EndToEndOutcome outcome = executeThroughRuntime(runtime, c.package, "{}");
    EXPECT_EQ(outcome.code, c.expected);
    // Loose on purpose: it shows that a limit ended the run well before the 20 s after which the
    // helper gives up, and still leaves room for a slow machine.
    EXPECT_LT(outcome.seconds, 6.0);
  }

  // The module's own deadline (2 s) or fuel ends it, before the runner's guard (2.5 s) would:
  // a loop of cheap instructions runs to the deadline, the locals spend the fuel sooner.
  const std::tuple<const char*, QByteArray, double> modules[] = {{"module loop", endlessWasmModule(), 1.9},
                                                                 {"990,000 locals", manyLocalsWasmModule(), 0}};
  // `atLeast` tells the two ends apart. The cheap loop must last until close to the 2 s deadline,
  // so 1.9 is asked of it; the module with the locals may run out of fuel at any time before, so
  // its lower bound is 0.
  for (const auto& [name, bytes, atLeast] : modules) {
    SCOPED_TRACE(name);
    const PluginPackage endlessCheck = endToEndCheckPackage(packages, QString::fromUtf8(name), bytes);
    // Makes sure the package was loaded as a module. Otherwise a timeout could come from the
    // script engine and prove nothing about this one.
    ASSERT_EQ(endlessCheck.payload().kind(), PluginPackage::Payload::Kind::markdownCheckWasm);
    const EndToEndOutcome wasm = executeThroughRuntime(runtime, endlessCheck, R"({"text":"x"})");
    EXPECT_EQ(wasm.code, "timeout");
    EXPECT_GE(wasm.seconds, atLeast);
    // The guard answers 2.5 s after the runner admitted the run, later than this clock began.
    EXPECT_LT(wasm.seconds, 2.5);
    std::printf("[ figure   ] %s: timeout after %.2f s\n", name, wasm.seconds);
  }
}

TEST_F(PluginRunnerEndToEnd, AMissingRunnerIsUnavailableAndStartsNothing) {
  PluginRunnerEnvironment environment = PluginRunnerEnvironment::defaults();
  // A path in the test's own temporary folder, where no such file is ever written. The rest of the
  // environment stays as it is by default, so the missing program is the one cause of the failure.
  environment.runnerPath = packages.filePath(QStringLiteral("norvel-plugin-runner"));
  // Both paths have to change, or the program named by the other would still be the real one.
  environment.spawnPath = environment.runnerPath;
  runtime.setRunnerEnvironment(environment);
  // The package itself is valid and would run, so the code below speaks of the runner alone.
  const EndToEndOutcome outcome = executeThroughRuntime(
      runtime, endToEndScriptPackage(packages, QStringLiteral("any"), "function run(s){ return s; }"), "{}");
  EXPECT_EQ(outcome.code, "runner-unavailable");
  EXPECT_TRUE(testing::childProcessesNamed(endToEndRunnerName()).empty());
}

}  // namespace
}  // namespace nv
