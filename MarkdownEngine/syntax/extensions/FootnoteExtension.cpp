// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/extensions/FootnoteExtension.h"

#include "MarkdownEngine/syntax/model/AttributeKeys.h"

namespace nv {

// Recognises a label between "[^" and "]" as an inline span, which the editor shows in the theme's
// link colour and raises through the superscript attribute. The HTML wraps the label in a sup
// element and adds no link target.
std::optional<InlineSyntax> FootnoteExtension::inlineSyntax() const {
  return InlineSyntax(QStringLiteral("[^"), QStringLiteral("]"), false, true, false, false);
}

platform::AttributeDict FootnoteExtension::contentAttributes(const MarkdownEditorTheme& theme) const {
  return {{platform::AttrKey::foregroundColor, QVariant::fromValue(theme.link)}, {attr::superscript(), QVariant(1)}};
}

QString FootnoteExtension::html(const QString& childrenHTML) const {
  return QStringLiteral("<sup class=\"footnote-ref\">") + childrenHTML + QStringLiteral("</sup>");
}

}  // namespace nv
