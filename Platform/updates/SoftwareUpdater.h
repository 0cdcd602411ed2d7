// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the application asks of its updater: whether a check can start (with
// observers), whether an update is under way, the automatic-check switch
// the updater stores itself, a background check that shows nothing unless
// an update is found, and a check the user asked for, which shows the
// updater's windows. Main thread only.
#include <QString>
#include <functional>
#include <optional>

#include "Platform/updates/UpdateItem.h"

namespace nv::platform {

enum class UpdateCheckKind { userInitiated, background };

class UpdaterDelegate {
 public:
  virtual ~UpdaterDelegate() = default;
  // The feed to read; none for the configured one.
  virtual std::optional<QString> feedAddress() { return std::nullopt; }
  // A background check found a newer, non-critical version not shown yet.
  // True takes it over; false keeps it waiting for the next user check.
  virtual bool updateIsWaiting(const UpdateItem&) { return false; }
  // A check, and the window it opened, have ended; the error is none when
  // the run succeeded.
  virtual void updateCycleFinished(UpdateCheckKind, const std::optional<UpdateError>&) {}
};

class SoftwareUpdater {
 public:
  virtual ~SoftwareUpdater() = default;

  virtual bool canCheckForUpdates() const = 0;
  // Calls `observer` with the current value at once, then with each change;
  // the answer stops it.
  virtual std::function<void()> observeCanCheck(std::function<void(bool)> observer) = 0;
  virtual bool updateInProgress() const = 0;

  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool on) = 0;

  virtual void checkForUpdatesInBackground() = 0;
  virtual void checkForUpdates() = 0;

  virtual void setDelegate(UpdaterDelegate* delegate) = 0;
};

}  // namespace nv::platform
