// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/MarkdownTablePosition.h"

#include "MarkdownEngine/tables/MarkdownTableCommand.h"

namespace nv {

// Decides from the stored indexes and counts alone whether a command can act at this cell, without
// reading the table. The header in row 0 can be neither deleted nor moved, and row 1 cannot move
// above it. The limits match those in tableediting::apply, so a change to one must reach the
// other.
bool MarkdownTablePosition::allows(const MarkdownTableCommand& command) const {
  using Tag = MarkdownTableCommand::Tag;
  switch (command.tag()) {
    case Tag::align:
    case Tag::insertRowAbove:
    case Tag::insertRowBelow:
    case Tag::insertColumnBefore:
    case Tag::insertColumnAfter:
      return true;
    case Tag::deleteRow:
      return row > 0;
    case Tag::deleteColumn:
      return columnCount > 1;
    case Tag::moveRowUp:
      return row > 1;
    case Tag::moveRowDown:
      return row >= 1 && row < rowCount - 1;
    case Tag::moveColumnLeft:
      return column > 0;
    case Tag::moveColumnRight:
      return column < columnCount - 1;
  }
  return false;
}

}  // namespace nv
