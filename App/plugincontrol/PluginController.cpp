// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>
#include <vector>

#include "App/plugincontrol/MarkdownCheckController.h"
#include "App/plugincontrol/OfficialPlugin.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "App/pluginpanels/PluginAutomations.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginStore.h"
#include "Editor/plugins/PluginTextRules.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

namespace {

// Never deleted: the controller lives until the process ends.
PluginController*& sharedController() {
  static PluginController* controller = nullptr;
  return controller;
}

QList<InstalledPlugin> storeList(const PluginStore& store) {
  const std::vector<InstalledPlugin> listed = store.list();
  return QList<InstalledPlugin>(listed.begin(), listed.end());
}

}  // namespace

PluginController::Invocation::Invocation(QUuid id, InstalledPlugin plugin,
                                         std::shared_ptr<MarkdownSourceTransaction> transaction,
                                         PluginSnapshot snapshot, qsizetype offset, platform::SceneWindow* window,
                                         std::function<bool()> canEdit, std::function<bool()> canRetry)
    : id(id),
      plugin(std::move(plugin)),
      transaction(std::move(transaction)),
      snapshot(std::move(snapshot)),
      offset(offset),
      window(window),
      canEdit(std::move(canEdit)),
      canRetry(std::move(canRetry)) {}

// The observers last as long as the invocation: once its last shared owner lets go, they are
// unhooked and cannot call back into it.
PluginController::Invocation::~Invocation() {
  for (const QMetaObject::Connection& observer : observers) QObject::disconnect(observer);
  for (const platform::NotificationCenter::Token token : notificationObservers)
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// The pointer is stored only after the constructor returns, so nothing the constructor calls may
// come back here: it would build a second controller. After resetForTesting the next call builds a
// fresh one.
PluginController& PluginController::shared() {
  Q_ASSERT(platform::isMainThread());
  PluginController*& controller = sharedController();
  if (!controller) controller = new PluginController;
  return *controller;
}

void PluginController::resetForTesting() {
  // Callers made before the reset may still hold the old one: it stays, deaf
  // to key windows and to its store's folder.
  if (PluginController* old = std::exchange(sharedController(), nullptr)) {
    QObject::disconnect(old->windowObserver_);
    delete old->storeWatcher_.data();
    delete old->storeSettle_.data();
  }
}

PluginController::PluginController() : runtime_(PluginRuntime::shared()) {
  Q_ASSERT(platform::isMainThread());
  openStore();
  windowObserver_ = connect(&platform::WindowEnvironment::shared(), &platform::WindowEnvironment::windowBecameKey, this,
                            [this](const platform::KeyWindowChange& change) { keyWindowDidChange(change); });
}

PluginController::~PluginController() = default;

// An empty data location and a store that throws end the same way: store_ stays null, the status
// says so and no folder is watched. Code that uses store_ must therefore test it first.
void PluginController::openStore() {
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!dataHome.isEmpty()) {
    const QString folder = QDir(dataHome).filePath(platform::applicationIdentifier() + QStringLiteral("/Plugins"));
    try {
      store_ = std::make_unique<PluginStore>(QUrl::fromLocalFile(folder));
      storeFolder_ = folder;
    } catch (...) {
      store_.reset();
    }
  }
  if (!store_) {
    setStatus(QCoreApplication::translate("PluginController", "Plugin storage is unavailable."));
    return;
  }
  refreshInstalled();
  watchStore();
}

void PluginController::setPending(std::shared_ptr<Invocation> invocation) { pending_ = std::move(invocation); }

void PluginController::refreshInstalled() {
  setInstalled(store_ ? storeList(*store_) : QList<InstalledPlugin>());
  // Only an empty status is replaced, so a refresh does not wipe out a message already shown.
  if (store_ && !store_->issues().empty() && status_.peek().isEmpty())
    setStatus(QCoreApplication::translate("PluginController",
                                          "Some plugins could not be loaded. Reinstall the affected plugins."));
}

// The installed list is renewed first because the tool host and the automations are reconciled
// against it.
void PluginController::pluginsDidChange() {
  refreshInstalled();
  MarkdownCheckController::shared().installedPluginsDidChange();
  PluginToolHost::shared().reconcile(installed_.peek());
  PluginAutomations::shared().reconcile(installed_.peek());
}

// Keeps the pending invocation while its own window or a sheet on that window is key, and when no
// window is key. With a command pending in one window, a sheet there keeps it, while a second
// window or a sheet on that one cancels it.
void PluginController::keyWindowDidChange(const platform::KeyWindowChange& change) {
  if (!pending_ || !change.window) return;
  platform::SceneWindow* own = pending_->window;
  if (own && change.window == static_cast<QWidget*>(own)) return;
  if (change.sheetParent) {
    if (change.sheetParent != own) cancel();
    return;
  }
  // An invocation without a window of its own survives a plain window change; a sheet on any
  // window has already cancelled it above.
  if (own) cancel();
}

