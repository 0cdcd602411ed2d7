// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's side of software updates. In a build that checks its
// own feed (AppInfo::checksOwnFeed) it makes the updater once, acts as its
// delegate, chooses the feed for the processor, mirrors whether a check can
// start now and whether the last update run failed, and shows an update a
// background check found once the user is back at the application. In a
// build the package manager updates it makes nothing and never reaches the
// network: available() is false and so is canCheck().
//
// Made once, when launching has finished, and kept for the life of the
// process; tests make their own with a fake updater. Main thread only.
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "App/shell/AppInfo.h"
#include "Platform/runtime/Observation.h"
#include "Platform/updates/SoftwareUpdater.h"

namespace nv {

class AppUpdates : public platform::ObservableObject, public platform::UpdaterDelegate {
  Q_OBJECT

 public:
  enum class PreparedUpdatePrompt { awaitingCycleCompletion, ready };

  using UpdaterFactory = std::function<std::unique_ptr<platform::SoftwareUpdater>(const AppInfo&)>;
  struct Environment {
    AppInfo info = AppInfo::builtIn();
    // Makes the updater; a FeedUpdater over the standard settings when empty.
    UpdaterFactory makeUpdater;
    // Whether the application is active now; the application state when empty.
    std::function<bool()> isActive;
  };

  // Made on first use from the built-in values.
  static AppUpdates& shared();
  // Whether shared() has made it already.
  static bool exists();

  // From the built-in values.
  AppUpdates();
  explicit AppUpdates(Environment environment);
  ~AppUpdates() override;

  const AppInfo& info() const { return environment_.info; }
  // Whether there is an updater (a build that checks its own feed).
  bool available() const { return updater_ != nullptr; }
  platform::SoftwareUpdater* updater() const { return updater_.get(); }

  // Observed.
  bool canCheck() const { return canCheck_.get(); }
  bool lastCheckFailed() const { return lastCheckFailed_.get(); }
  std::optional<PreparedUpdatePrompt> preparedUpdatePrompt() const { return prompt_; }

  // A check the user asked for: clears the failure mark and the prompt.
  void checkForUpdates();
  // The updater's own switch (false without an updater); a write announces `changed`.
  bool checksAutomatically() const;
  void setChecksAutomatically(bool on);
  void checkInBackgroundIfEnabled();
  // Shows a prepared update when it is ready, the application active and
  // no update run under way.
  void presentPreparedUpdateIfPossible();
  // The application became active.
  void applicationDidBecomeActive();

  // The feed for this processor in a single-architecture release build;
  // none otherwise (the configured feed applies).
  static std::optional<QString> feedAddress(const AppInfo& info);
  // "<short version> (<build>)".
  QString versionText() const { return environment_.info.versionText(); }

  // The updater's questions.
  std::optional<QString> feedAddress() override { return feedAddress(environment_.info); }
  bool updateIsWaiting(const platform::UpdateItem& item) override;
  void updateCycleFinished(platform::UpdateCheckKind kind, const std::optional<platform::UpdateError>& error) override;

 signals:
  void canCheckChanged(bool canCheck);
  void lastCheckFailedChanged(bool failed);
  // The automatic-check switch was written.
  void changed();

 private:
  static AppUpdates*& instance();
  void availabilityChanged(bool canCheck);
  void setLastCheckFailed(bool failed);
  bool isActive() const;

  Environment environment_;
  std::unique_ptr<platform::SoftwareUpdater> updater_;
  std::optional<PreparedUpdatePrompt> prompt_;
  std::function<void()> stopObserving_;
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<bool> canCheck_{registrar_, QStringLiteral("canCheck"), false};
  platform::Observed<bool> lastCheckFailed_{registrar_, QStringLiteral("lastCheckFailed"), false};
};

}  // namespace nv
