// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/MarkdownCheckController.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <utility>

#include "App/plugincontrol/MarkdownCheckControllerInvocation.h"
#include "App/plugincontrol/MarkdownCheckTexts.h"
#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/async/Cancellation.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/TabbedWindow.h"

namespace nv {

namespace {

[[noreturn]] void expired() { throw MarkdownSourceTransactionError::expired; }

}  // namespace

namespace markdowncheck {

// Counts UTF-16 units by the bytes they take in UTF-8: "aé€" is 1 + 2 + 3 = 6 bytes, though it has
// three units.
qsizetype utf8Length(QStringView text) {
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit < 0x80) {
      bytes += 1;
    } else if (unit < 0x800) {
      bytes += 2;
    } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      bytes += 4;
      // A surrogate pair is one character of 4 bytes, so its low half is skipped here and not
      // counted again as a lone surrogate.
      ++i;
    } else {
      bytes += 3;  // a lone surrogate is written as U+FFFD
    }
  }
  return bytes;
}

platform::SceneWindow* sceneWindow(const MarkdownEditorProxy& proxy) {
  NativeTextViewCoordinator* coordinator = proxy.coordinator();
  QWidget* view = coordinator ? coordinator->textView() : nullptr;
  return qobject_cast<platform::SceneWindow*>(platform::windowOf(view));
}

// An exception_ptr shows its type only when it is rethrown and caught. `error` must not be null,
// since rethrowing a null pointer is undefined.
bool isTransactionError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (MarkdownSourceTransactionError) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace markdowncheck

using markdowncheck::sceneWindow;
using markdowncheck::utf8Length;

// The source is read from the transaction, so `transaction` has to stay declared before `source`
// in the struct: members are initialised in that order.
MarkdownCheckController::SourceSnapshot::SourceSnapshot(MarkdownEditorProxy& proxy)
    : transaction(proxy.captureSourceTransaction()), source(transaction->source()) {}

// Fails by throwing. An empty `readSource` leaves out the text comparison, and the transaction's
// own validation then decides alone.
void MarkdownCheckController::SourceSnapshot::verify(const Source& readSource) const {
  transaction->validate();
  // Exact UTF-16 equality is exact UTF-8 equality: no normalisation, no copy.
  if (readSource && readSource() != source) expired();
}

void MarkdownCheckController::SourceSnapshot::cancel() const { transaction->cancel(); }

MarkdownCheckController& MarkdownCheckController::shared() {
  Q_ASSERT(platform::isMainThread());
  // The instance is never deleted, so its destructor does not run during the teardown of statics
  // at exit.
  static MarkdownCheckController* const controller = new MarkdownCheckController(MarkdownCheckHost::application());
  return *controller;
}

// runtime_ is taken from the member host_, as the parameter has been moved from by then; host_
// must stay declared before runtime_.
MarkdownCheckController::MarkdownCheckController(MarkdownCheckHost host)
    : host_(std::move(host)), runtime_(host_.runtime()) {}

MarkdownCheckController::~MarkdownCheckController() {
  // The check task finds the controller gone and ends without it: end the check here.
  if (const std::shared_ptr<Invocation> checked = checked_) {
    // cancel() stops the work but leaves the observers, the busy flag and the gate, which
    // finishCheck() releases. The local pointer keeps the check alive while finishCheck() resets
    // checked_.
    cancel();
    finishCheck(checked);
  }
}

