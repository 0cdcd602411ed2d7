// SPDX-License-Identifier: GPL-3.0-or-later
// The task of one plugin command: the form in the plugin panel, the
// workspace snapshot, the run through the host-request loop and what its
// result asks for. Every wait is followed by the currency check, every error
// ends the run through one handler, and every run ends in finish().
#include "App/plugincontrol/PluginRunTask.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerExecution.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginLimits.h"
#include "Editor/plugins/PluginStore.h"
#include "Editor/plugins/PluginWorkspaceAccess.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "Platform/async/Cancellation.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/text/UnicodeScalars.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

// The type of a stored exception can only be learned by throwing it again. The pointer must not be
// null, which runTask() ensures by testing it first.
bool isCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CancellationError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Every failure may be run again except writes that could not be rolled back.
bool isRetryable(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const PluginKitError& kit) {
    return kit.code() != u"workspace-partial-write";
  } catch (...) {
    return true;
  }
}

// The controller lives for the whole process; a run that outlives it, or
// whose record is gone, stops.
PluginController& alive(const QPointer<PluginController>& controller) {
  if (!controller) throw CancellationError();
  return *controller;
}
// The strong pointer returned keeps the record alive while the caller uses it, even if the run
// lets go of it meanwhile.
std::shared_ptr<PluginController::Invocation> held(const std::weak_ptr<PluginController::Invocation>& run) {
  std::shared_ptr<PluginController::Invocation> invocation = run.lock();
  if (!invocation) throw CancellationError();
  return invocation;
}

}  // namespace

// The id alone is not enough: a run started with generation 3 no longer matches once the store
// lists generation 4, nor once the plugin is disabled or removed.
bool isListedAsBefore(const PluginStore& store, const InstalledPlugin& plugin) {
  const std::vector<InstalledPlugin> listed = store.list();
  return std::any_of(listed.begin(), listed.end(), [&plugin](const InstalledPlugin& entry) {
    return entry.manifest.id() == plugin.manifest.id() && entry.generation == plugin.generation && entry.enabled;
  });
}

// The panel's cancel callback comes through here. Comparing ids keeps a late cancel from an
// earlier run's panel from stopping the run that is pending now.
void PluginController::cancelIfPending(const QUuid& runID) {
  if (pending_ && pending_->id == runID) cancel();
}

void PluginController::ensureCurrent(const Invocation& invocation) {
  // Cancellation is tested before everything else, so a cancelled run ends with CancellationError
  // and not as expired; runTask() treats the two differently.
  async::checkCancellation();
  std::optional<PluginPackage> package;
  // A package that can't be read is not reported as such: it becomes an absent package, and the
  // hash comparison below then ends the run as expired.
  if (store_) {
    try {
      package = store_->package(invocation.plugin.manifest.id());
    } catch (...) {
      package.reset();
    }
  }
  if (!pending_ || pending_->id != invocation.id) throw MarkdownSourceTransactionError::expired;
  if (!invocation.canEdit || !invocation.canEdit()) throw MarkdownSourceTransactionError::expired;
  if (!store_ || !isListedAsBefore(*store_, invocation.plugin)) throw MarkdownSourceTransactionError::expired;
  // The listing can look the same while the package content differs, so the hash of the package
  // just read is compared with the one recorded when the run began.
  if (!package || package->contentHash() != invocation.plugin.contentHash)
    throw MarkdownSourceTransactionError::expired;
  if (!invocation.transaction) throw MarkdownSourceTransactionError::unavailable;
  invocation.transaction->validate();
}

