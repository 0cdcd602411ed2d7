// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/NorvelDelegate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "App/plugincontrol/PluginController.h"
#include "App/shell/AppUpdates.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/QuitController.h"
#include "App/shell/RecoveredText.h"
#include "App/shell/Relaunch.h"
#include "App/shell/WindowRestoration.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/documents/MarkdownDrop.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

namespace {

using platform::DocumentController;

bool isUntitled(const DocumentController::Document* document) { return !document->fileURL().has_value(); }
bool isUneditedUntitled(const DocumentController::Document* document) {
  return isUntitled(document) && !document->hasUnsavedChanges();
}

// Without a shared controller the list is empty. It is returned by value, so closing documents
// while going through it does not disturb the loop.
QList<DocumentController::Document*> heldDocuments() {
  const DocumentController* controller = DocumentController::shared();
  return controller ? controller->documents() : QList<DocumentController::Document*>();
}

bool anyWorkspaceWindow() {
  for (const platform::SceneWindow* window : platform::WindowEnvironment::shared().windows()) {
    // Goes by the start of the identifier: "workspace-2" counts, "my-workspace" does not.
    if (window->identifier().startsWith(QStringLiteral("workspace"))) return true;
  }
  return false;
}

void closeDocuments(const QList<DocumentController::Document*>& documents) {
  // Has to live until the loop has ended, so that every close happens within its scope.
  const QuitController::ApplicationClosing closing;
  for (DocumentController::Document* document : documents) document->close();
}

}  // namespace

NorvelDelegate::NorvelDelegate(platform::UserDefaults* defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
  Q_ASSERT(platform::isMainThread());
  QuitController::shared().setDelegate(this);
}

NorvelDelegate::~NorvelDelegate() {
  // The restoration observer stays: tab restoration still finishes when the
  // windows come back after the delegate has gone.
  if (QuitController::shared().delegate() == this) QuitController::shared().setDelegate(nullptr);
}

// Kept per process and not per delegate, so that the static finishStartup can read it whichever
// delegate took the event.
bool& NorvelDelegate::openedDocumentsByEvent() {
  static bool opened = false;
  return opened;
}

bool& NorvelDelegate::startupRan() {
  static bool ran = false;
  return ran;
}

void NorvelDelegate::setRestoration(NativeTabRestoration* restoration) {
  restoration_ = restoration;
  // Remembered apart from the weak pointer: once a restoration set here has been destroyed,
  // restoration() gives null and does not fall back to the application's one. Setting null goes
  // back to that one.
  restorationSet_ = restoration != nullptr;
}

NativeTabRestoration* NorvelDelegate::restoration() const {
  return restorationSet_ ? restoration_.data() : &WorkspaceWindows::restoration();
}

void NorvelDelegate::willFinishLaunching() {
  Q_ASSERT(platform::isMainThread());
  // Made now, so that windows restored by the window system can register.
  const QPointer<NativeTabRestoration> tabs = restoration();
  // The handlers below are not taken back when the delegate is destroyed, so they hold it weakly
  // and test it on each call.
  const QPointer<NorvelDelegate> weakSelf(this);
  // A second call must not add a second observer; token 0 means there is none.
  if (restorationObserver_ == 0) {
    restorationObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        WindowRestoration::didFinishRestoringWindowsNotification(), nullptr,
        [weakSelf, tabs](const platform::Notification&) {
          // The tabs are finished before startup is tried, and also when the delegate has gone.
          if (tabs) tabs->finishRestoring();
          if (NorvelDelegate* self = weakSelf) {
            self->restorationFinished_ = true;
            self->startWhenReady();
          }
        });
  }
  // Events that arrived before this point were queued by OpenRequests; setting the handler has
  // them delivered on the next turn.
  OpenRequests::shared().setHandler([weakSelf](const QList<OpenItem>& items) {
    if (NorvelDelegate* self = weakSelf) self->openDocuments(items);
  });
  OpenRequests::shared().setReopenHandler([weakSelf](bool hasVisibleWindows) {
    NorvelDelegate* self = weakSelf;
    // With the delegate gone the answer is true, so the reopen event still brings the front window
    // forward.
    return !self || self->shouldHandleReopen(hasVisibleWindows);
  });
  QuitController::shared().startListening();
}

