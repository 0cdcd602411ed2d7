// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/tables/MarkdownTableCommand.h"
#include "MarkdownEngine/tables/MarkdownTableEditing.h"
#include "MarkdownEngine/tables/MarkdownTablePosition.h"

namespace nv {
namespace {

using A = MarkdownTableAlignment;
using C = MarkdownTableCommand;

// Header "h1 | h2" over left and right columns, body rows "a | b" and "c | d".
MarkdownTableSource editingTable() { return {{{"h1", "h2"}, {"a", "b"}, {"c", "d"}}, {A::left, A::right}}; }

TEST(MarkdownTableEditing, WritesOneTidyForm) {
  // The second body cell has nothing between its pipes; written out it becomes two spaces between
  // pipes. The escaped pipe keeps its backslash, or the row would gain a cell when read again, and
  // no line break follows the last row.
  const auto parsed = MarkdownTableSource::parse(u"|a|b|\n|:--|--:|\n|x \\| y||");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(tableediting::markdown(*parsed, u"\n"), QStringLiteral("| a | b |\n| :--- | ---: |\n| x \\| y |  |"));
  const MarkdownTableSource headerOnly{{{"a", "b", "c", "d"}}, {A::none, A::left, A::center, A::right}};
  EXPECT_EQ(tableediting::markdown(headerOnly, u"\r\n"),
            QStringLiteral("| a | b | c | d |\r\n| --- | :--- | :---: | ---: |"));
}

TEST(MarkdownTableEditing, CommandsRewriteRowsAndColumnsAndMoveTheCaret) {
  // One command at one cell. An empty caret means the command is refused, and then the table must
  // stay as it was; row 0 is the header.
  struct Case {
    const char* name;
    C command;
    qsizetype row, column;
    std::optional<MarkdownTableCell> caret;
    MarkdownTableSource after;  // unused when refused
  };
  const MarkdownTableSource same = editingTable();
  // The header keeps its place: a row inserted above it lands at row 1, and it can be neither
  // deleted nor moved. An alignment travels with its column, and a new column gets none. After a
  // deletion the caret stays at its index if a row or column is still there (row 1 then shows "c |
  // d"), else it steps back by one.
  const Case cases[] = {
      {"align",
       C::align(A::center),
       2,
       1,
       MarkdownTableCell{2, 1},
       {{{"h1", "h2"}, {"a", "b"}, {"c", "d"}}, {A::left, A::center}}},
      {"align to the current alignment", C::align(A::right), 1, 1, std::nullopt, same},
      {"row above the header is the first body row",
       C::insertRowAbove(),
       0,
       1,
       MarkdownTableCell{1, 1},
       {{{"h1", "h2"}, {"", ""}, {"a", "b"}, {"c", "d"}}, {A::left, A::right}}},
      {"row above a body row",
       C::insertRowAbove(),
       2,
       0,
       MarkdownTableCell{2, 0},
       {{{"h1", "h2"}, {"a", "b"}, {"", ""}, {"c", "d"}}, {A::left, A::right}}},
      {"row below the header",
       C::insertRowBelow(),
       0,
       0,
       MarkdownTableCell{1, 0},
       {{{"h1", "h2"}, {"", ""}, {"a", "b"}, {"c", "d"}}, {A::left, A::right}}},
      {"column before",
       C::insertColumnBefore(),
       1,
       1,
       MarkdownTableCell{1, 1},
       {{{"h1", "", "h2"}, {"a", "", "b"}, {"c", "", "d"}}, {A::left, A::none, A::right}}},
      {"column after",
       C::insertColumnAfter(),
       0,
       1,
       MarkdownTableCell{0, 2},
       {{{"h1", "h2", ""}, {"a", "b", ""}, {"c", "d", ""}}, {A::left, A::right, A::none}}},
      {"delete the last body row: caret moves up",
       C::deleteRow(),
       2,
       1,
       MarkdownTableCell{1, 1},
       {{{"h1", "h2"}, {"a", "b"}}, {A::left, A::right}}},
      {"delete a middle body row",
       C::deleteRow(),
       1,
       0,
       MarkdownTableCell{1, 0},
       {{{"h1", "h2"}, {"c", "d"}}, {A::left, A::right}}},
      {"the header is not deleted", C::deleteRow(), 0, 0, std::nullopt, same},
      {"delete the last column", C::deleteColumn(), 1, 1, MarkdownTableCell{1, 0}, {{{"h1"}, {"a"}, {"c"}}, {A::left}}},
      {"move the first body row up", C::moveRowUp(), 1, 0, std::nullopt, same},
      {"move a row up",
       C::moveRowUp(),
       2,
       1,
       MarkdownTableCell{1, 1},
       {{{"h1", "h2"}, {"c", "d"}, {"a", "b"}}, {A::left, A::right}}},
      {"move a row down",
       C::moveRowDown(),
       1,
       0,
       MarkdownTableCell{2, 0},
       {{{"h1", "h2"}, {"c", "d"}, {"a", "b"}}, {A::left, A::right}}},
      {"move the last row down", C::moveRowDown(), 2, 0, std::nullopt, same},
      {"move the header down", C::moveRowDown(), 0, 0, std::nullopt, same},
      {"move a column left",
       C::moveColumnLeft(),
       0,
       1,
       MarkdownTableCell{0, 0},
       {{{"h2", "h1"}, {"b", "a"}, {"d", "c"}}, {A::right, A::left}}},
      {"move the first column left", C::moveColumnLeft(), 0, 0, std::nullopt, same},
      {"move a column right",
       C::moveColumnRight(),
       2,
       0,
       MarkdownTableCell{2, 1},
       {{{"h2", "h1"}, {"b", "a"}, {"d", "c"}}, {A::right, A::left}}},
      {"move the last column right", C::moveColumnRight(), 2, 1, std::nullopt, same},
  };
  for (const Case& c : cases) {
    // A fresh table for each case, since apply changes the one it is given.
    MarkdownTableSource table = editingTable();
    EXPECT_EQ(tableediting::apply(table, c.command, c.row, c.column), c.caret) << c.name;
    EXPECT_EQ(table, c.caret ? c.after : same) << c.name;
    // The menu's enabling answers the same without a table.
    const MarkdownTablePosition position{c.row, c.column, 3, 2};
    // Left out for align, because a position knows only the row, the column and the table's size
    // of 3 rows with the header and 2 columns, not the current alignment.
    if (c.command.tag() != C::Tag::align) {
      EXPECT_EQ(position.allows(c.command), c.caret.has_value()) << c.name;
    }
  }
  // Column 1 is already aligned right, so apply refuses this very command, while the position,
  // which cannot know that, allows it.
  EXPECT_TRUE((MarkdownTablePosition{1, 1, 3, 2}.allows(C::align(A::right))));
}

TEST(MarkdownTableEditing, EdgeTablesAreRefusedOrKeptWhole) {
  // The only body row deleted: a header-only table with the caret in the header.
  MarkdownTableSource oneRow{{{"a", "b"}, {"1", "2"}}, {A::none, A::none}};
  // Row 1 is gone and one row is left, so the caret goes from row 1 to row 0 and keeps its column.
  EXPECT_EQ(tableediting::apply(oneRow, C::deleteRow(), 1, 1), (MarkdownTableCell{0, 1}));
  EXPECT_EQ(oneRow.rows, (std::vector<QStringList>{{"a", "b"}}));
  MarkdownTableSource oneColumn{{{"a"}, {"1"}}, {A::none}};
  // Deleting the only column would leave a table without cells, so it is refused, and the position
  // gives the same answer.
  EXPECT_FALSE(tableediting::apply(oneColumn, C::deleteColumn(), 1, 0));
  EXPECT_FALSE((MarkdownTablePosition{1, 0, 2, 1}.allows(C::deleteColumn())));

  // Tables and cells that no parse makes are refused, never indexed.
  const MarkdownTableSource ragged{{{"a", "b"}, {"1"}}, {A::none, A::none}};
  const MarkdownTableSource empty{{}, {A::none}};
  const MarkdownTableSource noColumns{{{}}, {}};
  for (const MarkdownTableSource& bad : {ragged, empty, noColumns}) {
    MarkdownTableSource table = bad;
    // Cell (0, 0) does exist in the ragged table, so what is refused there is the table's shape:
    // its second row has one cell for two columns.
    EXPECT_FALSE(tableediting::apply(table, C::insertColumnAfter(), 0, 0));
    EXPECT_EQ(table, bad);
  }
  // Valid rows are 0 to 2 and valid columns 0 to 1; each pair is one step past one of the four
  // edges.
  for (const auto& [row, column] : {std::pair(3, 0), std::pair(-1, 0), std::pair(0, 2), std::pair(0, -1)}) {
    MarkdownTableSource table = editingTable();
    EXPECT_FALSE(tableediting::apply(table, C::insertRowBelow(), row, column)) << row << "," << column;
    EXPECT_EQ(table, editingTable());
  }
}

TEST(MarkdownTableEditing, CaretOffsetIsTheStartOfTheCellText) {
  const MarkdownTableSource table{{{"a", "b", ""}, {"1", "22", ""}}, {A::left, A::right, A::none}};
  // Two line breaks stand before the body row, so an offset that took each for one unit would be 2
  // short with "\r\n".
  for (const QStringView separator : {QStringView(u"\n"), QStringView(u"\r\n")}) {
    const QString text = tableediting::markdown(table, separator);
    const QString body = separator.toString() + QStringLiteral("| 1 | 22 |  |");
    // "| a | " is 6 units, and the text of the second header cell starts right after it.
    EXPECT_EQ(tableediting::caretOffset(table, 0, 1, separator), QStringLiteral("| a | ").size());
    // An empty cell: between its two spaces.
    EXPECT_EQ(text.mid(0, tableediting::caretOffset(table, 0, 2, separator)), QStringLiteral("| a | b | "));
    // Where the last row starts: body begins with the separator, whose length is added back. With
    // "\n" the text has 48 units and body 14, so the row starts at 48 - 14 + 1 = 35.
    const qsizetype bodyStart = text.size() - body.size() + separator.size();
    // The first cell's text follows the "| " that opens the row, hence 2 more: 37 with "\n", and
    // 39 with "\r\n".
    EXPECT_EQ(tableediting::caretOffset(table, 1, 0, separator), bodyStart + 2);
    EXPECT_EQ(text.mid(tableediting::caretOffset(table, 1, 1, separator), 2), QStringLiteral("22"));
  }
}

}  // namespace
}  // namespace nv
