// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table cell ready to be measured and drawn: its styled text, the
// cell-text span of every unit of that text, and its caret list; and the
// caret geometry of one laid-out unit.
#include <QList>
#include <vector>

#include "MarkdownEngine/tables/CellDisplayText.h"
#include "Platform/text/AttributedString.h"

namespace nv::MarkdownStyler {

struct PreparedCell {
  platform::AttributedString string;
  // One per UTF-16 unit of `string`: positions in `carets`.
  std::vector<CellDisplayUnits::Pair> units;
  QList<qsizetype> carets;
  friend bool operator==(const PreparedCell&, const PreparedCell&) = default;
};

}  // namespace nv::MarkdownStyler

namespace nv {

// Where the carets around one unit of a laid-out cell string lie, in points.
struct Edge {
  double before = 0;  // x of the caret before the unit
  double after = 0;   // x of the caret after it
  double y = 0;       // top of its line
  double height = 0;  // of its line
  friend bool operator==(const Edge&, const Edge&) = default;
};

}  // namespace nv
