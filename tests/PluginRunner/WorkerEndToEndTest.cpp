// SPDX-License-Identifier: GPL-3.0-or-later
// Two sessions of one worker over the real hosts: plugin runs, the Markdown
// check, and cancellation that only the starting connection can do.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/PluginRunner/support/WorkerTestSupport.h"

namespace nv {
namespace {

using nv::runner::Session;
using nv::runner::Worker;
using nv::testing::runnerExecutionId;
using nv::testing::RunnerReplyLog;

// The real hosts, counting tokens and noting which thread runs them.
struct CountedRealHosts {
  // Guards the counters and the thread list, which are touched from the compute thread as well as
  // from the test.
  std::mutex mutex;
  int made = 0, freed = 0;
  std::vector<std::thread::id> runThreads;

  // Starts from the real functions and wraps four of them. The wrappers capture this object, so it
  // has to outlive the worker that uses them.
  runner::HostFunctions functions() {
    runner::HostFunctions hosts = runner::HostFunctions::real();
    hosts.cancelTokenCreate = [this] {
      std::lock_guard guard(mutex);
      ++made;
      return jsHostCancelTokenCreate();
    };
    hosts.cancelTokenFree = [this](JSHostCancelToken* token) {
      std::lock_guard guard(mutex);
      ++freed;
      jsHostCancelTokenFree(token);
    };
    // The real function is copied out before its slot is overwritten; a wrapper that looked it up
    // in the slot would call itself.
    auto js = hosts.jsHostRun;
    hosts.jsHostRun = [this, js](JSHostResult* r, const char* s, std::size_t sl, const char* i, std::size_t il,
                                 const JSHostCancelToken* t) {
      note();
      return js(r, s, sl, i, il, t);
    };
    auto wasm = hosts.wasmCheckRun;
    hosts.wasmCheckRun = [this, wasm](WasmCheckResult* r, const unsigned char* m, std::size_t ml,
                                      const unsigned char* t, std::size_t tl, const JSHostCancelToken* token) {
      note();
      return wasm(r, m, ml, t, tl, token);
    };
    return hosts;
  }
  // The lock is released before the host function starts. Held through an endless script, it would
  // block the creation and freeing of tokens.
  void note() {
    std::lock_guard guard(mutex);
    runThreads.push_back(std::this_thread::get_id());
  }
};

std::string echoCheckModule() {
  std::ifstream file(std::string(NORVEL_WASMHOST_MODULES) + "/echo.wasm", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(RunnerWorkerEndToEnd, RunsPluginsAndChecksAndCancelsOnlyForItsOwner) {
  // Declared before the worker and therefore destroyed after it, as the worker's host functions
  // point back to it.
  CountedRealHosts counted;
  auto worker = std::make_shared<Worker>(counted.functions());
  const Session a{runner::RunnerUuid::random(), worker};
  const Session b{runner::RunnerUuid::random(), worker};
  RunnerReplyLog log;

  a.execute(runnerExecutionId(0), R"(function run(s){ return {kind:"text", text:s.text.toUpperCase()}; })",
            R"({"text":"abc"})", log.execute("upper"));
  ASSERT_TRUE(log.waitFor(1));
  EXPECT_EQ(log.events()[0].output, R"({"kind":"text","text":"ABC"})");
  // Checked straight after the reply without a wait: the run must have stopped counting as active
  // by the time its answer is logged.
  EXPECT_TRUE(worker->isIdle());

  const std::string module = echoCheckModule();
  ASSERT_FALSE(module.empty());
  a.executeMarkdownCheckWasm(runnerExecutionId(1), module,
                             R"({"api":2,"text":"abc","selection":{"start":0,"end":0},"params":{}})",
                             log.execute("check"));
  ASSERT_TRUE(log.waitFor(2));
  // The module reports the length of the text it was given, 3 for "abc".
  EXPECT_EQ(log.events()[1].output, R"({"kind":"text","text":"{\"n\":3}"})");
  // An empty module still goes through the worker and reaches the host, so it adds a token and a
  // run to the totals at the end. The id of the finished check is free to be used again.
  a.executeMarkdownCheckWasm(runnerExecutionId(1), "", R"({"text":""})", log.execute("empty module"));
  ASSERT_TRUE(log.waitFor(3));
  EXPECT_EQ(log.events()[2].error, "invalid-wasm");

  // B cannot cancel A's run: its cancel is answered at once and the run goes on.
  a.execute(runnerExecutionId(2), "function run(){ while (true) {} }", "{}", log.execute("loop"));
  b.cancel(runnerExecutionId(2), log.cancel("b cancel"));
  // No wait before this check: the foreign cancel is answered within the call itself, as the
  // fourth event.
  ASSERT_EQ(log.events().size(), 4u);
  EXPECT_EQ(log.events()[3].name, "b cancel");
  // Gives a wrongly accepted cancel time to end the loop before the test looks for its reply.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(log.find("loop"));
  a.cancel(runnerExecutionId(2), log.cancel("a cancel 1"));
  a.cancel(runnerExecutionId(2), log.cancel("a cancel 2"));
  // Seven events: the four so far, the loop's own reply and the owner's two cancels, which follow
  // it in the order they were made.
  ASSERT_TRUE(log.waitFor(7));
  const auto events = log.events();
  EXPECT_EQ(events[4].name, "loop");
  EXPECT_EQ(events[4].error, "cancelled");
  EXPECT_EQ(events[5].name, "a cancel 1");
  EXPECT_EQ(events[6].name, "a cancel 2");
  EXPECT_TRUE(worker->isIdle());

  std::lock_guard guard(counted.mutex);
  // Four runs reached the hosts: the uppercase plugin, the check, the empty module and the loop.
  // Equal counts show that their tokens were given back.
  EXPECT_EQ(counted.made, 4);
  EXPECT_EQ(counted.freed, 4);
  ASSERT_EQ(counted.runThreads.size(), 4u);
  // The loop's reply is logged on the thread that ran it, so its thread serves as the reference
  // for the other runs; the last line makes sure it is not the test's own.
  for (const auto& thread : counted.runThreads) EXPECT_EQ(thread, events[4].thread);
  EXPECT_NE(events[4].thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace nv
