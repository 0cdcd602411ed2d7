// SPDX-License-Identifier: GPL-3.0-or-later
// The runner service in this process over socket pairs: connections that
// share the worker, closing mid-run, peers that do not read, the order of
// replies and protocol violations.
#include <gtest/gtest.h>

#include "tests/PluginRunner/support/RunnerServiceSupport.h"

namespace nv {
namespace {

using nv::runner::RunnerReply;
using nv::runner::RunnerRequest;
using nv::testing::runnerExecutionId;
using nv::testing::runnerRequest;
using Method = RunnerRequest::Method;

TEST(RunnerService, ConnectionsShareOneWorkerAndEndTheServiceWhenAllAreGone) {
  nv::testing::InProcessRunner runner;
  auto a = runner.connect();
  auto b = runner.connect();
  runner.serve();
  // Set before the request goes out; otherwise the run could finish before the second connection
  // finds the worker busy.
  runner.hosts->hold = true;
  const auto running = a->send(runnerRequest(Method::execute, runnerExecutionId(0), "run"));
  // Requests on different connections have no order between them, so the second is sent once the
  // first is known to be running.
  ASSERT_TRUE(runner.hosts->waitUntilRunning());
  const auto busy = b->execute(runnerExecutionId(1), "run", "{}");
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->error, "busy");
  // A handshake is answered even while the worker is busy. The pid is this process's own, because
  // the service runs inside the test.
  const auto handshake = b->handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  EXPECT_EQ(handshake->nonce, "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  EXPECT_EQ(handshake->pid, getpid());
  runner.hosts->release();
  const auto done = a->replyTo(running);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->kind, RunnerReply::Kind::output);
  EXPECT_EQ(done->output, "{}");
  a->closeSocket();
  b->closeSocket();
  // Serving ends once both connections are closed.
  EXPECT_TRUE(runner.waitUntilServed());
}

TEST(RunnerService, ClosingAConnectionCancelsItsRunAndWritesNothingMore) {
  nv::testing::InProcessRunner runner;
  runner.hosts->hold = true;
  // Lets the held run end when its token is set, so the close alone must be enough to finish it;
  // release comes later, for the other connection.
  runner.hosts->tokenCancels = true;
  auto a = runner.connect();
  auto b = runner.connect();
  runner.serve();
  a->send(runnerRequest(Method::execute, runnerExecutionId(), "run"));
  ASSERT_TRUE(runner.hosts->waitUntilRunning());
  shutdown(a->socket(), SHUT_WR);  // end of file for the service; this end still reads
  EXPECT_TRUE(a->closedWithoutReply(std::chrono::seconds(10)));
  // The counters below are final once the worker is idle; the closed socket alone does not show
  // that the run has wound up.
  ASSERT_TRUE(nv::testing::waitUntilIdle(*runner.listener.worker));
  {
    // The fake hosts' counters are shared with the compute thread, hence the lock, which is
    // dropped again before release is called.
    std::lock_guard guard(runner.hosts->mutex);
    EXPECT_EQ(runner.hosts->jsRuns, 1);
    EXPECT_TRUE(runner.hosts->tokens.at(0)->set);
    EXPECT_EQ(runner.hosts->tokensFreed, 1);
    // Cancelling and finishing can meet on two threads, so the token must not be set once it has
    // been freed.
    EXPECT_EQ(runner.hosts->setsAfterFree, 0);
  }
  // The other connection goes on.
  runner.hosts->release();
  // Uses the same execution id as the cancelled run, which must not block it.
  EXPECT_EQ(b->execute(runnerExecutionId(), "run", "{}")->output, "{}");
  b->closeSocket();
  EXPECT_TRUE(runner.waitUntilServed());
}

TEST(RunnerService, APeerThatDoesNotReadStallsNeitherTheComputeThreadNorTheNextRun) {
  nv::testing::InProcessRunner runner;
  runner.hosts->jsOutput = std::string(1000000, 'x');
  auto a = runner.connect();
  auto b = runner.connect();
  runner.serve();
  // Far more replies than the socket holds, never read.
  const std::int64_t executeCall = a->send(runnerRequest(Method::execute, runnerExecutionId(0), "run"));
  // The requests pile up replies that this end leaves unread, so the service has to hold back what
  // the socket will not take.
  for (int i = 0; i < 20000; ++i) a->send(runnerRequest(Method::handshake, runnerExecutionId(i)));
  // The worker goes idle although its megabyte of output has not been read, which shows that the
  // compute thread does not wait for the peer.
  ASSERT_TRUE(nv::testing::waitUntilIdle(*runner.listener.worker));
  const auto reply = b->execute(runnerExecutionId(1), "run", "{}");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->output.size(), 1000000u);
  // The first peer still gets everything once it reads, the handshakes in order.
  std::int64_t lastHandshake = executeCall;
  std::size_t outputs = 0;
  // 20000 handshake replies plus one output. The output comes from the compute thread and may
  // arrive anywhere among them, so it is counted without a fixed place.
  for (int i = 0; i < 20001; ++i) {
    const auto next = a->receive();
    ASSERT_TRUE(next) << i;
    if (next->kind == RunnerReply::Kind::output) {
      EXPECT_EQ(next->output.size(), 1000000u);
      ++outputs;
    } else {
      ASSERT_EQ(next->call, lastHandshake + 1);
      lastHandshake = next->call;
    }
  }
  EXPECT_EQ(outputs, 1u);
  a->closeSocket();
  b->closeSocket();
  EXPECT_TRUE(runner.waitUntilServed());
}

