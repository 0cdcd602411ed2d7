// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One task asleep until a deadline, woken by its clock or by the task's
// cancellation; the clocks' common awaitable. Main thread only, but for the
// cancellation, which may arrive on any thread and is handed to the main one.
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

#include "Platform/async/Cancellation.h"
#include "Platform/async/ResumeSlot.h"
#include "Platform/async/Task.h"

namespace nv::async {

class Sleeper : public std::enable_shared_from_this<Sleeper> {
 public:
  explicit Sleeper(double deadline) : deadline_(deadline) {}
  virtual ~Sleeper() = default;

  double deadline() const { return deadline_; }
  // The clock's wake at the deadline; false when already woken.
  bool wakeAtDeadline() { return slot_->wake(); }
  bool isWoken() const { return slot_->isWoken(); }

  struct Awaiter {
    std::shared_ptr<Sleeper> sleeper;
    std::optional<CancellationHandler> onCancel;
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting) {
      suspend(awaiting, awaiting.promise().context);
    }
    // Throws nv::CancellationError when the sleep ended by cancellation.
    void await_resume();
    ~Awaiter();
    void suspend(std::coroutine_handle<> awaiting, TaskContext* context);
  };
  // Sleeps until the deadline: the body of a clock's sleepUntil.
  static Task<void> sleep(std::shared_ptr<Sleeper> sleeper);

 protected:
  // Called once the task is suspended; stop when a cancellation or the
  // frame's end ends the sleep first.
  virtual void start() = 0;
  virtual void stop() {}

 private:
  void cancelOnMain();

  double deadline_;
  bool cancelled_ = false;
  std::shared_ptr<ResumeSlot> slot_ = std::make_shared<ResumeSlot>();
};

}  // namespace nv::async
