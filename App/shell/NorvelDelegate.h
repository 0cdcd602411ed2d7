// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application delegate: what the application shows at launch and when
// it is asked to reopen, where files and folders handed to it go (folders
// become workspace windows, everything else document windows), and the
// answer to a quit (every workspace saves; a failing window comes forward
// and the quit is cancelled; a plugin run staging workspace writes is waited
// for). The application calls its operations in this order:
// willFinishLaunching, openDocuments (any number of times), didFinishLaunching,
// then shouldHandleReopen, shouldTerminate and willTerminate as they come.
//
// At launch one deferred step, finishStartup, runs once both the launch has
// finished and the windows of the last run have been restored: it opens the
// default folder when nothing was restored or opened. One delegate per
// process; main thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "App/shell/OpenRequests.h"
#include "Platform/runtime/NotificationCenter.h"

namespace nv {

class NativeTabRestoration;

namespace platform {
class UserDefaults;
}

class NorvelDelegate : public QObject {
  Q_OBJECT

 public:
  enum class TerminateReply { now, cancel, later };

  // Opens the default folder with `defaults` (the standard suite when null).
  explicit NorvelDelegate(platform::UserDefaults* defaults = nullptr, QObject* parent = nullptr);
  ~NorvelDelegate() override;

  // Set once files handed to the application went to the document windows;
  // never reset.
  static bool& openedDocumentsByEvent();
  // Set once finishStartup has run.
  static bool& startupRan();

  // Makes the tab restoration, observes the end of window restoration,
  // becomes the handler of open and reopen events and listens for quits.
  void willFinishLaunching();
  // Files and folders handed to the application, in order: an existing
  // directory (links followed) opens as a workspace at once; the other
  // files open as documents afterwards, in order; an item that names no
  // file is skipped, and a path that does not exist or cannot be read is
  // told on stderr and in an alert and opens nothing.
  void openDocuments(const QList<OpenItem>& items);
  // Starts the updater and tries the deferred step.
  void didFinishLaunching();
  // Never opens an untitled document by itself.
  bool shouldOpenUntitledFile() const { return false; }
  // True when something is showing; otherwise opens the default folder and
  // answers false.
  bool shouldHandleReopen(bool hasVisibleWindows);
  // Saves every workspace window (now, or cancel at the first failure, its
  // window brought forward); while a plugin run stages workspace writes,
  // answers later and replies to the QuitController once it has finished
  // and every window saved again.
  TerminateReply shouldTerminate();
  // Freezes the tab restoration and relaunches when the settings asked.
  void willTerminate();

  // The tab restoration it finishes and freezes; the application's one
  // (WorkspaceWindows::restoration()) unless set. Held weakly.
  void setRestoration(NativeTabRestoration* restoration);
  NativeTabRestoration* restoration() const;

  bool launchFinished() const { return launchFinished_; }
  bool restorationFinished() const { return restorationFinished_; }
  bool startupFinished() const { return startupFinished_; }
  platform::NotificationCenter::Token restorationObserver() const { return restorationObserver_; }

  // The deferred step, once per process: closes stray open panels; when
  // nothing was restored or opened and every document is an unedited
  // untitled one, closes those and opens the default folder; otherwise
  // closes the unedited untitled documents (none when nothing was restored
  // or opened but one holds edits).
  static void finishStartup(platform::UserDefaults& defaults);

 private:
  void startWhenReady();
  // Why `path` cannot be opened, or nothing when it can be tried.
  static std::optional<QString> unopenableReason(const QString& path);
  static void reportUnopenable(const QString& path, const QString& reason);
  // Saves every registered workspace window in registration order (text
  // held back by a conflict with the file goes to a numbered copy); false at
  // the first failure, whose window comes forward. During a termination
  // every window is saved and the answer is false when any failed.
  static bool saveWorkspaces();

  platform::UserDefaults* defaults_;
  QPointer<NativeTabRestoration> restoration_;
  bool restorationSet_ = false;
  bool launchFinished_ = false;
  bool restorationFinished_ = false;
  bool startupFinished_ = false;
  platform::NotificationCenter::Token restorationObserver_ = 0;
};

}  // namespace nv
