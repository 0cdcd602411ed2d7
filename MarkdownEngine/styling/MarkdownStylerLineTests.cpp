// SPDX-License-Identifier: GPL-3.0-or-later
// Tests on the line that holds a location: task boxes, thematic breaks and
// list markers. The patterns are compiled once, on first use; their line
// starts are the platform's (after LF, CR, U+0085, U+2028 or U+2029).
#include <algorithm>

#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownStyler {

using platform::Range;

namespace {

#define NV_LINE_START "(?<![^\\n\\r\\x{85}\\x{2028}\\x{2029}])"

const QRegularExpression& taskCheckboxRegex() {
  static const QRegularExpression pattern(
      QStringLiteral(NV_LINE_START "([ \\t]*)([-\\x{2022}*+]|\\d+\\.)([ \\t]+)(\\[[ xX]\\])(?=[ \\t])"),
      QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

const QRegularExpression& thematicBreakRegex() {
  static const QRegularExpression pattern(QStringLiteral("^[ \\t]*(-{3,}|\\*{3,}|_{3,})[ \\t]*$"));
  return pattern;
}

// What of a line the marker patterns look at.
constexpr qsizetype lineHeadLength = 4096;

// The line holding `location`, clamped into the text.
Range lineAt(qsizetype location, QStringView text) {
  return platform::textutil::lineRange(text, Range(std::clamp<qsizetype>(location, 0, text.size()), 0));
}

}  // namespace

const QRegularExpression& bulletMarkerRegex() {
  static const QRegularExpression pattern(QStringLiteral(NV_LINE_START "([ \\t]*)([-*+])([ \\t]+)(?!\\[[ xX]\\])"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

const QRegularExpression& orderedMarkerRegex() {
  static const QRegularExpression pattern(QStringLiteral(NV_LINE_START "([ \\t]*)(\\d+[.)])([ \\t]+)(?!\\[[ xX]\\])"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

#undef NV_LINE_START

namespace {

// From the start of group `first` to the end of group `last` of the first
// match on the line holding `location`, in text offsets.
std::optional<Range> spanOnLine(const QRegularExpression& pattern, int first, int last, qsizetype location,
                                QStringView text) {
  const Range line = lineAt(location, text);
  // A marker stands at the line's start: the head of a long line is enough.
  const QRegularExpressionMatch match =
      pattern.match(text.sliced(line.location, std::min(line.length, lineHeadLength)).toString());
  if (!match.hasMatch() || match.capturedStart(first) < 0 || match.capturedStart(last) < 0) return std::nullopt;
  return Range::fromBounds(line.location + match.capturedStart(first), line.location + match.capturedEnd(last));
}

}  // namespace

std::optional<Range> taskCheckboxMatch(qsizetype location, QStringView text) {
  const auto span = spanOnLine(taskCheckboxRegex(), 2, 4, location, text);
  const qsizetype at = std::clamp<qsizetype>(location, 0, text.size());
  if (span && span->location <= at && at <= span->end()) return span;
  return std::nullopt;
}

std::optional<Range> isThematicBreakLine(qsizetype location, QStringView text) {
  const Range line = lineAt(location, text);
  const QStringView trimmed = platform::textutil::trimmedWhitespaceAndNewlines(text.sliced(line.location, line.length));
  // A rule is one mark repeated: a long line of anything else is no rule.
  if (trimmed.size() > lineHeadLength &&
      (trimmed.front() != trimmed.back() || !QStringView(u"-*_").contains(trimmed.front())))
    return std::nullopt;
  if (thematicBreakRegex().match(trimmed.toString()).hasMatch()) return line;
  return std::nullopt;
}

std::optional<Range> bulletMarkerMatch(qsizetype location, QStringView text) {
  const auto span = spanOnLine(bulletMarkerRegex(), 2, 3, location, text);
  if (span && span->contains(location)) return span;
  return std::nullopt;
}

}  // namespace nv::MarkdownStyler