void NorvelDelegate::openDocuments(const QList<OpenItem>& items) {
  Q_ASSERT(platform::isMainThread());
  QStringList files;
  for (const OpenItem& item : items) {
    // Arguments that could not be turned into a path arrive without one and are passed over
    // silently.
    if (!item.path || item.path->isEmpty()) continue;
    // Told at once, and nothing waits on it: the launch goes on to the
    // usual window.
    if (const std::optional<QString> problem = unopenableReason(*item.path)) {
      reportUnopenable(*item.path, *problem);
      continue;
    }
    // Links followed; every directory is a folder (there are no packages here).
    if (QFileInfo(*item.path).isDir()) {
      WorkspaceWindows::openFolder(*item.path);
    } else {
      files.append(*item.path);
    }
  }
  // Only real files get past here. An event of nothing but unopenable paths leaves the flag unset,
  // so finishStartup can still open the default folder; folders are asked about there separately.
  if (files.isEmpty()) return;
  // Set before the documents are opened, so finishStartup counts the event whatever comes of the
  // opening.
  openedDocumentsByEvent() = true;
  MarkdownDrop::openDocuments(files);
}

std::optional<QString> NorvelDelegate::unopenableReason(const QString& path) {
  const QFileInfo info(path);
  // QFileInfo follows links, so a link whose target is gone also counts as missing.
  if (!info.exists()) return QCoreApplication::translate("NorvelDelegate", "There is no file or folder at this place.");
  // A folder needs the execute permission too: with read alone its names can be listed but the
  // files in it cannot be reached.
  if (!info.isReadable() || (info.isDir() && !info.isExecutable()))
    return QCoreApplication::translate("NorvelDelegate", "You don’t have permission to read it.");
  return std::nullopt;
}

void NorvelDelegate::reportUnopenable(const QString& path, const QString& reason) {
  // The path is written in the file system's encoding, so it comes out as the bytes the file is
  // named by.
  std::fprintf(stderr, "%s: %s\n", QFile::encodeName(path).constData(), reason.toUtf8().constData());
  std::fflush(stderr);
  platform::AlertSpec alert;
  alert.messageText = QCoreApplication::translate("NorvelDelegate", "“%1” could not be opened.")
                          .arg(platform::paths::lastComponent(path));
  alert.informativeText = reason;
  platform::Dialogs::shared().runAlert(alert);
}

void NorvelDelegate::didFinishLaunching() {
  Q_ASSERT(platform::isMainThread());
  (void)AppUpdates::shared();
  // Opens the plugin store, so the first Plugins window lists it.
  (void)PluginController::shared();
  // The end of the launch and the end of the restoration may come in either order. Each sets its
  // own flag and calls startWhenReady, and the later one gets through.
  launchFinished_ = true;
  startWhenReady();
}

void NorvelDelegate::startWhenReady() {
  // The third flag keeps this delegate from scheduling the step twice.
  if (!launchFinished_ || !restorationFinished_ || startupFinished_) return;
  startupFinished_ = true;
  if (restorationObserver_ != 0) {
    platform::NotificationCenter::defaultCenter().removeObserver(restorationObserver_);
    restorationObserver_ = 0;
  }
  // Captures the defaults and not the delegate, which may be gone by the next turn. The defaults
  // passed to the constructor have to outlive that turn.
  platform::UserDefaults* defaults = defaults_;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [defaults] {
    finishStartup(defaults ? *defaults : platform::UserDefaults::standard());
  });
}