// Stops the render, the pending changes and the running task, each only if present, so it may be
// called when nothing runs. runningID_ stays set, since a cancelled task may still be winding
// down.
void PluginController::cancel() {
  if (renderTask_ && renderTask_->isValid()) renderTask_->cancel();
  // The local copy keeps the invocation alive through these calls, even if closing the panel
  // clears pending_.
  if (const std::shared_ptr<Invocation> pending = pending_) {
    if (pending->transaction) pending->transaction->cancel();
    if (pending->panel) pending->panel->close();
  }
  pending_.reset();
  if (task_ && task_->isValid()) task_->cancel();
  if (runningID_) {
    if (phase_.peek() == Phase::running) {
      setPhase(Phase::stopping);
      setStatus(QCoreApplication::translate("PluginController", "Cancelling plugin…"));
    } else {
      setStatus(QCoreApplication::translate("PluginController", "Plugin changes cancelled."));
    }
  }
  // Emptied before the alert is ended, so a handler that runs from end finds no alert to end
  // again.
  if (const std::optional<platform::AlertHandle> alert = std::exchange(previewAlert_, std::nullopt))
    alert->end(platform::Dialogs::abortResponse);
}

// Acts only while a valid task is staging workspace writes; otherwise it changes nothing and
// returns none. The returned closure holds its own task handle, so the caller waits for this task
// even if task_ is replaced later.
std::optional<PluginController::StagedWritesRun> PluginController::cancelStagedWorkspaceWrites() {
  if (!stagingWorkspaceWrites_ || !task_ || !task_->isValid()) return std::nullopt;
  cancel();
  const async::TaskHandle<void> task = *task_;
  return StagedWritesRun{[task](std::function<void()> finished) { task.whenFinished(std::move(finished)); }};
}

// Checks three things, because the caller's copy may be old: the caller's record, the package read
// from the store, and the store's list after that read. A failure at any of them gives none, as
// does a package read that throws.
std::optional<PluginPackage> PluginController::approvedOfficialPackage(const InstalledPlugin& plugin) {
  const auto isMarkdownCheck = [](const PluginManifest& manifest, const QString& contentHash) {
    const std::optional<OfficialPlugin> official = OfficialPlugin::approved(manifest, contentHash);
    return official && official->kind() == OfficialPlugin::Kind::markdownCheck;
  };
  if (!plugin.enabled || !isMarkdownCheck(plugin.manifest, plugin.contentHash) || !store_) return std::nullopt;
  std::optional<PluginPackage> package;
  try {
    package = store_->package(plugin.manifest.id());
  } catch (...) {
    package.reset();
  }
  if (package && !isMarkdownCheck(package->manifest(), package->contentHash())) package.reset();
  if (package) {
    const std::vector<InstalledPlugin> listed = store_->list();
    // Id, enabled state, generation and hash must all match. If the caller holds generation 4 and
    // the store now lists 5, the package is dropped even though its hash is approved.
    const bool current = std::any_of(listed.begin(), listed.end(), [&plugin](const InstalledPlugin& candidate) {
      return candidate.manifest.id() == plugin.manifest.id() && candidate.enabled &&
             candidate.generation == plugin.generation && candidate.contentHash == plugin.contentHash;
    });
    if (!current) package.reset();
  }
  // The store was read anyway, so a stale installed list is renewed here, whether or not a package
  // is returned.
  if (installed_.peek() != storeList(*store_)) refreshInstalled();
  return package;
}

// Adds one line per permission after the fixed first one, and a single line for the hosts: two
// permissions and two hosts give four lines, the last with both hosts joined by a comma.
QString PluginController::permissionSummary(const PluginManifest& manifest) const {
  QStringList lines{QCoreApplication::translate("PluginController", "Read the current document")};
  if (const auto& permissions = manifest.permissions()) {
    for (const PluginManifest::Permission permission : *permissions) lines.append(permissionLabel(permission));
  }
  QString summary = lines.join(u'\n');
  if (const auto& hosts = manifest.networkHosts()) summary += u'\n' + hosts->join(QStringLiteral(", "));
  return summary;
}

void PluginController::showError(std::exception_ptr error, platform::SceneWindow* window) {
  const QString sentence = message(error);
  setStatus(sentence);
  showMessage(sentence, window ? window : platform::WindowEnvironment::shared().keyWindow());
}

void PluginController::setStatus(QString status) { status_.setIfChanged(shownWithEscapes(status, false)); }

void PluginController::showMessage(const QString& message, platform::SceneWindow* window,
                                   std::function<async::Task<void>()> runAgain) {
  platform::AlertSpec spec;
  spec.messageText = QCoreApplication::translate("PluginController", "Plugins");
  // A plugin's message may be part of the sentence: it adds no line of its own.
  spec.informativeText = shownWithEscapes(message, false);
  spec.buttons = {QCoreApplication::translate("PluginController", "OK")};
  // Run Again is added only below this branch, so an alert without a window offers OK alone.
  if (!window) {
    platform::Dialogs::shared().runAlert(spec);
    return;
  }
  if (runAgain) spec.buttons.append(QCoreApplication::translate("PluginController", "Run Again"));
  // OK is button 0, which Escape also picks; Run Again, appended after it, is button 1, the one
  // the handler tests for.
  spec.escapeButton = 0;
  platform::Dialogs::shared().beginAlert(window, spec, [runAgain = std::move(runAgain)](int button) {
    if (button != 1 || !runAgain) return;
    // The action is passed as a parameter, not captured: a coroutine's frame keeps its parameters,
    // while captures would die with the temporary lambda.
    async::spawnOnMain(
        [](std::function<async::Task<void>()> action) -> async::Task<void> { co_await action(); }(runAgain));
  });
}

}  // namespace nv
