// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "App/plugincontrol/PluginRuntime.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/Scheduler.h"
#include "tests/support/RunUntil.h"

namespace nv {
namespace {

// A run of the scripted factory: it ends from a thread of its own, after a
// short delay or when the test releases it, with its scripted outcome; a
// cancel ends it with "cancelled".
class ScriptedRun final : public PluginRun {
 public:
  // With `held` set the run does not end by itself after start; it waits for release() or
  // cancel().
  ScriptedRun(PluginRunOutcome outcome, bool held) : outcome_(std::move(outcome)), held_(held) {}
  ~ScriptedRun() override {
    // A std::thread that is destroyed while still joinable ends the program, so each thread is
    // joined here. This also means that a completion is not still being called once the run is
    // gone.
    for (std::thread& thread : threads_) thread.join();
  }
  void start(std::function<void(PluginRunOutcome)> completion) override {
    {
      // The lock covers only the storing and is let go at the end of this block. The hook below
      // may cancel the request, which can lead back into cancel() of this same run, and that takes
      // the same non-recursive mutex.
      const std::lock_guard lock(mutex_);
      completion_ = completion;
    }
    if (afterReply) {
      // The reply is in before start returns; the caller resumes on a later turn.
      completion(outcome_);
      // Called while start() is still on the stack, with the reply already delivered: the one
      // moment at which a cancellation comes after the reply and before the caller has seen it.
      afterReply();
      return;
    }
    const std::lock_guard lock(mutex_);
    // The 10 ms make the reply arrive after start() has returned, and from another thread, as that
    // of a real process would.
    if (!held_) endFromThread(outcome_, 10);
  }
  void cancel() override {
    // Counted before anything else, so that a test can tell one cancel from two.
    ++cancelCalls;
    const std::lock_guard lock(mutex_);
    // Converted to QString because the type selects the meaning of an outcome: a QString is an
    // error code, a QByteArray is a reply.
    endFromThread(QString(plugincode::cancelled), 0);
  }
  // Ends a held run with the outcome it was made with. It has to come after start(), which
  // supplies the completion.
  void release() {
    const std::lock_guard lock(mutex_);
    endFromThread(outcome_, 0);
  }
  std::atomic<int> cancelCalls = 0;
  std::function<void()> afterReply;

