// SPDX-License-Identifier: GPL-3.0-or-later
// Image Markdown put into a table's source keeps the table whole: it goes
// into the cell holding the caret, or after the table when the caret holds
// no single cell. "^" marks the caret, "[" and "]" a selection.
#include <gtest/gtest.h>

#include "MarkdownEngine/tables/TableImagePlacement.h"

namespace nv {
namespace {

using platform::Range;

TEST(TableImagePlacement, CellUnderTheCaretElseAfterTheTable) {
  const struct {
    const char* name;
    const char* before;  // the table runs from the first "|" to the last one
    const char* after;   // the text with the placement applied
  } cases[] = {
      {"end of a header cell", "| a^ | b |\n| - | - |\n| 1 | 2 |", "| a ![i](i.png) | b |\n| - | - |\n| 1 | 2 |"},
      {"inside a body cell's word", "| a | b |\n| - | - |\n| o^ne | 2 |",
       "| a | b |\n| - | - |\n| o ![i](i.png) ne | 2 |"},
      {"an empty cell", "| a | b |\n| - | - |\n| 1 |^ |", "| a | b |\n| - | - |\n| 1 |![i](i.png) |"},
      {"a selection in one cell is replaced", "| a | b |\n| - | - |\n| [one] | 2 |",
       "| a | b |\n| - | - |\n| ![i](i.png) | 2 |"},
      {"before an escaped pipe", "| a\\^| b | c |\n| - | - |", "| a ![i](i.png) \\| b | c |\n| - | - |"},
      {"the delimiter row", "| a | b |\n| -^ | - |\n| 1 | 2 |\n\nnext",
       "| a | b |\n| - | - |\n| 1 | 2 |\n\n![i](i.png)\n\nnext"},
      {"the end of a row", "| a | b |^\n| - | - |\n| 1 | 2 |", "| a | b |\n| - | - |\n| 1 | 2 |\n\n![i](i.png)"},
      {"before a row's first pipe", "| a | b |\n| - | - |\n^| 1 | 2 |\nnext",
       "| a | b |\n| - | - |\n| 1 | 2 |\n\n![i](i.png)\n\nnext"},
      {"a selection over two cells stays", "| a | b |\n| - | - |\n| [1 | 2] |\n",
       "| a | b |\n| - | - |\n| 1 | 2 |\n\n![i](i.png)\n"},
      {"CR LF", "| a | b |\r\n| - |^ - |\r\n| 1 | 2 |\r\nnext",
       "| a | b |\r\n| - | - |\r\n| 1 | 2 |\r\n\r\n![i](i.png)\r\n\r\nnext"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString text = QString::fromUtf8(c.before);
    Range selection;
    if (const qsizetype caret = text.indexOf(u'^'); caret >= 0) {
      text.remove(caret, 1);
      selection = Range(caret, 0);
    } else {
      const qsizetype open = text.indexOf(u'[');
      text.remove(open, 1);
      const qsizetype close = text.indexOf(u']');
      text.remove(close, 1);
      selection = Range(open, close - open);
    }
    const qsizetype start = text.indexOf(u'|');
    const Range table(start, text.lastIndexOf(u'|') + 1 - start);
    const auto placement = tableImagePlacement(text, table, selection, QStringLiteral("![i](i.png)"));
    ASSERT_TRUE(placement);
    EXPECT_EQ(text.replace(placement->range.location, placement->range.length, placement->text),
              QString::fromUtf8(c.after));
  }
}

TEST(TableImagePlacement, OutsideTheTableOrAtItsStartNothing) {
  const QString text = QStringLiteral("x\n| a | b |\n| - | - |\n\ny");
  const Range table(2, 19);
  ASSERT_EQ(text.mid(table.location, table.length), QStringLiteral("| a | b |\n| - | - |"));
  for (const qsizetype at : {qsizetype(0), table.location, table.end() + 1, text.size()})
    EXPECT_FALSE(tableImagePlacement(text, table, Range(at, 0), QStringLiteral("![i](i.png)"))) << at;
  // Line breaks become spaces and a pipe is escaped inside a cell.
  const auto cell = tableImagePlacement(text, table, Range(6, 0), QStringLiteral("![a|b](a.png)\n![c](c.png)"));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->text, QStringLiteral("![a\\|b](a.png) ![c](c.png)"));
}

}  // namespace
}  // namespace nv
