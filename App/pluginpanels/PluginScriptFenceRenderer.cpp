#include "App/pluginpanels/PluginScriptFenceRenderer.h"

namespace nv {

std::optional<QString> PluginScriptFenceRenderer::result(const PluginEditorContributions::Fence& /*fence*/,
                                                         const QString& /*language*/, const QString& /*source*/,
                                                         std::function<void()> /*onReady*/) {
  return std::nullopt;
}

void PluginScriptFenceRenderer::reset() {}

}  // namespace nv