 private:
  void endFromThread(PluginRunOutcome outcome, int delayMs) {
    // The caller must hold `mutex_`, as this reads `completion_` and adds to `threads_`. The new
    // thread gets its own copies of the completion and the outcome, so it touches no member of the
    // run and needs no lock. An empty completion would throw in that thread and end the program,
    // hence start() has to come first.
    threads_.emplace_back([completion = completion_, outcome = std::move(outcome), delayMs] {
      QThread::msleep(delayMs);
      completion(outcome);
    });
  }
  PluginRunOutcome outcome_;
  bool held_;
  std::mutex mutex_;
  std::function<void(PluginRunOutcome)> completion_;
  std::vector<std::thread> threads_;
};

// Makes the runs for the runtime and keeps hold of them, so that a test can release or inspect a
// run from outside. Requests may also come from worker threads, so the list is guarded by a mutex.
class ScriptedFactory final : public PluginInvocationFactory {
 public:
  std::shared_ptr<PluginRun> makeRun(const QUuid&, const PluginPackage::Payload&, const QByteArray& input) override {
    const std::lock_guard lock(mutex_);
    // The default reply names the size of the input, 4 bytes giving "reply to 4". Requests of
    // different sizes can thus be told apart by their replies alone.
    PluginRunOutcome outcome = QByteArray("reply to " + QByteArray::number(input.size()));
    // Scripted codes are used up in order, one for each run made; when none is left, runs go back
    // to replying.
    if (!codes.empty()) {
      outcome = codes.front();
      codes.pop_front();
    }
    // `holdNext` is copied into the run here, so changing it later affects the runs still to come
    // and not those already made.
    auto run = std::make_shared<ScriptedRun>(outcome, holdNext);
    run->afterReply = afterReply;
    runs.push_back(run);
    return run;
  }
  // Null before the first run. The tests use the result directly, so they have to be sure that a
  // run has been made, by settle() or by waiting for the count.
  std::shared_ptr<ScriptedRun> lastRun() {
    const std::lock_guard lock(mutex_);
    return runs.empty() ? nullptr : runs.back();
  }
  qsizetype runCount() {
    const std::lock_guard lock(mutex_);
    return runs.size();
  }
  bool holdNext = false;
  std::deque<QString> codes;
  std::function<void()> afterReply;

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<ScriptedRun>> runs;
};

// A loaded script package; the runtime reads only its payload.
PluginPackage scriptPackage() {
  // Static, so the package is written once and lasts as long as the test program; later calls find
  // the folder and just load it again.
  static const QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("package"));
  if (!QDir(path).exists()) {
    // Both files are closed at the end of this block, by the destructors of the two QFile objects,
    // and so are complete before the package is loaded.
    QDir().mkpath(path);
    QFile manifest(path + QStringLiteral("/manifest.json"));
    manifest.open(QIODevice::WriteOnly);
    manifest.write(
        R"({"format":1,"api":1,"id":"com.example.echo","version":"1.0.0","name":"Echo","scope":"document"})");
    QFile script(path + QStringLiteral("/command.js"));
    script.open(QIODevice::WriteOnly);
    script.write("export default () => 1;\n");
  }
  return PluginPackage::load(QUrl::fromLocalFile(path));
}

// "bytes:<reply>" or the code the run ended with.
std::string outcomeOf(const async::TaskHandle<QByteArray>& handle) {
  // Shared: a reader left waiting after a failed test writes into its own copy.
  auto seen = std::make_shared<std::string>();
  // The parameters live in the coroutine's frame; a capture would be lost with the lambda object
  // when outcomeOf returns.
  auto read = [](async::TaskHandle<QByteArray> handle, std::shared_ptr<std::string> seen) -> async::Task<void> {
    try {
      *seen = "bytes:" + (co_await handle.value()).toStdString();
    } catch (const PluginRuntimeError& error) {
      *seen = error.code().toStdString();
    }
  };
  async::spawnOnMain(read(handle, seen));
  // An empty string means that nothing has come yet. The "bytes:" in front of a reply keeps an
  // empty reply from looking like that.
  if (!testwait::runUntil([&] { return !seen->empty(); })) return "no outcome";
  return *seen;
}

// Starts the request and returns at once. The content of the input does not matter here, only its
// size.
async::TaskHandle<QByteArray> request(PluginRuntime& runtime, qsizetype inputSize, bool background) {
  return async::spawnOnMain(runtime.execute(scriptPackage(), QByteArray(inputSize, 'x'), background));
}

// Lets the spawned requests reach their first wait.
void settle() {
  // Puts a turn of its own into the main loop and waits until it has been served, by which time
  // the requests spawned before it have had theirs.
  bool turned = false;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [&] { turned = true; });
  testwait::runUntil([&] { return turned; });
}

struct AdmissionCase {
  const char* name;
  // The kind of run already in progress, and held there, when the request under test is made.
  enum class Active { none, foreground, background } active;
  bool background;
  qsizetype inputSize;
  bool cancelledBefore;
  bool unavailableFactory;
  const char* runnerCode;  // the code the run ends with, when not its reply
  std::string expected;
};

