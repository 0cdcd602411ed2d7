// SPDX-License-Identifier: GPL-3.0-or-later
// The JavaScript host's time limits: the deadline, the cancel token from
// another thread, and their precedence at the end of a run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "PluginRunner/jshost/JSHostBudget.h"
#include "tests/PluginRunner/jshost/JSHostRunSupport.h"

namespace nv {
namespace {

using nv::testing::JSHostAnswer;
using nv::testing::runJSHost;

struct JSHostTokenDeleter {
  void operator()(JSHostCancelToken* token) const { jsHostCancelTokenFree(token); }
};
using JSHostTokenPointer = std::unique_ptr<JSHostCancelToken, JSHostTokenDeleter>;

const char* endlessLoop() { return "function run(){ while (true) {} }"; }

TEST(JSHostTime, EndlessLoopStopsAtTheDeadline) {
  const double start = monotonicSeconds();
  double end = 0;
  JSHostAnswer answer;
  nv::testing::runOnRunnerStack([&] {
    JSHostResult result;
    jsHostRun(&result, endlessLoop(), strlen(endlessLoop()), "{}", 2, nullptr);
    end = monotonicSeconds();
    answer = nv::testing::keepJSHostAnswer(result);
  });
  EXPECT_EQ(answer.status, jsHostTimedOut);
  EXPECT_FALSE(answer.hasOutput);
  EXPECT_EQ(answer.residualBytes, 0u);
  EXPECT_GE(end - start, 1.9);
  // Near the deadline, with room for a busy machine: not a second budget.
  EXPECT_LE(end - start, 5.0);
}

TEST(JSHostTime, TokenSetFromAnotherThreadCancelsTheLoop) {
  JSHostTokenPointer token(jsHostCancelTokenCreate());
  ASSERT_TRUE(token);
  std::atomic<double> end{0};
  JSHostAnswer answer;
  std::thread runner([&] {
    nv::testing::runOnRunnerStack([&] {
      JSHostResult result;
      jsHostRun(&result, endlessLoop(), strlen(endlessLoop()), "{}", 2, token.get());
      end = monotonicSeconds();
      answer = nv::testing::keepJSHostAnswer(result);
    });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double set = monotonicSeconds();
  jsHostCancelTokenSet(token.get());
  runner.join();
  EXPECT_EQ(answer.status, jsHostCancelled);
  EXPECT_EQ(answer.residualBytes, 0u);
  EXPECT_LT(end - set, 0.5);
}

TEST(JSHostTime, TokenSetBeforeTheRunMakesNoContext) {
  JSHostTokenPointer token(jsHostCancelTokenCreate());
  jsHostCancelTokenSet(token.get());
  jsHostCancelTokenSet(nullptr);  // ignored
  const std::string source = "function run(){ return {}; }";
  const JSHostAnswer cancelled = runJSHost(source, "{}", token.get());
  const JSHostAnswer plain = runJSHost(source, "{}");
  EXPECT_EQ(cancelled.status, jsHostCancelled);
  EXPECT_EQ(cancelled.residualBytes, 0u);
  EXPECT_GT(cancelled.peakBytes, 0u);
  EXPECT_LT(cancelled.peakBytes, plain.peakBytes);
  EXPECT_EQ(plain.status, jsHostSuccess);
}

// A fake clock that reads 0 until its late reading, then far past any deadline.
thread_local int jsHostClockReads = 0;
thread_local int jsHostClockLateRead = 0;

double jsHostFakeClock() {
  ++jsHostClockReads;
  return jsHostClockLateRead && jsHostClockReads >= jsHostClockLateRead ? 100.0 : 0.0;
}

JSHostAnswer runWithFakeClock(const std::string& source, int lateRead, const JSHostCancelToken* token, int* reads) {
  JSHostAnswer answer;
  nv::testing::runOnRunnerStack([&] {
    jsHostClockReads = 0;
    jsHostClockLateRead = lateRead;
    jsHostSetClockForTesting(jsHostFakeClock);
    JSHostResult result;
    jsHostRun(&result, source.data(), source.size(), "{}", 2, token);
    jsHostSetClockForTesting(nullptr);
    *reads = jsHostClockReads;
    answer = nv::testing::keepJSHostAnswer(result);
  });
  return answer;
}

TEST(JSHostTime, LateDeadlineWinsOverSuccessAndCancel) {
  const std::string source = "function run(){ return {a: 1}; }";
  int reads = 0;
  const JSHostAnswer onTime = runWithFakeClock(source, 0, nullptr, &reads);
  ASSERT_EQ(onTime.status, jsHostSuccess);
  ASSERT_GE(reads, 2);

  // Only the final reading, after the runtime is gone, is past the deadline.
  int lateReads = 0;
  const JSHostAnswer late = runWithFakeClock(source, reads, nullptr, &lateReads);
  EXPECT_EQ(lateReads, reads);
  EXPECT_EQ(late.status, jsHostTimedOut);
  EXPECT_FALSE(late.hasOutput);
  EXPECT_EQ(late.length, 0u);

  // A cancelled run reads the clock only for its deadline and at the end.
  JSHostTokenPointer token(jsHostCancelTokenCreate());
  jsHostCancelTokenSet(token.get());
  const JSHostAnswer cancelled = runWithFakeClock(source, 2, token.get(), &lateReads);
  EXPECT_EQ(cancelled.status, jsHostTimedOut);
}

}  // namespace
}  // namespace nv