// The first part releases what belongs to this run and is done in every case. The part after the
// runningID_ test resets state the controller shares between runs: if run B is already the running
// one when run A finishes, A's panel, observers and gate entry go, but B's phase, name and status
// stay.
void PluginController::finish(const std::shared_ptr<Invocation>& invocation, const RunAgain& runAgain) {
  if (invocation->panel) invocation->panel->close();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The list is emptied before the observers are removed. The session tracking in
  // observeDocumentChanges() takes an empty list as the end of the run and stops renewing itself.
  for (const platform::NotificationCenter::Token token : std::exchange(invocation->notificationObservers, {}))
    center.removeObserver(token);
  if (invocation->transaction) invocation->transaction->cancel();
  PluginCommandGate::shared().end(invocation->id);
  if (runningID_ != invocation->id) return;

  setPending(nullptr);
  setRunningID(std::nullopt);
  setTask(std::nullopt);
  setRunningName(std::nullopt);
  setPhase(std::nullopt);
  // Only the "Cancelling plugin…" text is replaced. Another status set meanwhile, such as the
  // document-change sentence, stays.
  if (async::isCancelled() && status_.peek() == QCoreApplication::translate("PluginController", "Cancelling plugin…"))
    setStatus(QCoreApplication::translate("PluginController", "Plugin changes cancelled."));
  if (const std::optional<Invocation::Failure> failure = invocation->failure) {
    setStatus(failure->message);
    // The window pointer is null once the run's window has closed; the failure is then told in the
    // status alone. Without a retry an empty RunAgain is passed.
    if (platform::SceneWindow* window = invocation->window) {
      const bool retry = failure->retryable && invocation->canRetry && invocation->canRetry();
      showMessage(failure->message, window, retry ? runAgain : RunAgain());
    }
  }
}

