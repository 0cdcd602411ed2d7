// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// detached: work off the main thread for a task. `job` runs on the work
// queue with a stop source of its own; while the task awaits it, cancelling
// the task requests that stop. The task resumes on the main thread only
// after the job returned or threw, so a cancelled job is always waited for
// and never outlives the step that started it. Its value, or its exception
// unchanged, reaches the task. Like every task, nothing runs until awaited.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>

#include "Platform/async/Cancellation.h"
#include "Platform/async/ResumeSlot.h"
#include "Platform/async/Task.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv::async {

namespace detail {

template <class T>
struct DetachedJob {
  using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
  struct State {
    std::stop_source stopSource;
    std::optional<Stored> value;
    std::exception_ptr exception;
    std::shared_ptr<ResumeSlot> slot = std::make_shared<ResumeSlot>();
  };

  platform::workqueue::QualityOfService qos;
  std::function<T(std::stop_token)> job;
  std::shared_ptr<State> state = std::make_shared<State>();
  std::optional<CancellationHandler> forwardStop;

  DetachedJob(platform::workqueue::QualityOfService qos, std::function<T(std::stop_token)> job)
      : qos(qos), job(std::move(job)) {}
  DetachedJob(DetachedJob&&) = default;
  ~DetachedJob() {
    // The awaiting frame went before the job ended: the job is told to stop.
    if (state && !state->slot->isWoken()) state->stopSource.request_stop();
    if (state) state->slot->abandon();
  }

  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> awaiting) {
    state->slot->arm(awaiting, awaiting.promise().context);
    if (TaskContext* context = awaiting.promise().context)
      forwardStop.emplace(context->stopSource.get_token(), [state = state] { state->stopSource.request_stop(); });
    platform::workqueue::async(qos, [state = state, job = std::move(job)] {
      try {
        if constexpr (std::is_void_v<T>) {
          job(state->stopSource.get_token());
          state->value.emplace(true);
        } else {
          state->value.emplace(job(state->stopSource.get_token()));
        }
      } catch (...) {
        state->exception = std::current_exception();
      }
      state->slot->wake();
    });
  }
  T await_resume() {
    forwardStop.reset();
    if (state->exception) std::rethrow_exception(state->exception);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
  }
};

}  // namespace detail

template <class Fn, class T = std::invoke_result_t<Fn, std::stop_token>>
Task<T> detached(platform::workqueue::QualityOfService qos, Fn job) {
  co_return co_await detail::DetachedJob<T>(qos, std::function<T(std::stop_token)>(std::move(job)));
}

}  // namespace nv::async
