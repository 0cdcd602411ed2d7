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

QString s(const char* text) { return QString::fromLatin1(text); }

}  // namespace

TEST(Scheduler, NextTurnBlocksRunOnceInOrderAndLaterRequestsWaitForTheNextTurn) {
  auto& scheduler = Scheduler::instance();
  std::vector<int> ran;
  scheduler.performNextTurn(RunMode::common, [&] {
    ran.push_back(1);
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
  scheduler.performAfter(&a, s("refresh"), 0.01, RunMode::common, [&] { ran.push_back(s("a1")); });
  scheduler.performAfter(&a, s("refresh"), 0.02, RunMode::common, [&] { ran.push_back(s("a2")); });  // re-arms
  scheduler.performAfter(&b, s("refresh"), 0.01, RunMode::common, [&] { ran.push_back(s("b")); });
  scheduler.performAfter(&a, s("other"), 0.01, RunMode::common, [&] { ran.push_back(s("other")); });
  scheduler.cancel(&a, s("other"));
  EXPECT_TRUE(scheduler.isPending(&a, s("refresh")));
  EXPECT_FALSE(scheduler.isPending(&a, s("other")));
  ASSERT_TRUE(testwait::until([&] { return ran.size() == 2; }));
  testwait::run(40);
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<QString>{s("a2"), s("b")}));
  EXPECT_FALSE(scheduler.isPending(&a, s("refresh")));
}

TEST(Scheduler, DestroyedTargetsPerformNothing) {
  auto& scheduler = Scheduler::instance();
  int ran = 0;
  auto target = std::make_unique<QObject>();
  scheduler.performAfter(target.get(), s("k"), 0, RunMode::common, [&] { ++ran; });
  target.reset();
  testwait::run(20);
  EXPECT_EQ(ran, 0);
}

TEST(Scheduler, PerformCancelledFromInsideAnotherPerformDueAtTheSameTime) {
  auto& scheduler = Scheduler::instance();
  QObject target;
  std::vector<QString> ran;
  // Both fall due before the loop runs again; whichever runs first cancels the other.
  scheduler.performAfter(&target, s("first"), 0.005, RunMode::common, [&] {
    ran.push_back(s("first"));
    scheduler.cancel(&target, s("second"));
  });
  scheduler.performAfter(&target, s("second"), 0.005, RunMode::common, [&] {
    ran.push_back(s("second"));
    scheduler.cancel(&target, s("first"));
  });
  testwait::block(20);
  testwait::run(30);
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_FALSE(scheduler.isPending(&target, s("first")));
  EXPECT_FALSE(scheduler.isPending(&target, s("second")));
}

TEST(Scheduler, PerformRearmedFromItsOwnBlockRunsAgain) {
  auto& scheduler = Scheduler::instance();
  QObject target;
  int ran = 0;
  std::function<void()> block = [&] {
    if (++ran < 3) scheduler.performAfter(&target, s("again"), 0, RunMode::common, block);
  };
  scheduler.performAfter(&target, s("again"), 0, RunMode::common, block);
  ASSERT_TRUE(testwait::until([&] { return ran == 3; }));
  EXPECT_FALSE(scheduler.isPending(&target, s("again")));
}

TEST(Scheduler, DefaultOnlyWorkWaitsWhileTrackingAndCommonWorkDoesNot) {
  auto& scheduler = Scheduler::instance();
  QObject target;
  std::vector<QString> ran;
  scheduler.beginTracking();
  scheduler.beginTracking();  // nests
  EXPECT_TRUE(scheduler.tracking());
  scheduler.performNextTurn(RunMode::defaultOnly, [&] { ran.push_back(s("turn")); });
  scheduler.performAfter(&target, s("slice"), 0, RunMode::defaultOnly, [&] { ran.push_back(s("slice")); });
  scheduler.performNextTurn(RunMode::common, [&] { ran.push_back(s("common")); });
  testwait::run(30);
  EXPECT_EQ(ran, (std::vector<QString>{s("common")}));
  EXPECT_TRUE(scheduler.isPending(&target, s("slice")));  // fell due, still cancellable
  scheduler.endTracking();
  testwait::run(20);
  EXPECT_EQ(ran.size(), 1u);
  scheduler.endTracking();
  EXPECT_FALSE(scheduler.tracking());
  EXPECT_EQ(ran.size(), 1u);  // released on a later turn, not inside endTracking
  ASSERT_TRUE(testwait::until([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<QString>{s("common"), s("turn"), s("slice")}));
}

TEST(Scheduler, HeldPerformCancelledDuringTrackingNeverRuns) {
  auto& scheduler = Scheduler::instance();
  QObject target;
  int ran = 0;
  scheduler.beginTracking();
  scheduler.performAfter(&target, s("slice"), 0, RunMode::defaultOnly, [&] { ++ran; });
  testwait::run(20);
  scheduler.cancel(&target, s("slice"));
  scheduler.endTracking();
  testwait::run(20);
  EXPECT_EQ(ran, 0);
}

TEST(Scheduler, OpenMenuCountsAsTracking) {
  auto& scheduler = Scheduler::instance();
  int ran = 0;
  QMenu menu;
  menu.addAction(s("Item"));
  menu.popup(QPoint(10, 10));
  ASSERT_TRUE(testwait::until([&] { return menu.isVisible(); }));
  EXPECT_TRUE(scheduler.tracking());
  scheduler.performNextTurn(RunMode::defaultOnly, [&] { ++ran; });
  testwait::run(20);
  EXPECT_EQ(ran, 0);
  menu.hide();
  EXPECT_TRUE(testwait::until([&] { return ran == 1; }));
}

TEST(Scheduler, MainAsyncFromAWorkerRunsOnTheMainThread) {
  std::atomic<QThread*> ranOn{nullptr};
  std::unique_ptr<QThread> worker(
      QThread::create([&] { Scheduler::mainAsync([&] { ranOn = QThread::currentThread(); }); }));
  worker->start();
  worker->wait();
  ASSERT_TRUE(testwait::until([&] { return ranOn.load() != nullptr; }));
  EXPECT_EQ(ranOn.load(), QCoreApplication::instance()->thread());
}
