// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One plugin's inline style as a syntax extension: "%%name:content%%" shows
// its content in the style's look (accent, badge, muted, or a command link
// that runs the plugin when clicked). The markers and the content are left
// as they are; HTML gets the content alone.
#include "App/pluginpanels/PluginEditorContributions.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"

namespace nv {

class PluginInlineExtension final : public MarkdownExtension {
 public:
  explicit PluginInlineExtension(PluginEditorContributions::Inline contribution)
      : contribution(std::move(contribution)) {}

  PluginEditorContributions::Inline contribution;

  // "plugin." + plugin id + "." + name + "." + style.
  QString id() const override;
  // "%%name:" … "%%": content not parsed further and never empty, no run of
  // openers, closers may run on.
  std::optional<InlineSyntax> inlineSyntax() const override;
  platform::AttributeDict contentAttributes(const MarkdownEditorTheme& theme) const override;
  // The content's HTML unchanged.
  QString html(const QString& childrenHTML) const override { return childrenHTML; }

  friend bool operator==(const PluginInlineExtension& a, const PluginInlineExtension& b) {
    return a.contribution == b.contribution;
  }
};

}  // namespace nv
