// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a plugin command: the checks in their order, each a silent return
// or one alert; then everything the plugin will see is captured (source,
// selection, parameters, the workspace pair), the run record is made, the
// controller's state set and the run's task started. Nothing here runs
// plugin code or changes the document.
#include <QCoreApplication>
#include <QPointer>
#include <tuple>
#include <utility>
#include <vector>

#include "App/plugincontrol/MarkdownCheckController.h"
#include "App/plugincontrol/OfficialPlugin.h"
#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/plugincontrol/PluginRunTask.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginStore.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

struct WindowLookups {
  PluginController::SessionLookup session = nullptr;
  PluginController::EditableLookup editable = nullptr;
};

WindowLookups& windowLookups() {
  static WindowLookups lookups;
  return lookups;
}

WorkspaceSession* sessionOf(const platform::SceneWindow* window) {
  const PluginController::SessionLookup lookup = windowLookups().session;
  return window && lookup ? lookup(window) : nullptr;
}

bool frontHasEditableDocument() {
  const PluginController::EditableLookup lookup = windowLookups().editable;
  return !lookup || lookup();
}

// The scene window that holds the proxy's editor now; null when the editor
// or its view is gone or in no scene window.
platform::SceneWindow* windowOf(const MarkdownEditorProxy& proxy) {
  if (!proxy.window()) return nullptr;
  NativeTextViewCoordinator* coordinator = proxy.coordinator();
  NativeTextView* view = coordinator ? coordinator->textView() : nullptr;
  return view ? qobject_cast<platform::SceneWindow*>(platform::windowOf(view)) : nullptr;
}

// What the run-again action holds: the controller and window weakly, the
// retry test and the five arguments of the first call.
struct Retry {
  QPointer<PluginController> controller;
  QPointer<platform::SceneWindow> window;
  std::function<bool()> canRetry;
  InstalledPlugin plugin;
  MarkdownEditorProxy* proxy = nullptr;
  PluginController::Source source;
  std::optional<PluginHostEvent> event;
  std::optional<PluginParameters> parameters;
};

async::Task<void> runAgain(std::shared_ptr<const Retry> retry) {
  // canRetry() holds only while the proxy lives.
  if (retry->controller && retry->window && retry->canRetry()) {
    retry->window->makeKeyAndOrderFront();
    retry->controller->run(retry->plugin, retry->proxy, retry->source, retry->event, retry->parameters);
  }
  co_return;
}

[[noreturn]] void failWith(QLatin1StringView code) { throw PluginKitError(code, QString()); }

// The snapshot of the transaction's source by the manifest's scope; the
// offset of its text in the document. A caret-only selection cannot run a
// selection plugin.
std::pair<PluginSnapshot, qsizetype> makeSnapshot(const PluginManifest& manifest,
                                                  const MarkdownSourceTransaction& transaction,
                                                  std::optional<PluginParameters> parameters,
                                                  const std::optional<PluginHostEvent>& event) {
  const platform::Range selection = transaction.selection();
  PluginSnapshot snapshot;
  snapshot.api = manifest.api();
  snapshot.scope = manifest.scope();
  snapshot.params = std::move(parameters);
  if (manifest.scope() == PluginScope::document) {
    snapshot.text = transaction.source();
    snapshot.selection = {selection.location, selection.location + selection.length};
    if (manifest.api() == 4) snapshot.responses = std::vector<PluginHostResponse>{};
    snapshot.event = event;
    return {std::move(snapshot), 0};
  }
  if (selection.length == 0) failWith(plugincode::emptySelection);
  snapshot.text = transaction.source().mid(selection.location, selection.length);
  snapshot.selection = {0, selection.length};
  return {std::move(snapshot), selection.location};
}

}  // namespace

void PluginController::installWindowLookups(SessionLookup session, EditableLookup editable) {
  windowLookups() = {session, editable};
}

WorkspaceSession* PluginController::windowSession(const platform::SceneWindow* window) { return sessionOf(window); }

