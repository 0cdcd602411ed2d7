// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial queue: one POSIX thread with an 8 MiB stack, made at once, that
// runs jobs in the order they were queued. The JavaScript engine measures its
// stack limit from the thread's stack, which must leave well over 512 KiB.
// `async` may be called from any thread, the queue's own included.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace nv::runner {

class ComputeQueue {
 public:
  static constexpr std::size_t stackBytes = 8u << 20;

  // Throws std::runtime_error when the thread cannot be made. The thread's
  // name is the label's first 15 bytes.
  explicit ComputeQueue(std::string label);
  // Runs what is queued, then ends the thread.
  ~ComputeQueue();
  ComputeQueue(const ComputeQueue&) = delete;
  ComputeQueue& operator=(const ComputeQueue&) = delete;

  void async(std::function<void()> job);
  const std::string& label() const { return label_; }
  bool isCurrentThread() const;

 private:
  struct State;  // shared with the thread, which may outlive the queue

  std::string label_;
  std::shared_ptr<State> state_;
  pthread_t thread_{};
};

}  // namespace nv::runner
