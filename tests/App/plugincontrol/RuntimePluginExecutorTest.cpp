// SPDX-License-Identifier: GPL-3.0-or-later
// The developer tool's executor over the application's runtime, called from
// a worker while the main thread serves its loop as the command-line host's
// does: the reply bytes unread, a runtime failure as PluginKitError under the
// runtime's code, and a stop as CancellationError.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <exception>
#include <future>
#include <stop_token>
#include <string>

#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/RestrictedRuntime.h"
#include "tests/support/ScriptPackageFolder.h"

namespace nv::runtimeexecutortest {
namespace {

struct ExecutorOutcome {
  QByteArray bytes;
  std::string code = "none";  // the PluginKitError's code, "cancelled" for CancellationError
  QString message;
  QString path;
  QString thrown;  // a PluginScriptError's
};

class RuntimePluginExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    executor = testing::restrictedRuntime();
    if (!executor) GTEST_SKIP() << "the plugin runner is not built beside this program";
    ASSERT_TRUE(folder.isValid());
  }

  PluginPackage package(const QByteArray& script) const {
    return testing::writeScriptPackage(
        folder.filePath(QStringLiteral("p%1").arg(++made)),
        R"({"format":1,"api":1,"id":"org.example.run","version":"1.0.0","name":"Run","scope":"document"})", script);
  }

  // Runs on a worker while this thread serves the loop; `stopAfterMs` asks
  // the run to stop that long after it began.
  ExecutorOutcome runOnWorker(const PluginPackage& plugin, int stopAfterMs = -1) const {
    PluginSnapshot snapshot;
    snapshot.api = 1;
    snapshot.scope = PluginScope::document;
    snapshot.text = QStringLiteral("abc");
    std::stop_source stop;
    std::future<ExecutorOutcome> done = std::async(std::launch::async, [&] {
      ExecutorOutcome outcome;
      try {
        outcome.bytes = executor->execute(plugin, snapshot, stop.get_token());
        outcome.code.clear();
      } catch (const PluginScriptError& error) {
        outcome = {{}, error.code().toStdString(), error.message(), error.path(), error.thrown()};
      } catch (const PluginKitError& error) {
        outcome = {{}, error.code().toStdString(), error.message(), error.path(), {}};
      } catch (const CancellationError&) {
        outcome.code = "cancelled";
      } catch (...) {
        outcome.code = "other";
      }
      return outcome;
    });
    if (stopAfterMs >= 0) {
      testwait::run(stopAfterMs);
      stop.request_stop();
    }
    EXPECT_TRUE(
        testwait::until([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    return done.get();
  }

  const PluginExecutor* executor = nullptr;
  QTemporaryDir folder;
  mutable int made = 0;
};

TEST_F(RuntimePluginExecutorTest, AnswersTheRunnersBytesAndMapsFailuresToTheirCodes) {
  const ExecutorOutcome upper = runOnWorker(package("function run(s){ return {text: s.text.toUpperCase()}; }"));
  EXPECT_EQ(upper.code, "");
  EXPECT_EQ(upper.bytes, R"({"text":"ABC"})");

  const PluginPackage endless = package("function run(){ while (true) {} }");
  const ExecutorOutcome timeout = runOnWorker(endless);
  EXPECT_EQ(timeout.code, "timeout");
  EXPECT_EQ(timeout.message, QStringLiteral("Restricted runtime failed."));
  EXPECT_EQ(timeout.path, QString());

  EXPECT_EQ(runOnWorker(endless, 300).code, "cancelled");

  // What the script threw comes back from the runner, with its line.
  const ExecutorOutcome threw = runOnWorker(package("function run(s){\n  throw new RangeError('no ' + s.text);\n}"));
  EXPECT_EQ(threw.code, "js-exception");
  EXPECT_EQ(threw.thrown, QStringLiteral("RangeError: no abc (line 2)"));
}

}  // namespace
}  // namespace nv::runtimeexecutortest
