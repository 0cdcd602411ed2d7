// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/async/Cancellation.h"
#include "Platform/async/Detached.h"
#include "Platform/async/OneShot.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "tests/support/RunUntil.h"

namespace nv::async {
namespace {

using platform::isMainThread;
using platform::workqueue::QualityOfService;

// What the end-to-end task saw, step by step.
struct CancelledRunLog {
  // The three atomics are written on the job's thread and read on the main thread. The plain
  // fields below are written by the task itself, which runs on the main thread.
  std::atomic<bool> jobRunning = false;
  std::atomic<bool> jobSawStop = false;
  std::atomic<bool> jobReturned = false;
  bool started = false;
  bool resumedOnMain = false;
  bool jobHadReturnedAtResume = false;
  int jobValue = 0;
};

// Waits for a job that ends only when asked to stop. Cancelling the task requests that stop, the
// job still returns 7, and the task resumes with the value before it checks for its own
// cancellation.
Task<int> loopUntilStopped(CancelledRunLog* log) {
  log->started = true;
  log->jobValue = co_await detached(QualityOfService::userInteractive, [log](std::stop_token stop) {
    log->jobRunning = true;
    while (!stop.stop_requested()) QThread::yieldCurrentThread();
    log->jobSawStop = true;
    // Still busy after the stop: the task waits for the return.
    QThread::msleep(20);
    // Set as the last step before the return, so that the task can tell on resuming whether it was
    // resumed too early.
    log->jobReturned = true;
    return 7;
  });
  log->resumedOnMain = isMainThread();
  log->jobHadReturnedAtResume = log->jobReturned;
  // Throws in a cancelled task, so the task ends with the cancellation although the job delivered
  // a value. jobValue was stored before this and can still be checked.
  checkCancellation();
  co_return log->jobValue;
}

// The handle is taken by value, so the coroutine's frame keeps its own copy for as long as it
// waits.
Task<std::string> awaitOther(TaskHandle<int> other) {
  try {
    co_await other.value();
  } catch (const CancellationError&) {
    co_return "cancelled";
  }
  co_return "value";
}

TEST(AsyncTasks, CancellingASpawnedTaskStopsItsDetachedJobAndEndsTheTaskWithTheCancellation) {
  CancelledRunLog log;
  TaskHandle<int> handle;
  bool startedInsideSlot = true;
  // Spawned from a slot: it starts after the slot returned.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        handle = spawnOnMain(loopUntilStopped(&log));
        // Read in the same slot right after the spawn: it would be true if spawnOnMain ran the
        // body at once.
        startedInsideSlot = log.started;
      },
      Qt::QueuedConnection);
  // Cancelling before the job runs would not test that a running job is stopped.
  ASSERT_TRUE(testwait::runUntil([&] { return log.jobRunning.load(); }));
  EXPECT_FALSE(startedInsideSlot);
  // Spawned before the cancellation, so that it receives the other task's error.
  TaskHandle<std::string> watcher = spawnOnMain(awaitOther(handle));
  int finishedCalls = 0;
  handle.whenFinished([&] { ++finishedCalls; });

  handle.cancel();
  EXPECT_TRUE(handle.isCancelled());
  ASSERT_TRUE(testwait::runUntil([&] { return handle.isFinished() && watcher.isFinished(); }));
  EXPECT_TRUE(log.jobSawStop);
  EXPECT_TRUE(log.resumedOnMain);
  EXPECT_TRUE(log.jobHadReturnedAtResume);
  EXPECT_EQ(log.jobValue, 7);
  EXPECT_EQ(finishedCalls, 1);

  // The task's own cancellation error reaches a task awaiting its value.
  std::string seen;
  // The lambda captures nothing and takes parameters instead: a coroutine's frame copies its
  // parameters, while captures stay in the lambda object.
  auto read = [](TaskHandle<std::string> handle, std::string* seen) -> Task<void> { *seen = co_await handle.value(); };
  spawnOnMain(read(watcher, &seen));
  ASSERT_TRUE(testwait::runUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, "cancelled");
  // More turns of the loop, so that a second finish callback, if one were queued, would show in
  // the count.
  testwait::runUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_EQ(finishedCalls, 1);
}

// The nested case: each level records when it unwinds.
Task<void> innerAwaitingJob(std::vector<std::string>* unwound) {
  // Its destructor notes the moment when this coroutine's locals are destroyed, which is how an
  // exception passing through becomes visible.
  struct UnwindMark {
    std::vector<std::string>* unwound;
    ~UnwindMark() { unwound->push_back("inner"); }
  } mark{unwound};
  // The job and the tasks share the vector without a lock. That works because the waiting tasks
  // don't touch it until the job has ended.
  co_await detached(QualityOfService::userInteractive, [unwound](std::stop_token stop) {
    while (!stop.stop_requested()) QThread::yieldCurrentThread();
    unwound->push_back("job");
    throw CancellationError();
  });
  // Reached only if the job's exception fails to arrive at the co_await.
  unwound->push_back("inner went on");
}

