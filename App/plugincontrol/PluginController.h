// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's one owner of plugin state: the plugin store and the
// plugins installed in it, the one user plugin command that may be in
// progress, and the status line the Plugins menu and window show. Every
// plugin outcome reaches the user as one sentence (message(for:)) in the
// status and, for failures, one alert on the window the action came from.
//
// Made on first use: the store opens at the data home's
// <application identifier>/Plugins; a store that cannot be opened leaves
// the application without plugins ("Plugin storage is unavailable."), never
// retried. A pending command is cancelled as soon as a window other than
// its own, or a sheet of another window, becomes key.
//
// The run hook and setInstalled are seams for callers' tests. Main thread
// only.
#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/PluginHostEvent.h"
#include "Editor/plugins/PluginParameters.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/Observation.h"
#include "Platform/window/Dialogs.h"

class QFileSystemWatcher;
class QTimer;
class QUrl;

namespace nv {

class MarkdownEditorProxy;
class OfficialPlugin;
class PluginCommandGate;
class PluginHostRequest;
class PluginHostResponse;
class PluginNativePanel;
class PluginPackage;
class PluginRuntime;
class PluginToolView;
class PluginStore;
class PluginWorkspaceAccess;
class PluginWorkspaceWrite;
class WorkspaceSession;
struct PluginEdit;
struct PluginSnapshot;
struct PluginWorkspaceSnapshot;

namespace PluginAttachmentProcessing {
class OCRCancellation;
class TextRecognizer;
}  // namespace PluginAttachmentProcessing
namespace PluginNetworkAccess {
struct Approval;
class PreparedRequest;
struct Response;
}  // namespace PluginNetworkAccess

namespace platform {
class SceneWindow;
struct KeyWindowChange;
}  // namespace platform

class PluginController : public platform::ObservableObject {
 public:
  // The step of the user command in progress.
  enum class Phase { parameters, running, result, preview, stopping };
  // The record of one user command (PluginInvocation.h).
  class Invocation;

  // Answers the editor's current document text.
  using Source = std::function<QString()>;
  struct RunRequest {
    InstalledPlugin plugin;
    MarkdownEditorProxy* proxy = nullptr;
    Source source;
    // None for menu, shortcut and editor starts.
    std::optional<PluginHostEvent> event;
    std::optional<PluginParameters> parameters;
  };
  using RunHook = std::function<void(const RunRequest&)>;
  // A plugin run that was staging workspace writes and has been asked to
  // stop: whenFinished calls its block on the main thread once the run has
  // ended.
  struct StagedWritesRun {
    std::function<void(std::function<void()> finished)> whenFinished;
  };

  static PluginController& shared();
  // The next shared() makes a new controller, reading the store again;
  // the old one is kept (callers may still hold it) but no longer follows
  // key windows.
  static void resetForTesting();

  ~PluginController() override;
  PluginController(const PluginController&) = delete;
  PluginController& operator=(const PluginController&) = delete;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Observed; setting an equal value tells nobody.
  const QList<InstalledPlugin>& installed() const { return installed_.get(); }
  void setInstalled(QList<InstalledPlugin> plugins) { installed_.setIfChanged(std::move(plugins)); }
  const std::optional<QString>& runningName() const { return runningName_.get(); }
  void setRunningName(std::optional<QString> name) { runningName_.setIfChanged(std::move(name)); }
  const std::optional<Phase>& phase() const { return phase_.get(); }
  void setPhase(std::optional<Phase> phase) { phase_.setIfChanged(phase); }
  const QString& status() const { return status_.get(); }
  // Shown on one line: controls and line feeds a plugin's text holds show as codes.
  void setStatus(QString status);

  // None when plugin storage is unavailable.
  PluginStore* store() const { return store_.get(); }
  PluginRuntime& runtime() const { return runtime_; }

