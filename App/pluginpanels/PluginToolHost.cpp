#include "App/pluginpanels/PluginToolHost.h"

namespace nv {

PluginToolHost& PluginToolHost::shared() {
  static PluginToolHost host;
  return host;
}

void PluginToolHost::close(QWidget* window) {
  if (closeHook_) closeHook_(window);
}

}  // namespace nv
