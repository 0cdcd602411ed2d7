// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/AppUpdates.h"

#include <QGuiApplication>

#include "App/shell/DefaultFolder.h"
#include "App/shell/PredecessorMigration.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/updates/FeedUpdater.h"

namespace nv {

namespace {

// Connects the application to a software updater and decides when a found update is shown. The
// constructor makes an updater only if the build checks its own feed, then becomes its delegate,
// observes its availability and may start a background check. A non-critical update moves prompt_
// from awaitingCycleCompletion to ready when its cycle ends without an error. From then on the end
// of the cycle, activation of the application or regained availability can lead to
// presentPreparedUpdateIfPossible(), which starts an ordinary user check.
std::unique_ptr<platform::SoftwareUpdater> makeFeedUpdater(const AppInfo& info) {
  platform::FeedUpdaterConfiguration configuration;
  configuration.productName = DefaultFolder::appName();
  configuration.identifier = info.identifier;
  // The updater's version is the build number; the version users see goes in separately as
  // shortVersion.
  configuration.version = info.build;
  configuration.shortVersion = info.shortVersion;
  // Only a single architecture can be named; none or several leave it empty.
  configuration.architecture = info.architectures.size() == 1 ? info.architectures.first() : QString();
  configuration.publicKey = info.verificationKey().value_or(QByteArray());
  configuration.feedAddress = info.feed;
  configuration.store = &platform::UserDefaults::standard();
  return std::make_unique<platform::FeedUpdater>(std::move(configuration));
}

// `feed` with `suffix` before its file name's extension.
QString withFileNameSuffix(const QString& feed, const QString& suffix) {
  // With "feeds/app.xml?x=1" and "-arm64", end is 13, nameStart 6 and dot 9, which gives
  // "feeds/app-arm64.xml?x=1". Stopping at the query or fragment keeps dots and slashes in there
  // from being taken for the path's.
  qsizetype end = feed.size();
  for (QChar stop : {u'?', u'#'}) {
    if (const qsizetype at = feed.indexOf(stop); at >= 0 && at < end) end = at;
  }
  const qsizetype nameStart = feed.lastIndexOf(u'/', end - 1) + 1;
  qsizetype dot = feed.lastIndexOf(u'.', end - 1);
  // A dot before the file name belongs to a folder or host. In that case, or with no dot at all
  // (-1), the suffix goes at the end of the path.
  if (dot < nameStart) dot = end;
  return feed.left(dot) + suffix + feed.mid(dot);
}

}  // namespace

// Returns a reference to the pointer itself, so that shared() can fill it, the destructor can
// clear it and exists() can look without creating anything.
AppUpdates*& AppUpdates::instance() {
  static AppUpdates* made = nullptr;
  return made;
}

AppUpdates& AppUpdates::shared() {
  Q_ASSERT(platform::isMainThread());
  AppUpdates*& made = instance();
  // Lives until the process ends.
  if (!made) made = new AppUpdates;
  return *made;
}

bool AppUpdates::exists() { return instance() != nullptr; }

AppUpdates::AppUpdates() : AppUpdates(Environment{}) {}

AppUpdates::AppUpdates(Environment environment) : environment_(std::move(environment)) {
  Q_ASSERT(platform::isMainThread());
  // A package-managed build makes no updater and reaches nothing.
  if (!environment_.info.checksOwnFeed()) return;
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) applicationDidBecomeActive();
    });
  }
  updater_ =
      environment_.makeUpdater ? environment_.makeUpdater(environment_.info) : makeFeedUpdater(environment_.info);
  if (!updater_) return;
  // The delegate and the observer are in place before the background check starts, so that its
  // callbacks find them.
  updater_->setDelegate(this);
  // The guarded pointer makes a late notification harmless once this object is gone.
  stopObserving_ = updater_->observeCanCheck([self = QPointer<AppUpdates>(this)](bool canCheck) {
    if (self) self->availabilityChanged(canCheck);
  });
  checkInBackgroundIfEnabled();
}

AppUpdates::~AppUpdates() {
  // Both links back to this object are cut while the updater still exists. The shared pointer is
  // cleared only if it points here, so destroying a separately made instance leaves the shared one
  // alone.
  if (stopObserving_) stopObserving_();
  if (updater_) updater_->setDelegate(nullptr);
  if (instance() == this) instance() = nullptr;
}

