// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/async/Sleeper.h"

#include "Platform/runtime/CancellationError.h"
#include "Platform/runtime/Scheduler.h"

namespace nv::async {

Task<void> Sleeper::sleep(std::shared_ptr<Sleeper> sleeper) {
  // A named awaiter: GCC 12 destroys a temporary in a co_await expression
  // twice.
  Awaiter awaiter{std::move(sleeper), {}};
  co_await awaiter;
}

void Sleeper::Awaiter::suspend(std::coroutine_handle<> awaiting, TaskContext* context) {
  sleeper->slot_->arm(awaiting, context);
  if (context && context->stopSource.stop_requested()) {
    // Already cancelled: the sleep ends with the cancellation even when its
    // deadline has passed.
    sleeper->cancelled_ = true;
    sleeper->slot_->wake();
    return;
  }
  if (context) {
    const std::weak_ptr<Sleeper> weak = sleeper;
    onCancel.emplace(context->stopSource.get_token(), [weak] {
      platform::Scheduler::mainAsync([weak] {
        if (const std::shared_ptr<Sleeper> asleep = weak.lock()) asleep->cancelOnMain();
      });
    });
  }
  sleeper->start();
}

void Sleeper::Awaiter::await_resume() {
  onCancel.reset();
  if (sleeper->cancelled_) throw CancellationError();
}

Sleeper::Awaiter::~Awaiter() {
  if (!sleeper) return;
  onCancel.reset();
  if (!sleeper->isWoken()) sleeper->stop();
  sleeper->slot_->abandon();
}

void Sleeper::cancelOnMain() {
  if (slot_->isWoken()) return;
  cancelled_ = true;
  stop();
  slot_->wake();
}

}  // namespace nv::async
