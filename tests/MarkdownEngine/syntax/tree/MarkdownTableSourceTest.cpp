// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/tree/MarkdownTableSource.h"

namespace nv {

// Table source is read at three levels here: one line into cells, the delimiter row into
// alignments, and whole texts into tables. Whole texts have two readings. parse() serves editing,
// keeps escapes and pads every row to the widest; headerAndRows() serves display, resolves escaped
// pipes and fits the rows to the header. Both give no value when there is no delimiter row.
TEST(MarkdownTableSource, SplitCells) {
  struct Case {
    const char16_t* line;
    bool unescape;
    QStringList cells;
  };
  // The flag changes only the cell text, not where the line is cut: "a \| b" is one cell either
  // way. After two backslashes the pipe does cut, since the first escapes the second. Outer pipes
  // are optional, and even an empty line gives one empty cell.
  const Case cases[] = {
      {u"| a | b |", true, {"a", "b"}},
      {u"  a | b  ", true, {"a", "b"}},
      {u"| a \\| b | c |", true, {"a | b", "c"}},
      {u"| a \\| b | c |", false, {"a \\| b", "c"}},
      {u"| a \\|", true, {"a |"}},    // an escaped trailing pipe stays
      {u"| a\\b |", true, {"a\\b"}},  // other backslashes stay
      {u"| a\\\\| b |", false, {"a\\\\", "b"}},
      {u"||", true, {""}},
      {u"| |", true, {""}},
      {u"|", true, {""}},
      {u"", true, {""}},
      {u"  \t", true, {""}},
      // Unicode space separators trim like spaces; line separators do not.
      {u"|\u00a0a\u3000|\u2003b |", true, {"a", "b"}},
      // A flag is one character: the pipe after it still ends the cell.
      {u"| \U0001F1E9\U0001F1EA | x |", true, {"\U0001F1E9\U0001F1EA", "x"}},
      // A backslash carrying a combining mark escapes nothing.
      {u"| a\\\u0301| b |", true, {"a\\\u0301", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkdownTableSource::splitCells(QStringView(c.line), c.unescape), c.cells)
        << QString::fromUtf16(c.line).toStdString();
  }
}

TEST(MarkdownTableSource, Alignments) {
  using A = MarkdownTableAlignment;
  // A lone colon counts as both the left and the right mark and so means center. An empty row
  // still yields one entry.
  EXPECT_EQ(MarkdownTableSource::alignmentsFromDelimiterRow(u"| :-- | :-: | --: | --- | : |"),
            (std::vector<A>{A::left, A::center, A::right, A::none, A::center}));
  EXPECT_EQ(MarkdownTableSource::alignmentsFromDelimiterRow(u""), std::vector<A>{A::none});
}

TEST(MarkdownTableSource, EditingReadingPadsRaggedRowsAndKeepsEscapes) {
  using A = MarkdownTableAlignment;
  // The last row has three cells, so the header, the short row and the single alignment are all
  // filled up to three. The blank line between the rows adds no row.
  const auto table = MarkdownTableSource::parse(u"| a \\| b | c |\n|:-|\n\n| 1 |\n| 1 | 2 | 3 |\n");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows, (std::vector<QStringList>{{"a \\| b", "c", ""}, {"1", "", ""}, {"1", "2", "3"}}));
  EXPECT_EQ(table->alignments, (std::vector<A>{A::left, A::none, A::none}));
  // A header followed only by blank lines is not a table.
  EXPECT_FALSE(MarkdownTableSource::parse(u"| a |\n \t\n"));
  EXPECT_FALSE(MarkdownTableSource::parse(u""));
}

TEST(MarkdownTableSource, RowsEndAtEveryLineTerminator) {
  // CR, CR LF, U+2028 and U+0085 end rows as LF does; U+000B and U+000C do not.
  const std::vector<QStringList> rows{{"a", "b"}, {"1", "2"}, {"3", "4"}, {"5", "6"}};
  // The texts spell the same table with LF, with CR and with a mixture, with and without a final
  // terminator, and must all give the same rows.
  for (const char16_t* text : {u"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |",
                               u"| a | b |\r|---|---|\r| 1 | 2 |\r| 3 | 4 |\r| 5 | 6 |\r",
                               u"| a | b |\r\n|---|---|\r\n| 1 | 2 |\u2028| 3 | 4 |\u0085| 5 | 6 |"}) {
    const auto table = MarkdownTableSource::parse(text);
    ASSERT_TRUE(table) << QString::fromUtf16(text).toStdString();
    EXPECT_EQ(table->rows, rows) << QString::fromUtf16(text).toStdString();
  }
}

TEST(MarkdownTableSource, RangeDropsTrailingBreaks) {
  const QString document = QStringLiteral("x\n| a |\n| - |\r\n\r\nafter");
  const auto located = MarkdownTableSource::parse(document, platform::Range(2, 15));
  ASSERT_TRUE(located);
  // The given range runs from 2 to 17. The two CR LF pairs at 13 to 17 are cut off, which leaves 2
  // to 13, a length of 11.
  EXPECT_EQ(located->first, platform::Range(2, 11));
  EXPECT_EQ(located->second.rows, std::vector<QStringList>{{"a"}});
  EXPECT_FALSE(MarkdownTableSource::parse(document, platform::Range(0, 1)));
}

TEST(MarkdownTableSource, DisplayReadingCutsAndPadsToTheHeader) {
  // The delimiter row has three columns and the header two, so the header is padded to three. The
  // row with four cells loses its last, the row with one gets two empty cells.
  const auto table = MarkdownTableSource::headerAndRows(u"| a | b |\n|---|:-:|---|\n\n| 1 |\n| 1 | 2 | 3 | 4 |\n");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->header, (QStringList{"a", "b", ""}));
  EXPECT_EQ(table->rows, (std::vector<QStringList>{{"1", "", ""}, {"1", "2", "3"}}));

  // A header and delimiter row are enough for a table, whose row list is then empty. The escaped
  // pipe comes out as a plain one, unlike in parse().
  const auto headerOnly = MarkdownTableSource::headerAndRows(u"| a \\| b |\r\n| - |\r\n");
  ASSERT_TRUE(headerOnly);
  EXPECT_EQ(headerOnly->header, QStringList{"a | b"});
  EXPECT_TRUE(headerOnly->rows.empty());

  EXPECT_FALSE(MarkdownTableSource::headerAndRows(u"| a |\n   \n"));
  // Despite its name, paddedCells also cuts a list that is longer than the wanted count.
  EXPECT_EQ(MarkdownTableSource::paddedCells({"a", "b", "c"}, 2), (QStringList{"a", "b"}));
  EXPECT_EQ(MarkdownTableSource::paddedCells({"a"}, 3), (QStringList{"a", "", ""}));
}

}  // namespace nv