void MarkdownCheckController::run(const InstalledPlugin& plugin, MarkdownEditorProxy* proxy, Source readSource) {
  Q_ASSERT(platform::isMainThread());
  // After cancel() invocation_ is empty but isBusy_ stays true until finishCheck(), so no second
  // check starts while the first is still ending.
  if (isBusy_.peek() || invocation_) return;
  if (!proxy || host_.gate().isHeld()) return;
  platform::SceneWindow* window = sceneWindow(*proxy);
  if (!window) return;
  const std::optional<QString> documentID = proxy->boundDocumentID();
  if (!documentID) return;
  if (host_.attachedSheet(window)) return;
  if (!host_.hasEditableDocument()) return;
  std::optional<PluginPackage> package = host_.approvedOfficialPackage(plugin);
  if (!package) return;
  const QUuid id = QUuid::createUuid();
  // From here on the gate is held under this id. Each way out must end it with the same id: the
  // catch block below does so for a failed start, finishCheck() for a started check.
  if (!host_.gate().begin(id)) return;

  std::shared_ptr<SourceSnapshot> snapshot;
  try {
    snapshot = std::make_shared<SourceSnapshot>(*proxy);
    // The limit applies to UTF-8 bytes, not to QString units, so a text with many non-ASCII
    // characters reaches it at a smaller size().
    if (utf8Length(snapshot->source) > PluginRuntime::inputLimit)
      throw PluginRuntimeError(QStringLiteral("input-limit"));
    if (readSource && readSource() != snapshot->source) expired();
  } catch (...) {
    // The snapshot is still null when the capture itself threw; after a later failure its
    // transaction has to be cancelled.
    if (snapshot) snapshot->cancel();
    host_.gate().end(id);
    setStatus(MarkdownCheckTexts::failureMessage(std::current_exception()));
    return;
  }

  WorkspaceSession* session = host_.session(window);
  WorkspaceDocument* document = session ? session->document() : nullptr;
  auto invocation = std::make_shared<Invocation>(id, plugin);
  invocation->documentID = *documentID;
  invocation->readSource = std::move(readSource);
  invocation->snapshot = snapshot;
  invocation->proxy = proxy->weakReference();
  invocation->window = window;
  if (document) {
    invocation->targetIsCurrent = session->editingValidity(*document);
  } else {
    // With no session there is nothing to compare and the target counts as current. A session
    // without a document gives false, so the first verifyTarget() expires the check.
    invocation->targetIsCurrent = [hasSession = session != nullptr] { return !hasSession; };
  }
  // Both pointers name the same check but end at different times: cancel() empties invocation_ at
  // once, while checked_ stays until finishCheck(). They are set before the task is spawned
  // because verifyTarget() compares against invocation_.
  invocation_ = invocation;
  checked_ = invocation;
  setBusy(true);
  setStatus(QString());
  observeTarget(invocation, session);
  observeDocumentText(invocation, snapshot);
  task_ = async::spawnOnMain(runCheck(this, invocation, std::move(*package)));
}

// Checks everything but the text: the same open check, an approved plugin, and the same editor,
// document and key window. verifyCurrent() adds the text, and documentDidChange() relies on the
// difference to tell an edit from a lost target.
void MarkdownCheckController::verifyTarget(const Invocation& invocation) {
  async::checkCancellation();
  if (!invocation_ || invocation_->id != invocation.id) expired();
  // This flag is set as soon as the session's display or document changes, before the queued
  // closeCheck() has run, so a verification in between already fails.
  if (invocation.targetInvalidated) expired();
  if (!host_.approvedOfficialPackage(invocation.plugin)) expired();
  if (!invocation.targetIsCurrent || !invocation.targetIsCurrent()) expired();
  MarkdownEditorProxy* proxy = invocation.editor();
  platform::SceneWindow* window = invocation.window;
  if (!window || !proxy || sceneWindow(*proxy) != window) expired();
  if (proxy->boundDocumentID() != invocation.documentID) expired();
  const platform::KeyWindowChange key = host_.keyWindow();
  // The key window may be the check's own window or a sheet on it. If both pointers are null this
  // expires, whereas the observer in observeTarget() ignores a change without a window.
  if (key.window.data() != static_cast<QWidget*>(window) && key.sheetParent.data() != window) expired();
}

void MarkdownCheckController::verifyCurrent(const Invocation& invocation) {
  verifyTarget(invocation);
  // documentDidChange() takes the snapshot away while the check stays open, so it can be null
  // here.
  if (!invocation.snapshot) expired();
  invocation.snapshot->verify(invocation.readSource);
}

