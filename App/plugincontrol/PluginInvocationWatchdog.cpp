// SPDX-License-Identifier: GPL-3.0-or-later
// The run watchdog: every tick of a run's thread it ends a run whose runner
// never answered the handshake, ends a run whose runner is gone, and stops
// a run that is late or over the memory limit, killing its runner after
// checking once more that it is the same process. A cancel the runner has
// not answered within the grace kills it too, and the run ends at once.
#include "App/plugincontrol/PluginInvocation.h"
#include "Editor/plugins/PluginErrorCodes.h"

namespace nv {

void PluginInvocation::watchdogTick() {
  if (!timerRunning_) return;
  const double elapsed = now() - startedAt_;
  switch (phase_) {
    case Phase::idle:
    case Phase::finished:
      return;
    case Phase::starting:
      if (elapsed >= startupLimit) finish(QString(plugincode::startupTimeout));
      return;
    case Phase::running:
    case Phase::stopping:
      break;
  }
  if (identity_->isGone()) {
    finish(terminalError_ ? *terminalError_ : QString(plugincode::workerCrashed));
    return;
  }
  if (cancelSentAt_ && now() - *cancelSentAt_ >= cancelGrace) {
    if (!signalled_ && connection_) signalled_ = identity_->terminate(peerPid());
    // Not waiting for it to leave: the reap after the end kills it through its pidfd if need be.
    finish(terminalError_ ? *terminalError_ : QString(plugincode::cancelled));
    return;
  }
  // An unreadable size leaves only the run limit.
  const std::optional<quint64> resident = identity_->residentSize();
  const bool over = resident && *resident > memoryLimit;
  const bool late = elapsed >= runLimit;
  if (!over && !late) return;
  if (!terminalError_) terminalError_ = QString(over ? plugincode::memoryLimit : plugincode::timeout);
  phase_ = Phase::stopping;
  // A kill that could not be sent is tried again at the next tick.
  if (!signalled_ && connection_) signalled_ = identity_->terminate(peerPid());
}

}  // namespace nv
