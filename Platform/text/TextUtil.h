// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line, paragraph and user-perceived character helpers over UTF-16 text.
//
// Line terminators: LF, CR, CR LF (one terminator), U+0085, U+2028, U+2029.
// Paragraph terminators: LF, CR, CR LF and U+2029 (U+2028 and U+0085 only end
// lines). U+000B and U+000C end neither.
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

#include "Platform/text/Range.h"

namespace nv::platform::textutil {

struct LineBounds {
  qsizetype start = 0;        // first unit of the first line
  qsizetype end = 0;          // after the terminator of the last line
  qsizetype contentsEnd = 0;  // before the terminator of the last line
  friend bool operator==(const LineBounds&, const LineBounds&) = default;
};

// Inline: the parsers ask this of nearly every unit.
inline bool isLineTerminator(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}
inline bool isParagraphTerminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029; }

// The lines (or paragraphs) that `range` touches, terminators included.
LineBounds lineStartEndContentsEnd(QStringView text, Range range);
LineBounds paragraphStartEndContentsEnd(QStringView text, Range range);
Range lineRange(QStringView text, Range range);
Range paragraphRange(QStringView text, Range range);

// Length of the line terminator starting at `index` (2 for CR LF), or 0.
qsizetype lineBreakLength(QStringView text, qsizetype index);

// The user-perceived character (grapheme cluster) holding `index`; CR LF is one.
Range composedCharacterRange(QStringView text, qsizetype index);
// Grapheme boundaries after / before `index` (clamped to the text).
qsizetype nextGraphemeBoundary(QStringView text, qsizetype index);
qsizetype previousGraphemeBoundary(QStringView text, qsizetype index);
qsizetype graphemeCount(QStringView text);
// Every grapheme boundary of the text in order, 0 and the length included
// (just 0 for an empty text).
std::vector<qsizetype> graphemeBoundaries(QStringView text);

// The word a double click at `index` selects: a run of letters, marks, digits
// and "_" (with the apostrophes and points that join word parts, as in
// "don't" and "3.14"); a run of spaces and tabs; else the one composed
// character there. Empty at the end of the text.
Range doubleClickWordRange(QStringView text, qsizetype index);

// Whitespace or a line terminator (charset::isWhitespaceOrNewline); a
// surrogate unit never is.
bool isWhitespaceOrNewline(char16_t c);

// `text` without the units that `drop` accepts at either end.
template <typename Predicate>
QStringView trimmed(QStringView text, Predicate drop) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && drop(text[start].unicode())) ++start;
  while (end > start && drop(text[end - 1].unicode())) --end;
  return text.sliced(start, end - start);
}
// Trimmed of whitespace and newlines (charset::isWhitespaceOrNewline). No
// such character lies outside the basic plane, so units are tested alone.
QStringView trimmedWhitespaceAndNewlines(QStringView text);
// Trimmed of U+0020 and U+0009.
QStringView trimmedSpacesAndTabs(QStringView text);
// Trimmed of U+0009 and space separators; line breaks stay.
QStringView trimmedTabsAndSpaceSeparators(QStringView text);
// Trimmed of newlines (charset::isNewline: U+000A to U+000D, U+0085, U+2028
// and U+2029).
QStringView trimmedNewlines(QStringView text);
// True when every unit is whitespace or a newline (also for "").
bool consistsOfWhitespaceAndNewlines(QStringView text);

// Offsets where a line may end, ascending and ending with the text's length
// (empty for an empty text). Mandatory breaks after terminators are included.
QList<qsizetype> lineBreakOpportunities(QStringView text);

// Calls `visit` for each paragraph that `range` touches, in order, with the
// paragraph's range (terminator included) and its contents' range, until it
// answers false. A text ending with a terminator has no empty last paragraph.
void forEachParagraph(QStringView text, Range range, const std::function<bool(Range paragraph, Range contents)>& visit);

// Same length and the same UTF-16 units.
inline bool sameContent(QStringView a, QStringView b) { return a.size() == b.size() && a == b; }

}  // namespace nv::platform::textutil
