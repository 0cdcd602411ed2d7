#pragma once
// Where plugin tool views live: one per window, in the workspace sidebar or
// a small tool window. This form draws no tool yet: it keeps the tool
// presented for each window and forgets it when the window's tool closes or
// its plugin is gone, disabled or reinstalled; its close hook lets callers
// and tests see the closes. Main thread only; one shared instance, made on
// first use.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/PluginToolView.h"

class QWidget;

namespace nv {

namespace platform {
class SceneWindow;
}

class PluginToolHost {
 public:
  using CloseHook = std::function<void(QWidget* window)>;
  // Receives the id of each action the user takes in the view.
  using ActionHandler = std::function<void(const QString& actionId)>;

  struct Tool {
    PluginToolView view;
    InstalledPlugin plugin;
    QPointer<QWidget> window;
    ActionHandler onAction;
  };

  static PluginToolHost& shared();

  // Shows `view` of `plugin` for `window`, in place of the window's tool.
  void present(const PluginToolView& view, const InstalledPlugin& plugin, platform::SceneWindow* window,
               ActionHandler onAction);
  // Closes the tools of plugins that are not in `installed` as they are
  // there: gone, disabled, or installed again since.
  void reconcile(const QList<InstalledPlugin>& installed);
  // Removes the tool registered for `window` and closes its tool window.
  void close(QWidget* window);
  void setCloseHook(CloseHook hook) { closeHook_ = std::move(hook); }

  // The tools shown now, for windows still open.
  std::vector<const Tool*> tools() const;

 private:
  CloseHook closeHook_;
  std::vector<Tool> tools_;
};

}  // namespace nv
