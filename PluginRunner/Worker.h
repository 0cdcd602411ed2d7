// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The runner's one worker: admits at most one execution at a time for the
// whole process, checks each request in a fixed order before anything runs,
// runs it on the serial compute thread and turns the hosts' status numbers
// into error codes. `start` and `cancel` may be called from any thread and
// never wait for a run; every reply is called exactly once, never under `lock`.
//
// A run can also be given a hard deadline: the JavaScript engine cannot
// interrupt a regular expression, so a run stuck in one is answered from
// outside it (`abandonOverdueRun`) and the process ends soon after; a module
// run gets the same backstop behind its own deadline.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PluginRunner/ComputeQueue.h"
#include "PluginRunner/HostFunctions.h"
#include "PluginRunner/OnceReply.h"
#include "PluginRunner/RunnerUuid.h"

namespace nv::runner {

// Output bytes, or one error code; never both. Then, for "js-exception"
// only, what the script threw and its line (may be empty).
using ExecuteReply = OnceReply<std::optional<std::string>, std::optional<std::string>, std::string>;
using CancelReply = OnceReply<>;

class Worker {
 public:
  static constexpr std::size_t maxScriptBytes = 262144;
  static constexpr std::size_t maxModuleBytes = 1048576;
  static constexpr std::size_t maxInputBytes = 1048576;
  static constexpr std::size_t maxReportBytes = 262144;
  static constexpr std::size_t maxOutputBytes = 1048576;
  static constexpr std::string_view computationLabel = "app.norvel.pluginrunner.compute";

  struct Payload {
    enum class Kind { javascript, markdownCheckWasm };
    Kind kind = Kind::javascript;
    std::string bytes;  // the script's UTF-8, or the module

    static Payload javascript(std::string script) { return {Kind::javascript, std::move(script)}; }
    static Payload markdownCheckWasm(std::string module) { return {Kind::markdownCheckWasm, std::move(module)}; }
  };

  using Clock = std::chrono::steady_clock;

  struct Execution {
    std::string id;  // as received
    RunnerUuid owner;
    JSHostCancelToken* cancellation = nullptr;  // freed when the execution ends
    std::vector<CancelReply> cancellationReplies;
    ExecuteReply reply;
    std::optional<Clock::time_point> hardDeadline;  // a guarded run's
    bool abandoned = false;                         // answered already; its result is dropped
  };

  struct Outcome {
    std::optional<std::string> output;
    std::optional<std::string> error;
    std::string thrown;
  };

  // Makes the compute thread at once (throws std::runtime_error without one).
  explicit Worker(HostFunctions hosts = HostFunctions::real());
  ~Worker();

  void start(const RunnerUuid& owner, const std::string& id, Payload payload, std::string input, ExecuteReply reply);
  // Without an identifier, whatever `owner` runs matches; without a reply, nobody is told.
  void cancel(const RunnerUuid& owner, const std::optional<std::string>& id, std::optional<CancelReply> reply);

  // Runs admitted from now on are abandoned this long after they were
  // admitted; zero (the default) guards none.
  void setRunDeadlineGuard(Clock::duration afterStart);
  // The hard deadline of the active run, unless it has none or was abandoned.
  std::optional<Clock::time_point> runDeadline();
  // Answers the active execution at once with `code`, then the cancels
  // waiting on it in the order they came. The worker stays busy for good
  // (later executes answer "busy", later cancels are answered at once) and
  // whatever the host returns later is dropped. False when nothing runs or
  // it was abandoned already.
  bool abandonActiveRun(std::string_view code);
  // The same with "timeout", for a run whose hard deadline is at or before `now`.
  bool abandonOverdueRun(Clock::time_point now);

  bool isIdle();
  bool isComputeThread() const { return computation_.isCurrentThread(); }

  static std::optional<std::string_view> jsHostErrorCode(std::uint32_t status);
  // Nullopt for 0, which goes on to the report.
  static std::optional<std::string_view> wasmCheckErrorCode(std::uint32_t status);

 private:
  struct Job;

  void runExecution(Job& job);
  Outcome runJavaScript(const std::string& script, const std::string& input, const JSHostCancelToken* token);
  Outcome runMarkdownCheckWasm(const std::string& module, const std::string& input, const JSHostCancelToken* token);
  bool abandon(std::string_view code, std::optional<Clock::time_point> overdueAt);

  HostFunctions hosts_;
  Clock::duration runDeadlineGuard_{};
  std::mutex lock_;
  std::shared_ptr<Execution> active_;
  ComputeQueue computation_;
};

}  // namespace nv::runner