  // The state of the command in progress, kept by the run.
  const std::shared_ptr<Invocation>& pending() const { return pending_; }
  void setPending(std::shared_ptr<Invocation> invocation);
  const std::optional<QUuid>& runningID() const { return runningID_; }
  void setRunningID(std::optional<QUuid> id) { runningID_ = std::move(id); }
  const std::optional<async::TaskHandle<void>>& task() const { return task_; }
  void setTask(std::optional<async::TaskHandle<void>> task) { task_ = std::move(task); }
  bool stagingWorkspaceWrites() const { return stagingWorkspaceWrites_; }
  void setStagingWorkspaceWrites(bool staging) { stagingWorkspaceWrites_ = staging; }
  const std::optional<async::TaskHandle<void>>& renderTask() const { return renderTask_; }
  void setRenderTask(std::optional<async::TaskHandle<void>> task) { renderTask_ = std::move(task); }
  const std::optional<platform::AlertHandle>& previewAlert() const { return previewAlert_; }
  void setPreviewAlert(std::optional<platform::AlertHandle> alert) { previewAlert_ = std::move(alert); }

  // `installed` becomes the store's list; a store with records that failed
  // to load says so in an empty status.
  void refreshInstalled();
  // After every install, enable, disable and uninstall: the list, then the
  // Markdown check, tool views and automations drop what is no longer
  // installed as it was.
  void pluginsDidChange();
  // The store's folder is watched: a payload changed on disk (an official
  // package edited by hand, a plugin installed by another process) reloads
  // the store shortly after, and when the list it holds changed the plugins
  // change as after an install; a damaged payload leaves the list at once.
  void storeDidChangeOnDisk();
  // Stops the render in progress and the pending command: its edit is
  // dropped, its panel closed, its task cancelled, a review alert ended.
  void cancel();
  // Cancels a command whose workspace writes are staged, and answers it so
  // quitting can wait for its end; none when nothing is staged.
  std::optional<StagedWritesRun> cancelStagedWorkspaceWrites();
  // The package of the installed, enabled, approved official Markdown check
  // as the store holds it now; none otherwise (never throws).
  std::optional<PluginPackage> approvedOfficialPackage(const InstalledPlugin& plugin);
  // "Read the current document", then one line per permission, then the
  // network hosts.
  QString permissionSummary(const PluginManifest& manifest) const;
  // The error's sentence in the status and in an alert on `window` (the
  // key window when none).
  void showError(std::exception_ptr error, platform::SceneWindow* window = nullptr);
  // An alert "Plugins" with `message`: a sheet on `window`, with "Run
  // Again" when `runAgain` is given; application-modal without a window.
  void showMessage(const QString& message, platform::SceneWindow* window = nullptr,
                   std::function<async::Task<void>()> runAgain = {});

  // The one sentence for a plugin error, never a code.
  QString message(std::exception_ptr error) const;
  static QString permissionLabel(PluginManifest::Permission permission);

  // Host requests and reruns (PluginControllerExecute*.cpp): one plugin run
  // answered request by request until its final result.
  struct Execution;  // PluginControllerExecution.h
  using Check = std::function<void()>;
  using ApproveNetwork = std::function<async::Task<bool>(PluginNetworkAccess::Approval)>;
  using NetworkRequest =
      std::function<PluginNetworkAccess::Response(const PluginNetworkAccess::PreparedRequest&, std::stop_token)>;
  async::Task<Execution> execute(PluginPackage package, PluginSnapshot snapshot,
                                 std::optional<PluginWorkspaceAccess> workspace, bool background, Check check,
                                 ApproveNetwork approveNetwork);
  async::Task<bool> askNetworkApproval(PluginNetworkAccess::Approval approval, std::shared_ptr<Invocation> invocation);
  static async::Task<PluginWorkspaceSnapshot> captureWorkspace(QUrl root, QUrl document, QString text);
  static PluginWorkspaceAccess workspaceAccess(const QUrl& root);
  // The answer and, for compress and crop, the image bytes kept by the host.
  static std::pair<PluginHostResponse, std::optional<QByteArray>> performHostOperation(
      const PluginHostRequest& request, const PluginWorkspaceAccess& workspace, std::stop_token stop = {});
  static PluginHostResponse recognizeText(const PluginHostRequest& request, const PluginWorkspaceAccess& workspace,
                                          PluginAttachmentProcessing::OCRCancellation& cancellation,
                                          PluginAttachmentProcessing::TextRecognizer& recognizer,
                                          std::stop_token stop = {});
  // Test seams: the recogniser and the HTTPS exchange (none: the real ones).
  void setTextRecognizerForTesting(std::shared_ptr<PluginAttachmentProcessing::TextRecognizer> recognizer) {
    textRecognizer_ = std::move(recognizer);
  }
  void setNetworkRequestForTesting(NetworkRequest request) { networkRequest_ = std::move(request); }

