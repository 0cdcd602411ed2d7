// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who may run plugin code for the user right now. A user's plugin command
// takes the gate when it starts and releases it when it ends; it never
// waits. Fenced-block renders take a separate render slot, and only while no
// command holds the gate, no other render holds the slot and no automation
// runs, and no sooner than 0.2 s after the last command or render ended. A
// command that takes the gate tells the render in progress to stop and the
// automations that a user command began. Main thread only; the runtime's
// one-run-at-a-time rule is a separate, lower level.
#include <QString>
#include <QUuid>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Platform/async/OneShot.h"
#include "Platform/async/Task.h"
#include "Platform/runtime/Observation.h"

namespace nv {

namespace async {
class Clock;
}

class PluginCommandGate : public platform::ObservableObject {
 public:
  static constexpr double renderHoldOff = 0.2;

  // What the gate asks of the automations (the shared PluginAutomations
  // unless a test gives its own).
  struct Automations {
    std::function<bool()> isRunning;
    std::function<void()> userCommandDidBegin;
  };

  // The application's gate, on the continuous clock, made on first use.
  static PluginCommandGate& shared();
  // A gate on `clock`, which must outlive it.
  PluginCommandGate(async::Clock& clock, Automations automations);
  ~PluginCommandGate() override;
  PluginCommandGate(const PluginCommandGate&) = delete;
  PluginCommandGate& operator=(const PluginCommandGate&) = delete;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Observed.
  const std::optional<QUuid>& owner() const { return owner_.get(); }
  bool isHeld() const { return owner().has_value(); }
  bool isRendering() const { return renderer_.has_value(); }
  bool canRender() const;
  // No render starts before this instant of the gate's clock.
  double renderAfter() const { return renderAfter_; }
  std::size_t renderWaiterCount() const { return renderWaiters_.size(); }

  // False, changing nothing, when the gate is held; otherwise `id` holds it,
  // the automations hear of it and the render in progress is asked to stop
  // (it keeps the slot until it ends).
  bool begin(const QUuid& id);
  // Releases what `id` holds and starts a new hold-off; an id that holds
  // nothing changes nothing.
  void end(const QUuid& id);
  // True once the render `id` holds the slot; false when the calling task
  // was cancelled while it waited. `cancel` is how a command stops it.
  async::Task<bool> acquireRender(QUuid id, std::function<void()> cancel);
  // Returns when renders may start or the calling task is cancelled.
  async::Task<void> waitForRenderAvailability();
  // Wakes every waiting render when renders may start; each checks again.
  void resumeRenderWaiters();
  // Removes the wait under `key` and wakes it.
  void cancelRenderWaiter(const QUuid& key);

 private:
  struct Renderer {
    QUuid id;
    std::function<void()> cancel;
  };

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<std::optional<QUuid>> owner_{registrar_, QStringLiteral("owner")};
  std::optional<Renderer> renderer_;
  async::Clock& clock_;
  Automations automations_;
  double renderAfter_;
  std::map<QUuid, async::OneShot<void>> renderWaiters_;
};

}  // namespace nv
