// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a table cell displays and where each displayed unit came from: its
// text with every "<br>" tag turned into one line feed, the cell-text span
// of every display unit, and the record of (start, end) pairs that a cell
// builder keeps for each unit of the attributed string it draws. Cell-text
// positions index the cell's caret list.
#include <QList>
#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

#include "Platform/text/Range.h"

class QRegularExpression;

namespace nv::MarkdownStyler {

// "<br>", "<BR>", "<br/>", "<br />" and the like; compiled once. Shared with
// the deletion of such tags inside tables.
const QRegularExpression& lineBreakTagRegex();

struct CellDisplayText {
  QString text;
  // Per display unit: the cell-text positions it begins and ends at; a line
  // feed made from a tag spans the whole tag.
  QList<qsizetype> starts;
  QList<qsizetype> ends;
  friend bool operator==(const CellDisplayText&, const CellDisplayText&) = default;
};

CellDisplayText cellDisplayText(const QString& cellText);

// The source range of `display` (display units), counted from `base`; the
// display range itself moved by `base` when it is empty or starts outside.
platform::Range sourceRange(platform::Range display, const QList<qsizetype>& starts, const QList<qsizetype>& ends,
                            qsizetype base);

}  // namespace nv::MarkdownStyler

namespace nv {

class CellDisplayUnits {
 public:
  struct Pair {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const Pair&, const Pair&) = default;
  };

  CellDisplayUnits(QList<qsizetype> starts, QList<qsizetype> ends) : starts(std::move(starts)), ends(std::move(ends)) {}

  // One pair per display unit from..<from + count; a missing start is the
  // unit's own index, a missing end its start + 1.
  void append(qsizetype from, qsizetype count);
  // One pair for the whole run, shown as a single unit.
  void appendCollapsed(qsizetype from, qsizetype count);

  QList<qsizetype> starts;
  QList<qsizetype> ends;
  std::vector<Pair> pairs;  // one per unit of the drawn string
};

}  // namespace nv
