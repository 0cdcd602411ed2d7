// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/async/Clock.h"
#include "Platform/async/ManualClock.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/RunUntil.h"

namespace nv::async {
namespace {

// Sleeps on `clock` until `instant`, then notes the instant, or -instant
// when the sleep ended by cancellation.
Task<void> sleepAndNote(Clock* clock, double instant, std::vector<double>* woken) {
  try {
    co_await clock->sleepUntil(instant);
    woken->push_back(instant);
  } catch (const CancellationError&) {
    woken->push_back(-instant);
  }
}

TEST(AsyncClocks, ManualClockSleepersWakeInDeadlineOrderAsTheClockAdvances) {
  ManualClock clock;
  std::vector<double> woken;
  std::vector<TaskHandle<void>> handles;
  // Spawned out of deadline order, so waking in spawn order would fail the test.
  for (double instant : {0.3, 0.1, 0.2}) handles.push_back(spawnOnMain(sleepAndNote(&clock, instant, &woken)));
  // The condition is never true, so this just turns the event loop for 20 ms, long enough for the
  // tasks to start and go to sleep.
  testwait::runUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_TRUE(woken.empty());

  // This passes 0.1 and 0.2 but not 0.3; the further 0.1 below brings the total to 0.35 and wakes
  // the last sleeper.
  clock.advance(0.25);
  ASSERT_TRUE(testwait::runUntil([&] { return woken.size() == 2; }));
  EXPECT_EQ(woken, (std::vector<double>{0.1, 0.2}));
  clock.advance(0.1);
  ASSERT_TRUE(testwait::runUntil([&] { return woken.size() == 3; }));
  EXPECT_EQ(woken, (std::vector<double>{0.1, 0.2, 0.3}));
}

TEST(AsyncClocks, ASleeperCancelledEarlyWakesAtOnceWithTheCancellationWhileOthersSleepOn) {
  ManualClock clock(10);
  std::vector<double> woken;
  TaskHandle<void> early = spawnOnMain(sleepAndNote(&clock, 11, &woken));
  TaskHandle<void> other = spawnOnMain(sleepAndNote(&clock, 12, &woken));
  testwait::runUntil([] { return false; }, std::chrono::milliseconds(20));

  early.cancel();
  ASSERT_TRUE(testwait::runUntil([&] { return early.isFinished(); }));
  EXPECT_EQ(woken, (std::vector<double>{-11}));
  EXPECT_FALSE(other.isFinished());
  // Exactly the second deadline: a sleeper is due when the clock reaches its instant, not only
  // once it is past.
  clock.setNow(12);
  ASSERT_TRUE(testwait::runUntil([&] { return other.isFinished(); }));
  EXPECT_EQ(woken, (std::vector<double>{-11, 12}));
}

TEST(AsyncClocks, ASleepInAnAlreadyCancelledTaskEndsWithTheCancellationEvenPastItsDeadline) {
  ManualClock manual(10);
  UptimeClock uptime;
  for (Clock* clock : std::vector<Clock*>{&manual, &uptime}) {
    // A deadline already past, one due now and one an hour away. The last would time out if the
    // cancellation didn't end the sleep.
    for (double offset : {-1.0, 0.0, 3600.0}) {
      std::vector<double> woken;
      const double instant = clock->now() + offset;
      TaskHandle<void> handle = spawnOnMain(sleepAndNote(clock, instant, &woken));
      // The loop hasn't turned since the spawn, so the body starts already cancelled. On the
      // manual clock, offset -1 gives instant 9 and must note -9.
      handle.cancel();
      ASSERT_TRUE(testwait::runUntil([&] { return handle.isFinished(); })) << offset;
      EXPECT_EQ(woken, (std::vector<double>{-instant})) << offset;
    }
  }
}

TEST(AsyncClocks, TimedClocksSleepAtLeastTheAskedTimeOnTheirOwnClock) {
  ContinuousClock continuous;
  UptimeClock uptime;
  for (Clock* clock : std::vector<Clock*>{&continuous, &uptime}) {
    std::vector<double> woken;
    const double start = clock->now();
    TaskHandle<void> handle = spawnOnMain(sleepAndNote(clock, start + 0.05, &woken));
    ASSERT_TRUE(testwait::runUntil([&] { return handle.isFinished(); }));
    // Only a lower bound, since a busy machine may wake the task late. Start and end are read from
    // the clock that timed the sleep.
    EXPECT_GE(clock->now() - start, 0.05);
    EXPECT_EQ(woken.size(), 1u);
  }
}

}  // namespace
}  // namespace nv::async
