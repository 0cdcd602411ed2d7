// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/FencedCodeParts.h"

#include <algorithm>

#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

// Splits a fenced block by position alone: its first line feed ends the opening line, the line
// holding its last character is taken as the closing line, and both cuts are clamped to the text.
FencedCodeParts fencedCodeParts(Range block, QStringView text) {
  const qsizetype size = text.size();
  const qsizetype g = std::clamp<qsizetype>(block.location, 0, size);
  const qsizetype end = std::clamp<qsizetype>(block.end(), g, size);

  FencedCodeParts parts;
  const qsizetype firstBreak = text.mid(g, end - g).indexOf(u'\n');
  const qsizetype openingEnd = firstBreak < 0 ? end : g + firstBreak + 1;
  parts.openingLine = Range::fromBounds(g, openingEnd);

  // Looking up the line by the last character keeps a trailing line feed with the closing line. In
  // "```c\nx\n```" the opening line ends at 5, the last line starts at 7 and the body is the two
  // units between.
  const qsizetype lastCharacter = std::max(end - 1, g);
  const qsizetype lastLineStart =
      lastCharacter < size ? platform::textutil::lineRange(text, Range(lastCharacter, 0)).location : end;
  qsizetype ticksEnd = lastLineStart;
  while (ticksEnd < end && text[ticksEnd] == u'`') ++ticksEnd;
  parts.closingFence = Range::fromBounds(lastLineStart, ticksEnd);
  parts.codeRange = Range::fromBounds(g, ticksEnd);
  // In a one-line block the last line starts before the opening line ends, so the length is held
  // at zero.
  parts.body = Range(openingEnd, std::max<qsizetype>(lastLineStart - openingEnd, 0));

  if (parts.openingLine.length >= 4) {
    const QString language = text.mid(g + 3, openingEnd - g - 3).trimmed().toString();
    if (!language.isEmpty()) parts.language = language;
  }
  return parts;
}

}  // namespace nv
