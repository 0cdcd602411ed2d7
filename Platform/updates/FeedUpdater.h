// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The updater over the signed update feed (docs/update-feed.md). It only
// tells: it reads the feed over HTTPS, accepts the entries whose signature
// verifies with the built-in key, and shows where the newer version is; it
// never downloads a package or runs anything it receives. Settings, in the
// store it is given: "updater.checksAutomatically" (default false),
// "updater.lastCheckTime" (seconds since 1970), "updater.skippedVersion".
// Main thread only; the fetch runs on a thread of its own.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "Platform/updates/SoftwareUpdater.h"
#include "Platform/updates/UpdateFetch.h"
#include "Platform/updates/UpdaterUserInterface.h"

namespace nv::platform {

class UserDefaults;

struct FeedUpdaterConfiguration {
  QString productName;
  QString identifier;
  QString version;       // the build, dot-separated decimals
  QString shortVersion;  // as users see it
  QString architecture;  // "x86_64" or "arm64"
  QByteArray publicKey;  // 32 bytes, Ed25519
  QString feedAddress;   // used when the delegate names none
  UserDefaults* store = nullptr;
  UpdateTransport transport;
};

class FeedUpdater : public QObject, public SoftwareUpdater {
  Q_OBJECT

 public:
  // `interface` null: the widgets.
  explicit FeedUpdater(FeedUpdaterConfiguration configuration,
                       std::unique_ptr<UpdaterUserInterface> interface = nullptr);
  // Cancels a fetch under way; its run ends without a window.
  ~FeedUpdater() override;

  bool canCheckForUpdates() const override { return !inProgress_; }
  std::function<void()> observeCanCheck(std::function<void(bool)> observer) override;
  bool updateInProgress() const override { return inProgress_; }
  bool automaticallyChecksForUpdates() const override;
  void setAutomaticallyChecksForUpdates(bool on) override;
  void checkForUpdatesInBackground() override;
  void checkForUpdates() override;
  void setDelegate(UpdaterDelegate* delegate) override { delegate_ = delegate; }

  // The version a background check left waiting, if any.
  const std::optional<UpdateItem>& waitingUpdate() const { return waiting_; }
  // "Norvel/<short> (<build>; Linux <architecture>)".
  QString userAgent() const;

 private:
  void begin(UpdateCheckKind kind);
  void fetched(UpdateCheckKind kind, const Result<QByteArray, UpdateError>& feed);
  void show(UpdateCheckKind kind, const UpdateItem& item);
  void finish(UpdateCheckKind kind, const std::optional<UpdateError>& error);
  void setInProgress(bool inProgress);
  void scheduleBackgroundCheck();
  QString skippedVersion() const;

  FeedUpdaterConfiguration configuration_;
  std::unique_ptr<UpdaterUserInterface> interface_;
  UpdaterDelegate* delegate_ = nullptr;
  bool inProgress_ = false;
  std::optional<UpdateItem> waiting_;
  std::map<int, std::function<void(bool)>> observers_;
  int nextObserver_ = 0;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  std::thread fetch_;
  QTimer schedule_;
};

}  // namespace nv::platform
