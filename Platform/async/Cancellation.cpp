// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/async/Cancellation.h"

#include "Platform/async/TaskContext.h"
#include "Platform/runtime/CancellationError.h"

namespace nv::async {

namespace {

// Keeps a per-thread pointer to the running task's context and answers cancellation queries from
// it. CurrentTaskScope sets the pointer for a block and puts the old one back, so scopes nest and
// must end in reverse order. With no context set, the token is an empty one that cannot be
// stopped.
TaskContext*& currentContextSlot() {
  thread_local TaskContext* context = nullptr;
  return context;
}

}  // namespace

TaskContext* currentTaskContext() { return currentContextSlot(); }

CurrentTaskScope::CurrentTaskScope(TaskContext* context) : saved_(currentContextSlot()) {
  currentContextSlot() = context;
}

CurrentTaskScope::~CurrentTaskScope() { currentContextSlot() = saved_; }

std::stop_token currentStopToken() {
  TaskContext* context = currentTaskContext();
  return context ? context->stopSource.get_token() : std::stop_token();
}

bool isCancelled() { return currentStopToken().stop_requested(); }

void checkCancellation() {
  if (isCancelled()) throw CancellationError();
}

CancellationHandler::CancellationHandler(std::function<void()> onCancel)
    : CancellationHandler(currentStopToken(), std::move(onCancel)) {}

CancellationHandler::CancellationHandler(std::stop_token token, std::function<void()> onCancel) {
  // Built in place because a stop_callback can be neither copied nor moved. If the token cannot
  // stop or the function is empty, nothing is registered.
  if (token.stop_possible() && onCancel) callback_.emplace(std::move(token), Call{std::move(onCancel)});
}

}  // namespace nv::async
