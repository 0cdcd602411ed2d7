// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginToolHost.h"

#include <QSet>
#include <QWidget>

#include "App/pluginpanels/PluginToolWindow.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

// Holds plugin tools in a hash keyed by source window, beside a second hash of connections that
// watch for each window's destruction. present() clears the window's old entry, picks sidebar or
// tool window, and stores the new one; entriesChanged then tells listeners to read the host again.
// An entry leaves through close() or windowWillClose(), and both drop its watch with it. Callbacks
// given to tool windows hold the entry weakly, so a waiting window does not keep it alive.
PluginToolHost::WorkspaceLookup& workspaceLookup() {
  static PluginToolHost::WorkspaceLookup lookup = nullptr;
  return lookup;
}

}  // namespace

PluginToolHost::Entry::Entry(PluginToolView tool, InstalledPlugin plugin, platform::SceneWindow* sourceWindow,
                             ActionHandler onAction)
    : id(QUuid::createUuid()),
      tool(std::move(tool)),
      plugin(std::move(plugin)),
      sourceWindow(sourceWindow),
      onAction(std::move(onAction)) {}

// Also runs after close() has scheduled the same window for deletion; a second deleteLater() is
// harmless. The pointer is null for a sidebar tool or a window already deleted.
PluginToolHost::Entry::~Entry() {
  if (!toolWindow) return;
  // Never inside the window's own close event: deleted on the next turn.
  toolWindow->setCloseHandler({});
  toolWindow->hide();
  toolWindow->deleteLater();
}

PluginToolHost& PluginToolHost::shared() {
  Q_ASSERT(platform::isMainThread());
  static PluginToolHost* host = new PluginToolHost;
  return *host;
}

void PluginToolHost::installWorkspaceLookup(WorkspaceLookup lookup) { workspaceLookup() = lookup; }

PluginToolHost::PluginToolHost() {
  platform::NotificationCenter::defaultCenter().addObserver(
      platform::SceneWindow::willCloseNotification(), nullptr,
      [host = QPointer(this)](const platform::Notification& notification) {
        Q_ASSERT(platform::isMainThread());
        if (host && notification.object) host->windowWillClose(notification.object);
      });
}

void PluginToolHost::present(const PluginToolView& view, const InstalledPlugin& plugin, platform::SceneWindow* window,
                             ActionHandler onAction) {
  Q_ASSERT(platform::isMainThread());
  if (!window) return;
  // Comes first so that store() never overwrites a live entry and its watch. The close hook
  // therefore runs here even when the window had no tool.
  close(window);
  const auto entry = std::make_shared<Entry>(view, plugin, window, std::move(onAction));
  const WorkspaceLookup lookup = workspaceLookup();
  // A tool that asks for the sidebar still gets its own window when no lookup is installed or the
  // lookup returns null.
  const bool inSidebar = view.placement() == PluginToolView::Placement::sidebar && lookup && lookup(window);
  if (!inSidebar) {
    entry->toolWindow = makeToolWindow(entry);
    // Set before store(), whose signal makes sidebars call sidebarEntry(), which tells the two
    // kinds apart by this flag.
    entry->windowed = true;
    entry->toolWindow->centreOn(window);
  }
  store(entry);
  if (entry->toolWindow) entry->toolWindow->makeKeyAndOrderFront();
}

PluginToolWindow* PluginToolHost::makeToolWindow(const EntryPointer& entry) {
  // A strong pointer in the window's callback would keep the entry alive, and so hold back the
  // destructor that disposes of that window.
  const std::weak_ptr<Entry> weakEntry = entry;
  auto* window =
      new PluginToolWindow(entry->tool, entry->plugin, [host = QPointer(this), weakEntry](const QString& actionId) {
        const EntryPointer entry = weakEntry.lock();
        if (host && entry) host->performAction(actionId, entry);
      });
  window->setCloseHandler([host = QPointer(this), window] {
    if (host) host->windowWillClose(window);
  });
  return window;
}

