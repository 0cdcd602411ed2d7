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

std::optional<Range> taskCheckboxMatch(qsizetype location, QStringView text) {
  const Range line = lineAt(location, text);
  const QRegularExpressionMatch match = taskCheckboxRegex().match(text.sliced(line.location, line.length).toString());
  if (!match.hasMatch() || match.capturedStart(2) < 0 || match.capturedStart(4) < 0) return std::nullopt;
  const qsizetype start = line.location + match.capturedStart(2);
  const qsizetype end = line.location + match.capturedEnd(4);
  const qsizetype at = std::clamp<qsizetype>(location, 0, text.size());
  if (start <= at && at <= end) return Range(start, end - start);
  return std::nullopt;
}

std::optional<Range> isThematicBreakLine(qsizetype location, QStringView text) {
  const Range line = lineAt(location, text);
  const QStringView trimmed = platform::textutil::trimmedWhitespaceAndNewlines(text.sliced(line.location, line.length));
  if (thematicBreakRegex().match(trimmed.toString()).hasMatch()) return line;
  return std::nullopt;
}

std::optional<Range> bulletMarkerMatch(qsizetype location, QStringView text) {
  const Range line = lineAt(location, text);
  const QRegularExpressionMatch match = bulletMarkerRegex().match(text.sliced(line.location, line.length).toString());
  if (!match.hasMatch() || match.capturedStart(2) < 0 || match.capturedStart(3) < 0) return std::nullopt;
  const qsizetype start = line.location + match.capturedStart(2);
  const qsizetype end = line.location + match.capturedEnd(3);
  if (start <= location && location < end) return Range(start, end - start);
  return std::nullopt;
}

}  // namespace nv::MarkdownStyler
