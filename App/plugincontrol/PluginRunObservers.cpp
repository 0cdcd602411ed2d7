// SPDX-License-Identifier: GPL-3.0-or-later
// What a plugin command that waits for its form watches meanwhile: edits of
// any text storage, the closing of the run's window and, in a workspace,
// what the session shows (its display, its document, that document's text
// and, for workspace plugins, its file). Each change is handed to the
// document-change guard, which closes the run when its document's
// characters changed, its window closes or the session shows something
// else; the observers end with the run.
#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

// Tracks the session once, and again after each change, for as long as the
// run keeps its observers.
void trackSession(QPointer<PluginController> controller, std::weak_ptr<PluginController::Invocation> run,
                  QPointer<WorkspaceSession> session, bool watchesFile) {
  if (!session) return;
  platform::withObservationTracking(
      [&session, watchesFile] {
        session->display();
        if (WorkspaceDocument* document = session->document()) {
          document->text();
          if (watchesFile) document->url();
        }
      },
      [controller, run, session, watchesFile] {
        const std::shared_ptr<PluginController::Invocation> invocation = run.lock();
        if (!controller || !invocation || invocation->notificationObservers.empty()) return;
        controller->documentChangeGuard(invocation->id, session.data());
        trackSession(controller, run, session, watchesFile);
      });
}

}  // namespace

void PluginController::observeDocumentChanges(const std::shared_ptr<Invocation>& invocation,
                                              WorkspaceSession* session) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  const QPointer<PluginController> controller(this);
  const QUuid runID = invocation->id;
  const auto guard = [controller, runID](const platform::Notification& notification) {
    if (controller) controller->documentChangeGuard(runID, notification.object);
  };
  invocation->notificationObservers.push_back(
      center.addObserver(platform::TextStorage::DidProcessEditingNotification.toString(), nullptr, guard));
  // A window that is already gone closes nothing; a null sender would hear every window.
  if (platform::SceneWindow* window = invocation->window)
    invocation->notificationObservers.push_back(
        center.addObserver(platform::SceneWindow::willCloseNotification(), window, guard));
  trackSession(controller, invocation, session, invocation->plugin.manifest.requiresWorkspace());
}

void PluginController::documentChangeGuard(const QUuid& runID, const QObject* source) {
  const QPointer<PluginController> controller(this);
  if (const auto* storage = qobject_cast<const platform::TextStorage*>(source)) {
    // Restyling changes attributes only.
    if (!(storage->editedMask() & platform::TextStorage::EditedCharacters)) return;
    platform::Scheduler::mainAsync([controller, runID] {
      const std::shared_ptr<Invocation> invocation = controller ? controller->pending_ : nullptr;
      if (!invocation || invocation->id != runID) return;
      bool unchanged = invocation->canEdit && invocation->canEdit() && invocation->transaction;
      try {
        if (unchanged) invocation->transaction->validate();
      } catch (...) {
        unchanged = false;
      }
      if (!unchanged) controller->closeForDocumentChange(runID);
    });
    return;
  }
  if (!pending_ || pending_->id != runID) return;
  if (source && source == pending_->window.data()) {
    // A closing window takes no alert.
    pending_->window = nullptr;
    closeForDocumentChange(runID);
    return;
  }
  // What the session shows moved on: nothing may apply from now on.
  if (pending_->transaction) pending_->transaction->cancel();
  platform::Scheduler::mainAsync([controller, runID] {
    if (controller) controller->closeForDocumentChange(runID);
  });
}

void PluginController::closeForDocumentChange(const QUuid& runID) {
  if (!pending_ || pending_->id != runID) return;
  const QString sentence = QCoreApplication::translate(
      "PluginController", "Plugin closed because the document changed. Run it again to continue.");
  pending_->failure = Invocation::Failure{sentence, true};
  cancel();
  setStatus(sentence);
}

}  // namespace nv
