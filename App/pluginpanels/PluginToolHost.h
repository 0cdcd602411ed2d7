// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where plugin tool views live: at most one per window, in the sidebar
// column of a workspace window (when the tool asks for the sidebar) or in a
// small tool window of its own. Actions from a tool go back to the handler
// given with it, after its source window is brought forward; a tool leaves
// when its window closes or is destroyed, when another tool replaces it,
// when the user closes it, or when its plugin is gone, disabled or
// installed again. The close hook lets tests see every close. Main thread
// only; one shared instance, made on first use and kept for the process.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <vector>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/PluginToolView.h"

class QWidget;

namespace nv {

class PluginToolWindow;
class WorkspaceSession;

namespace platform {
class SceneWindow;
}

class PluginToolHost : public QObject {
  Q_OBJECT

 public:
  using CloseHook = std::function<void(QWidget* window)>;
  // Receives the id of each action the user takes in the view.
  using ActionHandler = std::function<void(const QString& actionId)>;
  // The workspace session of a window, or null for a window that shows no workspace.
  using WorkspaceLookup = WorkspaceSession* (*)(const platform::SceneWindow* window);

  // One presentation of a tool, made anew each time.
  struct Entry {
    Entry(PluginToolView tool, InstalledPlugin plugin, platform::SceneWindow* sourceWindow, ActionHandler onAction);
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry();

    QUuid id;
    PluginToolView tool;
    InstalledPlugin plugin;
    QPointer<platform::SceneWindow> sourceWindow;
    // Owned; none for a tool shown in the sidebar.
    QPointer<PluginToolWindow> toolWindow;
    bool windowed = false;
    ActionHandler onAction;
  };
  using EntryPointer = std::shared_ptr<Entry>;

  static PluginToolHost& shared();
  // The workspace window registry installs how to tell a workspace window.
  static void installWorkspaceLookup(WorkspaceLookup lookup);

  // Shows `view` of `plugin` for `window`, in place of the window's tool:
  // in its sidebar when the view asks for it and the window shows a
  // workspace, else in a tool window made key.
  void present(const PluginToolView& view, const InstalledPlugin& plugin, platform::SceneWindow* window,
               ActionHandler onAction);
  // Closes the tools of plugins whose generation is not among the enabled
  // ones of `installed`: gone, disabled, or installed again since.
  void reconcile(const QList<InstalledPlugin>& installed);
  // Removes the tool registered for `window` and closes its tool window.
  void close(QWidget* window);
  // `window` is closing: a source window loses its tool; a tool window
  // closed by the user takes its entry along.
  void windowWillClose(const QObject* window);
  // The entry `window` shows in its sidebar: one without a tool window.
  EntryPointer sidebarEntry(const QWidget* window) const;
  // Brings the entry's source window forward and hands `actionId` to its
  // handler, while the entry is still its window's tool.
  void performAction(const QString& actionId, const EntryPointer& entry);

  const QHash<const QWidget*, EntryPointer>& entries() const { return entries_; }
  // The tools shown now, for windows still open.
  std::vector<EntryPointer> tools() const;
  void setCloseHook(CloseHook hook) { closeHook_ = std::move(hook); }

 signals:
  void entriesChanged();

 private:
  PluginToolHost();
  void store(const EntryPointer& entry);
  PluginToolWindow* makeToolWindow(const EntryPointer& entry);

  CloseHook closeHook_;
  QHash<const QWidget*, EntryPointer> entries_;
  QHash<const QWidget*, QMetaObject::Connection> destroyedWatches_;
};

}  // namespace nv
