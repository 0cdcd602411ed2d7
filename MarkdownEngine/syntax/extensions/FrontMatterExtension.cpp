// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/extensions/FrontMatterExtension.h"

#include "MarkdownEngine/syntax/scan/FrontMatterLines.h"

namespace nv {

namespace {

// Uses one fence string for both the block declaration and the direct scan of a text, so the two
// cannot drift apart.
constexpr QStringView fence = u"---";

}  // namespace

std::optional<platform::Range> FrontMatterExtension::range(QStringView text) {
  const auto span = FrontMatterLines::scan(text, fence);
  // A scan can succeed without a closing fence. Such an open block has no range here, although
  // ExtensionRegistry::documentStartBlockEnd still reports its reach.
  if (!span || !span->closedEnd) return std::nullopt;
  return platform::Range(0, *span->closedEnd);
}

std::optional<BlockSyntax> FrontMatterExtension::block() const { return BlockSyntax(fence.toString(), true); }

platform::AttributeDict FrontMatterExtension::contentAttributes(const MarkdownEditorTheme& theme) const {
  return {{platform::AttrKey::foregroundColor, QVariant::fromValue(theme.mutedText)}};
}

QString FrontMatterExtension::html(const QString&) const { return {}; }

}  // namespace nv