// Both parameters are taken by value because the coroutine outlives the call: its frame keeps
// `start`, and with it the package that `manifest` refers to, alive across every wait. The
// controller is held weakly and looked up again through alive() after each wait.
async::Task<void> PluginController::runTask(QPointer<PluginController> controller, std::shared_ptr<RunStart> start) {
  if (!controller) co_return;
  const std::shared_ptr<Invocation> invocation = start->invocation;
  const PluginManifest& manifest = start->package.manifest();
  std::exception_ptr error;
  try {
    alive(controller).ensureCurrent(*invocation);
    // A copy, because the form's values and the captured workspace are added to it; the snapshot
    // in `start` stays as it was.
    PluginSnapshot snapshot = start->snapshot;
    bool ended = false;

    if (const std::optional<PluginForm>& declared = manifest.ui()) {
      platform::SceneWindow* window = invocation->window;
      if (!window) throw MarkdownSourceTransactionError::expired;
      std::optional<QString> workspaceName;
      // Only the last path component is shown: a root of /home/me/notes gives "notes". The
      // workspace name is for API 3 and the permission summary for API 4, so the panel never gets
      // both.
      if (manifest.api() == 3 && start->workspace)
        workspaceName = QFileInfo(start->workspace->root.toLocalFile()).fileName();
      std::optional<QString> permissionSummary;
      if (manifest.api() == 4) permissionSummary = alive(controller).permissionSummary(manifest);
      const QUuid runID = invocation->id;
      std::function<void()> onCancel = [controller, runID] {
        if (controller) controller->cancelIfPending(runID);
      };
      // The panel hangs on the invocation, so its callbacks hold the run weakly; strong pointers
      // could keep the run and its panel alive through each other.
      const std::weak_ptr<Invocation> copied = invocation;
      std::function<bool()> copy = [controller, copied] {
        const std::shared_ptr<Invocation> run = copied.lock();
        return controller && run && controller->copyOutput(run);
      };
      std::function<bool()> authorizeCopy = [controller, copied] {
        const std::shared_ptr<Invocation> run = copied.lock();
        return controller && run && controller->authorizeCopy(run);
      };
      invocation->panel = PluginNativePanel::present(start->displayName, snapshot.scope,
                                                     snapshot.selection.start != snapshot.selection.end, window,
                                                     PluginNativePanel::Mode::text, workspaceName, permissionSummary,
                                                     std::move(copy), std::move(authorizeCopy), std::move(onCancel));
      // With parameters already given, the panel is opened but its form is skipped. The run is
      // checked in both branches before it goes on.
      if (start->parameters) {
        alive(controller).ensureCurrent(*invocation);
      } else {
        const PluginForm form = start->official ? start->official->localizedForm(*declared) : *declared;
        const PluginNativePanel::Event event = co_await invocation->panel->showForm(form);
        // Any event but a submit ends the run quietly: `ended` skips the capture and the
        // execution, no failure is recorded, and finish() closes the panel.
        if (event.kind != PluginNativePanel::Event::Kind::submit) {
          ended = true;
        } else {
          snapshot.params = event.parameters;
          alive(controller).ensureCurrent(*invocation);
        }
      }
      if (!ended) {
        alive(controller).setPhase(Phase::running);
        invocation->panel->setRunning();
      }
    }

    // The workspace is captured here only for commands with a form, after the submit, so the
    // plugin gets the files as they are then and not as they were when the form opened.
    if (!ended && manifest.ui()) {
      if (start->workspace && manifest.readsWorkspace()) {
        // The one limit told before the workspace is read.
        if (platform::textutil::utf8Length(snapshot.text) > PluginLimits::textBytes)
          throw PluginKitError(plugincode::inputLimit, QString());
        PluginWorkspaceSnapshot captured =
            co_await captureWorkspace(start->workspace->root, start->workspace->document, snapshot.text);
        // The document may have changed while the files were being read; the capture is kept only
        // if the run is still current.
        alive(controller).ensureCurrent(*invocation);
        snapshot.workspace = std::move(captured);
      }
      // Validation comes after the parameters and the workspace are filled in, since it judges the
      // snapshot the plugin will receive.
      manifest.validate(snapshot);
    }
    std::optional<PluginWorkspaceAccess> access;
    if (start->workspace) access = workspaceAccess(start->workspace->root);

    if (!ended) {
      const std::weak_ptr<Invocation> weakRun = invocation;
      // Handed to execute() so that the same currency check can be made during the run. It ends in
      // CancellationError when the controller or the record is gone, and otherwise in whatever
      // ensureCurrent() throws.
      Check check = [controller, weakRun] { alive(controller).ensureCurrent(*held(weakRun)); };
      ApproveNetwork approve = [controller, weakRun](PluginNetworkAccess::Approval approval) {
        return alive(controller).askNetworkApproval(std::move(approval), held(weakRun));
      };
      const Execution execution =
          co_await alive(controller).execute(start->package, snapshot, access, false, check, approve);
      // This refers into `execution`, which therefore has to stay in scope until the last branch
      // below is done.
      const PluginResult& result = execution.result.result;
      // Workspace writes need the run's folder, its access and a panel to
      // review them in; without one of them the run ends without a change.
      if (const auto* writes = result.as<PluginResult::WorkspaceWrites>();
          writes && start->workspace && access && invocation->panel) {
        co_await alive(controller)
            .applyWorkspaceWrites(writes->writes, execution.assets, *access, start->workspace->root, invocation->panel,
                                  invocation);
      }
      if (const auto* failed = result.as<PluginResult::Error>()) {
        // The plugin's own words, as it gave them.
        invocation->failure = Invocation::Failure{failed->message, true};
      } else if (result.as<PluginResult::Noop>()) {
        const QString noChanges = QCoreApplication::translate("PluginController", "No changes needed.");
        alive(controller).setStatus(noChanges);
        if (invocation->panel) {
          alive(controller).setPhase(Phase::result);
          // Waited for because finish() closes the panel, and the message would vanish at once
          // otherwise.
          co_await invocation->panel->showMessage(noChanges, false);
        } else {
          alive(controller).showMessage(noChanges, invocation->window);
        }
      } else if (const auto* text = result.as<PluginResult::Text>()) {
        co_await alive(controller).finishWithText(text->text, invocation, start, snapshot);
      } else if (const auto* edits = result.as<PluginResult::Edits>()) {
        co_await alive(controller).finishWithEdits(edits->edits, invocation, start, snapshot);
      } else if (const auto* view = result.as<PluginResult::View>()) {
        alive(controller).finishWithToolView(view->view, invocation, *start);
      }
    }
  } catch (...) {
    // The error is only stored here, so that success and failure go on to the same finish() call.
    error = std::current_exception();
  }
  if (!controller) co_return;
  PluginController& self = *controller;
  if (error) {
    // A cancellation changes the status but records no failure, so finish() raises no alert for
    // it. Other errors are recorded only while the task is not cancelled and the run is still
    // pending; otherwise a failure set earlier, such as the one from closeForDocumentChange(),
    // would be overwritten by the error that followed from it.
    if (isCancellation(error)) {
      if (self.pending_ && self.pending_->id == invocation->id)
        self.setStatus(QCoreApplication::translate("PluginController", "Plugin changes cancelled."));
    } else if (!async::isCancelled() && self.pending_ && self.pending_->id == invocation->id) {
      invocation->failure = Invocation::Failure{self.message(error), isRetryable(error)};
    }
  }
  self.finish(invocation, start->runAgain);
}

}  // namespace nv