Task<void> outerAwaitingInner(std::vector<std::string>* unwound) {
  try {
    co_await innerAwaitingJob(unwound);
  } catch (const CancellationError&) {
    unwound->push_back("outer");
    // Rethrown so that the outer task ends by cancellation too, instead of finishing normally.
    throw;
  }
}

// The job answers the stop with an error of its own. Catching exactly that type shows that the
// awaiting task receives the job's error and not a cancellation put in its place.
Task<std::string> cancelJobThatThrowsItsOwnError() {
  try {
    co_await detached(QualityOfService::userInteractive, [](std::stop_token stop) -> int {
      while (!stop.stop_requested()) QThread::yieldCurrentThread();
      throw std::runtime_error("job's own error");
    });
  } catch (const std::runtime_error& error) {
    co_return error.what();
  }
  co_return "no error";
}

TEST(AsyncTasks, AJobThatThrowsAfterItsStopDeliversItsOwnError) {
  TaskHandle<std::string> handle = spawnOnMain(cancelJobThatThrowsItsOwnError());
  // Lets the task start its job before it is cancelled.
  testwait::runUntil([] { return false; }, std::chrono::milliseconds(20));
  handle.cancel();
  std::string seen;
  auto read = [](TaskHandle<std::string> handle, std::string* seen) -> Task<void> { *seen = co_await handle.value(); };
  // The task caught the error and returned its text, so its value can be read normally even though
  // the task was cancelled.
  spawnOnMain(read(handle, &seen));
  ASSERT_TRUE(testwait::runUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, "job's own error");
}

TEST(AsyncTasks, CancellationReachesAJobTwoTasksDownAndUnwindsInnermostFirst) {
  std::vector<std::string> unwound;
  TaskHandle<void> handle = spawnOnMain(outerAwaitingInner(&unwound));
  testwait::runUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_TRUE(unwound.empty());
  handle.cancel();
  ASSERT_TRUE(testwait::runUntil([&] { return handle.isFinished(); }));
  // The job ends first, its exception then destroys the inner coroutine's locals, and only after
  // that does the outer catch block run.
  EXPECT_EQ(unwound, (std::vector<std::string>{"job", "inner", "outer"}));
}

// Copies of a OneShot share one state: the task waits on its copy while the test resumes the
// element in the vector.
Task<int> awaitOneShot(OneShot<int> shot) { co_return co_await shot; }

TEST(AsyncTasks, AOneShotResumedFromTwoThreadsAtOnceGivesOneValueEveryRound) {
  constexpr int rounds = 1000;
  std::vector<OneShot<int>> shots(rounds);
  std::vector<TaskHandle<int>> handles;
  for (const OneShot<int>& shot : shots) handles.push_back(spawnOnMain(awaitOneShot(shot)));
  // Every task waits on its continuation before the threads start.
  bool waiting = false;
  // Queued after the spawns, so its turn comes once the tasks queued before it have started.
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [&] { waiting = true; });
  ASSERT_TRUE(testwait::runUntil([&] { return waiting; }));
  // Two threads meet before each round and resume its continuation at once.
  std::vector<std::atomic<int>> winners(rounds);
  std::barrier meet(2);
  auto race = [&](int value) {
    for (int round = 0; round < rounds; ++round) {
      meet.arrive_and_wait();
      // Adding instead of assigning exposes a double win: one winner leaves 1 or 2, two leave 3
      // and none leaves 0.
      if (shots[round].tryResume(value)) winners[round] += value;
    }
  };
  std::thread first(race, 1);
  std::thread second(race, 2);
  // Both threads must be done before winners is compared and before the shots can go out of scope.
  first.join();
  second.join();
  // The threads only resumed the continuations; the tasks themselves finish on the main thread,
  // which needs the loop to turn.
  ASSERT_TRUE(testwait::runUntil([&] {
    return std::all_of(handles.begin(), handles.end(), [](const TaskHandle<int>& h) { return h.isFinished(); });
  }));
  std::vector<int> values(rounds);
  // The vector of handles is copied into the frame, and the values are written by index, so
  // values[i] belongs to shots[i].
  auto read = [](std::vector<TaskHandle<int>> handles, std::vector<int>* values) -> Task<void> {
    for (std::size_t i = 0; i < handles.size(); ++i) (*values)[i] = co_await handles[i].value();
  };
  TaskHandle<void> reader = spawnOnMain(read(handles, &values));
  ASSERT_TRUE(testwait::runUntil([&] { return reader.isFinished(); }));
  for (int round = 0; round < rounds; ++round) {
    ASSERT_TRUE(winners[round] == 1 || winners[round] == 2) << "round " << round << ": " << winners[round];
    // The task must receive the value of the thread that was told it won. If thread 2 won round 5,
    // winners[5] and values[5] are both 2.
    ASSERT_EQ(values[round], winners[round]) << "round " << round;
  }
}

