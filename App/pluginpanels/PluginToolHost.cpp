#include "App/pluginpanels/PluginToolHost.h"

#include <QWidget>

#include "Platform/window/SceneWindow.h"

namespace nv {

PluginToolHost& PluginToolHost::shared() {
  static PluginToolHost host;
  return host;
}

void PluginToolHost::present(const PluginToolView& view, const InstalledPlugin& plugin, platform::SceneWindow* window,
                             ActionHandler onAction) {
  if (!window) return;
  std::erase_if(tools_, [window](const Tool& tool) { return !tool.window || tool.window == window; });
  tools_.push_back(Tool{view, plugin, window, std::move(onAction)});
}

void PluginToolHost::reconcile(const QList<InstalledPlugin>& installed) {
  std::vector<QPointer<QWidget>> stale;
  for (const Tool& tool : tools_) {
    const bool current = std::any_of(installed.begin(), installed.end(), [&tool](const InstalledPlugin& plugin) {
      return plugin.enabled && plugin.manifest.id() == tool.plugin.manifest.id() &&
             plugin.generation == tool.plugin.generation && plugin.contentHash == tool.plugin.contentHash;
    });
    if (!current) stale.push_back(tool.window);
  }
  for (const QPointer<QWidget>& window : stale) close(window);
}

void PluginToolHost::close(QWidget* window) {
  std::erase_if(tools_, [window](const Tool& tool) { return !tool.window || tool.window == window; });
  if (closeHook_) closeHook_(window);
}

std::vector<const PluginToolHost::Tool*> PluginToolHost::tools() const {
  std::vector<const Tool*> shown;
  for (const Tool& tool : tools_) {
    if (tool.window) shown.push_back(&tool);
  }
  return shown;
}

}  // namespace nv