// Sets up what can end or withdraw the check from outside. The tokens and the connection are
// stored in the invocation, and finishCheck() removes them.
void MarkdownCheckController::observeTarget(const std::shared_ptr<Invocation>& invocation, WorkspaceSession* session) {
  const QPointer<MarkdownCheckController> self(this);
  const std::weak_ptr<Invocation> weak = invocation;
  const QUuid id = invocation->id;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();

  // A character edit anywhere: is the snapshot still the document's text?
  invocation->observers.push_back(
      center.addObserver(platform::TextStorage::DidProcessEditingNotification.toString(), nullptr,
                         [self, weak](const platform::Notification& notification) {
                           const auto* storage = qobject_cast<const platform::TextStorage*>(notification.object);
                           // Changes of attributes alone leave the text as it was and are ignored.
                           // The mask is read now, not in the queued block, because it belongs to
                           // the edit being notified.
                           if (!storage || !(storage->editedMask() & platform::TextStorage::EditedCharacters)) return;
                           // Verification is queued so that it runs after the notification has
                           // returned. The check may end or lose its snapshot meanwhile, so both
                           // are tested again.
                           platform::Scheduler::mainAsync([self, weak] {
                             const std::shared_ptr<Invocation> invocation = weak.lock();
                             if (!self || !invocation || !self->isCurrent(invocation) || !invocation->snapshot) return;
                             try {
                               // The observer hears every text storage, not just the editor's. An
                               // edit in another document passes this verification and leaves the
                               // check alone.
                               self->verifyCurrent(*invocation);
                             } catch (...) {
                               self->documentDidChange(invocation);
                             }
                           });
                         }));
  invocation->observers.push_back(center.addObserver(platform::SceneWindow::willCloseNotification(), invocation->window,
                                                     [self, id](const platform::Notification&) {
                                                       if (self) self->closeCheck(id, false);
                                                     }));
  // Any other window becoming key closes the check; its own sheet does not.
  invocation->keyWindowObserver =
      connect(&platform::WindowEnvironment::shared(), &platform::WindowEnvironment::windowBecameKey, this,
              [self, weak](const platform::KeyWindowChange& change) {
                const std::shared_ptr<Invocation> invocation = weak.lock();
                if (!self || !invocation || !change.window) return;
                if (platform::SceneWindow* window = invocation->window) {
                  if (change.window.data() == static_cast<QWidget*>(window) || change.sheetParent.data() == window)
                    return;
                } else if (!change.sheetParent) {
                  return;
                }
                self->closeCheck(invocation->id, false);
              });
  if (!session) return;
  platform::withObservationTracking(
      [session] {
        (void)session->display();
        (void)session->document();
      },
      [self, weak] {
        const std::shared_ptr<Invocation> invocation = weak.lock();
        if (!invocation) return;
        // The flag takes effect immediately and only the closing is queued. closeCheck() matches
        // the id, so a late call cannot close a newer check.
        invocation->targetInvalidated = true;
        platform::Scheduler::mainAsync([self, id = invocation->id] {
          if (self) self->closeCheck(id, false);
        });
      });
}

// Ties one snapshot to the document's text. A session without a document leaves nothing to
// observe.
void MarkdownCheckController::observeDocumentText(const std::shared_ptr<Invocation>& invocation,
                                                  const std::shared_ptr<SourceSnapshot>& snapshot) {
  WorkspaceSession* session = invocation->window ? host_.session(invocation->window) : nullptr;
  WorkspaceDocument* document = session ? session->document() : nullptr;
  if (!document) return;
  const QPointer<MarkdownCheckController> self(this);
  const std::weak_ptr<Invocation> weakInvocation = invocation;
  const std::weak_ptr<SourceSnapshot> weakSnapshot = snapshot;
  platform::withObservationTracking(
      [document] { (void)document->text(); },
      [self, weakInvocation, weakSnapshot] {
        // The snapshot is cancelled at once, so work on it cannot pass as current before the
        // queued block runs.
        if (const auto snapshot = weakSnapshot.lock()) snapshot->cancel();
        platform::Scheduler::mainAsync([self, weakInvocation, weakSnapshot] {
          const auto invocation = weakInvocation.lock();
          const auto snapshot = weakSnapshot.lock();
          // Comparing the snapshot keeps a late change of an older capture from withdrawing the
          // report of a newer one.
          if (!self || !invocation || !snapshot || !self->isCurrent(invocation) || invocation->snapshot != snapshot)
            return;
          self->documentDidChange(invocation);
        });
      });
}

