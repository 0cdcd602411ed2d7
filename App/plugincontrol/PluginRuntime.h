// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's one way to run plugin code. At most one run is active
// in a runtime; a foreground request that meets a background run waits once
// for it to end, every other overlap is "busy", and input over 1 MiB is
// "input-limit". Each admitted run goes through one PluginRun of the
// runtime's invocation factory and always ends with finishActiveRun.
//
// The state sits under one mutex, so admission is one critical section from
// any thread. execute is for main-thread tasks; executeBlocking runs the
// same task on the main thread for a worker (the command-line host) and
// waits for it there.
#include <QByteArray>
#include <QUuid>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "App/plugincontrol/PluginInvocationFactory.h"
#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "Editor/plugins/PluginPackage.h"
#include "Platform/async/OneShot.h"
#include "Platform/async/Task.h"

namespace nv {

class PluginRuntime {
 public:
  static constexpr qsizetype inputLimit = 1048576;

  // The application's runtime, made on first use.
  static PluginRuntime& shared();
  // An independent runtime (the command-line host's).
  PluginRuntime();
  PluginRuntime(const PluginRuntime&) = delete;
  PluginRuntime& operator=(const PluginRuntime&) = delete;

  // Runs go to a fresh runner process each (PluginInvocation) in the
  // build's environment unless told otherwise; null restores that.
  void setInvocationFactory(std::shared_ptr<PluginInvocationFactory> factory);
  void setRunnerEnvironment(PluginRunnerEnvironment environment);

  // The reply bytes, or PluginRuntimeError. Cancelling the calling task
  // cancels the run, or the wait for a background run.
  async::Task<QByteArray> execute(PluginPackage package, QByteArray input, bool background);
  // From a worker thread, never the main one; `stop` cancels like a task's cancellation.
  QByteArray executeBlocking(const PluginPackage& package, const QByteArray& input, bool background,
                             std::stop_token stop);

  // Marks the runtime idle and wakes every waiting foreground request.
  void finishActiveRun();
  // Wakes the waiting foreground request of `key`, if it still waits.
  void cancelBackgroundWait(const QUuid& key);

  bool isActive() const;
  qsizetype waitingCount() const;

 private:
  std::optional<QUuid> waitForBackground(const async::OneShot<void>& wake, bool cancelled);
  void admit(bool background, qsizetype inputSize, bool cancelled);
  std::shared_ptr<PluginInvocationFactory> factory() const;

  mutable std::mutex mutex_;
  std::optional<bool> activeIsBackground_;
  std::map<QUuid, async::OneShot<void>> waitingForBackground_;
  std::shared_ptr<PluginInvocationFactory> factory_;
};

}  // namespace nv
