// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The official Markdown check of an editor. It runs the approved Markdown
// Check package over the editor's exact source, shows the findings in the
// plugin panel of the editor's window as report text, and copies only a
// report that is still about the document's text. The check holds the
// plugin command gate while it is open and never changes the document: a
// text edit withdraws the report and offers "Run Again"; another key
// window, a closing window, another document in the window or a plugin
// that is no longer approved closes the check with a status message.
//
// At most one check is open. Callbacks handed elsewhere (notifications,
// observations, the panel's copy, authorisation and cancel) hold the
// controller, the check and its source snapshot weakly. Main thread only;
// one shared instance, made on first use.
#include <QPointer>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "App/plugincontrol/MarkdownCheckHost.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class MarkdownEditorProxy;
class PluginNativePanel;
class PluginPackage;
class PluginRuntime;
class WorkspaceSession;

class MarkdownCheckController : public platform::ObservableObject {
 public:
  using Source = std::function<QString()>;

  static MarkdownCheckController& shared();
  // A controller over `host`; its runtime is the host's, fixed here.
  explicit MarkdownCheckController(MarkdownCheckHost host);
  ~MarkdownCheckController() override;
  MarkdownCheckController(const MarkdownCheckController&) = delete;
  MarkdownCheckController& operator=(const MarkdownCheckController&) = delete;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Opens a check of `plugin` (the official Markdown Check) over the editor
  // behind `proxy`; `readSource` reads the document's text the editor is
  // bound to. A refused start changes nothing, or only sets the status.
  void run(const InstalledPlugin& plugin, MarkdownEditorProxy* proxy, Source readSource);
  // Closes the open check when its plugin is no longer approved.
  void installedPluginsDidChange();
  // Observed: a check is open (until its task has ended); the last status
  // text. Setting an equal value tells nobody.
  bool isBusy() const { return isBusy_.get(); }
  const QString& status() const { return status_.get(); }
  bool isOpen() const { return bool(invocation_); }
  PluginRuntime& runtime() const { return runtime_; }
  // Stops the open check at once, leaving the status as it is.
  void cancel();

 private:
  struct SourceSnapshot;
  struct Invocation;

  void setBusy(bool busy) { isBusy_.setIfChanged(busy); }
  void setStatus(QString status) { status_.setIfChanged(std::move(status)); }

  static async::Task<void> runCheck(QPointer<MarkdownCheckController> controller,
                                    std::shared_ptr<Invocation> invocation, PluginPackage package);
  static async::Task<void> runWorker(QPointer<MarkdownCheckController> controller,
                                     std::shared_ptr<Invocation> invocation, std::shared_ptr<SourceSnapshot> snapshot,
                                     PluginPackage package);
  void startWorker(const std::shared_ptr<Invocation>& invocation, const PluginPackage& package);
  void workerFailed(const std::shared_ptr<Invocation>& invocation, const std::shared_ptr<SourceSnapshot>& snapshot,
                    std::exception_ptr error);
  // Throw MarkdownSourceTransactionError::expired, or the task's cancellation.
  void verifyTarget(const Invocation& invocation);
  void verifyCurrent(const Invocation& invocation);
  bool isCurrent(const std::shared_ptr<Invocation>& invocation) const { return invocation_ == invocation; }
  void observeTarget(const std::shared_ptr<Invocation>& invocation, WorkspaceSession* session);
  void observeDocumentText(const std::shared_ptr<Invocation>& invocation,
                           const std::shared_ptr<SourceSnapshot>& snapshot);
  void documentDidChange(const std::shared_ptr<Invocation>& invocation);
  void closeCheck(const QUuid& id, bool pluginChanged);
  void cancelIfCurrent(const QUuid& id);
  void finishCheck(const std::shared_ptr<Invocation>& invocation);
  bool reportIsCurrent(const std::shared_ptr<Invocation>& invocation);
  bool copyReport(const std::shared_ptr<Invocation>& invocation);

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<bool> isBusy_{registrar_, QStringLiteral("isBusy"), false};
  platform::Observed<QString> status_{registrar_, QStringLiteral("status")};
  MarkdownCheckHost host_;
  PluginRuntime& runtime_;
  std::shared_ptr<Invocation> invocation_;
  // The check whose task has not ended yet (still set while it is ending).
  std::shared_ptr<Invocation> checked_;
  std::optional<async::TaskHandle<void>> task_;
};

}  // namespace nv
