// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

#include "Platform/runtime/WorkQueue.h"

using namespace nv::platform;

// Checks where, when and in what order queued work runs. Jobs report back through atomics, or
// through plain variables where the queue's own ordering makes that enough. A test that can't use
// a blocking call polls until its jobs are done, with a ten second deadline so that a lost job
// fails the test instead of hanging it. Since the jobs refer to locals of the test, the polling
// also keeps those locals alive while the jobs run.
TEST(WorkQueue, RunsOffTheMainThreadAndAfterADelay) {
  std::atomic<QThread*> ranOn{nullptr};
  std::atomic<bool> delayedRan{false};
  workqueue::async(workqueue::QualityOfService::userInteractive, [&] { ranOn = QThread::currentThread(); });
  workqueue::asyncAfter(workqueue::QualityOfService::utility, std::chrono::milliseconds(20),
                        [&] { delayedRan = true; });
  QElapsedTimer clock;
  clock.start();
  while ((!ranOn || !delayedRan) && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_NE(ranOn.load(), nullptr);
  EXPECT_NE(ranOn.load(), QThread::currentThread());
  EXPECT_TRUE(delayedRan);
}

// The background's niceness is ten above the process's own, whatever `nice`
// the tests were started under: never above the interface, never raised by
// a privileged process to outrank it.
TEST(WorkQueue, BackgroundWorkRunsOnThreadsTheSystemSchedulesLast) {
  // On Linux niceness belongs to the thread, so the thread's own id is passed to getpriority.
  const int base = getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
  // Outside the range of niceness, -20 to 19, so a job that never ran can't pass for a match.
  std::atomic<int> niceness{-100};
  std::atomic<int> interactiveNiceness{-100};
  workqueue::SerialQueue queue(QStringLiteral("test.background"), workqueue::QualityOfService::background);
  queue.sync([&] { niceness = getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))); });
  // Niceness stops at 19: a base of 0 gives 10, a base of 15 gives 19 and not 25.
  EXPECT_EQ(niceness.load(), std::min(base + 10, 19));
  // Work started by background work: the pool's new threads are made by a
  // thread already ten steps up, and still end ten above the process.
  constexpr int nestedJobs = 4;
  std::atomic<int> nestedDone{0};
  std::atomic<int> nestedOff{0};
  queue.sync([&] {
    for (int i = 0; i < nestedJobs; ++i) {
      workqueue::async(workqueue::QualityOfService::background, [&] {
        // Counted before nestedDone, so once all four are done no mismatch is still to come.
        if (getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))) != std::min(base + 10, 19)) ++nestedOff;
        ++nestedDone;
      });
    }
  });
  // The interface's pool keeps its priority.
  std::atomic<bool> ran{false};
  workqueue::async(workqueue::QualityOfService::userInteractive, [&] {
    interactiveNiceness = getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    ran = true;
  });
  QElapsedTimer clock;
  clock.start();
  while ((!ran || nestedDone < nestedJobs) && clock.elapsed() < 10000) QThread::msleep(5);
  EXPECT_EQ(nestedDone.load(), nestedJobs);
  EXPECT_EQ(nestedOff.load(), 0);
  EXPECT_EQ(interactiveNiceness.load(), base);
  // With a base of 19 both values sit at the cap and a strict comparison could not hold.
  if (base < 19) {
    EXPECT_LT(interactiveNiceness.load(), niceness.load());
  }
}

TEST(WorkQueue, ASerialQueueRunsItsJobsOneAtATimeInOrder) {
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> done{0};
  {
    workqueue::SerialQueue queue(QStringLiteral("test.serial"), workqueue::QualityOfService::utility);
    EXPECT_EQ(queue.label(), QStringLiteral("test.serial"));
    for (int i = 0; i < 50; ++i) {
      queue.async([&, i] {
        if (++running > 1) overlapped = true;
        // Holds the job open for a moment, so that a second one running alongside would be
        // noticed.
        QThread::usleep(200);
        // A plain vector without a lock: it relies on the queue running one job at a time.
        order.push_back(i);
        --running;
        ++done;
      });
    }
  }  // jobs given before the queue went away still run
  QElapsedTimer clock;
  clock.start();
  while (done < 50 && clock.elapsed() < 10000) QThread::msleep(1);
  // Stops the test on a timeout, since reading `order` while jobs still append to it would be a
  // data race.
  ASSERT_EQ(done, 50);
  EXPECT_FALSE(overlapped);
  std::vector<int> expected(50);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
}

TEST(WorkQueue, SyncOnASerialQueueWaitsForTheEarlierJobsAndItsOwn) {
  workqueue::SerialQueue queue(QStringLiteral("test.sync"), workqueue::QualityOfService::utility);
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    queue.async([&order, i] {
      QThread::msleep(2);
      order.push_back(i);
    });
  }
  QThread* ranOn = nullptr;
  // Returns after its own job has run, so `order` and `ranOn` need no atomics here.
  queue.sync([&] {
    order.push_back(5);
    ranOn = QThread::currentThread();
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_NE(ranOn, QThread::currentThread());
}
