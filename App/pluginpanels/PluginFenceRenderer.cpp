#include "App/pluginpanels/PluginFenceRenderer.h"

namespace nv {

platform::PictureRef PluginFenceRenderer::image(const QString& /*body*/, PluginContributions::Block::Renderer /*kind*/,
                                                const MarkdownEditorTheme& /*theme*/) {
  return nullptr;
}

}  // namespace nv