  // Starting a plugin command and carrying it to its end (PluginControllerRun.cpp,
  // PluginRunTask.cpp, PluginRunObservers.cpp): every check before anything
  // is shown, one task per admitted command, the currency check after every
  // wait, and one end that clears the state, frees the gate and tells a
  // failure once. With a run hook set, run() only calls the hook.
  void run(const InstalledPlugin& plugin, MarkdownEditorProxy* proxy, Source source,
           std::optional<PluginHostEvent> event = std::nullopt,
           std::optional<PluginParameters> parameters = std::nullopt);
  void setRunHook(RunHook hook) { runHook_ = std::move(hook); }
  // The workspace session registered for a window, and whether the front
  // window holds an editable document: answered by the window registry
  // above, which installs both (none installed: no session, editable).
  using SessionLookup = WorkspaceSession* (*)(const platform::SceneWindow* window);
  using EditableLookup = bool (*)();
  static void installWindowLookups(SessionLookup session, EditableLookup editable);
  static WorkspaceSession* windowSession(const platform::SceneWindow* window);
  static bool frontDocumentIsEditable();
  // The store's package for the plugin while it is still the one listed:
  // same content hash, same generation, enabled; none otherwise.
  std::optional<PluginPackage> currentPackage(const InstalledPlugin& plugin);
  // Watches every text storage, the run's window and, with a session, its
  // display, document and text until the run ends.
  void observeDocumentChanges(const std::shared_ptr<Invocation>& invocation, WorkspaceSession* session);
  // Told of each change those observers see (`source`: the edited text
  // storage, the closing window or the session): closes the run when its
  // document's characters, its window or what its session shows changed.
  void documentChangeGuard(const QUuid& runID, const QObject* source);
  // The currency check: throws the cancellation error, the transaction's
  // error or MarkdownSourceTransactionError::expired once the run is no
  // longer the pending one, its document moved on or its plugin changed.
  void ensureCurrent(const Invocation& invocation);
  // Ends a run: panel closed, observers removed, transaction cancelled, gate
  // released, state cleared and a failure told once.
  using RunAgain = std::function<async::Task<void>()>;
  void finish(const std::shared_ptr<Invocation>& invocation, const RunAgain& runAgain);
  // cancel() when the pending command is this one.
  void cancelIfPending(const QUuid& runID);

