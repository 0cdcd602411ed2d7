// SPDX-License-Identifier: GPL-3.0-or-later
// The worker under races: replies that call back in, cancels against runs
// that end at random moments, and connections that go away mid-run.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>

#include "tests/PluginRunner/support/WorkerTestSupport.h"

namespace nv {
namespace {

using nv::runner::Session;
using nv::runner::Worker;
using nv::testing::FakeRunnerHosts;
using nv::testing::runnerExecutionId;
using nv::testing::RunnerReplyLog;

// Drives a real Worker through a Session while fake hosts stand in for the engines, and judges it
// by the log of replies and by what the hosts recorded. A reply comes either on the calling
// thread, inside the call, or from the compute thread after a run, so the logged thread id tells
// the two paths apart. The hosts' records are shared with the compute thread: the tests wait for
// the replies or for an idle worker before they count tokens.
TEST(RunnerWorkerRaces, AReplyMayStartTheNextExecutionWhichRunsInOrderWithAFreshToken) {
  auto hosts = FakeRunnerHosts::make();
  auto worker = std::make_shared<Worker>(hosts->functions());
  const Session a{runner::RunnerUuid::random(), worker};
  RunnerReplyLog log;
  // A named std::function, so the reply can call it again. It is captured by reference and must
  // outlive the replies that use it.
  std::function<void(int)> startRun = [&](int n) {
    a.execute(
        runnerExecutionId(n), "run " + std::to_string(n), "{}",
        runner::ExecuteReply([&, n](std::optional<std::string> output, std::optional<std::string> error, std::string) {
          // Recorded before the next run starts, so even a nested reply given at once, such as
          // "busy", would land after this one and show up in the order of names.
          log.record({"run " + std::to_string(n), output, error, std::this_thread::get_id()});
          if (n < 3) startRun(n + 1);
        }));
  };
  startRun(0);
  ASSERT_TRUE(log.waitFor(4));
  EXPECT_EQ(log.names(), (std::vector<std::string>{"run 0", "run 1", "run 2", "run 3"}));
  for (const auto& event : log.events()) EXPECT_EQ(event.output, "{}") << event.name;
  // The last reply alone is not taken as the end of the work; the token counts below are read once
  // the worker is idle.
  ASSERT_TRUE(nv::testing::waitUntilIdle(*worker));
  std::lock_guard guard(hosts->mutex);
  ASSERT_EQ(hosts->runThreads.size(), 4u);
  for (const auto& thread : hosts->runThreads) {
    EXPECT_EQ(thread, hosts->runThreads[0]);
    EXPECT_NE(thread, std::this_thread::get_id());
  }
  // A set drops repeated pointers, so four entries mean that no run was handed a token an earlier
  // run had used.
  const std::set<const JSHostCancelToken*> tokens(hosts->runTokens.begin(), hosts->runTokens.end());
  EXPECT_EQ(tokens.size(), 4u);
  EXPECT_EQ(hosts->tokensFreed, 4);
}

TEST(RunnerWorkerRaces, ACancelRacingTheEndOfARunIsAnsweredOnceOnTheRightSide) {
  auto hosts = FakeRunnerHosts::make();
  auto worker = std::make_shared<Worker>(hosts->functions());
  const Session a{runner::RunnerUuid::random(), worker};
  // The fixed seed repeats the same delays each time; thread scheduling still varies.
  std::mt19937 random(156);
  std::uniform_int_distribution<int> micros(0, 60);
  int matched = 0, missed = 0;
  for (int round = 0; round < 1000; ++round) {
    RunnerReplyLog log;
    {
      // The compute thread shares runTime, so it is written under the mutex, and the block lets go
      // of the lock before the run starts.
      std::lock_guard guard(hosts->mutex);
      hosts->runTime = std::chrono::microseconds(micros(random));
    }
    a.execute(runnerExecutionId(round), "run", "{}", log.execute("execute"));
    // Both delays lie between 0 and 60 microseconds. A run of 50 with a sleep of 10 tends to be
    // caught by the cancel, a run of 10 with a sleep of 50 tends to be over.
    std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
    a.cancel(runnerExecutionId(round), log.cancel("cancel"));
    ASSERT_TRUE(log.waitFor(2)) << round;
    const auto events = log.events();
    ASSERT_EQ(events.size(), 2u);
    const std::thread::id here = std::this_thread::get_id();
    // A missed cancel is logged from this thread and the run's reply from another, so either can
    // come first: pick them by name, not by position.
    const auto& execute = events[0].name == "execute" ? events[0] : events[1];
    const auto& cancel = events[0].name == "cancel" ? events[0] : events[1];
    if (cancel.thread == here) {
      ++missed;  // it found nothing and was answered at once
    } else {
      // It matched: answered from the compute thread, after the execute reply.
      EXPECT_EQ(cancel.thread, execute.thread) << round;
      EXPECT_EQ(events[1].name, "cancel") << round;
      ++matched;
    }
    EXPECT_EQ(events[events[0].name == "execute" ? 0 : 1].output, "{}") << round;
    // Without this wait the next round's execute could be answered "busy", and the token counts
    // would fall short of 1000.
    ASSERT_TRUE(nv::testing::waitUntilIdle(*worker));
  }
  std::lock_guard guard(hosts->mutex);
  EXPECT_EQ(hosts->setsAfterFree, 0);
  EXPECT_EQ(hosts->tokensMade, 1000);
  EXPECT_EQ(hosts->tokensFreed, 1000);
  // How the rounds split depends on timing, so only the sum is checked.
  EXPECT_EQ(matched + missed, 1000);
}

TEST(RunnerWorkerRaces, ACancelDuringACheckLeavesItsResultAndWaitsForIt) {
  auto hosts = FakeRunnerHosts::make();
  auto worker = std::make_shared<Worker>(hosts->functions());
  const Session a{runner::RunnerUuid::random(), worker};
  RunnerReplyLog log;
  // Set before the request, so the check cannot finish before the cancel arrives.
  hosts->hold = true;
  a.executeMarkdownCheckWasm(runnerExecutionId(), "module", R"({"text":"t"})", log.execute("check"));
  ASSERT_TRUE(hosts->waitUntilRunning());
  a.cancel(runnerExecutionId(), log.cancel("cancel"));
  // A cancel that matched nothing would have been logged before its call returned; an empty log
  // shows this one is waiting for the check.
  EXPECT_TRUE(log.events().empty());
  hosts->release();
  ASSERT_TRUE(log.waitFor(2));
  EXPECT_EQ(log.names(), (std::vector<std::string>{"check", "cancel"}));
  EXPECT_EQ(log.events()[0].output, R"({"kind":"text","text":"ok"})");
}

TEST(RunnerWorkerRaces, RepliesToAConnectionThatIsGoneAreDroppedAndTheWorkerEndsIdle) {
  auto hosts = FakeRunnerHosts::make();
  auto worker = std::make_shared<Worker>(hosts->functions());
  struct Connection {
    Session session;
    std::vector<std::string> received;
  };
  auto connection = std::make_shared<Connection>(Connection{{runner::RunnerUuid::random(), worker}, {}});
  // The reply holds only a weak pointer. A shared one would keep the connection alive, and the
  // reply would never find it gone.
  std::weak_ptr<Connection> endpoint = connection;
  std::atomic<int> dropped = 0;
  hosts->hold = true;
  connection->session.execute(runnerExecutionId(), "run", "{}",
                              runner::ExecuteReply([endpoint, &dropped](std::optional<std::string> output,
                                                                        std::optional<std::string>, std::string) {
                                if (auto alive = endpoint.lock())
                                  alive->received.push_back(output.value_or(""));
                                else
                                  ++dropped;
                              }));
  ASSERT_TRUE(hosts->waitUntilRunning());
  // Drops the one strong reference, and the session with it, while the run is still held. Done
  // after release, the reply might still reach the connection.
  connection.reset();
  hosts->release();
  ASSERT_TRUE(nv::testing::waitUntilIdle(*worker));
  // The worker may count as idle before the reply has finished, so this polls for a second or so;
  // dropped is atomic because the reply runs on another thread.
  for (int i = 0; i < 1000 && dropped == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(dropped, 1);
  std::lock_guard guard(hosts->mutex);
  EXPECT_EQ(hosts->tokensFreed, 1);
}

}  // namespace
}  // namespace nv
