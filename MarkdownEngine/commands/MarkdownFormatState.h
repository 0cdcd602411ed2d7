// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The formatting at the selection, as the host's menus and buttons show it.
#include <optional>

#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"
#include "MarkdownEngine/tables/MarkdownTablePosition.h"

namespace nv {

struct MarkdownFormatState {
  // The heading level of the line under the selection start, 1 to 6; 0 for none.
  int headingLevel = 0;
  bool isBulletList = false;
  bool isOrderedList = false;
  bool isTodo = false;
  bool isBlockquote = false;
  bool isBold = false;
  bool isItalic = false;
  bool isStrikethrough = false;
  bool isHighlight = false;
  // The colour of a coloured highlight; none for a plain one.
  std::optional<MarkdownHighlightColor> highlightColor;
  bool isInlineCode = false;
  // A Markdown link; a wiki link does not count.
  bool isLink = false;
  bool isCodeBlock = false;
  std::optional<MarkdownTablePosition> tablePosition;
  friend bool operator==(const MarkdownFormatState&, const MarkdownFormatState&) = default;
};

}  // namespace nv