  // Review and apply (PluginControllerReview.cpp, PluginControllerPresent.cpp,
  // PluginControllerCopy.cpp, PluginControllerToolView.cpp): what a run's
  // result shows before anything changes, the one undoable apply, copying
  // its text and the tool views it leaves behind.
  // One hunk per edit: "@@ start..<end @@", the replaced lines after "− ",
  // the inserted ones after "+ "; hunks are joined by an empty line.
  static QString previewHunk(const PluginEdit& edit, const QString& source);
  static QString previewText(const std::vector<PluginEdit>& edits, const QString& source);
  // The review alert on the run's window: true only for "Apply Changes";
  // false at once without a window, and when cancel() ends it.
  async::Task<bool> review(std::vector<PluginEdit> edits, std::shared_ptr<Invocation> invocation);
  // A text result in the panel, then Insert or Replace with its preview and
  // Back: the edits to apply, or none when the user leaves.
  async::Task<std::optional<std::vector<PluginEdit>>> presentText(QString text, std::shared_ptr<Invocation> invocation,
                                                                  PluginSnapshot snapshot);
  // The apply step: the currency check, then the edits (snapshot offsets)
  // as one undo step named `actionName`; the status says whether it changed.
  void applyEdits(const std::vector<PluginEdit>& edits, Invocation& invocation, const QString& actionName);
  // The panel's copy action and copy authorisation for a shown text.
  bool copyOutput(const std::shared_ptr<Invocation>& invocation);
  bool authorizeCopy(const std::shared_ptr<Invocation>& invocation);
  // A tool view for the run's window, its actions running the plugin again
  // while the window still shows the same editable document and plugin.
  struct ToolViewTarget;  // PluginControllerToolView.h
  void presentToolView(const PluginToolView& view, std::shared_ptr<const ToolViewTarget> target);
  void performViewAction(const QString& actionID, const std::shared_ptr<const ToolViewTarget>& target);
  // Closes the pending run `runID` with the document-changed sentence.
  void closeForDocumentChange(const QUuid& runID);

  // Background runs (PluginControllerBackground*.cpp): automations and
  // fenced-block renders, in the background, never approving the network,
  // never changing anything, giving way to user commands. Nothing when the
  // run may not happen or gives no text.
  async::Task<std::optional<QString>> runAutomation(InstalledPlugin plugin, WorkspaceSession* workspace,
                                                    PluginHostEvent::Kind kind, std::optional<QString> action,
                                                    std::function<bool()> stillCurrent);
  async::Task<std::optional<QString>> renderFence(QString pluginID, QUuid generation, QString language, QString source);
  // What an automation run was started for, and the check its run makes at
  // every checkpoint: throws nv::CancellationError once the task was
  // cancelled, the automation no longer counts, the document was edited,
  // replaced or left its root, or the plugin changed.
  struct AutomationTarget;  // PluginControllerBackground.cpp
  void checkAutomationTarget(const AutomationTarget& target);
  // The gate background runs give way at: the shared one unless a test sets its own.
  PluginCommandGate& backgroundGate() const;
  void setBackgroundGateForTesting(PluginCommandGate* gate) { backgroundGate_ = gate; }

  // Workspace writes (PluginControllerWorkspaceWrites*.cpp): a result's files
  // reviewed in the panel, then staged beside their targets and published,
  // never over a document open in the application. The window registry
  // installs the lookup of the workspace windows' current documents (paths).
  using OpenDocumentsLookup = QList<QString> (*)();
  static void installOpenDocumentsLookup(OpenDocumentsLookup lookup);
  // Workspace-relative paths ("/"-joined) of every open document below
  // `root`, links resolved on both sides, compared component by component.
  static QSet<QString> openDocumentPaths(const QUrl& root);
  // Returns when the batch was applied, had nothing to apply or was left
  // unapplied; throws every failure, staged files discarded first.
  async::Task<void> applyWorkspaceWrites(std::vector<PluginWorkspaceWrite> writes, std::map<QString, QByteArray> assets,
                                         PluginWorkspaceAccess access, QUrl root,
                                         std::shared_ptr<PluginNativePanel> panel,
                                         std::shared_ptr<Invocation> invocation);
  // Test seam: runs on the staging job's thread before it stages, with its stop token.
  void setStagingPauseForTesting(std::function<void(std::stop_token)> pause) { stagingPause_ = std::move(pause); }

