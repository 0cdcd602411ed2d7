#include "App/pluginpanels/PluginEditorContributions.h"

#include "Editor/plugins/InstalledPlugin.h"

namespace nv {

PluginEditorContributions PluginEditorContributions::from(const std::vector<InstalledPlugin>& /*installed*/) {
  return {};
}

std::vector<MarkdownExtensionRef> PluginEditorContributions::markdownExtensions() const { return {}; }

}  // namespace nv
