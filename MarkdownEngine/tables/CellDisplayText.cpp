// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/CellDisplayText.h"

#include <QRegularExpression>
#include <algorithm>

namespace nv::MarkdownStyler {

const QRegularExpression& lineBreakTagRegex() {
  // Compiled on first use and then shared by all callers. It matches "<br>", "<BR/>" and "<br />"
  // alike.
  static const QRegularExpression regex(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
  return regex;
}

namespace {

// Adds one start and one end for each unit of text, so both lists stay exactly as long as the
// display text.
void appendCopiedUnits(CellDisplayText& display, QStringView cellText, qsizetype from, qsizetype to) {
  display.text += cellText.sliced(from, to - from);
  for (qsizetype k = from; k < to; ++k) {
    display.starts.append(k);
    display.ends.append(k + 1);
  }
}

}  // namespace

// Replaces each break tag with one line feed and records which source units each display unit
// stands for. "a<br>b" is shown as "a", line feed, "b", with starts 0, 1, 5 and ends 1, 5, 6.
CellDisplayText cellDisplayText(const QString& cellText) {
  CellDisplayText display;
  const QRegularExpression& regex = lineBreakTagRegex();
  qsizetype copied = 0;
  if (regex.isValid()) {
    QRegularExpressionMatchIterator matches = regex.globalMatch(cellText);
    while (matches.hasNext()) {
      const QRegularExpressionMatch match = matches.next();
      appendCopiedUnits(display, cellText, copied, match.capturedStart());
      display.text += u'\n';
      display.starts.append(match.capturedStart());
      display.ends.append(match.capturedEnd());
      copied = match.capturedEnd();
    }
  }
  appendCopiedUnits(display, cellText, copied, cellText.size());
  return display;
}

platform::Range sourceRange(platform::Range display, const QList<qsizetype>& starts, const QList<qsizetype>& ends,
                            qsizetype base) {
  const qsizetype i = display.location;
  const qsizetype l = display.length;
  // An empty range, such as a caret, or one outside the map is only shifted by the base.
  if (l <= 0 || i < 0 || i >= starts.size()) return platform::Range(base + i, l);
  const qsizetype start = starts[i];
  // The end comes from the last unit covered, so selecting the line feed of "a<br>b", display
  // range [1, 2), yields the four units of the tag.
  const qsizetype length = ends.isEmpty() ? l : ends[std::min(ends.size() - 1, i + l - 1)] - start;
  return platform::Range(base + start, std::max<qsizetype>(0, length));
}

}  // namespace nv::MarkdownStyler

namespace nv {

void CellDisplayUnits::append(qsizetype from, qsizetype count) {
  for (qsizetype i = from; i < from + count; ++i) {
    // Units outside the map stand for themselves, so text without a map can be appended too.
    const qsizetype start = i >= 0 && i < starts.size() ? starts[i] : i;
    const qsizetype end = i >= 0 && i < ends.size() ? ends[i] : start + 1;
    pairs.push_back({start, end});
  }
}

void CellDisplayUnits::appendCollapsed(qsizetype from, qsizetype count) {
  if (count < 1 || from < 0 || from >= starts.size() || ends.isEmpty()) return;
  // Several units become one pair, from the start of the first to the end of the last.
  pairs.push_back({starts[from], ends[std::min(ends.size() - 1, from + count - 1)]});
}

}  // namespace nv
