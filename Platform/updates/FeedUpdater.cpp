// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/updates/FeedUpdater.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

#include "Platform/files/UserDefaults.h"
#include "Platform/updates/UpdateFeed.h"

namespace nv::platform {

namespace {

// Runs one update check at a time. The timer or a caller starts it, a thread fetches the feed, and
// the result is queued back to this object's thread, where an entry is chosen and then shown, left
// waiting or turned into an error. inProgress_ stays set from the start until finish, which also
// sets the timer for the next check. The switch, the last check time and the skipped version are
// kept in the configured store under the keys below.
const QString& automaticKey() {
  static const QString key = QStringLiteral("updater.checksAutomatically");
  return key;
}
const QString& lastCheckKey() {
  static const QString key = QStringLiteral("updater.lastCheckTime");
  return key;
}
const QString& skippedKey() {
  static const QString key = QStringLiteral("updater.skippedVersion");
  return key;
}
constexpr qint64 backgroundCheckInterval = 24 * 60 * 60;  // seconds

}  // namespace

FeedUpdater::FeedUpdater(FeedUpdaterConfiguration configuration, std::unique_ptr<UpdaterUserInterface> interface)
    : configuration_(std::move(configuration)), interface_(std::move(interface)) {
  Q_ASSERT(configuration_.store);
  if (!interface_) interface_ = std::make_unique<WidgetUpdaterInterface>();
  // Each shot is timed on its own, because the delay depends on when the last check ended.
  schedule_.setSingleShot(true);
  connect(&schedule_, &QTimer::timeout, this, [this] { checkForUpdatesInBackground(); });
  scheduleBackgroundCheck();
}

FeedUpdater::~FeedUpdater() {
  // The flag is raised before the join so that the fetch, which is given it, can end early. The
  // thread uses this object and must be over before the members go; a result already queued is
  // dropped by Qt along with its receiver.
  if (cancelled_) cancelled_->store(true);
  if (fetch_.joinable()) fetch_.join();
}

std::function<void()> FeedUpdater::observeCanCheck(std::function<void(bool)> observer) {
  // Numbers are not reused, so calling a stop function twice cannot remove another observer. That
  // function uses this object and must not be called after it is gone.
  const int id = nextObserver_++;
  observer(canCheckForUpdates());
  observers_.emplace(id, std::move(observer));
  return [this, id] { observers_.erase(id); };
}

bool FeedUpdater::automaticallyChecksForUpdates() const { return configuration_.store->boolValue(automaticKey()); }

void FeedUpdater::setAutomaticallyChecksForUpdates(bool on) {
  configuration_.store->set(on, automaticKey());
  scheduleBackgroundCheck();
}

QString FeedUpdater::userAgent() const {
  // The arg call with several values fills all places in one pass, so a percent sign inside a
  // value is not taken for a place.
  return QStringLiteral("Norvel/%1 (%2; Linux %3)")
      .arg(configuration_.shortVersion, configuration_.version, configuration_.architecture);
}

QString FeedUpdater::skippedVersion() const { return configuration_.store->string(skippedKey()).value_or(QString()); }

void FeedUpdater::checkForUpdatesInBackground() { begin(UpdateCheckKind::background); }

void FeedUpdater::checkForUpdates() {
  if (inProgress_) return;
  if (waiting_) {
    // Shown at once, without reading the feed again.
    setInProgress(true);
    // Taken out as a local copy, because show resets waiting_ while it still uses the item it was
    // handed.
    const UpdateItem item = *std::exchange(waiting_, std::nullopt);
    show(UpdateCheckKind::userInitiated, item);
    return;
  }
  begin(UpdateCheckKind::userInitiated);
}

void FeedUpdater::begin(UpdateCheckKind kind) {
  if (inProgress_) return;
  setInProgress(true);
  schedule_.stop();
  const QString address = (delegate_ ? delegate_->feedAddress() : std::nullopt).value_or(configuration_.feedAddress);
  // The previous run is over, so its thread has at most its last steps left. Without the join,
  // assigning to a thread that is still joinable would terminate the program.
  if (fetch_.joinable()) fetch_.join();
  cancelled_ = std::make_shared<std::atomic<bool>>(false);
  fetch_ = std::thread(
      [this, kind, address, agent = userAgent(), transport = configuration_.transport, cancelled = cancelled_] {
        Result<QByteArray, UpdateError> feed = fetchUpdateFeed(address, agent, transport, *cancelled);
        if (cancelled->load()) return;
        QMetaObject::invokeMethod(
            this, [this, kind, feed = std::move(feed)] { fetched(kind, feed); }, Qt::QueuedConnection);
      });
}

void FeedUpdater::fetched(UpdateCheckKind kind, const Result<QByteArray, UpdateError>& feed) {
  // Written before the result is looked at, so a failed check also waits a full interval instead
  // of being repeated at once.
  configuration_.store->set(QDateTime::currentSecsSinceEpoch(), lastCheckKey());
  if (!feed) return finish(kind, feed.error());
  const UpdateFeedTrust trust{configuration_.identifier, configuration_.architecture, configuration_.publicKey};
  const Result<UpdateFeedReading, UpdateError> reading = readUpdateFeed(feed.value(), trust);
  if (!reading) return finish(kind, reading.error());
  Result<UpdateItem, UpdateError> chosen = chooseUpdate(reading.value(), configuration_.version);
  // A critical update cannot be skipped: its window offers no skip.
  if (chosen && kind == UpdateCheckKind::background && !chosen.value().critical &&
      chosen.value().version == skippedVersion()) {
    // From here on a skipped version counts as no update. A check the user asks for does not come
    // this way and still offers it.
    chosen = UpdateError{UpdateError::noUpdateFound, QStringLiteral("The newest version was skipped.")};
  }
  if (!chosen) return finish(kind, chosen.error());
  const UpdateItem& item = chosen.value();
  if (kind == UpdateCheckKind::background && !item.critical) {
    // Unless the delegate takes the item over, it is kept, and the next checkForUpdates shows it.
    if (!(delegate_ && delegate_->updateIsWaiting(item))) waiting_ = item;
    return finish(kind, std::nullopt);
  }
  // Reached by user checks and by critical updates found in the background. The run stays in
  // progress until a choice is made.
  show(kind, item);
}

void FeedUpdater::show(UpdateCheckKind kind, const UpdateItem& item) {
  waiting_.reset();
  interface_->showUpdate(configuration_.productName, configuration_.shortVersion, configuration_.version, item,
                         [this, kind, item](UpdaterUserInterface::Choice choice) {
                           if (choice == UpdaterUserInterface::Choice::skipThisVersion && !item.critical) {
                             configuration_.store->set(item.version, skippedKey());
                           }
                           finish(kind, std::nullopt);
                         });
}

void FeedUpdater::finish(UpdateCheckKind kind, const std::optional<UpdateError>& error) {
  // Errors of a background check open no window; they reach only the delegate.
  if (kind == UpdateCheckKind::userInitiated && error) {
    if (error->code == UpdateError::noUpdateFound) {
      interface_->showAlert(QCoreApplication::translate("SoftwareUpdate", "You’re up to date!"),
                            QCoreApplication::translate("SoftwareUpdate", "%1 %2 (%3) is the newest version available.")
                                .arg(configuration_.productName, configuration_.shortVersion, configuration_.version));
    } else {
      interface_->showAlert(QCoreApplication::translate("SoftwareUpdate", "Update Error!"), error->description);
    }
  }
  // The flag must fall first, as scheduleBackgroundCheck sets no timer during a run. The delegate
  // comes last, when a new check can already start.
  setInProgress(false);
  scheduleBackgroundCheck();
  if (delegate_) delegate_->updateCycleFinished(kind, error);
}

void FeedUpdater::setInProgress(bool inProgress) {
  if (inProgress_ == inProgress) return;
  inProgress_ = inProgress;
  const auto observers = observers_;  // an observer may stop observing
  for (const auto& [id, observer] : observers) observer(!inProgress_);
}

void FeedUpdater::scheduleBackgroundCheck() {
  schedule_.stop();
  if (!automaticallyChecksForUpdates() || inProgress_) return;
  const qint64 last = qint64(configuration_.store->doubleValue(lastCheckKey()));
  // A check 20 hours ago leaves 4 hours, or 14400 seconds; one 30 hours ago gives 0, so the timer
  // fires as soon as the event loop runs.
  const qint64 due = std::max<qint64>(0, last + backgroundCheckInterval - QDateTime::currentSecsSinceEpoch());
  // QTimer takes an int of milliseconds.
  schedule_.start(int(std::min<qint64>(due, std::numeric_limits<int>::max() / 1000) * 1000));
}

}  // namespace nv::platform
