// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cancellation as seen from inside a task. Outside any task the token can
// never be stopped and nothing is cancelled.
#include <functional>
#include <optional>
#include <stop_token>

namespace nv::async {

std::stop_token currentStopToken();
bool isCancelled();
// Throws nv::CancellationError when the current task is cancelled.
void checkCancellation();

// Calls `onCancel` when the current task is cancelled, on the cancelling
// thread; at once, on this thread, when it already is. Only while the
// handler lives: destroying it waits for a call already running elsewhere.
class CancellationHandler {
 public:
  explicit CancellationHandler(std::function<void()> onCancel);
  explicit CancellationHandler(std::stop_token token, std::function<void()> onCancel);
  CancellationHandler(const CancellationHandler&) = delete;
  CancellationHandler& operator=(const CancellationHandler&) = delete;

 private:
  struct Call {
    std::function<void()> onCancel;
    void operator()() const { onCancel(); }
  };
  std::optional<std::stop_callback<Call>> callback_;
};

}  // namespace nv::async
