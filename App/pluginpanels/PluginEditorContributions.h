// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the enabled plugins add to the editor, gathered from their manifests
// into three tables: completions by trigger, fenced-block renderers by fence
// language and inline styles by name, plus one syntax extension per inline
// style. Pure data: nothing here runs plugin code.
#include <QHash>
#include <QString>
#include <QUuid>
#include <vector>

#include "Editor/plugins/PluginContributions.h"
#include "MarkdownEngine/configuration/MarkdownCompletion.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"

namespace nv {

struct InstalledPlugin;

struct PluginEditorContributions {
  // One enabled plugin's renderer for a fence language.
  struct Fence {
    QString pluginID;
    QUuid generation;  // of the plugin's installation
    PluginContributions::Block::Renderer renderer = PluginContributions::Block::Renderer::text;
    friend bool operator==(const Fence&, const Fence&) = default;
  };
  // One enabled plugin's inline style.
  struct Inline {
    QString pluginID;
    PluginContributions::Inline declaration;
    friend bool operator==(const Inline&, const Inline&) = default;
  };

  QHash<QString, MarkdownCompletion> completions;  // by trigger
  QHash<QString, Fence> blocks;                    // by fence language
  QHash<QString, Inline> inline_;                  // by style name

  // The contributions of the enabled plugins among `installed`, in list
  // order: the first plugin to declare a trigger, language or name keeps it,
  // and at most 64 completions, 32 blocks and 32 inline styles are taken.
  static PluginEditorContributions from(const std::vector<InstalledPlugin>& installed);

  // One PluginInlineExtension per inline style, by ascending name.
  std::vector<MarkdownExtensionRef> markdownExtensions() const;

  friend bool operator==(const PluginEditorContributions&, const PluginEditorContributions&) = default;
};

}  // namespace nv
