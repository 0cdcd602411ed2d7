// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Calls the JavaScript host on the runner's stack and keeps what it answered.

#include <string>

#include "PluginRunner/jshost/JSHost.h"
#include "PluginRunner/jshost/JSHostBudget.h"
#include "tests/PluginRunner/support/RunnerStack.h"

namespace nv::testing {

struct JSHostAnswer {
  int32_t status = -1;
  bool hasOutput = false;
  std::string output;
  size_t length = 0;
  size_t peakBytes = 0;
  size_t residualBytes = 0;
  bool hasThrown = false;
  std::string thrown;
};

inline JSHostAnswer keepJSHostAnswer(JSHostResult& result) {
  JSHostAnswer answer;
  answer.status = result.status;
  answer.hasOutput = result.output != nullptr;
  if (result.output) answer.output.assign(result.output, result.length);
  answer.length = result.length;
  answer.peakBytes = result.peakBytes;
  answer.residualBytes = result.residualBytes;
  answer.hasThrown = result.thrown != nullptr;
  if (result.thrown) answer.thrown.assign(result.thrown, result.thrownLength);
  jsHostResultFree(&result);
  return answer;
}

inline JSHostAnswer runJSHost(const char* source, size_t sourceLength, const char* input, size_t inputLength,
                              const JSHostCancelToken* token = nullptr) {
  JSHostAnswer answer;
  runOnRunnerStack([&] {
    JSHostResult result;
    jsHostRun(&result, source, sourceLength, input, inputLength, token);
    answer = keepJSHostAnswer(result);
  });
  return answer;
}

inline JSHostAnswer runJSHost(const std::string& source, const std::string& input,
                              const JSHostCancelToken* token = nullptr) {
  return runJSHost(source.data(), source.size(), input.data(), input.size(), token);
}

// The host's clock at a sixteenth of the real pace: a run's 2 s budget
// lasts 32 s, so rows that end by their memory or their output end so on a
// loaded machine too, and a row that loops still ends.
inline double unhurriedClock() { return monotonicSeconds() / 16; }

inline JSHostAnswer runJSHostUnhurried(const std::string& source, const std::string& input) {
  JSHostAnswer answer;
  runOnRunnerStack([&] {
    jsHostSetClockForTesting(unhurriedClock);
    JSHostResult result;
    jsHostRun(&result, source.data(), source.size(), input.data(), input.size(), nullptr);
    jsHostSetClockForTesting(nullptr);
    answer = keepJSHostAnswer(result);
  });
  return answer;
}

}  // namespace nv::testing
