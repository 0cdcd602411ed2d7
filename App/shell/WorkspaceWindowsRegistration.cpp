// SPDX-License-Identifier: GPL-3.0-or-later
// Registering a workspace window, placing it beside the window it was opened
// from, and forgetting it when it closes or is destroyed.
#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/WindowSessionLookup.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/pluginpanels/AutomationHost.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "App/shell/CloseDelegate.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/NativeTabPlacement.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"

namespace nv::WorkspaceWindows {

namespace {

QList<InstalledPlugin> automationPlugins() { return PluginController::shared().installed(); }

// The command gate and the controller's background run, for the automations.
bool automationGateIsHeld() { return PluginCommandGate::shared().isHeld(); }
bool automationGateIsRendering() { return PluginCommandGate::shared().isRendering(); }
void automationResumeRenderWaiters() { PluginCommandGate::shared().resumeRenderWaiters(); }
async::Task<std::optional<QString>> automationRun(InstalledPlugin plugin, WorkspaceSession* workspace,
                                                  PluginHostEvent::Kind kind, std::optional<QString> action,
                                                  std::function<bool()> stillCurrent) {
  return PluginController::shared().runAutomation(std::move(plugin), workspace, kind, std::move(action),
                                                  std::move(stillCurrent));
}

// Takes the entry out of the registry and lets go of its window.
void detachRegistryEntry(const platform::SceneWindow* key, Entry& entry) {
  registry().remove(key);
  QObject::disconnect(entry.destroyedConnection);
  platform::NotificationCenter::defaultCenter().removeObserver(entry.observer);
  entry.observer = 0;
}

}  // namespace

void registerWindow(platform::SceneWindow& window, std::shared_ptr<WorkspaceSession> session,
                    std::shared_ptr<EditorSide> side, const std::optional<WorkspaceTab>& tab) {
  Q_ASSERT(platform::isMainThread());
  Q_ASSERT(session && side);
  // The editor windows below find sessions through the registry from now on.
  installWindowSessionLookup(&WorkspaceWindows::session);
  // The plugin automations find the front session and the installed plugins here too.
  AutomationHost::installLookups(&WorkspaceWindows::activeSession, &automationPlugins);
  AutomationHost::installRunner(
      {&automationGateIsHeld, &automationGateIsRendering, &automationResumeRenderWaiters, &automationRun});
  // And plugin commands and the Markdown check the session of a window and the front window's state.
  PluginController::installWindowLookups(&WorkspaceWindows::session, &hasEditableDocument);
  // And plugin workspace writes the documents these windows show.
  PluginController::installOpenDocumentsLookup(&WorkspaceWindows::openDocumentURLs);
  // And the plugin tool host which windows show a workspace, for sidebar tools.
  PluginToolHost::installWorkspaceLookup(&WorkspaceWindows::session);
  if (tab) {
    const QString root = session->tree().root();
    if (const auto it = pendingFolders().constFind(root); it != pendingFolders().cend() && *it == tab->id) {
      pendingFolders().remove(root);
    }
  }

  if (const auto it = registry().constFind(&window); it != registry().cend() && (*it)->session == session) {
    (*it)->closeDelegate->install(window);
    return;
  }

  // This window's old entry, and the entry of the window the session moved
  // from; their sessions live on.
  QList<const platform::SceneWindow*> stale;
  for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
    if (it.key() == &window || it.value()->session == session) stale.append(it.key());
  }
  for (const platform::SceneWindow* key : stale) {
    const std::shared_ptr<Entry> entry = registry().value(key);
    detachRegistryEntry(key, *entry);
    entry->closeDelegate->uninstall(entry->window);
  }

  auto entry = std::make_shared<Entry>();
  entry->window = &window;
  entry->session = std::move(session);
  entry->side = std::move(side);
  entry->closeDelegate = std::make_shared<CloseDelegate>(entry->session);
  static quint64 registrations = 0;
  entry->registrationOrder = ++registrations;
  registry().insert(&window, entry);
  entry->closeDelegate->install(window);

  const platform::SceneWindow* key = &window;
  entry->observer = platform::NotificationCenter::defaultCenter().addObserver(
      platform::SceneWindow::willCloseNotification(), &window,
      [key](const platform::Notification&) { unregister(key); });
  // A window destroyed without closing still shuts its session down.
  const std::weak_ptr<Entry> weakEntry = entry;
  entry->destroyedConnection = QObject::connect(&window, &QObject::destroyed, [key, weakEntry] {
    const std::shared_ptr<Entry> held = weakEntry.lock();
    if (held && registry().value(key) == held) unregister(key);
  });

  if (!tab) return;
  const std::shared_ptr<Placement> placement = placements().take(tab->id);
  if (!placement) return;
  window.setTabbingMode(platform::SceneWindow::TabbingMode::disallowed);
  QPointer<platform::SceneWindow> weakWindow = &window;
  platform::Scheduler::instance().performNextTurn(
      platform::RunMode::common, [weakWindow, placement, session = entry->session, side = entry->side] {
        applyPlacement(weakWindow, placement, session, side);
      });
}

void applyPlacement(QPointer<platform::SceneWindow> window, const std::shared_ptr<Placement>& placement,
                    const std::shared_ptr<WorkspaceSession>& session, const std::shared_ptr<EditorSide>& side) {
  Q_ASSERT(platform::isMainThread());
  if (!window) return;
  platform::SceneWindow* source = placement->source;
  if (source && !registry().contains(source)) source = nullptr;
  NativeTabPlacement::apply(*window, source, placement->asTab);
  window->makeKeyAndOrderFront();
  window->setTabbingMode(platform::SceneWindow::TabbingMode::automatic);
  if (placement->reveal && session->document()) {
    side->reveals().request(*placement->reveal, session->document()->url());
  }
}

void unregister(const platform::SceneWindow* window) {
  Q_ASSERT(platform::isMainThread());
  const std::shared_ptr<Entry> entry = registry().value(window);
  if (!entry) return;
  detachRegistryEntry(window, *entry);
  entry->session->shutDown();
  entry->side->navigate = {};
  entry->side->reveals().clear();
  entry->side->window = nullptr;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common,
                                                  [entry] { entry->closeDelegate->uninstall(entry->window); });
}

}  // namespace nv::WorkspaceWindows