void NorvelDelegate::finishStartup(platform::UserDefaults& defaults) {
  Q_ASSERT(platform::isMainThread());
  // startupFinished_ guards one delegate only; this guards the process, so a second delegate's
  // step ends here.
  if (startupRan()) return;
  startupRan() = true;

  platform::Dialogs::shared().closeOpenPanels();
  RecoveredText::offer(defaults);
  // Listed after the recovered text has been offered, so any document that adds is counted below.
  const QList<DocumentController::Document*> documents = heldDocuments();
  QList<DocumentController::Document*> unedited;
  for (DocumentController::Document* document : documents) {
    if (isUneditedUntitled(document)) unedited.append(document);
  }

  // An empty list passes all_of, so a launch without documents is decided by the other four tests.
  // Any document with a file makes this false.
  const bool nothingRestoredOrOpened =
      std::ranges::all_of(documents, isUntitled) && WorkspaceWindows::openWindowCount() == 0 &&
      !WorkspaceWindows::folderOpenRequested() && !openedDocumentsByEvent() && !anyWorkspaceWindow();
  if (!nothingRestoredOrOpened) {
    // The blank documents give way to what was restored or opened; untitled ones with edits stay.
    closeDocuments(unedited);
    return;
  }
  // An untitled document holding edits keeps everything as it is.
  if (unedited.size() != documents.size()) return;
  // All documents are untitled here, so equal counts mean that none holds edits. With two
  // documents, one of them edited, 1 differs from 2 and the step has already ended.
  closeDocuments(unedited);
  DefaultFolder::openDefault(defaults);
}

// The answer goes to OpenRequests::deliverReopen: true lets it bring the front window forward,
// false stops it because the default folder is being opened instead.
bool NorvelDelegate::shouldHandleReopen(bool hasVisibleWindows) {
  Q_ASSERT(platform::isMainThread());
  if (hasVisibleWindows) return true;
  // Windows that are open but minimized come this far, as they do not count as visible; they are
  // brought back and no default folder is opened.
  if (WorkspaceWindows::openWindowCount() != 0) return true;
  if (!heldDocuments().isEmpty()) return true;
  DefaultFolder::openDefault(defaults_ ? *defaults_ : platform::UserDefaults::standard());
  return false;
}

bool NorvelDelegate::saveWorkspaces() {
  // Told to end, every window saves what it can and none holds the quit.
  const bool terminating = QuitController::shared().isTerminating();
  bool saved = true;
  for (const std::shared_ptr<WorkspaceWindows::Entry>& entry : WorkspaceWindows::entriesInRegistrationOrder()) {
    // An entry can outlast its window; then there is nothing to bring forward, and it is skipped.
    if (!entry->window) continue;
    // A failure leaves its message in the session's problem, which the window shows.
    if (!entry->session->saveForClosing(true)) {
      // During a termination one failure must not cost the remaining windows their save, so it is
      // noted and the loop goes on. Otherwise the first failure ends it, because the quit will be
      // cancelled.
      if (terminating) {
        saved = false;
        continue;
      }
      entry->window->makeKeyAndOrderFront();
      return false;
    }
  }
  return saved;
}

NorvelDelegate::TerminateReply NorvelDelegate::shouldTerminate() {
  Q_ASSERT(platform::isMainThread());
  // Saving comes first, so a quit that is cancelled here leaves the staged plugin writes alone.
  if (!saveWorkspaces()) return TerminateReply::cancel;
  const std::optional<PluginController::StagedWritesRun> pending =
      PluginController::shared().cancelStagedWorkspaceWrites();
  // With no run to wait for, the quit is answered at once.
  if (!pending || !pending->whenFinished) return TerminateReply::now;
  // The workspaces are saved again once the run has finished, as they may have changed in the
  // meantime. Nothing is captured and saveWorkspaces is static, so the reply does not need the
  // delegate.
  pending->whenFinished([] {
    // Always on a later turn, after this answer has been taken.
    platform::Scheduler::mainAsync(
        [] { QuitController::shared().replyToApplicationShouldTerminate(saveWorkspaces()); });
  });
  return TerminateReply::later;
}

void NorvelDelegate::willTerminate() {
  Q_ASSERT(platform::isMainThread());
  // Null when a restoration set by setRestoration has been destroyed. The tabs are frozen before
  // the relaunch is started.
  if (NativeTabRestoration* tabs = restoration()) tabs->freezeForTermination();
  relaunchIfRequested();
}

}  // namespace nv
