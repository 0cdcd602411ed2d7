// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginCommandGate.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

#include "App/pluginpanels/PluginAutomations.h"
#include "Platform/async/Cancellation.h"
#include "Platform/async/Clock.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

// Keeps one command hold and one render slot, and makes renders wait until both are free,
// automations are idle and the hold-off has passed. A render loops in acquireRender, parked in
// renderWaiters_ or asleep on the clock, and checks everything again after each suspension. begin
// takes the command hold and asks the render to stop; end frees either hold, moves renderAfter_
// and wakes the parked renders. A successful begin or acquireRender needs an end with the same id.
PluginCommandGate& PluginCommandGate::shared() {
  Q_ASSERT(platform::isMainThread());
  // Never deleted: renders and commands may still refer to it at exit.
  static async::ContinuousClock* const clock = new async::ContinuousClock;
  static PluginCommandGate* const gate =
      new PluginCommandGate(*clock, {[] { return PluginAutomations::shared().isRunning(); },
                                     [] { PluginAutomations::shared().userCommandDidBegin(); }});
  return *gate;
}

PluginCommandGate::PluginCommandGate(async::Clock& clock, Automations automations)
    : clock_(clock), automations_(std::move(automations)), renderAfter_(clock.now()) {}

PluginCommandGate::~PluginCommandGate() = default;

bool PluginCommandGate::canRender() const {
  return !isHeld() && !isRendering() && !(automations_.isRunning && automations_.isRunning());
}

bool PluginCommandGate::begin(const QUuid& id) {
  if (owner_.peek()) return false;
  owner_.set(id);
  if (automations_.userCommandDidBegin) automations_.userCommandDidBegin();
  // The owner is already set here, so a render that ends inside cancel frees its slot without
  // waking another: canRender stays false until the command ends.
  if (renderer_ && renderer_->cancel) {
    // A copy: the action may end the render, and with it the stored one.
    const std::function<void()> cancel = renderer_->cancel;
    cancel();
  }
  return true;
}

void PluginCommandGate::end(const QUuid& id) {
  if (owner_.peek() == id) {
    owner_.set(std::nullopt);
  } else if (renderer_ && renderer_->id == id) {
    renderer_.reset();
  } else {
    return;
  }
  // max keeps the instant from moving back. An end at 10.0 gives 10.2, so a render asking at 10.05
  // sleeps 0.15 s.
  renderAfter_ = std::max(renderAfter_, clock_.now() + renderHoldOff);
  resumeRenderWaiters();
}

async::Task<bool> PluginCommandGate::acquireRender(QUuid id, std::function<void()> cancel) {
  for (;;) {
    if (async::isCancelled()) co_return false;
    if (!canRender()) {
      co_await waitForRenderAvailability();
      continue;
    }
    if (clock_.now() < renderAfter_) {
      bool cancelled = false;
      try {
        co_await clock_.sleepUntil(renderAfter_);
      } catch (const CancellationError&) {
        cancelled = true;
      }
      if (cancelled) co_return false;
      continue;
    }
    // Nothing suspends between the checks and this line, so of several renders woken together the
    // first takes the slot and the others wait again.
    renderer_ = Renderer{id, std::move(cancel)};
    co_return true;
  }
}

async::Task<void> PluginCommandGate::waitForRenderAvailability() {
  const QUuid key = QUuid::createUuid();
  const async::OneShot<void> wake;
  if (async::isCancelled() || canRender()) {
    wake.resume();
  } else {
    renderWaiters_.emplace(key, wake);
  }
  // The cancellation may come from any thread: the wait is removed on the
  // main one, unless the gate is gone by then.
  const async::CancellationHandler onCancel([gate = QPointer<PluginCommandGate>(this), key] {
    if (PluginCommandGate* const target = gate)
      QMetaObject::invokeMethod(
          target,
          [gate, key] {
            if (gate) gate->cancelRenderWaiter(key);
          },
          Qt::QueuedConnection);
  });
  co_await wake;
}

void PluginCommandGate::resumeRenderWaiters() {
  if (!canRender()) return;
  // The map is emptied before the waking, so a render that parks again goes into a fresh map, not
  // the one being walked.
  for (auto& [key, waiter] : std::exchange(renderWaiters_, {})) waiter.tryResume();
}

void PluginCommandGate::cancelRenderWaiter(const QUuid& key) {
  const auto waiter = renderWaiters_.find(key);
  // An ordinary wake may have removed the key before the queued cancellation arrives.
  if (waiter == renderWaiters_.end()) return;
  const async::OneShot<void> wake = waiter->second;
  renderWaiters_.erase(waiter);
  wake.tryResume();
}

}  // namespace nv
