// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the worker's tests share: a log of the replies the worker called (in
// the order it called them, with the calling thread), fake hosts whose
// answers and timing a test sets, and a host table that counts the real
// hosts' tokens.

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PluginRunner/HostFunctions.h"
#include "PluginRunner/Session.h"
#include "PluginRunner/Worker.h"
#include "PluginRunner/jshost/JSHost.h"
#include "PluginRunner/wasmhost/WasmHost.h"

namespace nv::testing {

// Hands worker tests fixed execution ids, a recorder behind the reply callbacks, and scripted
// JavaScript and WebAssembly hosts. A test creates the hosts with make(), sets their answers, and
// passes the table from functions() to the code it tests; the replies that code calls end up as
// events in RunnerReplyLog. The log and the hosts each keep one mutex and one condition variable,
// so worker threads and the test can meet. To catch a run in progress, set hold first, start the
// work, call waitUntilRunning(), act, then release().
inline const std::string& runnerExecutionId(int n = 0) {
  static const std::vector<std::string> ids = {
      "6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
      "11111111-2222-4333-8444-555555555555", "ABCDEF01-2345-4678-9ABC-DEF012345678"};
  // The index wraps at four, so 5 gives the same id as 1. A test that needs distinct ids has to
  // stay within 0 to 3.
  return ids[static_cast<std::size_t>(n) % ids.size()];
}

// A cancel reply leaves both output and error empty, so only the name tells it from an execute
// reply that carried neither.
struct RunnerReplyEvent {
  std::string name;
  std::optional<std::string> output;
  std::optional<std::string> error;
  std::thread::id thread;
};

// The reply objects it hands out hold a plain pointer to the log, so the log has to outlive every
// reply that can still be called.
class RunnerReplyLog {
 public:
  nv::runner::ExecuteReply execute(std::string name) {
    return nv::runner::ExecuteReply(
        [this, name](std::optional<std::string> output, std::optional<std::string> error, std::string) {
          record({name, std::move(output), std::move(error), std::this_thread::get_id()});
        });
  }
  nv::runner::CancelReply cancel(std::string name) {
    return nv::runner::CancelReply([this, name] { record({name, {}, {}, std::this_thread::get_id()}); });
  }

  void record(RunnerReplyEvent event) {
    {
      std::lock_guard guard(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }
  // Waits up to ten seconds for `count` replies; false when they did not come.
  bool waitFor(std::size_t count) {
    std::unique_lock guard(mutex_);
    // Replies recorded before the wait count too, because the condition is tested first. More than
    // `count` also passes, so a test for surplus replies must look at events().
    return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return events_.size() >= count; });
  }
  std::vector<RunnerReplyEvent> events() {
    std::lock_guard guard(mutex_);
    return events_;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& event : events()) out.push_back(event.name);
    return out;
  }
  std::optional<RunnerReplyEvent> find(const std::string& name) {
    // Searches a copy and returns the earliest event of that name; later ones with the same name
    // stay hidden.
    for (auto& event : events())
      if (event.name == name) return event;
    return std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RunnerReplyEvent> events_;
};

// Fake hosts: answers set per test, a gate that holds runs open, tokens
// that remember being freed, and counts of every call.
struct FakeRunnerHosts : std::enable_shared_from_this<FakeRunnerHosts> {
  // Freeing only sets a flag; the object lives as long as the fake hosts. A set that comes after
  // the free can thus be counted in setsAfterFree instead of touching released memory.
  struct Token {
    bool set = false;
    bool freed = false;
  };

  std::mutex mutex;
  std::condition_variable changed;
  // Answers.
  bool failTokens = false;
  std::int32_t jsStatus = 0;
  std::string jsOutput = "{}";
  std::size_t residualBytes = 0;
  bool tokenCancels = false;  // a set token makes a JavaScript run answer 9
  std::uint32_t wasmStatus = 0;
  std::optional<std::string> wasmOutput = std::string("ok");
  // Holding: runs wait while `hold` is set (a JavaScript run also until its
  // token is set); `running` counts runs inside a host.
  bool hold = false;
  bool holdIgnoresToken = false;  // a run stuck where no cancel reaches it
  int running = 0;
  std::chrono::microseconds runTime{0};
  // Counts and what the hosts saw.
  int jsRuns = 0, jsFrees = 0, wasmRuns = 0, wasmFrees = 0, tokensMade = 0, tokensFreed = 0;
  int setsAfterFree = 0;
  std::string lastWasmText;
  std::string lastScript;
  std::vector<std::thread::id> runThreads;
  std::vector<const JSHostCancelToken*> runTokens;
  std::vector<std::unique_ptr<Token>> tokens;

  static std::shared_ptr<FakeRunnerHosts> make() { return std::make_shared<FakeRunnerHosts>(); }

