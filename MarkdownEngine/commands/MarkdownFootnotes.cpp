// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/MarkdownFootnotes.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>

#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

// Finds the footnote marks of a text with one regular expression, leaves out those that meet code,
// and derives numbers from the marks that remain. The constructor fills `marks` in text order, and
// nextFootnoteNumber and footnoteRenumbering work from such a list alone. The pattern is compiled
// once, on first use, and shared by later calls.
const QRegularExpression& footnoteMarkPattern() {
  static const QRegularExpression pattern = [] {
    QRegularExpression compiled(QStringLiteral("\\[\\^([^\\]\\s]+)\\]"));
    Q_ASSERT_X(compiled.isValid(), "footnoteMarkPattern", "the footnote pattern does not compile");
    return compiled;
  }();
  return pattern;
}

// At most three spaces, and nothing else, between the line's start and `at`.
bool footnoteDefinitionIndent(QStringView text, qsizetype at) {
  qsizetype start = at;
  while (start > 0 && !platform::textutil::isLineTerminator(text[start - 1].unicode())) --start;
  // Four characters or more rule out a definition whatever they are; with fewer, the loop below
  // still rejects anything but spaces, a tab included.
  if (at - start >= 4) return false;
  for (qsizetype i = start; i < at; ++i)
    if (text[i] != u' ') return false;
  return true;
}

// The label as a signed 64-bit decimal number: an optional sign, then ASCII digits.
std::optional<qint64> footnoteNumericLabel(const QString& label) {
  const qsizetype digits = label.startsWith(u'+') || label.startsWith(u'-') ? 1 : 0;
  if (label.size() == digits) return std::nullopt;
  for (qsizetype i = digits; i < label.size(); ++i)
    if (label[i] < u'0' || label[i] > u'9') return std::nullopt;
  // `ok` turns false on overflow, so "9223372036854775808" gives no number even though it is all
  // digits.
  bool ok = false;
  const qint64 value = label.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

MarkdownFootnotes::MarkdownFootnotes(QStringView text, std::vector<platform::Range> codeRanges) {
  std::sort(codeRanges.begin(), codeRanges.end(),
            [](const platform::Range& a, const platform::Range& b) { return a.location < b.location; });
  QRegularExpressionMatchIterator it = footnoteMarkPattern().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    const platform::Range whole(match.capturedStart(0), match.capturedLength(0));
    const bool inCode = std::any_of(codeRanges.begin(), codeRanges.end(), [&](const platform::Range& code) {
      // Ranges that only touch do not meet: code ending at 5 leaves a mark starting at 5 in the
      // list.
      return code.location < whole.end() && whole.location < code.end();
    });
    if (inCode) continue;
    Mark mark;
    mark.label = match.captured(1);
    mark.labelRange = platform::Range(match.capturedStart(1), match.capturedLength(1));
    // The bounds test comes first because a mark that ends the text has no character after it to
    // read.
    mark.isDefinition =
        whole.end() < text.size() && text[whole.end()] == u':' && footnoteDefinitionIndent(text, whole.location);
    marks.push_back(std::move(mark));
  }
}

qint64 nextFootnoteNumber(const std::vector<MarkdownFootnotes::Mark>& marks) {
  std::optional<qint64> largest;
  for (const MarkdownFootnotes::Mark& mark : marks) {
    const std::optional<qint64> value = footnoteNumericLabel(mark.label);
    if (!value || *value == std::numeric_limits<qint64>::max()) continue;
    if (!largest || *value > *largest) largest = value;
  }
  // Labels "2", "7" and "x" give 8; a lone "-5" would give -4 and is raised to 1.
  return largest ? std::max<qint64>(1, *largest + 1) : 1;
}

QHash<QString, QString> footnoteRenumbering(const std::vector<MarkdownFootnotes::Mark>& marks) {
  QHash<QString, QString> numbers;
  qint64 counter = 1;
  // References are numbered before definitions, each label once. References b, a, b and
  // definitions a, c give b 1, a 2 and c 3.
  for (const bool definitions : {false, true}) {
    for (const MarkdownFootnotes::Mark& mark : marks) {
      if (mark.isDefinition != definitions || numbers.contains(mark.label)) continue;
      numbers.insert(mark.label, QString::number(counter++));
    }
  }
  return numbers;
}

}  // namespace nv
