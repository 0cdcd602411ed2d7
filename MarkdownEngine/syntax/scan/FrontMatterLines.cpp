// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/scan/FrontMatterLines.h"

#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv::FrontMatterLines {

// Finds the end of a front matter by walking the text line by line, testing each line against the
// fence with trailing spaces and tabs ignored.
bool isFenceLine(QStringView line, QStringView fence) {
  qsizetype end = line.size();
  while (end > 0 && platform::charset::isSpaceOrTab(line[end - 1].unicode())) --end;
  return line.first(end) == fence;
}

std::optional<Span> scan(QStringView text, QStringView fence) {
  using platform::textutil::isLineTerminator;
  using platform::textutil::lineBreakLength;
  // A text that does not open with the fence has none, however long its first line.
  if (!text.startsWith(fence)) return std::nullopt;
  qsizetype lineStart = 0;
  for (int line = 0; line < lineLimit; ++line) {
    // The text ran out before a closing fence, so the reach is its whole length.
    if (lineStart >= text.size()) return line == 0 ? std::nullopt : std::optional(Span{std::nullopt, text.size()});
    qsizetype contentEnd = lineStart;
    while (contentEnd < text.size() && !isLineTerminator(text[contentEnd].unicode())) ++contentEnd;
    const qsizetype next = contentEnd + lineBreakLength(text, contentEnd);
    const bool isFence = isFenceLine(text.sliced(lineStart, contentEnd - lineStart), fence);
    // The prefix test above lets "---x" through for the fence "---"; the whole line decides here.
    if (line == 0 && !isFence) return std::nullopt;
    // For "---\na\n---\nb" the closing line starts at 6, and both values are 10.
    if (line > 0 && isFence) return Span{next, next};
    lineStart = next;
  }
  return Span{std::nullopt, lineStart};
}

}  // namespace nv::FrontMatterLines
