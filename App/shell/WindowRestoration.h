// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows the user left open come back after a relaunch. The restorable
// state of every open scene window (its scene, the value it presents, its
// scene storage, its frame's geometry) is kept front to back in one JSON
// file, $XDG_STATE_HOME/<application identifier>/windows.json
// (~/.local/state when unset), written atomically one second after any
// change (coalesced), when a window closes, and by saveNow(). The timed
// writes go to a queue of their own, in order, since syncing the file waits
// for the disk; saveNow() returns once its state is on disk. An untitled
// document window is kept by its draft (AppDocumentController), and only
// while it has one.
//
// At launch restoreWindows() recreates the windows back to front through
// the application's factory and then posts the did-finish-restoring
// notification once. Main thread only.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <any>
#include <functional>
#include <optional>

#include "Platform/runtime/WorkQueue.h"

namespace nv {

class AppDocumentController;

namespace platform {
class SceneWindow;
}

// One window as the file keeps it.
struct RestorableWindow {
  QString sceneIdentifier;
  // A folder (QString path, or QUrl file URL), a WorkspaceTab, a document's
  // path (QString), an untitled document's UntitledDraft, or empty for none. Windows may present a folder path or
  // a tab as a std::optional of one too; they come back as the plain value.
  std::any presentedValue;
  QHash<QString, QVariant> storage;  // texts and Booleans
  QRect geometry;                    // the frame's normal geometry; empty when unknown
  bool maximized = false;
};

class WindowRestoration : public QObject {
  Q_OBJECT

 public:
  static constexpr int fileVersion = 1;
  static constexpr double saveDelaySeconds = 1.0;

  // "ApplicationDidFinishRestoringWindows", posted on the default
  // notification centre with no sender.
  static QString didFinishRestoringWindowsNotification();
  // $XDG_STATE_HOME/<application identifier>/windows.json.
  static QString defaultFilePath();

  // The application's restoration over the default file, made on first use.
  static WindowRestoration& shared();

  explicit WindowRestoration(const QString& filePath, QObject* parent = nullptr);
  ~WindowRestoration() override;

  const QString& filePath() const { return filePath_; }

  // The factory hands the finished window (its scene storage set, not yet
  // necessarily shown) to `made`, now or later; null when it made none.
  using Made = std::function<void(platform::SceneWindow* window)>;
  using Factory = std::function<void(const RestorableWindow& window, Made made)>;

  // Reads the file and recreates its windows back to front, one after the
  // other, skipping those whose folder or document is gone; gives each frame
  // its geometry (moved onto a screen when off every one) and shows it.
  // Once every recreated window has registered for tab restoration, posts
  // the did-finish-restoring notification on a later turn. A missing,
  // unreadable or unknown file restores nothing and still posts once.
  void restoreWindows(Factory factory);
  // The factory's part for a stored document window: the document opened
  // through `controller` without showing it, and its window given the
  // stored scene storage; for a draft, an untitled document with its text.
  // Null when the document or draft cannot be read or already has a window.
  static void restoreDocumentWindow(AppDocumentController& controller, const RestorableWindow& entry, Made made);
  bool isRestoring() const { return restoring_; }

  // Writes the file now with the open windows, after any write queued
  // before, and returns once it is written.
  void saveNow();
  // Quitting: no further writes, so windows torn down now stay in the file.
  void suspendForTermination();
  bool isSuspended() const { return suspended_; }

  // The windows the file holds, front to back; nothing when it is missing
  // or unreadable.
  static std::optional<QList<RestorableWindow>> read(const QString& filePath);
  // The restorable state of the open windows, front to back, as the file
  // would keep it.
  static QList<RestorableWindow> openWindows();

  // Whether the window with the tab identity `id` has registered for tab
  // restoration; the shared tab restoration answers while none is set.
  using RegistrationCheck = std::function<bool(const QUuid& id)>;
  static void setRegistrationCheck(RegistrationCheck check);

 private:
  // A stored window still to be made.
  struct Queued {
    RestorableWindow window;
    QString requiredFile;  // the folder or document it shows; empty for none
    QJsonObject stored;
  };
  static std::optional<QList<Queued>> readQueued(const QString& filePath);
  static RegistrationCheck& registrationCheck();
  void track();
  void watch(platform::SceneWindow* window);
  void scheduleSave();
  // Writes the open windows, on the write queue; waits for it when asked.
  void save(bool waits);
  void restoreNext();
  void place(platform::SceneWindow* window, const RestorableWindow& entry);
  void finishRestoring();
  bool everyWindowRegistered() const;
  void postWhenRegistered(int attemptsLeft);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QString filePath_;
  quint64 closeObserver_ = 0;
  bool suspended_ = false;
  bool restoring_ = false;
  bool posted_ = false;
  bool inFactory_ = false;
  bool resumeAfterFactory_ = false;
  Factory factory_;
  QList<Queued> queue_;  // back to front, still to make
  QList<QPointer<platform::SceneWindow>> restored_;
  QSet<const platform::SceneWindow*> watched_;
  QSet<const QObject*> frames_;
  platform::workqueue::SerialQueue writes_{QStringLiteral("WindowRestoration.writes"),
                                           platform::workqueue::QualityOfService::utility};
};

}  // namespace nv
