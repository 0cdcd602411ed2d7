// SPDX-License-Identifier: GPL-3.0-or-later
// A JavaScript run stuck where no cancel reaches it (a regular expression in
// the engine): abandoned at its hard deadline with "timeout", then the
// cancels waiting on it; the worker stays busy, a late result is dropped and
// the service stops serving soon after.
#include <gtest/gtest.h>

#include "tests/PluginRunner/support/RunnerServiceSupport.h"

namespace nv {
namespace {

using nv::runner::RunnerReply;
using nv::runner::RunnerRequest;
using nv::runner::Session;
using nv::runner::Worker;
using nv::testing::FakeRunnerHosts;
using nv::testing::runnerExecutionId;
using nv::testing::RunnerReplyLog;
using nv::testing::runnerRequest;

std::vector<std::string> describeGuardReplies(RunnerReplyLog& log) {
  std::vector<std::string> out;
  for (const auto& event : log.events()) out.push_back(event.name + (event.error ? ":" + *event.error : ""));
  return out;
}

TEST(RunnerRunDeadline, AnAbandonedRunAnswersTimeoutThenItsCancelsAndKeepsTheWorkerBusy) {
  auto hosts = FakeRunnerHosts::make();
  hosts->hold = true;
  hosts->holdIgnoresToken = true;
  auto worker = std::make_shared<Worker>(hosts->functions());
  Session a{runner::RunnerUuid::random(), worker};
  RunnerReplyLog log;
  EXPECT_FALSE(worker->abandonActiveRun("timeout"));  // nothing runs

  a.execute(runnerExecutionId(0), "run", "{}", log.execute("execute"));
  ASSERT_TRUE(hosts->waitUntilRunning());
  a.cancel(runnerExecutionId(0), log.cancel("first cancel"));
  a.cancel(runnerExecutionId(0), log.cancel("second cancel"));
  EXPECT_TRUE(log.events().empty());

  EXPECT_TRUE(worker->abandonActiveRun("timeout"));
  EXPECT_EQ(describeGuardReplies(log), (std::vector<std::string>{"execute:timeout", "first cancel", "second cancel"}));
  EXPECT_FALSE(worker->abandonActiveRun("timeout"));
  EXPECT_FALSE(worker->runDeadline());

  a.execute(runnerExecutionId(1), "run", "{}", log.execute("later"));
  a.cancel(runnerExecutionId(0), log.cancel("late cancel"));  // nothing left to cancel: at once
  EXPECT_EQ(describeGuardReplies(log), (std::vector<std::string>{"execute:timeout", "first cancel", "second cancel",
                                                                 "later:busy", "late cancel"}));

  // The host returns at last: its result goes nowhere and the worker stays busy.
  hosts->release();
  {
    std::unique_lock guard(hosts->mutex);
    hosts->changed.wait_for(guard, std::chrono::seconds(10),
                            [&] { return hosts->tokensFreed == 1 && hosts->jsFrees == 1; });
    EXPECT_EQ(hosts->tokensFreed, 1);
    EXPECT_EQ(hosts->jsFrees, 1);
    EXPECT_EQ(hosts->setsAfterFree, 0);
  }
  EXPECT_EQ(log.events().size(), 5u);
  EXPECT_FALSE(worker->isIdle());
}

TEST(RunnerRunDeadline, ARunEndingBeforeItsHardDeadlineIsAnsweredAsUsual) {
  auto hosts = FakeRunnerHosts::make();
  hosts->runTime = std::chrono::milliseconds(100);
  hosts->jsOutput = R"({"text":"done"})";
  auto worker = std::make_shared<Worker>(hosts->functions());
  worker->setRunDeadlineGuard(std::chrono::milliseconds(400));
  Session a{runner::RunnerUuid::random(), worker};
  RunnerReplyLog log;

  const auto admitted = Worker::Clock::now();
  a.execute(runnerExecutionId(0), "run", "{}", log.execute("execute"));
  const auto deadline = worker->runDeadline();
  ASSERT_TRUE(deadline);
  EXPECT_GE(*deadline - admitted, std::chrono::milliseconds(400));
  EXPECT_LT(*deadline - admitted, std::chrono::milliseconds(500));
  EXPECT_FALSE(worker->abandonOverdueRun(*deadline - std::chrono::milliseconds(1)));
  ASSERT_TRUE(log.waitFor(1));
  EXPECT_EQ(log.events().at(0).output, R"({"text":"done"})");
  // Past the deadline there is nothing left to abandon.
  ASSERT_TRUE(nv::testing::waitUntilIdle(*worker));
  EXPECT_FALSE(worker->abandonOverdueRun(*deadline + std::chrono::hours(1)));
  EXPECT_EQ(log.events().size(), 1u);

  // A check module gets the same hard deadline behind its own.
  hosts->hold = true;
  const auto checkAdmitted = Worker::Clock::now();
  a.executeMarkdownCheckWasm(runnerExecutionId(1), "\0asm", R"({"text":""})", log.execute("check"));
  ASSERT_TRUE(hosts->waitUntilRunning());
  const auto checkDeadline = worker->runDeadline();
  ASSERT_TRUE(checkDeadline);
  EXPECT_GE(*checkDeadline - checkAdmitted, std::chrono::milliseconds(400));
  EXPECT_FALSE(worker->abandonOverdueRun(*checkDeadline - std::chrono::milliseconds(1)));
  hosts->release();
  ASSERT_TRUE(log.waitFor(2));
  EXPECT_EQ(log.events().at(1).output.has_value(), true);
}

// The service answers at the deadline without being woken, and stops
// serving a moment after the replies went out, or at once when the peer closes.
TEST(RunnerRunDeadline, TheServiceAnswersAtTheDeadlineAndThenStopsServing) {
  for (const bool peerCloses : {false, true}) {
    SCOPED_TRACE(peerCloses ? "the peer closes" : "the peer stays");
    nv::testing::InProcessRunner runner;
    runner.hosts->hold = true;
    runner.hosts->holdIgnoresToken = true;
    runner.listener.worker->setRunDeadlineGuard(std::chrono::milliseconds(300));
    auto client = runner.connect();
    runner.serve();
    const auto sent = std::chrono::steady_clock::now();
    const auto execute = client->send(runnerRequest(RunnerRequest::Method::execute, runnerExecutionId(0), "run"));
    ASSERT_TRUE(runner.hosts->waitUntilRunning());
    const auto cancel = client->send(runnerRequest(RunnerRequest::Method::cancel, runnerExecutionId(0)));
    const auto first = client->receive();
    const auto answered = std::chrono::steady_clock::now();
    const auto second = client->receive();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->call, execute);
    EXPECT_EQ(first->error, "timeout");
    EXPECT_EQ(second->call, cancel);
    EXPECT_EQ(second->kind, RunnerReply::Kind::done);
    EXPECT_GE(answered - sent, std::chrono::milliseconds(300));
    EXPECT_LT(answered - sent, std::chrono::milliseconds(1500));
    // Still served in the meantime, as busy.
    EXPECT_EQ(client->execute(runnerExecutionId(1), "run", "{}")->error, "busy");
    if (peerCloses) client->closeSocket();
    EXPECT_TRUE(runner.waitUntilServed());
    const auto ended = std::chrono::steady_clock::now() - answered;
    if (peerCloses) {
      EXPECT_LT(ended, std::chrono::milliseconds(900));
    } else {
      EXPECT_GE(ended, std::chrono::milliseconds(900));
      EXPECT_TRUE(client->closedWithoutReply(std::chrono::seconds(1)));
    }
    runner.hosts->release();
  }
}

}  // namespace
}  // namespace nv
