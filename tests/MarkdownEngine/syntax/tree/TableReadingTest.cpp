/*
 * Checks reading a pipe table from plain text in three steps that build on each other: splitting a
 * row into cells, reading alignments from the delimiter row, and joining both into a table whose
 * rows all have the same width.
 */
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/tree/TableReading.h"

using namespace nv;

TEST(TableReading, SplitRow) {
  struct Case {
    const char16_t* row;
    bool unescape;
    QStringList cells;
  };
  // Blank text has no cells, but a lone pipe has one empty cell.
  const Case cases[] = {
      {u"| a | b |", true, {"a", "b"}},
      {u"  a | b  ", true, {"a", "b"}},
      {u"| x\\|y | z |", true, {"x|y", "z"}},
      {u"| x\\|y | z |", false, {"x\\|y", "z"}},
      {u"| a \\|", true, {"a |"}},    // an escaped trailing pipe stays
      {u"| a\\b |", true, {"a\\b"}},  // other backslashes stay
      {u"||", true, {""}},
      {u"| |", true, {""}},
      {u"", true, {}},
      {u"  \t", true, {}},
      {u"|", true, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitTableRow(QStringView(c.row), c.unescape), c.cells) << QString::fromUtf16(c.row).toStdString();
  }
}

TEST(TableReading, ReadTablePadsAndCuts) {
  const auto table = readMarkdownTable(u"| a | b |\n|---|:-:|---|\n\n| 1 |\n| 1 | 2 | 3 | 4 |\n");
  ASSERT_TRUE(table);
  // The delimiter row sets the width, here three: the two-cell header is padded, the four-cell row
  // cut, and the blank line gives no row.
  EXPECT_EQ(table->header, (QStringList{"a", "b", ""}));
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(table->rows[0], (QStringList{"1", "", ""}));
  EXPECT_EQ(table->rows[1], (QStringList{"1", "2", "3"}));

  const auto headerOnly = readMarkdownTable(u"| a |\r\n| - |\r\n");
  ASSERT_TRUE(headerOnly);
  EXPECT_EQ(headerOnly->header, QStringList{"a"});
  EXPECT_TRUE(headerOnly->rows.empty());

  EXPECT_FALSE(readMarkdownTable(u"| a |\n   \n"));
  EXPECT_FALSE(readMarkdownTable(u""));
}

TEST(TableReading, Alignments) {
  using A = MarkdownTableAlignment;
  // A lone colon is both first and last character of its cell, so it reads as centered.
  EXPECT_EQ(readTableAlignments(u"| :-- | :-: | --: | --- | : |"),
            (std::vector<A>{A::left, A::center, A::right, A::none, A::center}));
  EXPECT_TRUE(readTableAlignments(u"").empty());
}