TEST(RunnerService, AnExecuteReplyPrecedesTheCancelRepliesItReleases) {
  nv::testing::InProcessRunner runner;
  runner.hosts->hold = true;
  runner.hosts->tokenCancels = true;
  auto a = runner.connect();
  runner.serve();
  const auto execute = a->send(runnerRequest(Method::execute, runnerExecutionId(), "run"));
  // The run must be active before the cancels are sent, so that they have something to wait for.
  ASSERT_TRUE(runner.hosts->waitUntilRunning());
  const auto first = a->send(runnerRequest(Method::cancel, runnerExecutionId()));
  const auto second = a->send(runnerRequest(Method::cancel, runnerExecutionId()));
  std::vector<std::int64_t> order;
  for (int i = 0; i < 3; ++i) {
    const auto reply = a->receive();
    ASSERT_TRUE(reply);
    order.push_back(reply->call);
    if (reply->call == execute) {
      EXPECT_EQ(reply->error, "cancelled");
    }
  }
  // The cancels wait for the run to end, and are then answered in the order they were sent.
  EXPECT_EQ(order, (std::vector<std::int64_t>{execute, first, second}));
  a->closeSocket();
  EXPECT_TRUE(runner.waitUntilServed());
}

// The second connection is the control: after the first is closed it must still get its handshake
// answered, with the worker untouched.
TEST(RunnerService, EachViolationClosesItsConnectionAndChangesNothingElse) {
  const auto frame = [](const std::string& message) { return runner::runnerFrame(message); };
  // The first four bytes of a frame are its length, high byte first: 00 80 00 01 is 8388609, one
  // more than 8 MiB. The cut frame announces 16 bytes but brings 7. These strings contain zero
  // bytes, so their lengths are given explicitly.
  const std::vector<std::pair<std::string, const char*>> violations = {
      {std::string("\0\0\0\0", 4), "length 0"},
      {std::string("\0\x80\0\x01", 4), "length 8388609"},
      {std::string("\0\0\0\x10{\"call\"", 11), "a frame cut by end of file"},
      {frame("{\"call\":1,\"method\":\"handshake\",\"nonce\":\"\xFF\"}"), "invalid UTF-8"},
      {frame("[1]"), "not an object"},
      {frame(R"({"call":1,"method":"reboot","nonce":""})"), "an unknown method"},
      {frame(R"({"call":1,"method":"cancel"})"), "a missing member"},
      {frame(R"({"call":1,"method":"cancel","id":"","x":1})"), "an extra member"},
      {frame(R"({"call":1,"method":"cancel","id":"","id":""})"), "a repeated member"},
      {frame(R"({"call":1,"method":"cancel","id":1})"), "a mistyped member"},
      {frame(R"({"call":1,"method":"execute","id":"","script":"","input":"e30"})"), "non-canonical Base64"},
      {frame(R"({"call":-1,"method":"cancel","id":""})"), "call -1"},
      {frame(R"({"call":2147483648,"method":"cancel","id":""})"), "call 2147483648"},
  };
  for (const auto& [bytes, name] : violations) {
    SCOPED_TRACE(name);
    // A fresh service for each violation, so that one case cannot hide the effect of the next.
    nv::testing::InProcessRunner runner;
    auto a = runner.connect();
    auto b = runner.connect();
    runner.serve();
    a->sendRaw(bytes);
    // For the cut frame this end of file is the violation itself: until then the service could
    // still be waiting for the other 9 bytes.
    shutdown(a->socket(), SHUT_WR);
    EXPECT_TRUE(a->closedWithoutReply(std::chrono::seconds(10)));
    EXPECT_EQ(b->handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")->pid, getpid());
    EXPECT_TRUE(runner.listener.worker->isIdle());
    b->closeSocket();
    EXPECT_TRUE(runner.waitUntilServed());
  }
}

TEST(RunnerService, ACallNumberReusedWhileItsReplyIsPendingIsAViolation) {
  nv::testing::InProcessRunner runner;
  runner.hosts->hold = true;
  runner.hosts->tokenCancels = true;
  auto a = runner.connect();
  runner.serve();
  ASSERT_TRUE(a->handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
  // Sent raw to choose the call number, which the client otherwise assigns. The input "e30=" is
  // Base64 for "{}".
  a->sendRaw(runner::runnerFrame(
      R"({"call":5,"method":"execute","id":"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B","script":"run","input":"e30="})"));
  // The held run keeps the reply to call 5 pending, which is what turns the next use of 5 into a
  // violation.
  ASSERT_TRUE(runner.hosts->waitUntilRunning());
  a->sendRaw(runner::runnerFrame(R"({"call":5,"method":"handshake","nonce":""})"));
  EXPECT_TRUE(a->closedWithoutReply(std::chrono::seconds(10)));
  // Its run was cancelled as the connection ended.
  ASSERT_TRUE(nv::testing::waitUntilIdle(*runner.listener.worker));
  EXPECT_TRUE(runner.waitUntilServed());
  // A number is free again once its reply went out.
  nv::testing::InProcessRunner again;
  auto c = again.connect();
  again.serve();
  // The second round sends the same number after the first reply has been received, and must be
  // answered like the first.
  for (int i = 0; i < 2; ++i) {
    c->sendRaw(runner::runnerFrame(R"({"call":5,"method":"handshake","nonce":"x"})"));
    const auto reply = c->receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->call, 5);
  }
  c->closeSocket();
  EXPECT_TRUE(again.waitUntilServed());
}

}  // namespace
}  // namespace nv