Task<std::string> awaitFailingShot(OneShot<void> shot) {
  try {
    co_await shot;
  } catch (const std::runtime_error& error) {
    co_return error.what();
  }
  co_return "resumed";
}

TEST(AsyncTasks, AFailedOneShotRethrowsInItsAwaiterAndLaterCompletionsAreIgnored) {
  OneShot<void> shot;
  TaskHandle<std::string> handle = spawnOnMain(awaitFailingShot(shot));
  // The task hasn't started yet, so the failure is kept in the shot and thrown when the task comes
  // to await it.
  EXPECT_TRUE(shot.tryFail(std::make_exception_ptr(std::runtime_error("runner gone"))));
  // The first completion, here a failure, settles the shot; a later one reports false and changes
  // nothing.
  EXPECT_FALSE(shot.tryResume());
  std::string seen;
  auto read = [](TaskHandle<std::string> handle, std::string* seen) -> Task<void> { *seen = co_await handle.value(); };
  spawnOnMain(read(handle, &seen));
  ASSERT_TRUE(testwait::runUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, "runner gone");
}

// Edge cases of spawned tasks, one task body each.
Task<void> handlerInCancelledTask(std::vector<std::string>* steps, bool* handlerOnMain) {
  steps->push_back(isCancelled() ? "body, cancelled" : "body");
  // The task is already cancelled at this point, so the handler runs during this construction,
  // before the next statement.
  CancellationHandler handler([steps, handlerOnMain] {
    *handlerOnMain = isMainThread();
    steps->push_back("handler");
  });
  steps->push_back("after handler");
  co_return;
}

TEST(AsyncTasks, ATaskCancelledBeforeItStartedRunsItsBodyAndItsHandlersRunAtOnce) {
  std::vector<std::string> steps;
  bool handlerOnMain = false;
  TaskHandle<void> handle = spawnOnMain(handlerInCancelledTask(&steps, &handlerOnMain));
  // Cancelled before the loop turns. The body still runs from its start; cancellation is something
  // it can ask about, not something that skips it.
  handle.cancel();
  ASSERT_TRUE(testwait::runUntil([&] { return handle.isFinished(); }));
  EXPECT_EQ(steps, (std::vector<std::string>{"body, cancelled", "handler", "after handler"}));
  EXPECT_TRUE(handlerOnMain);
}

Task<void> awaitFinishedValue(TaskHandle<int> finished, std::vector<std::string>* steps) {
  // Queued before the await as a marker. If awaiting a finished task went straight on, "42" would
  // be noted ahead of it.
  platform::Scheduler::mainAsync([steps] { steps->push_back("turn after the await"); });
  steps->push_back(std::to_string(co_await finished.value()));
}

Task<int> answerAtOnce() { co_return 42; }

TEST(AsyncTasks, AwaitingAFinishedTasksValueResumesOnALaterTurn) {
  TaskHandle<int> finished = spawnOnMain(answerAtOnce());
  ASSERT_TRUE(testwait::runUntil([&] { return finished.isFinished(); }));
  std::vector<std::string> steps;
  TaskHandle<void> handle = spawnOnMain(awaitFinishedValue(finished, &steps));
  ASSERT_TRUE(testwait::runUntil([&] { return handle.isFinished(); }));
  EXPECT_EQ(steps, (std::vector<std::string>{"turn after the await", "42"}));

  int finishedCalls = 0;
  finished.whenFinished([&] { ++finishedCalls; });
  // A callback added after the finish isn't called from within whenFinished either; it arrives on
  // a later turn, as the next line waits for.
  EXPECT_EQ(finishedCalls, 0);
  ASSERT_TRUE(testwait::runUntil([&] { return finishedCalls == 1; }));
}

// The flag is shared with the frame because no handle tells the test when this task ends.
Task<void> finishAfterShot(OneShot<void> shot, std::shared_ptr<bool> done) {
  co_await shot;
  *done = true;
}

TEST(AsyncTasks, ATaskWhoseHandlesAreAllDroppedRunsOn) {
  OneShot<void> shot;
  auto done = std::make_shared<bool>(false);
  { spawnOnMain(finishAfterShot(shot, done)); }
  // The task starts and reaches its wait although no handle to it is left; resuming the shot then
  // has to bring it to its end.
  testwait::runUntil([] { return false; }, std::chrono::milliseconds(20));
  shot.resume();
  ASSERT_TRUE(testwait::runUntil([&] { return *done; }));
}

