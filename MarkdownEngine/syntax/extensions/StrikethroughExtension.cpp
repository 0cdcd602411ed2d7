// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/extensions/StrikethroughExtension.h"

namespace nv {

// Supplies the delimiters, attributes and HTML of struck-through text, each method answering
// independently and without stored state.
std::optional<InlineSyntax> StrikethroughExtension::inlineSyntax() const {
  // The flags mean: content is parsed, "~~~~" is no empty span, and delimiters touching a further
  // outer "~" are refused.
  return InlineSyntax(QStringLiteral("~~"), QStringLiteral("~~"), true, true, true, true);
}

platform::AttributeDict StrikethroughExtension::contentAttributes(const MarkdownEditorTheme& theme) const {
  return {{platform::AttrKey::strikethroughStyle, QVariant(1)},
          {platform::AttrKey::strikethroughColor, QVariant::fromValue(theme.strikethroughColor)}};
}

QString StrikethroughExtension::html(const QString& childrenHTML) const {
  return QStringLiteral("<del>") + childrenHTML + QStringLiteral("</del>");
}

}  // namespace nv