TEST(PluginRuntime, AdmissionRulesAndCodesLeaveTheRuntimeReadyForTheNextRun) {
  using Active = AdmissionCase::Active;
  // The order of the rules shows where two apply: 1048577 bytes are one too many, yet during a
  // foreground run the answer is "busy" and not "input-limit".
  const std::vector<AdmissionCase> cases = {
      {"input at the limit runs", Active::none, false, 1048576, false, false, nullptr, "bytes:reply to 1048576"},
      {"input over the limit", Active::none, false, 1048577, false, false, nullptr, "input-limit"},
      {"busy before the input limit", Active::foreground, false, 1048577, false, false, nullptr, "busy"},
      {"foreground during foreground", Active::foreground, false, 4, false, false, nullptr, "busy"},
      {"background during foreground", Active::foreground, true, 4, false, false, nullptr, "busy"},
      {"background during background", Active::background, true, 4, false, false, nullptr, "busy"},
      {"cancelled before admission", Active::none, false, 4, true, false, nullptr, "cancelled"},
      {"no runner", Active::none, false, 4, false, true, nullptr, "runner-unavailable"},
      {"the runner's code", Active::none, true, 4, false, false, "worker-crashed", "worker-crashed"},
  };
  for (const AdmissionCase& c : cases) {
    SCOPED_TRACE(c.name);
    PluginRuntime runtime;
    auto factory = std::make_shared<ScriptedFactory>();
    runtime.setInvocationFactory(factory);
    async::TaskHandle<QByteArray> active;
    if (c.active != Active::none) {
      // Held for the active run alone and switched off again after settle(), so that the runs made
      // later in the same round end by themselves.
      factory->holdNext = true;
      active = request(runtime, 4, c.active == Active::background);
      settle();
      factory->holdNext = false;
    }
    const qsizetype runsBefore = factory->runCount();
    // Swapped in after the active run was made, so that run keeps the factory it came from.
    if (c.unavailableFactory) runtime.setInvocationFactory(PluginInvocationFactory::unavailableRunner());
    if (c.runnerCode) factory->codes.push_back(QString::fromLatin1(c.runnerCode));
    async::TaskHandle<QByteArray> handle = request(runtime, c.inputSize, c.background);
    // No settle() in between: the cancel reaches the request before it has had a turn to be
    // admitted.
    if (c.cancelledBefore) handle.cancel();
    EXPECT_EQ(outcomeOf(handle), c.expected);
    // A refused request must not get as far as making a run. The two cases left out are the ones
    // that do run: the input at the limit and the runner's own code.
    if (c.expected != "bytes:reply to 1048576" && !c.runnerCode) {
      EXPECT_EQ(factory->runCount(), runsBefore);
    }

    if (active.isValid()) {
      // As the refused request made no run, the last one is still the active run. Its reply proves
      // that the refusal did not disturb it.
      factory->lastRun()->release();
      EXPECT_EQ(outcomeOf(active), "bytes:reply to 4");
    }
    runtime.setInvocationFactory(factory);
    EXPECT_FALSE(runtime.isActive());
    // The real point of each round: on the same runtime, a plain request is admitted and answered
    // after whatever came before.
    EXPECT_EQ(outcomeOf(request(runtime, 2, false)), "bytes:reply to 2");
  }
}

TEST(PluginRuntime, AForegroundRequestWaitsForABackgroundRunAndOnlyTheFirstWokenStarts) {
  PluginRuntime runtime;
  auto factory = std::make_shared<ScriptedFactory>();
  runtime.setInvocationFactory(factory);
  // Stays on for the whole test, so the request admitted after the background run is held as well.
  // That keeps the runtime busy while the other one wakes.
  factory->holdNext = true;
  async::TaskHandle<QByteArray> background = request(runtime, 1, true);
  settle();
  async::TaskHandle<QByteArray> first = request(runtime, 2, false);
  async::TaskHandle<QByteArray> second = request(runtime, 3, false);
  settle();
  // Both foreground requests are waiting and neither has made a run: the count of 1 is the
  // background run.
  EXPECT_EQ(runtime.waitingCount(), 2);
  EXPECT_EQ(factory->runCount(), 1);

  // Both wake: the first admitted starts (and is held), the other finds it active.
  factory->lastRun()->release();
  EXPECT_EQ(outcomeOf(background), "bytes:reply to 1");
  // Either of the two may be the first to start. The test does not fix which, and works out the
  // winner from who is finished.
  ASSERT_TRUE(testwait::runUntil([&] { return first.isFinished() || second.isFinished(); }));
  // The admitted request is held and cannot be finished yet, so a finished one must be the one
  // turned away.
  const bool firstWasBusy = first.isFinished();
  EXPECT_EQ(outcomeOf(firstWasBusy ? first : second), "busy");
  EXPECT_EQ(factory->runCount(), 2);
  factory->lastRun()->release();
  // The sizes 2 and 3 show that the reply belongs to the request that was admitted.
  EXPECT_EQ(outcomeOf(firstWasBusy ? second : first), firstWasBusy ? "bytes:reply to 3" : "bytes:reply to 2");
}

TEST(PluginRuntime, CancellingAWaitingRequestLeavesTheBackgroundRunAlone) {
  PluginRuntime runtime;
  auto factory = std::make_shared<ScriptedFactory>();
  runtime.setInvocationFactory(factory);
  factory->holdNext = true;
  async::TaskHandle<QByteArray> background = request(runtime, 1, true);
  settle();
  async::TaskHandle<QByteArray> waiting = request(runtime, 2, false);
  settle();
  waiting.cancel();
  EXPECT_EQ(outcomeOf(waiting), "cancelled");
  EXPECT_EQ(runtime.waitingCount(), 0);
  // The waiting request goes away alone: the background run is still active, has received no
  // cancel and delivers its reply below.
  EXPECT_TRUE(runtime.isActive());
  EXPECT_EQ(factory->lastRun()->cancelCalls, 0);
  factory->lastRun()->release();
  EXPECT_EQ(outcomeOf(background), "bytes:reply to 1");
}

