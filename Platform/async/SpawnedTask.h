// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// spawnOnMain: a new task on the main thread. It starts on a later turn
// (common mode, so also while a menu is open), owns the stop source of its
// run and keeps itself alive until its body ends: dropping the handle
// neither cancels nor destroys it. A task cancelled before it started still
// runs its body, which finds itself cancelled. Tasks still suspended when
// the application object goes are destroyed with it.
#include <QtGlobal>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "Platform/async/ResumeSlot.h"
#include "Platform/async/Task.h"
#include "Platform/async/TaskContext.h"
#include "Platform/runtime/MainThread.h"

namespace nv::async {

namespace detail {

// The frame that runs a spawned task's body; it destroys itself at the end.
struct SpawnDriver {
  struct promise_type : PromiseBase {
    promise_type();
    ~promise_type();
    quint64 id = 0;
    SpawnDriver get_return_object() { return SpawnDriver{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_never final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
  };
  std::coroutine_handle<promise_type> handle;
};

// Starts the driver on a later main turn, unless the application ended first.
void startSpawnDriver(SpawnDriver driver, TaskContext* context);

template <class T>
struct SpawnState {
  TaskContext context;
  bool finished = false;
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr exception;
  std::vector<std::function<void()>> onFinish;
  std::vector<std::shared_ptr<ResumeSlot>> valueWaiters;

  void finish() {
    finished = true;
    for (const std::shared_ptr<ResumeSlot>& waiter : std::exchange(valueWaiters, {})) waiter->wake();
    for (std::function<void()>& callback : std::exchange(onFinish, {})) callback();
  }
};

template <class T>
SpawnDriver driveSpawned(std::shared_ptr<SpawnState<T>> state, Task<T> task) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
    } else {
      state->value.emplace(co_await task);
    }
  } catch (...) {
    state->exception = std::current_exception();
  }
  state->finish();
}

void runOnLaterTurn(std::function<void()> block);

}  // namespace detail

template <class T>
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<detail::SpawnState<T>> state) : state_(std::move(state)) {}

  bool isValid() const { return bool(state_); }
  // Any thread.
  void cancel() const { state_->context.stopSource.request_stop(); }
  bool isCancelled() const { return state_->context.stopSource.stop_requested(); }
  // Main thread from here on.
  bool isFinished() const { return state_->finished; }
  // Called once when the task ends; on a later turn when it already has.
  void whenFinished(std::function<void()> callback) const {
    Q_ASSERT(platform::isMainThread());
    if (state_->finished) {
      detail::runOnLaterTurn(std::move(callback));
    } else {
      state_->onFinish.push_back(std::move(callback));
    }
  }

  // Awaits the end of the task, then gives its value or rethrows its
  // exception; always resumes on a later turn.
  struct ValueAwaiter {
    std::shared_ptr<detail::SpawnState<T>> state;
    std::shared_ptr<ResumeSlot> slot = std::make_shared<ResumeSlot>();
    ValueAwaiter(std::shared_ptr<detail::SpawnState<T>> state) : state(std::move(state)) {}
    ValueAwaiter(ValueAwaiter&&) = default;
    ~ValueAwaiter() {
      if (slot) slot->abandon();
    }
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting) {
      slot->arm(awaiting, awaiting.promise().context);
      if (state->finished) {
        slot->wake();
      } else {
        state->valueWaiters.push_back(slot);
      }
    }
    T await_resume() const {
      if (state->exception) std::rethrow_exception(state->exception);
      if constexpr (!std::is_void_v<T>) return *state->value;
    }
  };
  ValueAwaiter value() const { return ValueAwaiter(state_); }

 private:
  std::shared_ptr<detail::SpawnState<T>> state_;
};

template <class T>
TaskHandle<T> spawnOnMain(Task<T> task) {
  Q_ASSERT(platform::isMainThread());
  auto state = std::make_shared<detail::SpawnState<T>>();
  detail::SpawnDriver driver = detail::driveSpawned<T>(state, std::move(task));
  detail::startSpawnDriver(driver, &state->context);
  return TaskHandle<T>(std::move(state));
}

}  // namespace nv::async
