// SPDX-License-Identifier: GPL-3.0-or-later
// Plugin runs against RunnerStub, a stand-in runner that misbehaves as its
// file name says: every run ends exactly once with the expected outcome,
// in time, and leaves no process behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "App/plugincontrol/PluginInvocation.h"
#include "App/plugincontrol/ProcessInspector.h"
#include "tests/App/plugincontrol/PluginRunTestSupport.h"

namespace nv {
namespace {

using Clock = std::chrono::steady_clock;

// The stub hard-linked under each behaviour's name in a folder of the test
// user's, mode 0755, beside the built stub.
class StubFolder {
 public:
  StubFolder()
      : folder_(QFileInfo(QStringLiteral(NORVEL_RUNNER_STUB)).path() + QStringLiteral("/runner-stubs-XXXXXX")) {
    QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
  }
  QString behaviour(const QString& name) const {
    const QString path = folder_.filePath(name);
    if (!QFileInfo::exists(path) && link(QFile::encodeName(QStringLiteral(NORVEL_RUNNER_STUB)).constData(),
                                         QFile::encodeName(path).constData()) != 0)
      QFile::copy(QStringLiteral(NORVEL_RUNNER_STUB), path);
    return QFileInfo(path).canonicalFilePath();
  }
  QStringList log(const QString& name) const {
    QFile file(folder_.filePath(name) + QStringLiteral(".log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

 private:
  QTemporaryDir folder_;
};

PluginRunnerEnvironment stubEnvironment(const QString& runnerPath, std::shared_ptr<async::Clock> clock = nullptr) {
  PluginRunnerEnvironment environment = PluginRunnerEnvironment::defaults();
  environment.runnerPath = runnerPath;
  environment.spawnPath = runnerPath;
  if (clock) environment.clock = std::move(clock);
  return environment;
}

// One run's outcomes as they came: "bytes:<size>" or the code.
struct StubRunRecord {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> outcomes;
  Clock::time_point endedAt;
};

struct StubRunResult {
  std::string outcome;
  double seconds = 0;
  QUuid id;
};

StubRunResult runAgainst(const PluginRunnerEnvironment& environment, const QByteArray& input,
                         const std::function<void(PluginRun&)>& during = {}) {
  auto record = std::make_shared<StubRunRecord>();
  const QUuid id = QUuid::createUuid();
  const std::shared_ptr<PluginRun> run =
      runnerInvocations(environment)
          ->makeRun(id, PluginPackage::Payload::javascript(QStringLiteral("function run(s){ return s; }")), input);
  const Clock::time_point started = Clock::now();
  run->start([record](PluginRunOutcome outcome) {
    const std::lock_guard lock(record->mutex);
    const QByteArray* bytes = std::get_if<QByteArray>(&outcome);
    record->outcomes.push_back(bytes ? "bytes:" + std::to_string(bytes->size())
                                     : std::get<QString>(outcome).toStdString());
    record->endedAt = Clock::now();
    record->changed.notify_all();
  });
  if (during) during(*run);
  std::unique_lock lock(record->mutex);
  if (!record->changed.wait_for(lock, std::chrono::seconds(30), [&] { return !record->outcomes.empty(); }))
    return {"no outcome", 0, id};
  const StubRunResult result{record->outcomes.front(), std::chrono::duration<double>(record->endedAt - started).count(),
                             id};
  lock.unlock();
  // Nothing more comes once the runner is reaped.
  EXPECT_TRUE(
      testing::childrenNamedGoneWithin(QFileInfo(environment.spawnPath).fileName(), std::chrono::milliseconds(10000)));
  QThread::msleep(20);
  const std::lock_guard again(record->mutex);
  EXPECT_EQ(record->outcomes.size(), 1u);
  return result;
}

// The id of this process's thread named `name`, or empty.
QString threadNamed(const char* name) {
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) return task;
  }
  return {};
}

// Cancels `milliseconds` after the start and, where `whileRunning`, not
// before the stub has the execute: a loaded machine may start it late.
void cancelAfter(PluginRun& run, int milliseconds, const std::function<bool()>& whileRunning = {}) {
  QThread::msleep(milliseconds);
  const Clock::time_point waiting = Clock::now();
  while (whileRunning && !whileRunning() && Clock::now() - waiting < std::chrono::seconds(20)) QThread::msleep(10);
  run.cancel();
}

// `below` only bounds a hang on a loaded machine: the outcome tells what
// ended the run (a cancel's "cancelled" came before the run limit's
// "timeout"). A cancel while running waits for the stub's execute.
struct StubCase {
  const char* behaviour;
  std::string expected;
  double atLeast;
  double below;
  int cancelAfterMs = -1;
  bool cancelsWhileRunning = false;
  // Under a standing clock only what the runner does can end the run.
  bool clockStands = false;
};

TEST(PluginInvocationStub, EachMisbehaviourEndsTheRunOnceWithItsCodeAndLeavesNoProcess) {
  const StubFolder stubs;
  const QByteArray input = R"({"text":"abc"})";
  const std::vector<StubCase> cases = {
      {"ok", "bytes:14", 0, 15},
      {"lower-nonce", "runner-unavailable", 0, 15},
      {"wrong-pid", "runner-unavailable", 0, 15},
      {"garbage-first", "runner-unavailable", 0, 15},
      {"unconfined", "runner-confinement", 0, 15},
      {"output-1048576", "bytes:1048576", 0, 15},
      {"output-1048577", "output-limit", 0, 15},
      {"empty-reply", "invalid-result", 0, 15},
      {"js-exception", "js-exception", 0, 15},
      {"runner-unavailable", "worker-crashed", 0, 15},
      {"garbage-late", "worker-crashed", 0, 15},
      {"oversize-late", "worker-crashed", 0, 15},
      {"exit-mid-run", "worker-crashed", 0, 15},
      {"reply-then-exit", "bytes:14", 0, 15},
      // Its memory is in before the handshake, so the first tick of the run
      // finds it over; a loaded machine may take longer than the start-up
      // limit to fill it.
      {"memory-hog", "memory-limit", 0, 15, -1, false, true},
      {"silent", "timeout", 3.0, 15},
      // A cancel left unanswered ends the run at once, killing the runner.
      {"ignore-cancel", "cancelled", 0.3, 15, 300, true},
      {"cancellable", "cancelled", 0.3, 15, 300, true},
      {"late-handshake", "cancelled", 0.1, 4.9, 100},
  };
  for (const StubCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const QString path = stubs.behaviour(QString::fromLatin1(c.behaviour));
    const auto clock = c.clockStands ? std::make_shared<testing::StandingClock>() : nullptr;
    const StubRunResult result = runAgainst(stubEnvironment(path, clock), input, [&](PluginRun& run) {
      const QString name = QString::fromLatin1(c.behaviour);
      const std::function<bool()> executing = [&] {
        return !stubs.log(name).filter(QStringLiteral("execute")).isEmpty();
      };
      if (c.cancelAfterMs >= 0)
        cancelAfter(run, c.cancelAfterMs, c.cancelsWhileRunning ? executing : std::function<bool()>());
    });
    EXPECT_EQ(result.outcome, c.expected);
    EXPECT_GE(result.seconds, c.atLeast);
    EXPECT_LT(result.seconds, c.below);
  }

  // A cancel while running goes out once, with the execute's upper-case id.
  const QString cancellable = QStringLiteral("cancellable");
  const QStringList log = stubs.log(cancellable);
  ASSERT_EQ(log.size(), 3) << log.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("handshake")));
  const QString id = log[1].section(QLatin1Char(' '), 1);
  EXPECT_EQ(log[1], QStringLiteral("execute ") + id);
  EXPECT_EQ(log[2], QStringLiteral("cancel ") + id);
  EXPECT_EQ(id, id.toUpper());
  EXPECT_EQ(id.size(), 36);
  // The late handshake was never followed by an execute.
  EXPECT_EQ(stubs.log(QStringLiteral("late-handshake")).size(), 1);
}

TEST(PluginInvocationStub, AStartWithoutHandshakeEndsAtTheStartUpLimitOfTheUptime) {
  const StubFolder stubs;
  auto clock = std::make_shared<testing::MovableUptimeClock>();
  const StubRunResult result =
      runAgainst(stubEnvironment(stubs.behaviour(QStringLiteral("no-handshake")), clock), "{}", [&](PluginRun&) {
        QThread::msleep(100);
        // The run's thread is there, however late a loaded machine starts it.
        const Clock::time_point looking = Clock::now();
        while (threadNamed(PluginInvocation::threadName()).isEmpty() &&
               Clock::now() - looking < std::chrono::seconds(10))
          QThread::msleep(10);
        EXPECT_FALSE(threadNamed(PluginInvocation::threadName()).isEmpty());
        clock->advance(1.5);
        QThread::msleep(100);
        clock->advance(0.6);
      });
  EXPECT_EQ(result.outcome, "startup-timeout");
  // After the second move of the clock.
  EXPECT_GE(result.seconds, 0.2);
  EXPECT_LT(result.seconds, 14.0);
}

TEST(PluginInvocationStub, APeerThatIsNotTheRunnerOrNoRunnerAtAllIsUnavailable) {
  const StubFolder stubs;
  // The stub answers correctly, but runs from another path than the runner's.
  PluginRunnerEnvironment elsewhere = stubEnvironment(stubs.behaviour(QStringLiteral("ok")));
  elsewhere.runnerPath = stubs.behaviour(QStringLiteral("the-runner"));
  EXPECT_EQ(runAgainst(elsewhere, "{}").outcome, "runner-unavailable");
  EXPECT_TRUE(stubs.log(QStringLiteral("ok")).filter(QStringLiteral("execute")).isEmpty());

  const QString missing =
      QDir::tempPath() + QStringLiteral("/no-such-runner-") + QUuid::createUuid().toString(QUuid::Id128);
  EXPECT_EQ(runAgainst(stubEnvironment(missing), "{}").outcome, "runner-unavailable");
  PluginRunnerEnvironment noTeam = stubEnvironment(stubs.behaviour(QStringLiteral("ok")));
  noTeam.team.reset();
  EXPECT_EQ(runAgainst(noTeam, "{}").outcome, "runner-unavailable");
}

}  // namespace
}  // namespace nv
