// SPDX-License-Identifier: GPL-3.0-or-later
// Automation runs: a plugin that reacts to a workspace event runs in the
// background on the session's working document, sees at most that document
// and the workspace's paths, never reaches the network, changes nothing and
// stops at the first checkpoint after its document moved on. Its answer is a
// report line: the text it gave, its own error message, or the sentence for
// the failure; nothing when it may not run or was stopped. Main thread.
#include <QPointer>
#include <QUrl>
#include <exception>
#include <utility>

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerExecution.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginLimits.h"
#include "Editor/plugins/PluginNetworkAccess.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Editor/plugins/PluginWorkspaceAccess.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/async/Cancellation.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

struct PluginController::AutomationTarget {
  InstalledPlugin plugin;
  std::function<bool()> stillCurrent;
  QPointer<WorkspaceSession> session;
  QString documentURL;
  quint64 textRevision = 0;
  WorkspaceSession::EditingValidity editingValidity;
  QString root;
};

namespace {

// A stop of the run itself (its check failed, its task was cancelled) as
// opposed to a failure worth reporting.
bool isStop(const std::exception_ptr& error) {
  if (async::isCancelled()) return true;
  try {
    std::rethrow_exception(error);
  } catch (const CancellationError&) {
    return true;
  } catch (const PluginRuntimeError& runtime) {
    return runtime.code() == plugincode::cancelled;
  } catch (...) {
    return false;
  }
}

}  // namespace

PluginCommandGate& PluginController::backgroundGate() const {
  return backgroundGate_ ? *backgroundGate_ : PluginCommandGate::shared();
}

void PluginController::checkAutomationTarget(const AutomationTarget& target) {
  async::checkCancellation();
  if (!target.stillCurrent || !target.stillCurrent()) throw CancellationError();
  if (!target.editingValidity || !target.editingValidity()) throw CancellationError();
  WorkspaceSession* const session = target.session;
  if (!session || session->rootContainingDocument() != target.root) throw CancellationError();
  const WorkspaceDocument* const document = session->document();
  if (!document || document->url() != target.documentURL || document->textRevision() != target.textRevision)
    throw CancellationError();
  if (!currentPackage(target.plugin)) throw CancellationError();
}

async::Task<std::optional<QString>> PluginController::runAutomation(InstalledPlugin plugin, WorkspaceSession* workspace,
                                                                    PluginHostEvent::Kind kind,
                                                                    std::optional<QString> action,
                                                                    std::function<bool()> stillCurrent) {
  Q_ASSERT(platform::isMainThread());
  // The checks in order; any that fails runs nothing.
  if (!stillCurrent || !stillCurrent()) co_return std::nullopt;
  const PluginCommandGate& gate = backgroundGate();
  if (gate.isHeld() || gate.isRendering()) co_return std::nullopt;
  const std::optional<PluginPackage> package = currentPackage(plugin);
  if (!package) co_return std::nullopt;
  if (!workspace || !workspace->isShowingWorkingDocument() || !workspace->document()) co_return std::nullopt;
  WorkspaceDocument& document = *workspace->document();
  const std::optional<QString> root = workspace->rootContainingDocument();
  if (!root) co_return std::nullopt;
  if (platform::textutil::utf8Length(document.text()) > PluginLimits::textBytes) co_return std::nullopt;
  std::optional<PluginHostEvent> event;
  try {
    event = PluginHostEvent::make(kind, std::move(action));
  } catch (...) {
    event.reset();
  }
  if (!event) co_return std::nullopt;

  const auto target = std::make_shared<const AutomationTarget>(
      AutomationTarget{plugin, std::move(stillCurrent), QPointer<WorkspaceSession>(workspace), document.url(),
                       document.textRevision(), workspace->editingValidity(document), *root});
  const QUrl rootURL = QUrl::fromLocalFile(*root);
  const PluginManifest& manifest = package->manifest();
  std::optional<QString> report;
  std::exception_ptr error;
  try {
    PluginSnapshot snapshot;
    snapshot.api = 4;
    snapshot.scope = PluginScope::document;
    snapshot.text = document.text();
    snapshot.selection = {0, 0};
    if (manifest.ui()) snapshot.params = manifest.ui()->defaults();
    snapshot.responses = std::vector<PluginHostResponse>{};
    snapshot.event = event;
    if (manifest.readsWorkspace())
      snapshot.workspace = co_await captureWorkspace(rootURL, QUrl::fromLocalFile(target->documentURL), snapshot.text);

    const QPointer<PluginController> controller(this);
    Check check = [controller, target] {
      if (!controller) throw CancellationError();
      controller->checkAutomationTarget(*target);
    };
    ApproveNetwork refuse = [](PluginNetworkAccess::Approval) -> async::Task<bool> { co_return false; };
    const Execution execution =
        co_await execute(*package, std::move(snapshot), workspaceAccess(rootURL), true, check, refuse);
    // Only text comes back: edits, writes and views were refused on the way.
    const PluginResult& result = execution.result.result;
    if (const auto* text = result.as<PluginResult::Text>()) {
      report = text->text;
    } else if (const auto* failed = result.as<PluginResult::Error>()) {
      report = failed->message;
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (error && !isStop(error)) report = message(error);
  co_return report;
}

}  // namespace nv