bool PluginController::frontDocumentIsEditable() { return frontHasEditableDocument(); }

std::optional<PluginPackage> PluginController::currentPackage(const InstalledPlugin& plugin) {
  if (!store_) return std::nullopt;
  std::optional<PluginPackage> package;
  try {
    package = store_->package(plugin.manifest.id());
  } catch (...) {
    return std::nullopt;
  }
  if (package->contentHash() != plugin.contentHash || !isListedAsBefore(*store_, plugin)) return std::nullopt;
  return package;
}

void PluginController::failStart(std::exception_ptr error, const QUuid& runID, platform::SceneWindow* window,
                                 const std::function<bool()>& canRetry, const RunAgain& runAgain) {
  PluginCommandGate::shared().end(runID);
  const QString sentence = message(error);
  setStatus(sentence);
  const bool retry = canRetry();
  showMessage(sentence, window, retry ? runAgain : RunAgain());
}

void PluginController::run(const InstalledPlugin& plugin, MarkdownEditorProxy* proxy, Source source,
                           std::optional<PluginHostEvent> event, std::optional<PluginParameters> parameters) {
  Q_ASSERT(platform::isMainThread());
  if (runHook_) {
    runHook_(RunRequest{plugin, proxy, std::move(source), std::move(event), std::move(parameters)});
    return;
  }
  const PluginManifest& manifest = plugin.manifest;

  // 1. Official plugins: the Markdown check runs elsewhere; an official id
  // whose package is not an approved release runs nowhere.
  const std::optional<OfficialPlugin> official = OfficialPlugin::approved(manifest, plugin.contentHash);
  if (official && official->kind() == OfficialPlugin::Kind::markdownCheck) {
    MarkdownCheckController::shared().run(plugin, proxy, source);
    return;
  }
  if (!official && OfficialPlugin::forID(manifest.id())) {
    showMessage(QCoreApplication::translate("PluginController", "Reinstall this official plugin."),
                proxy ? windowOf(*proxy) : nullptr);
    return;
  }
  const QString displayName = official ? official->title() : manifest.name();

  // 2–4. One command at a time, for an editor, admitted by the gate.
  if (runningID_) return;
  if (!proxy) return;
  const bool viewAction = event && event->kind() == PluginHostEvent::Kind::viewAction;
  if (!frontHasEditableDocument() && !viewAction) return;
  const QUuid runID = QUuid::createUuid();
  PluginCommandGate& gate = PluginCommandGate::shared();
  if (!gate.begin(runID)) return;

  // 5–6. Where the command came from, and how it may be run again.
  const std::optional<QString> boundDocumentID = proxy->boundDocumentID();
  platform::SceneWindow* window = windowOf(*proxy);
  WorkspaceSession* session = sessionOf(window);
  std::function<bool()> canRetry = [controller = QPointer(this), window = QPointer(window),
                                    editor = proxy->weakReference(), boundDocumentID, plugin,
                                    session = QPointer(session), hadSession = session != nullptr] {
    const std::shared_ptr<MarkdownEditorProxy* const> proxy = editor.lock();
    if (!controller || !window || !proxy || windowOf(**proxy) != window.data()) return false;
    if ((*proxy)->boundDocumentID() != boundDocumentID) return false;
    if (!controller->currentPackage(plugin)) return false;
    if (hadSession && session)
      return session->isShowingWorkingDocument() && boundDocumentID && session->editorID() == *boundDocumentID;
    return sessionOf(window) == nullptr;
  };
  auto retry = std::make_shared<const Retry>(
      Retry{QPointer(this), QPointer(window), canRetry, plugin, proxy, source, event, parameters});
  const RunAgain again = [retry] { return runAgain(retry); };

  // 7–10. The package as listed, still installed and enabled; any change
  // since listing makes the command do nothing.
  if (!store_) return gate.end(runID);
  std::optional<PluginPackage> package;
  try {
    package = store_->package(manifest.id());
  } catch (...) {
    return failStart(std::current_exception(), runID, window, canRetry, again);
  }
  if (package->contentHash() != plugin.contentHash) return gate.end(runID);
  if (!isListedAsBefore(*store_, plugin)) return gate.end(runID);

  // 11. A workspace plugin runs only on a document shown in a workspace.
  std::optional<RunStart::WorkspacePair> workspacePair;
  if (manifest.requiresWorkspace()) {
    WorkspaceDocument* document = session ? session->document() : nullptr;
    const std::optional<QString> root =
        session && session->isShowingWorkingDocument() && document ? session->rootContainingDocument() : std::nullopt;
    if (!root) {
      return failStart(std::make_exception_ptr(PluginKitError(QLatin1StringView("workspace-required"), QString())),
                       runID, window, canRetry, again);
    }
    workspacePair = RunStart::WorkspacePair{QUrl::fromLocalFile(*root), QUrl::fromLocalFile(document->url())};
  }

  // 12–15. The source as the editor holds it, and the snapshot made of it.
  std::shared_ptr<MarkdownSourceTransaction> transaction;
  PluginSnapshot snapshot;
  qsizetype offset = 0;
  try {
    transaction = proxy->captureSourceTransaction();
    std::optional<PluginParameters> startParameters = parameters;
    if (!startParameters && manifest.ui()) startParameters = manifest.ui()->defaults();
    std::tie(snapshot, offset) = makeSnapshot(manifest, *transaction, std::move(startParameters), event);
    if (!workspacePair) manifest.validate(snapshot);
  } catch (...) {
    if (transaction) transaction->cancel();
    return failStart(std::current_exception(), runID, window, canRetry, again);
  }

  // 16. May the run still change its document?
  std::function<bool()> editingValidity = [] { return true; };
  if (session) {
    if (WorkspaceDocument* document = session->document()) {
      editingValidity = session->editingValidity(*document);
    } else {
      editingValidity = [] { return false; };
    }
  }
  std::optional<QString> sourceText;
  if (source) sourceText = source();
  std::function<bool()> canEdit = [editingValidity, session = QPointer(session), workspacePair,
                                   checksSource = manifest.ui().has_value(), source, sourceText] {
    if (!editingValidity()) return false;
    if (workspacePair) {
      WorkspaceDocument* document = session ? session->document() : nullptr;
      if (!document || QUrl::fromLocalFile(document->url()) != workspacePair->document) return false;
      const std::optional<QString> root = session->rootContainingDocument();
      if (!root || QUrl::fromLocalFile(*root) != workspacePair->root) return false;
    }
    if (checksSource && source && sourceText) return source().toUtf8() == sourceText->toUtf8();
    return true;
  };

  // 17. The run record and the controller's visible state.
  auto invocation =
      std::make_shared<Invocation>(runID, plugin, transaction, snapshot, offset, window, canEdit, canRetry);
  setPending(invocation);
  setRunningID(runID);
  setRunningName(displayName);
  setStatus(QString());
  setPhase(manifest.ui() && !parameters ? Phase::parameters : Phase::running);

  // 18. A run that waits for its form watches its document meanwhile.
  if (manifest.ui()) observeDocumentChanges(invocation, session);

  // 19. The task carries the run to its end.
  auto start = std::make_shared<RunStart>(RunStart{.invocation = invocation,
                                                   .runAgain = again,
                                                   .snapshot = std::move(snapshot),
                                                   .plugin = plugin,
                                                   .displayName = displayName,
                                                   .workspace = workspacePair,
                                                   .parameters = std::move(parameters),
                                                   .official = official,
                                                   .package = std::move(*package),
                                                   .canEdit = canEdit,
                                                   .proxy = proxy,
                                                   .boundDocumentID = boundDocumentID,
                                                   .canRetry = canRetry,
                                                   .source = std::move(source),
                                                   .transaction = transaction});
  setTask(async::spawnOnMain(runTask(QPointer(this), std::move(start))));
}

}  // namespace nv
