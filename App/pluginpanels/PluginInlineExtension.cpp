// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginInlineExtension.h"

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "Platform/text/AttrKey.h"

namespace nv {

using Style = PluginContributions::Inline::Style;
using platform::AttrKey;

// Turns one plugin's declared inline style into what the Markdown engine asks of an extension: an
// identifier, a pair of markers and a set of text attributes. All three are computed from
// `contribution` at each call, so nothing is cached here.
QString PluginInlineExtension::id() const {
  const PluginContributions::Inline& declared = contribution.declaration;
  return QStringLiteral("plugin.") + contribution.pluginID + u'.' + declared.name() + u'.' + rawValue(declared.style());
}

std::optional<InlineSyntax> PluginInlineExtension::inlineSyntax() const {
  // With the name "note" the opener is "%%note:" and the closer "%%"; the colon ends the name, so
  // "%%notes:" does not match it.
  return InlineSyntax(QStringLiteral("%%") + contribution.declaration.name() + u':', QStringLiteral("%%"), false, true,
                      true, false);
}

platform::AttributeDict PluginInlineExtension::contentAttributes(const MarkdownEditorTheme& theme) const {
  switch (contribution.declaration.style()) {
    case Style::accent:
      return {{AttrKey::foregroundColor, QVariant::fromValue(theme.link)}};
    case Style::badge:
      return {{AttrKey::backgroundColor, QVariant::fromValue(theme.highlightColor)}};
    case Style::muted:
      return {{AttrKey::foregroundColor, QVariant::fromValue(theme.mutedText)}};
    case Style::command:
      // A link to the plugin, which the editor reports as an inline command.
      return {{AttrKey::foregroundColor, QVariant::fromValue(theme.link)},
              {AttrKey::underlineStyle, 1},
              {AttrKey::link, contribution.pluginID},
              {attr::markdownInlineCommand(), contribution.pluginID}};
  }
  // Reached only by a value outside the four styles: the content then gets no attributes.
  return {};
}

}  // namespace nv
