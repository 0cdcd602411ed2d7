// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// OneShot<T>: the checked continuation. A task awaits it; some other code
// completes it once, from any thread, with resume(value) or fail(error), and
// the task goes on with that value or exception on a later main turn.
// Completing it twice is a programming error (a debug assertion; otherwise
// the later call is ignored): completers that may race use tryResume and
// tryFail, where the first call wins and the others answer false. One task
// awaits at a time; a second task awaiting while one waits is an error too,
// and gets a std::logic_error. Copies share one continuation.
#include <QtGlobal>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "Platform/async/ResumeSlot.h"

namespace nv::async {

template <class T = void>
class OneShot {
  using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

  struct State {
    std::mutex mutex;
    bool completed = false;
    std::optional<Stored> value;
    std::exception_ptr exception;
    std::shared_ptr<ResumeSlot> waiter;
  };

 public:
  OneShot() : state_(std::make_shared<State>()) {}

  template <class U = T>
  requires(!std::is_void_v<U>) bool tryResume(U value) const {
    return complete(std::optional<Stored>(std::move(value)), nullptr);
  }
  template <class U = T>
  requires std::is_void_v<U>
  bool tryResume() const { return complete(std::optional<Stored>(true), nullptr); }
  bool tryFail(std::exception_ptr error) const {
    Q_ASSERT(error);
    if (!error) error = std::make_exception_ptr(std::logic_error("OneShot failed without an error"));
    return complete(std::nullopt, std::move(error));
  }

  template <class U = T>
  requires(!std::is_void_v<U>) void resume(U value) const {
    [[maybe_unused]] const bool first = tryResume<U>(std::move(value));
    Q_ASSERT_X(first, "OneShot::resume", "completed twice");
  }
  template <class U = T>
  requires std::is_void_v<U>
  void resume() const {
    [[maybe_unused]] const bool first = tryResume<U>();
    Q_ASSERT_X(first, "OneShot::resume", "completed twice");
  }
  void fail(std::exception_ptr error) const {
    [[maybe_unused]] const bool first = tryFail(std::move(error));
    Q_ASSERT_X(first, "OneShot::fail", "completed twice");
  }

  bool isCompleted() const {
    const std::lock_guard lock(state_->mutex);
    return state_->completed;
  }

  struct Awaiter {
    std::shared_ptr<State> state;
    std::shared_ptr<ResumeSlot> slot = std::make_shared<ResumeSlot>();
    bool refused = false;
    explicit Awaiter(std::shared_ptr<State> state) : state(std::move(state)) {}
    Awaiter(Awaiter&&) = default;
    ~Awaiter() {
      if (!slot) return;
      slot->abandon();
      const std::lock_guard lock(state->mutex);
      if (state->waiter == slot) state->waiter.reset();
    }
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting) {
      slot->arm(awaiting, awaiting.promise().context);
      const std::lock_guard lock(state->mutex);
      if (state->completed) {
        slot->wake();
      } else if (state->waiter) {
        Q_ASSERT_X(false, "OneShot", "awaited by two tasks at once");
        refused = true;
        slot->wake();
      } else {
        state->waiter = slot;
      }
    }
    T await_resume() const {
      if (refused) throw std::logic_error("OneShot awaited by two tasks at once");
      const std::lock_guard lock(state->mutex);
      if (state->exception) std::rethrow_exception(state->exception);
      if constexpr (!std::is_void_v<T>) return *state->value;
    }
  };
  Awaiter operator co_await() const { return Awaiter(state_); }

 private:
  bool complete(std::optional<Stored> value, std::exception_ptr error) const {
    std::shared_ptr<ResumeSlot> waiter;
    {
      const std::lock_guard lock(state_->mutex);
      if (state_->completed) return false;
      state_->completed = true;
      state_->value = std::move(value);
      state_->exception = std::move(error);
      waiter = std::exchange(state_->waiter, {});
    }
    if (waiter) waiter->wake();
    return true;
  }

  std::shared_ptr<State> state_;
};

}  // namespace nv::async
