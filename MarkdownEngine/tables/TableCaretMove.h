// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key-driven caret moves inside a table drawn as a picture, and where
// each leads.
#include <QtGlobal>

namespace nv {

enum class TableCaretMove { nextCell, previousCell, left, right, up, down };

struct TableCaretTarget {
  enum class Kind {
    moveTo,           // place the caret at `source`; the key is consumed
    stepFrom,         // place the caret at `source`, then perform the key's own move
    pastLastCell,     // a next-cell move from the last cell with caret positions
    beforeFirstCell,  // a previous-cell move from the first one
    exitBefore,       // leave the table at its start
    exitAfter,        // leave the table at its end
    unhandled,        // the move stays in the cell's text, or there are no positions
  };

  Kind kind = Kind::unhandled;
  qsizetype source = 0;  // moveTo and stepFrom

  static TableCaretTarget moveTo(qsizetype source) { return {Kind::moveTo, source}; }
  static TableCaretTarget stepFrom(qsizetype source) { return {Kind::stepFrom, source}; }
  static TableCaretTarget of(Kind kind) { return {kind, 0}; }

  bool operator==(const TableCaretTarget&) const = default;
};

}  // namespace nv
