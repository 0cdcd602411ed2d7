// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/async/ResumeSlot.h"

#include <QtGlobal>

#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"

namespace nv::async {

// Carries a suspended coroutine from whichever thread wakes it to a later main-thread turn, where
// it resumes with its task context current. arm() stores the handle, wake() posts the resume once,
// and abandon() clears the handle so that a resume already posted does nothing.
void resumeOnMain(std::coroutine_handle<> handle, TaskContext* context) {
  Q_ASSERT(platform::isMainThread());
  CurrentTaskScope scope(context);
  handle.resume();
}

void ResumeSlot::arm(std::coroutine_handle<> handle, TaskContext* context) {
  const std::lock_guard lock(mutex_);
  handle_ = handle;
  context_ = context;
}

bool ResumeSlot::wake() {
  {
    const std::lock_guard lock(mutex_);
    if (woken_) return false;
    woken_ = true;
  }
  // The captured shared pointer keeps the slot alive until the posted turn runs, so a slot must be
  // owned by a shared_ptr.
  platform::Scheduler::mainAsync([self = shared_from_this()] { self->resumeNow(); });
  return true;
}

bool ResumeSlot::isWoken() const {
  const std::lock_guard lock(mutex_);
  return woken_;
}

void ResumeSlot::abandon() {
  const std::lock_guard lock(mutex_);
  abandoned_ = true;
  handle_ = {};
}

void ResumeSlot::resumeNow() {
  // A resume that reached another thread is dropped in release builds.
  if (!platform::isMainThread()) {
    Q_ASSERT(platform::isMainThread());
    return;
  }
  std::coroutine_handle<> handle;
  TaskContext* context = nullptr;
  {
    const std::lock_guard lock(mutex_);
    if (abandoned_ || !handle_) return;
    handle = std::exchange(handle_, {});
    context = context_;
  }
  // Called with the mutex released: the resumed coroutine may destroy its awaiter, whose abandon()
  // locks the same mutex and would deadlock.
  resumeOnMain(handle, context);
}

}  // namespace nv::async