void PluginToolHost::store(const EntryPointer& entry) {
  QWidget* source = entry->sourceWindow.data();
  entries_.insert(source, entry);
  // A window destroyed without the close notification takes its tool along,
  // so no later window at the same address inherits it.
  destroyedWatches_.insert(source, connect(source, &QObject::destroyed, this, [this, source] { close(source); }));
  // Emitted last, when both hashes agree, since listeners query the host at once.
  emit entriesChanged();
}

void PluginToolHost::close(QWidget* window) {
  Q_ASSERT(platform::isMainThread());
  // The pointer serves only as a key and as the hook's argument. It is not dereferenced, because
  // the call may come from destroyed(), when the widget part is already gone.
  if (!window) return;
  if (const auto watch = destroyedWatches_.find(window); watch != destroyedWatches_.end()) {
    disconnect(*watch);
    destroyedWatches_.erase(watch);
  }
  // Taken out before its window closes, so nested calls no longer find it; the local pointer keeps
  // it alive to the end.
  const EntryPointer entry = entries_.take(window);
  if (entry) {
    if (entry->toolWindow) {
      // Without this, close() below would call back into windowWillClose() through the close
      // event.
      entry->toolWindow->setCloseHandler({});
      entry->toolWindow->close();
      entry->toolWindow->deleteLater();
    }
    emit entriesChanged();
  }
  if (closeHook_) closeHook_(window);
}

void PluginToolHost::windowWillClose(const QObject* window) {
  Q_ASSERT(platform::isMainThread());
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it.key() == window) {
      close(const_cast<QWidget*>(it.key()));
      return;
    }
  }
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it.value()->toolWindow.data() == window) {
      // The user closed the tool window: only its entry leaves, and the
      // window goes on the next turn, outside its own close event.
      it.value()->toolWindow->deleteLater();
      QWidget* source = const_cast<QWidget*>(it.key());
      // May destroy the entry, whose destructor clears the close handler now running; the window
      // runs a copy for that reason. The key was saved above because erasing invalidates the
      // iterator.
      entries_.erase(it);
      if (const auto watch = destroyedWatches_.find(source); watch != destroyedWatches_.end()) {
        disconnect(*watch);
        destroyedWatches_.erase(watch);
      }
      emit entriesChanged();
      return;
    }
  }
}

void PluginToolHost::reconcile(const QList<InstalledPlugin>& installed) {
  Q_ASSERT(platform::isMainThread());
  QSet<QUuid> generations;
  for (const InstalledPlugin& plugin : installed) {
    if (plugin.enabled) generations.insert(plugin.generation);
  }
  // close() changes entries_, so the loop walks a copy.
  const QHash<const QWidget*, EntryPointer> snapshot = entries_;
  for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
    if (!generations.contains(it.value()->plugin.generation)) close(const_cast<QWidget*>(it.key()));
  }
}

PluginToolHost::EntryPointer PluginToolHost::sidebarEntry(const QWidget* window) const {
  const EntryPointer entry = entries_.value(window);
  return entry && !entry->windowed ? entry : nullptr;
}

void PluginToolHost::performAction(const QString& actionId, const EntryPointer& entry) {
  Q_ASSERT(platform::isMainThread());
  if (!entry) return;
  platform::SceneWindow* source = entry->sourceWindow.data();
  // Refuses an action from a replaced tool: if entry A gave way to B for the same window, the
  // lookup yields B and A's late click does nothing.
  if (!source || entries_.value(source) != entry) return;
  source->makeKeyAndOrderFront();
  if (entry->onAction) entry->onAction(actionId);
}

std::vector<PluginToolHost::EntryPointer> PluginToolHost::tools() const {
  std::vector<EntryPointer> shown;
  for (const EntryPointer& entry : entries_) {
    if (entry->sourceWindow) shown.push_back(entry);
  }
  return shown;
}

}  // namespace nv