  void release() {
    {
      std::lock_guard guard(mutex);
      hold = false;
    }
    changed.notify_all();
  }
  bool waitUntilRunning() {
    std::unique_lock guard(mutex);
    return changed.wait_for(guard, std::chrono::seconds(10), [&] { return running > 0; });
  }

  // Each callback holds a shared pointer to the fake, so it lives as long as any copy of the table
  // does. shared_from_this() needs the object to be owned by a shared_ptr already, which make()
  // provides.
  nv::runner::HostFunctions functions() {
    std::shared_ptr<FakeRunnerHosts> self = shared_from_this();
    nv::runner::HostFunctions hosts;
    hosts.cancelTokenCreate = [self]() -> JSHostCancelToken* {
      std::lock_guard guard(self->mutex);
      if (self->failTokens) return nullptr;
      ++self->tokensMade;
      self->tokens.push_back(std::make_unique<Token>());
      return reinterpret_cast<JSHostCancelToken*>(self->tokens.back().get());
    };
    hosts.cancelTokenSet = [self](JSHostCancelToken* token) {
      std::lock_guard guard(self->mutex);
      auto* fake = reinterpret_cast<Token*>(token);
      if (fake->freed) ++self->setsAfterFree;
      fake->set = true;
      self->changed.notify_all();
    };
    hosts.cancelTokenFree = [self](JSHostCancelToken* token) {
      std::lock_guard guard(self->mutex);
      reinterpret_cast<Token*>(token)->freed = true;
      ++self->tokensFreed;
      self->changed.notify_all();
    };
    hosts.jsHostRun = [self](JSHostResult* result, const char* source, std::size_t sourceLength, const char*,
                             std::size_t, const JSHostCancelToken* token) {
      // Called before the lock is taken: enter() locks the same mutex, which is not recursive.
      self->enter(reinterpret_cast<const Token*>(token));
      std::lock_guard guard(self->mutex);
      ++self->jsRuns;
      self->lastScript.assign(source, sourceLength);
      self->runTokens.push_back(token);
      --self->running;
      // Read after the hold and the run time, so a token set at any moment before this counts as
      // cancelled.
      const bool cancelled = self->tokenCancels && token && reinterpret_cast<const Token*>(token)->set;
      *result = JSHostResult{cancelled ? jsHostCancelled : self->jsStatus, nullptr, 0, 0, self->residualBytes};
      if (result->status == 0) {
        // malloc pairs with the std::free in jsHostResultFree. The extra byte keeps the request
        // above zero when the output is empty.
        result->output = static_cast<char*>(std::malloc(self->jsOutput.size() + 1));
        std::memcpy(result->output, self->jsOutput.data(), self->jsOutput.size());
        result->length = self->jsOutput.size();
      }
      return result;
    };
    hosts.jsHostResultFree = [self](JSHostResult* result) {
      std::lock_guard guard(self->mutex);
      ++self->jsFrees;
      std::free(result->output);
      result->output = nullptr;
    };
    hosts.wasmCheckRun = [self](WasmCheckResult* result, const unsigned char*, std::size_t, const unsigned char* text,
                                std::size_t textLength, const JSHostCancelToken*) {
      // No token is passed, so a held WebAssembly run goes on only after release().
      self->enter();
      std::lock_guard guard(self->mutex);
      ++self->wasmRuns;
      self->lastWasmText.assign(reinterpret_cast<const char*>(text), textLength);
      --self->running;
      *result = WasmCheckResult{nullptr, 0, self->wasmStatus};
      if (self->wasmOutput) {
        result->output = static_cast<unsigned char*>(std::malloc(self->wasmOutput->size() + 1));
        std::memcpy(result->output, self->wasmOutput->data(), self->wasmOutput->size());
        result->length = self->wasmOutput->size();
      }
      return result;
    };
    hosts.wasmCheckResultFree = [self](WasmCheckResult* result) {
      std::lock_guard guard(self->mutex);
      ++self->wasmFrees;
      std::free(result->output);
      result->output = nullptr;
    };
    return hosts;
  }

 private:
  void enter(const Token* token = nullptr) {
    std::chrono::microseconds wait;
    {
      std::unique_lock guard(mutex);
      ++running;
      runThreads.push_back(std::this_thread::get_id());
      changed.notify_all();
      // Waiting gives up the mutex, so cancelTokenSet can get in, set the flag and wake this run.
      changed.wait(guard, [&] { return !hold || (token && token->set && !holdIgnoresToken); });
      wait = runTime;
    }
    if (wait.count() > 0) std::this_thread::sleep_for(wait);
  }
};

// Waits up to ten seconds for the worker to be idle.
inline bool waitUntilIdle(nv::runner::Worker& worker) {
  // Each turn sleeps at least one millisecond, so 10000 turns make the wait ten seconds or
  // somewhat more.
  for (int i = 0; i < 10000; ++i) {
    if (worker.isIdle()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace nv::testing
