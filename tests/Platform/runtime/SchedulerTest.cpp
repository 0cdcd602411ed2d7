// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QMenu>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "Platform/runtime/Scheduler.h"
#include "tests/support/EventLoopWait.h"

using namespace nv::platform;

namespace {

// Hands blocks to the shared Scheduler and checks when, in which order and whether they run. A
// block waits for the next turn or for a delay; delayed ones are kept by target and key, so they
// can be replaced or cancelled. Common blocks run even during tracking, which beginTracking() or
// an open menu starts, while default-only ones are held until it ends. As the scheduler outlives
// each test, each beginTracking() needs its endTracking(), and no block may stay pending once the
// locals it refers to are gone.
QString latin(const char* text) { return QString::fromLatin1(text); }

}  // namespace

TEST(Scheduler, NextTurnBlocksRunOnceInOrderAndLaterRequestsWaitForTheNextTurn) {
  auto& scheduler = Scheduler::instance();
  std::vector<int> ran;
  scheduler.performNextTurn(RunMode::common, [&] {
    ran.push_back(1);
    // Asked for while a turn is running, so it comes after block 2, which was already queued: the
    // order is 1, 2, 3.
    scheduler.performNextTurn(RunMode::common, [&] { ran.push_back(3); });
  });
  scheduler.performNextTurn(RunMode::defaultOnly, [&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(testwait::until([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  testwait::run(20);
  EXPECT_EQ(ran.size(), 3u);
}

TEST(Scheduler, DelayedPerformsDebounceByTargetAndKeyAndCancel) {
  auto& scheduler = Scheduler::instance();
  QObject a;
  QObject b;
  std::vector<QString> ran;
  scheduler.performAfter(&a, latin("refresh"), 0.01, RunMode::common, [&] { ran.push_back(latin("a1")); });
  scheduler.performAfter(&a, latin("refresh"), 0.02, RunMode::common, [&] { ran.push_back(latin("a2")); });  // re-arms
  scheduler.performAfter(&b, latin("refresh"), 0.01, RunMode::common, [&] { ran.push_back(latin("b")); });
  scheduler.performAfter(&a, latin("other"), 0.01, RunMode::common, [&] { ran.push_back(latin("other")); });
  scheduler.cancel(&a, latin("other"));
  EXPECT_TRUE(scheduler.isPending(&a, latin("refresh")));
  EXPECT_FALSE(scheduler.isPending(&a, latin("other")));
  ASSERT_TRUE(testwait::until([&] { return ran.size() == 2; }));
  // Two blocks are expected: a2, which took the place of a1 under the same target and key, and b,
  // whose equal key belongs to another target. The extra 40 ms give a1 or the cancelled one time
  // to show up if they had survived.
  testwait::run(40);
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<QString>{latin("a2"), latin("b")}));
  EXPECT_FALSE(scheduler.isPending(&a, latin("refresh")));
}

TEST(Scheduler, DestroyedTargetsPerformNothing) {
  auto& scheduler = Scheduler::instance();
  int ran = 0;
  auto target = std::make_unique<QObject>();
  scheduler.performAfter(target.get(), latin("k"), 0, RunMode::common, [&] { ++ran; });
  // Even with a delay of 0 the block waits for the event loop, so the target is gone before it
  // could run.
  target.reset();
  testwait::run(20);
  EXPECT_EQ(ran, 0);
}

TEST(Scheduler, PerformCancelledFromInsideAnotherPerformDueAtTheSameTime) {
  auto& scheduler = Scheduler::instance();
  QObject target;
  std::vector<QString> ran;
  // Both fall due before the loop runs again; whichever runs first cancels the other.
  scheduler.performAfter(&target, latin("first"), 0.005, RunMode::common, [&] {
    ran.push_back(latin("first"));
    scheduler.cancel(&target, latin("second"));
  });
  scheduler.performAfter(&target, latin("second"), 0.005, RunMode::common, [&] {
    ran.push_back(latin("second"));
    scheduler.cancel(&target, latin("first"));
  });
  // Lets 20 ms pass without turning the loop, well beyond both 5 ms delays, so cancelling has to
  // work on a block that is already due.
  testwait::block(20);
  testwait::run(30);
  // Exactly one runs, and the test leaves open which one.
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_FALSE(scheduler.isPending(&target, latin("first")));
  EXPECT_FALSE(scheduler.isPending(&target, latin("second")));
}

TEST(Scheduler, PerformRearmedFromItsOwnBlockRunsAgain) {
  auto& scheduler = Scheduler::instance();
  QObject target;
  int ran = 0;
  // Held in a named variable so that the block can pass itself on. It refers to that variable,
  // which therefore has to live until the last run. Runs 1 and 2 arm it again; on the third, ++ran
  // < 3 is false and the chain ends.
  std::function<void()> block = [&] {
    if (++ran < 3) scheduler.performAfter(&target, latin("again"), 0, RunMode::common, block);
  };
  scheduler.performAfter(&target, latin("again"), 0, RunMode::common, block);
  ASSERT_TRUE(testwait::until([&] { return ran == 3; }));
  EXPECT_FALSE(scheduler.isPending(&target, latin("again")));
}

TEST(Scheduler, DefaultOnlyWorkWaitsWhileTrackingAndCommonWorkDoesNot) {
  auto& scheduler = Scheduler::instance();
  QObject target;
  std::vector<QString> ran;
  scheduler.beginTracking();
  scheduler.beginTracking();  // nests
  EXPECT_TRUE(scheduler.tracking());
  scheduler.performNextTurn(RunMode::defaultOnly, [&] { ran.push_back(latin("turn")); });
  scheduler.performAfter(&target, latin("slice"), 0, RunMode::defaultOnly, [&] { ran.push_back(latin("slice")); });
  scheduler.performNextTurn(RunMode::common, [&] { ran.push_back(latin("common")); });
  testwait::run(30);
  // The common block was queued last, yet it is the only one to run while tracking lasts.
  EXPECT_EQ(ran, (std::vector<QString>{latin("common")}));
  EXPECT_TRUE(scheduler.isPending(&target, latin("slice")));  // fell due, still cancellable
  // Undoes one of two begins, so tracking goes on and the held blocks stay where they are.
  scheduler.endTracking();
  testwait::run(20);
  EXPECT_EQ(ran.size(), 1u);
  scheduler.endTracking();
  EXPECT_FALSE(scheduler.tracking());
  EXPECT_EQ(ran.size(), 1u);  // released on a later turn, not inside endTracking
  ASSERT_TRUE(testwait::until([&] { return ran.size() == 3; }));
  // Held blocks keep their order when released: the next-turn block first, then the delayed one.
  EXPECT_EQ(ran, (std::vector<QString>{latin("common"), latin("turn"), latin("slice")}));
}

TEST(Scheduler, HeldPerformCancelledDuringTrackingNeverRuns) {
  auto& scheduler = Scheduler::instance();
  QObject target;
  int ran = 0;
  scheduler.beginTracking();
  scheduler.performAfter(&target, latin("slice"), 0, RunMode::defaultOnly, [&] { ++ran; });
  testwait::run(20);
  // The delay has passed by now and the block is held only by the tracking, so cancel must reach
  // held blocks as well as waiting ones.
  scheduler.cancel(&target, latin("slice"));
  scheduler.endTracking();
  testwait::run(20);
  EXPECT_EQ(ran, 0);
}

TEST(Scheduler, OpenMenuCountsAsTracking) {
  auto& scheduler = Scheduler::instance();
  int ran = 0;
  QMenu menu;
  menu.addAction(latin("Item"));
  // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
  menu.popup(QPoint(10, 10));
  ASSERT_TRUE(testwait::until([&] { return menu.isVisible(); }));
  EXPECT_TRUE(scheduler.tracking());
  scheduler.performNextTurn(RunMode::defaultOnly, [&] { ++ran; });
  testwait::run(20);
  EXPECT_EQ(ran, 0);
  menu.hide();
  // Hiding the menu is enough to release the held block; no endTracking() is called here.
  EXPECT_TRUE(testwait::until([&] { return ran == 1; }));
}

TEST(Scheduler, MainAsyncFromAWorkerRunsOnTheMainThread) {
  std::atomic<QThread*> ranOn{nullptr};
  std::unique_ptr<QThread> worker(
      QThread::create([&] { Scheduler::mainAsync([&] { ranOn = QThread::currentThread(); }); }));
  worker->start();
  // The worker has finished before the main loop turns again, so the block has to run without the
  // thread that sent it.
  worker->wait();
  ASSERT_TRUE(testwait::until([&] { return ranOn.load() != nullptr; }));
  EXPECT_EQ(ranOn.load(), QCoreApplication::instance()->thread());
}
