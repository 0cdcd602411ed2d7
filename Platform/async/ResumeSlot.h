// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One suspended task waiting for one wake-up. The awaitables of this folder
// arm a slot when their task suspends; whoever completes the wait wakes it
// from any thread, and the task resumes on a later turn of the main thread,
// never inside the code that woke it. Only the first wake counts. A slot
// abandoned by its awaiter (the task's frame destroyed) resumes nothing.
#include <coroutine>
#include <memory>
#include <mutex>

#include "Platform/async/TaskContext.h"

namespace nv::async {

class ResumeSlot : public std::enable_shared_from_this<ResumeSlot> {
 public:
  // Main thread, from an awaiter's await_suspend.
  void arm(std::coroutine_handle<> handle, TaskContext* context);
  // Any thread. Answers whether this call was the first.
  bool wake();
  bool isWoken() const;
  // Main thread, from an awaiter's destructor.
  void abandon();

 private:
  void resumeNow();

  mutable std::mutex mutex_;
  std::coroutine_handle<> handle_;
  TaskContext* context_ = nullptr;
  bool woken_ = false;
  bool abandoned_ = false;
};

// Resumes `handle` with `context` current; main thread only.
void resumeOnMain(std::coroutine_handle<> handle, TaskContext* context);

}  // namespace nv::async
