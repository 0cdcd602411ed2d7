// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The service's side of a run's hard deadline. The JavaScript engine cannot
// interrupt a regular expression, so a run stuck in one must be ended from
// outside it (a module run has the same backstop behind its own deadline):
// once the worker's hard deadline passes, the run is answered "timeout"
// (then the cancels waiting on it), and the service stops serving when
// every peer has closed or a short wait after those replies were written,
// so that the process can end with the run still on its thread.
// The I/O thread's alone.

#include <chrono>
#include <optional>

namespace nv::runner {

class Worker;

class RunDeadlineGuard {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the process still serves once an abandoned run's replies are out.
  static constexpr std::chrono::milliseconds lingerAfterReplies{1000};

  explicit RunDeadlineGuard(Worker& worker) : worker_(worker) {}

  // The poll timeout in milliseconds until the next thing due, -1 for none.
  int pollTimeout(Clock::time_point now);
  // After each poll: abandons a run past its hard deadline. Whether a run
  // was abandoned (now or before).
  bool check(Clock::time_point now);
  // Told when nothing is left to write; the wait starts the first time.
  void repliesWritten(Clock::time_point now);
  // Whether the service should stop serving.
  bool shouldEnd(Clock::time_point now) const { return endAt_ && now >= *endAt_; }

 private:
  Worker& worker_;
  bool abandoned_ = false;
  std::optional<Clock::time_point> endAt_;
};

}  // namespace nv::runner