  // Installing, enabling and uninstalling (PluginControllerInstall*.cpp):
  // each asks in an open panel or an alert, checks in a fixed order, changes
  // the store and reports in the status and, for failures, an alert. A step
  // that finds the controller gone does nothing.
  void installPlugin();
  void loadPackage(const QUrl& folder, platform::SceneWindow* window);
  // `installed` runs once the package is in the store.
  void confirmInstall(const PluginPackage& package, platform::SceneWindow* window, bool replacing,
                      std::function<void()> installed = {});
  void install(const PluginPackage& package, bool replacing, platform::SceneWindow* window,
               std::function<void()> installed = {});
  // The official plugin's package shipped in the resource folder; none
  // when the installation holds none.
  static std::optional<QUrl> shippedPackage(const OfficialPlugin& plugin);
  // An official plugin's menu item before it is installed: the install
  // confirmation for the shipped package on the key window, then, once
  // installed, its run for `proxy`'s editor if it is still there.
  void offerOfficialPlugin(const OfficialPlugin& plugin, MarkdownEditorProxy* proxy, Source source);
  void setEnabled(const InstalledPlugin& plugin, bool enabled);
  void confirmUninstall(const InstalledPlugin& plugin);
  void uninstall(const InstalledPlugin& plugin, platform::SceneWindow* window);

  // The plugin manager and the Plugins menu (PluginControllerVisible.cpp):
  // `installed` in its order without the packages that take an official
  // plugin's id but fail its approval; any other plugin is kept, enabled or
  // not. Reading it registers the reader of `installed`.
  QList<InstalledPlugin> visiblePlugins() const;

 private:
  PluginController();
  void openStore();
  // Watches the store's folder, its payload folders and their files again.
  void watchStore();
  void keyWindowDidChange(const platform::KeyWindowChange& change);

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QList<InstalledPlugin>> installed_{registrar_, QStringLiteral("installed")};
  platform::Observed<std::optional<QString>> runningName_{registrar_, QStringLiteral("runningName")};
  platform::Observed<std::optional<Phase>> phase_{registrar_, QStringLiteral("phase")};
  platform::Observed<QString> status_{registrar_, QStringLiteral("status")};
  std::unique_ptr<PluginStore> store_;
  QString storeFolder_;
  // Made with the store; a burst of changes is taken as one.
  QPointer<QFileSystemWatcher> storeWatcher_;
  QPointer<QTimer> storeSettle_;
  PluginRuntime& runtime_;
  std::shared_ptr<Invocation> pending_;
  std::optional<QUuid> runningID_;
  std::optional<async::TaskHandle<void>> task_;
  bool stagingWorkspaceWrites_ = false;
  std::optional<async::TaskHandle<void>> renderTask_;
  std::optional<platform::AlertHandle> previewAlert_;
  QMetaObject::Connection windowObserver_;
  RunHook runHook_;
  // Starting a plugin command: the run's task (PluginRunTask.cpp).
  struct RunStart;
  static async::Task<void> runTask(QPointer<PluginController> controller, std::shared_ptr<RunStart> start);
  void failStart(std::exception_ptr error, const QUuid& runID, platform::SceneWindow* window,
                 const std::function<bool()>& canRetry, const RunAgain& runAgain);
  // Review and apply: the run task's text, edits and view results.
  async::Task<void> finishWithText(QString text, std::shared_ptr<Invocation> invocation,
                                   std::shared_ptr<RunStart> start, PluginSnapshot snapshot);
  async::Task<void> finishWithEdits(std::vector<PluginEdit> edits, std::shared_ptr<Invocation> invocation,
                                    std::shared_ptr<RunStart> start, PluginSnapshot snapshot);
  void finishWithToolView(const PluginToolView& view, const std::shared_ptr<Invocation>& invocation,
                          const RunStart& start);
  // Workspace writes: the test seam.
  std::function<void(std::stop_token)> stagingPause_;
  // Host requests and reruns: the test seams.
  std::shared_ptr<PluginAttachmentProcessing::TextRecognizer> textRecognizer_;
  NetworkRequest networkRequest_;
  // Background runs: the gate a test gave them.
  PluginCommandGate* backgroundGate_ = nullptr;
};

}  // namespace nv