TEST(PluginRuntime, CancellingDuringARunCancelsItOnceAndAReplyAfterTheCancellationIsDropped) {
  PluginRuntime runtime;
  auto factory = std::make_shared<ScriptedFactory>();
  runtime.setInvocationFactory(factory);
  factory->holdNext = true;
  async::TaskHandle<QByteArray> running = request(runtime, 1, false);
  settle();
  // Two cancels in a row must reach the run as a single one, which the count below checks.
  running.cancel();
  running.cancel();
  EXPECT_EQ(outcomeOf(running), "cancelled");
  EXPECT_EQ(factory->lastRun()->cancelCalls, 1);

  // The reply is in before the cancellation, the caller resumes after it.
  factory->holdNext = false;
  // Declared before the hook, which captures it by reference and uses it during the run. This
  // relies on the spawned request starting on a later turn, when the handle has been assigned.
  async::TaskHandle<QByteArray> replied;
  factory->afterReply = [&] { replied.cancel(); };
  replied = request(runtime, 2, false);
  // The caller had already cancelled when it resumed, so the reply of 2 bytes of input is thrown
  // away and the code is reported in its place.
  EXPECT_EQ(outcomeOf(replied), "cancelled");
  EXPECT_FALSE(runtime.isActive());
}

// Being busy is a matter of each runtime, not of the program: two foreground requests are admitted
// together because each goes to a runtime of its own, even with one factory between them.
TEST(PluginRuntime, TwoRuntimesEachAdmitARunAtOnce) {
  PluginRuntime one;
  PluginRuntime two;
  auto factory = std::make_shared<ScriptedFactory>();
  factory->holdNext = true;
  one.setInvocationFactory(factory);
  two.setInvocationFactory(factory);
  async::TaskHandle<QByteArray> first = request(one, 1, false);
  async::TaskHandle<QByteArray> second = request(two, 2, false);
  settle();
  EXPECT_TRUE(one.isActive());
  EXPECT_TRUE(two.isActive());
  EXPECT_EQ(factory->runCount(), 2);
  factory->holdNext = false;
  // Neither held run is released here, so the runtimes are told to finish them before they go out
  // of scope.
  two.finishActiveRun();
  one.finishActiveRun();
}

TEST(PluginRuntime, ABlockingRunOnAWorkerReturnsWhileTheMainThreadServes) {
  PluginRuntime runtime;
  auto factory = std::make_shared<ScriptedFactory>();
  runtime.setInvocationFactory(factory);
  // Set after the reply has been stored. The main thread watches this flag and reads the reply
  // itself only after the join.
  std::atomic<bool> returned = false;
  QByteArray reply;
  std::thread worker([&] {
    reply = runtime.executeBlocking(scriptPackage(), QByteArray(5, 'x'), false, std::stop_token());
    returned = true;
  });
  int turnsServed = 0;
  const bool done = testwait::runUntil([&] {
    // Each check of the condition asks for another turn. The count can grow only if the main loop
    // goes on turning while the worker is blocked.
    platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [&] { ++turnsServed; });
    return returned.load();
  });
  // Joined before the assertion: a failed ASSERT_TRUE returns from the test, and leaving with a
  // joinable thread would end the program.
  worker.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(reply, "reply to 5");
  EXPECT_GT(turnsServed, 0);

  // The worker's stop cancels the run.
  factory->holdNext = true;
  std::stop_source stop;
  std::string code;
  std::thread cancelled([&] {
    // The error has to be caught inside the thread, since an exception that leaves a thread's
    // function ends the program.
    try {
      runtime.executeBlocking(scriptPackage(), QByteArray(1, 'x'), false, stop.get_token());
    } catch (const PluginRuntimeError& error) {
      code = error.code().toStdString();
    }
  });
  // Two runs, counting the one of the first half. Waiting for the second makes the stop hit a run
  // in progress and not a request still to be admitted.
  ASSERT_TRUE(testwait::runUntil([&] { return factory->runCount() == 2; }));
  stop.request_stop();
  // Keeps the main thread serving while the cancellation makes its way to the worker. Going
  // straight to join() would block the main loop for that time.
  testwait::runUntil([&] { return !code.empty(); });
  cancelled.join();
  EXPECT_EQ(code, "cancelled");
}

}  // namespace
}  // namespace nv