// Separates two outcomes: if the target no longer holds, the check closes; if only the text
// differs, the report is withdrawn and the panel stays open.
void MarkdownCheckController::documentDidChange(const std::shared_ptr<Invocation>& invocation) {
  try {
    verifyTarget(*invocation);
  } catch (...) {
    closeCheck(invocation->id, false);
    return;
  }
  invocation->report.reset();
  // The snapshot is detached before it is cancelled. One edit can arrive through both the text
  // storage and the document's text; whichever block runs first empties this field, and the other
  // then returns early.
  if (const std::shared_ptr<SourceSnapshot> snapshot = std::exchange(invocation->snapshot, nullptr)) snapshot->cancel();
  if (invocation->worker) invocation->worker->cancel();
  invocation->canRunAgainWithoutSnapshot = true;
  setStatus(QCoreApplication::translate("MarkdownCheckController",
                                        "The document changed. Run Markdown Check again to continue."));
  if (invocation->panel) invocation->panel->updateMessage(status_.peek(), true);
}

void MarkdownCheckController::closeCheck(const QUuid& id, bool pluginChanged) {
  if (!invocation_ || invocation_->id != id) return;
  // Approval is asked again even when the caller gives another cause, so the message names the
  // plugin if that has changed as well. This must come before cancel(), which empties invocation_.
  const bool changed = pluginChanged || !host_.approvedOfficialPackage(invocation_->plugin);
  const QString message =
      changed ? QCoreApplication::translate("MarkdownCheckController",
                                            "Markdown check closed because the installed plugin changed.")
              : QCoreApplication::translate(
                    "MarkdownCheckController",
                    "Markdown check closed because the document changed. Run it again to continue.");
  // `id` may refer into the invocation itself, so it must not be read after this call.
  cancel();
  setStatus(message);
}

void MarkdownCheckController::cancel() {
  Q_ASSERT(platform::isMainThread());
  // Emptied first, so a call that comes back here while the worker stops or the panel closes finds
  // no open check. The gate and the busy flag remain for finishCheck().
  const std::shared_ptr<Invocation> invocation = std::exchange(invocation_, nullptr);
  if (invocation) {
    if (invocation->snapshot) invocation->snapshot->cancel();
    if (invocation->worker) invocation->worker->cancel();
  }
  if (task_) task_->cancel();
  if (invocation && invocation->panel) invocation->panel->close();
}

void MarkdownCheckController::installedPluginsDidChange() {
  if (invocation_ && !host_.approvedOfficialPackage(invocation_->plugin)) closeCheck(invocation_->id, true);
}

// Takes an id so that a cancel arriving late from an ended check does not stop the one open now.
void MarkdownCheckController::cancelIfCurrent(const QUuid& id) {
  if (invocation_ && invocation_->id == id) cancel();
}

// Releases all that a started check holds. cancel() may have run before, so invocation_ can
// already be empty and the panel already closed.
void MarkdownCheckController::finishCheck(const std::shared_ptr<Invocation>& invocation) {
  if (invocation->panel) invocation->panel->close();
  if (invocation->snapshot) invocation->snapshot->cancel();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The exchange leaves the list empty, so a second pass would not remove the same tokens again.
  for (const platform::NotificationCenter::Token token : std::exchange(invocation->observers, {}))
    center.removeObserver(token);
  disconnect(invocation->keyWindowObserver);
  if (invocation_ == invocation) invocation_.reset();
  if (checked_ == invocation) checked_.reset();
  task_.reset();
  setBusy(false);
  // The gate opens last, once the fields are reset and a new run() would find no check in its way.
  host_.gate().end(invocation->id);
}

// A false answer can have an effect: if verification fails, documentDidChange() withdraws the
// report or closes the check. Without a report it merely returns false.
bool MarkdownCheckController::reportIsCurrent(const std::shared_ptr<Invocation>& invocation) {
  if (!invocation->report) return false;
  try {
    verifyCurrent(*invocation);
    return true;
  } catch (...) {
    documentDidChange(invocation);
    return false;
  }
}

bool MarkdownCheckController::copyReport(const std::shared_ptr<Invocation>& invocation) {
  if (!reportIsCurrent(invocation)) return false;
  // A copy, so the comparison at the end does not depend on the invocation still holding its
  // report.
  const QString report = *invocation->report;
  auto* data = new QMimeData;
  data->setText(report);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // The clipboard takes ownership of `data`, which must not be deleted or used after this call.
  clipboard->setMimeData(data, QClipboard::Clipboard);
  const QMimeData* held = clipboard->mimeData(QClipboard::Clipboard);
  // The clipboard is read back, so true means that it holds exactly this report, not merely that a
  // copy was attempted.
  return held && held->hasText() && held->text() == report;
}

}  // namespace nv