// The frame's copy of the pointer acts as a witness: it adds to the use count while the frame
// lives, and the value turns to -1 if the wait ever ends.
Task<void> waitForever(OneShot<void> shot, std::shared_ptr<int> frameAlive) {
  co_await shot;
  *frameAlive = -1;
}

TEST(AsyncTasks, ATaskWaitingOnANeverResumedOneShotLeavesTheLoopFree) {
  // Left suspended: the application's end destroys its frame.
  OneShot<void> shot;
  auto frameAlive = std::make_shared<int>(0);
  spawnOnMain(waitForever(shot, frameAlive));
  bool later = false;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [&] { later = true; });
  ASSERT_TRUE(testwait::runUntil([&] { return later; }));
  // One reference is the test's and one the suspended frame's. A count of 1 would mean that the
  // frame had been destroyed.
  EXPECT_EQ(frameAlive.use_count(), 2);
  EXPECT_EQ(*frameAlive, 0);
}

TEST(AsyncTasks, TasksStillWaitingWhenTheApplicationEndsAreDestroyedWithIt) {
  QProcess run;
  // A separate program, because the end of the application can't be observed from inside a test
  // that still needs it.
  run.start(QStringLiteral(NORVEL_ASYNC_EXIT_RUN), {});
  ASSERT_TRUE(run.waitForFinished(30000));
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << run.readAllStandardError().toStdString();
  EXPECT_EQ(run.exitCode(), 0);
  QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The order in which the two frames go is the registry's, not a promise.
  ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
  // "ended" has to be the last line, so both frames were destroyed before it was printed. Sorting
  // the other two lines makes the comparison independent of their order.
  EXPECT_EQ(lines.takeLast(), QStringLiteral("ended"));
  lines.sort();
  EXPECT_EQ(lines, (QStringList{QStringLiteral("destroyed sleeping"), QStringLiteral("destroyed waiting")}));
}

// -1 marks a refused awaiter and can't be confused with the values 1 and 2 that the test resumes
// with.
Task<int> awaitShotOrRefusal(OneShot<int> shot) {
  try {
    co_return co_await shot;
  } catch (const std::logic_error&) {
    co_return -1;
  }
}

// Reads a task's value from ordinary code by spawning a reader and turning the loop until it has
// run. Only the release branch below calls it, so a debug build would otherwise warn that it is
// unused.
[[maybe_unused]] int valueOf(const TaskHandle<int>& handle) {
  int value = 0;
  bool read = false;
  auto reader = [](TaskHandle<int> handle, int* value, bool* read) -> Task<void> {
    *value = co_await handle.value();
    *read = true;
  };
  spawnOnMain(reader(handle, &value, &read));
  EXPECT_TRUE(testwait::runUntil([&] { return read; }));
  return value;
}

// Completing a continuation twice, or awaiting it from two tasks at once, is
// a programming error: a debug build stops at its assertion; a release build
// ignores the later completion and refuses the second awaiter, and the first
// awaiter still gets the first value.
TEST(AsyncTasks, AOneShotCompletedTwiceOrAwaitedTwiceAtOnceIsRefused) {
#ifndef QT_NO_DEBUG
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const OneShot<int> shot;
        shot.resume(1);
        shot.resume(2);
      },
      "completed twice");
  // Both tasks must start before the second await can happen, so the child has to turn its loop;
  // the two spawns alone would trip nothing.
  EXPECT_DEATH(
      {
        const OneShot<int> shot;
        spawnOnMain(awaitShotOrRefusal(shot));
        spawnOnMain(awaitShotOrRefusal(shot));
        testwait::runUntil([] { return false; }, std::chrono::milliseconds(200));
      },
      "awaited by two tasks at once");
#else
  const OneShot<int> shot;
  TaskHandle<int> first = spawnOnMain(awaitShotOrRefusal(shot));
  TaskHandle<int> second = spawnOnMain(awaitShotOrRefusal(shot));
  // The shot is still open here, so the second task can only have finished by being refused, while
  // the first goes on waiting.
  ASSERT_TRUE(testwait::runUntil([&] { return second.isFinished(); }));
  EXPECT_EQ(valueOf(second), -1);
  EXPECT_FALSE(first.isFinished());
  shot.resume(1);
  shot.resume(2);
  shot.fail(std::make_exception_ptr(std::runtime_error("late")));
  // The later value 2 and the late failure both leave the first value in place.
  EXPECT_EQ(valueOf(first), 1);
#endif
}

// Calling the coroutine only creates it. The task is destroyed at the end of the inner block
// without being started, and `started`, set by its first statement, stays false.
TEST(AsyncTasks, ATaskNeverSpawnedNorAwaitedNeverRuns) {
  CancelledRunLog log;
  { Task<int> unused = loopUntilStopped(&log); }
  testwait::runUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_FALSE(log.started);
}

}  // namespace
}  // namespace nv::async
