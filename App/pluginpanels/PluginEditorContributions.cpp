// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginEditorContributions.h"

#include <QStringList>
#include <algorithm>

#include "App/pluginpanels/PluginInlineExtension.h"
#include "Editor/plugins/InstalledPlugin.h"

namespace nv {

namespace {

// Over all plugins together.
constexpr qsizetype maximumCompletions = 64;
constexpr qsizetype maximumBlocks = 32;
constexpr qsizetype maximumInlineStyles = 32;

}  // namespace

// Walks the plugins once and fills the three tables side by side, so list order alone settles who
// wins a contested key. Each limit counts one table over the whole walk, not one plugin: if the
// first plugin fills 60 completions and the second declares 10 new ones, only 4 of those get in.
PluginEditorContributions PluginEditorContributions::from(const std::vector<InstalledPlugin>& installed) {
  PluginEditorContributions result;
  for (const InstalledPlugin& plugin : installed) {
    if (!plugin.enabled || !plugin.manifest.contributions()) continue;
    const PluginContributions& declared = *plugin.manifest.contributions();
    const QString& pluginID = plugin.manifest.id();
    // The first plugin to declare a key keeps it; a full table takes no more.
    if (declared.completions()) {
      for (const PluginContributions::Completion& completion : *declared.completions()) {
        if (result.completions.size() >= maximumCompletions || result.completions.contains(completion.trigger()))
          continue;
        result.completions.insert(completion.trigger(), MarkdownCompletion{completion.insert(), completion.label()});
      }
    }
    if (declared.blocks()) {
      for (const PluginContributions::Block& block : *declared.blocks()) {
        if (result.blocks.size() >= maximumBlocks || result.blocks.contains(block.language())) continue;
        // The generation is stored beside the plugin ID, so fences from two installations with
        // different generations compare unequal.
        result.blocks.insert(block.language(), Fence{pluginID, plugin.generation, block.renderer()});
      }
    }
    if (declared.inline_()) {
      for (const PluginContributions::Inline& style : *declared.inline_()) {
        if (result.inline_.size() >= maximumInlineStyles || result.inline_.contains(style.name())) continue;
        result.inline_.insert(style.name(), Inline{pluginID, style});
      }
    }
  }
  return result;
}

// QHash hands out its keys in no dependable order; sorting them makes equal tables give their
// extensions in the same sequence each time.
std::vector<MarkdownExtensionRef> PluginEditorContributions::markdownExtensions() const {
  // Names are unique keys of plain ASCII: code unit order is their order.
  QStringList names = inline_.keys();
  std::sort(names.begin(), names.end());
  std::vector<MarkdownExtensionRef> extensions;
  extensions.reserve(names.size());
  // Each name came from inline_ itself, so the lookup finds an entry and can be dereferenced
  // unchecked.
  for (const QString& name : names)
    extensions.push_back(std::make_shared<PluginInlineExtension>(*inline_.constFind(name)));
  return extensions;
}

}  // namespace nv