void AppUpdates::availabilityChanged(bool canCheck) {
  if (canCheck_.setIfChanged(canCheck)) emit canCheckChanged(canCheck);
  // A ready prompt may have been held back because an update run was under way; regained
  // availability is the moment to try again.
  if (canCheck && prompt_ == PreparedUpdatePrompt::ready) {
    // On the next turn, and only while this object lives.
    QMetaObject::invokeMethod(this, &AppUpdates::presentPreparedUpdateIfPossible, Qt::QueuedConnection);
  }
}

void AppUpdates::setLastCheckFailed(bool failed) {
  if (lastCheckFailed_.setIfChanged(failed)) emit lastCheckFailedChanged(failed);
}

bool AppUpdates::isActive() const {
  if (environment_.isActive) return environment_.isActive();
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void AppUpdates::checkForUpdates() {
  Q_ASSERT(platform::isMainThread());
  setLastCheckFailed(false);
  // Presenting a prepared update also passes through here, so clearing the prompt keeps later
  // activations from presenting it again.
  prompt_.reset();
  if (updater_) updater_->checkForUpdates();
}

bool AppUpdates::checksAutomatically() const { return updater_ && updater_->automaticallyChecksForUpdates(); }

void AppUpdates::setChecksAutomatically(bool on) {
  if (!updater_) return;
  updater_->setAutomaticallyChecksForUpdates(on);
  emit changed();
}

void AppUpdates::checkInBackgroundIfEnabled() {
  if (updater_ && updater_->automaticallyChecksForUpdates()) updater_->checkForUpdatesInBackground();
}

void AppUpdates::presentPreparedUpdateIfPossible() {
  if (prompt_ != PreparedUpdatePrompt::ready || !updater_) return;
  // The prompt stays ready on this return, so a later activation or availability change can retry.
  if (!isActive() || updater_->updateInProgress()) return;
  checkForUpdates();
}

void AppUpdates::applicationDidBecomeActive() { presentPreparedUpdateIfPossible(); }

std::optional<QString> AppUpdates::feedAddress(const AppInfo& info) {
  if (info.identifier != releaseIdentifier()) return std::nullopt;
  // The per-processor name is derived only when the configured feed is exactly the release feed; a
  // build pointed elsewhere keeps its own address.
  if (info.feed.isEmpty() || info.feed != info.releaseFeed) return std::nullopt;
  if (info.architectures.size() != 1) return std::nullopt;
  const QString& architecture = info.architectures.first();
  if (architecture != u"x86_64" && architecture != u"arm64") return std::nullopt;
  return withFileNameSuffix(info.releaseFeed, u'-' + architecture);
}

bool AppUpdates::updateIsWaiting(const platform::UpdateItem& item) {
  // A critical update leaves no prompt behind. Any other waits for updateCycleFinished(), because
  // presenting needs the current run to be over.
  if (item.critical) {
    prompt_.reset();
  } else {
    prompt_ = PreparedUpdatePrompt::awaitingCycleCompletion;
  }
  // The updater keeps it for the next check the user starts.
  return false;
}

void AppUpdates::updateCycleFinished(platform::UpdateCheckKind, const std::optional<platform::UpdateError>& error) {
  if (!error) {
    setLastCheckFailed(false);
  } else if (error->errorDomain == QLatin1String(platform::UpdateError::domain)) {
    // Finding nothing new and a cancelled installation are ordinary endings, so neither marks the
    // check as failed.
    setLastCheckFailed(error->code != platform::UpdateError::noUpdateFound &&
                       error->code != platform::UpdateError::installationCancelled);
  } else {
    setLastCheckFailed(true);
  }
  // Any other ending drops the prompt: an error, or a clean cycle in which no update was left
  // waiting, even if an earlier prompt was already ready.
  if (!error && prompt_ == PreparedUpdatePrompt::awaitingCycleCompletion) {
    prompt_ = PreparedUpdatePrompt::ready;
    presentPreparedUpdateIfPossible();
  } else {
    prompt_.reset();
  }
}

}  // namespace nv
