// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/extensions/ContainerExtension.h"

namespace nv {

// Declares a block fenced by three colons that may open on any line, gives its content the
// extension's own background, and exports it as a blockquote without that colour.
std::optional<BlockSyntax> ContainerExtension::block() const { return BlockSyntax(QStringLiteral(":::"), false); }

platform::AttributeDict ContainerExtension::contentAttributes(const MarkdownEditorTheme&) const {
  return {{platform::AttrKey::backgroundColor, QVariant::fromValue(backgroundColor)}};
}

QString ContainerExtension::html(const QString& childrenHTML) const {
  return QStringLiteral("<blockquote>") + childrenHTML + QStringLiteral("</blockquote>");
}

}  // namespace nv
