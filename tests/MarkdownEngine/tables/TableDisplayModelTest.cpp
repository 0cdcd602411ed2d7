// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/tables/CellDisplayText.h"
#include "MarkdownEngine/tables/TableDisplayModel.h"

namespace nv {
namespace {

using MarkdownStyler::ParsedTable;
using MarkdownStyler::TableAlignment;

// Pins how a table's source becomes cell texts and how displayed units lead back to source
// offsets. parseTable gives the trimmed texts, while rowCaretOffsets and tableCaretOffsets give
// the offsets of the same cells, so both sides must agree on trimming, escaped pipes and line
// ends. cellDisplayText turns break tags into line feeds and returns start and end arrays of the
// kind that sourceRange and CellDisplayUnits take. In a parse case, a nullopt expectation means
// the text is no table.
struct DisplayParseCase {
  const char* name;
  QString source;
  std::optional<ParsedTable> expected;
};

TEST(TableDisplayModel, ParsesTablesAsTheyAreDrawn) {
  constexpr TableAlignment L = TableAlignment::left;
  constexpr TableAlignment C = TableAlignment::center;
  constexpr TableAlignment R = TableAlignment::right;
  // A lone ":" both starts and ends with a colon, so it centers its column, while "abc" has none
  // and falls back to left. A delimiter row of three cells pads a one-cell header to three.
  const DisplayParseCase cases[] = {
      {"short body row padded", u"| a | b |\n|:--|--:|\n| 1 |"_qs, ParsedTable{{"a", "b"}, {L, R}, {{"1", ""}}}},
      {"long body row cut", u"a|b\n-|-\n1|2|3"_qs, ParsedTable{{"a", "b"}, {L, L}, {{"1", "2"}}}},
      {"header padded to the delimiter row", u"a\n-|-|-"_qs, ParsedTable{{"a", "", ""}, {L, L, L}, {}}},
      {"escaped pipe, other backslashes kept", u"x|y\n-|-\na \\| b|c\\*d\\"_qs,
       ParsedTable{{"x", "y"}, {L, L}, {{"a | b", "c\\*d\\"}}}},
      {"colons decide, dashes do not", u"a|b|c|d|e\n:|--:|:--|abc|:-:"_qs,
       ParsedTable{{"a", "b", "c", "d", "e"}, {C, R, L, L, C}, {}}},
      {"pipe, space, pipe and two pipes are one empty cell", u"| |\n||\n||"_qs, ParsedTable{{""}, {L}, {{""}}}},
      {"trailing escaped pipe stays in the cell", u"a\n-\nb\\|"_qs, ParsedTable{{"a"}, {L}, {{"b|"}}}},
      {"blank lines and CR LF", u"a|b\r\n\r\n  \t\r\n-|-\r\n\r\n1|2\r\n"_qs,
       ParsedTable{{"a", "b"}, {L, L}, {{"1", "2"}}}},
      {"every line terminator ends a row", u"a\u2028-\u20291\u00852\r3"_qs,
       ParsedTable{{"a"}, {L}, {{"1"}, {"2"}, {"3"}}}},
      // VT and FF end no line here, as in the syntax core's tokens.
      {"vertical tab and form feed stay in the row", u"a|b\n-|-\n1\v2|3\f4"_qs,
       ParsedTable{{"a", "b"}, {L, L}, {{"1\v2", "3\f4"}}}},
      {"one line is no table", u"a|b\n\n"_qs, std::nullopt},
  };
  for (const DisplayParseCase& c : cases) EXPECT_EQ(MarkdownStyler::parseTable(c.source), c.expected) << c.name;
}

TEST(TableDisplayModel, RowCaretsPointAtEachUnitOfTheTrimmedCell) {
  using MarkdownStyler::rowCaretOffsets;
  // The second argument is added to each offset: "a" at 2 gives 12, followed by 13 for its end.
  EXPECT_EQ(rowCaretOffsets(u"| a | bc |", 10), (MarkdownStyler::RowCarets{{12, 13}, {16, 17, 18}}));
  // The escaped pipe is one unit at its backslash.
  EXPECT_EQ(rowCaretOffsets(u"a \\| b", 0), (MarkdownStyler::RowCarets{{0, 1, 2, 4, 5, 6}}));
  // Empty cells: the caret sits on the closing pipe.
  EXPECT_EQ(rowCaretOffsets(u"| |", 0), (MarkdownStyler::RowCarets{{2}}));
  EXPECT_EQ(rowCaretOffsets(u"||", 0), (MarkdownStyler::RowCarets{{1}}));
  // The pipe at 1 ends "a", and the one at 2 closes an empty cell.
  EXPECT_EQ(rowCaretOffsets(u"a||", 0), (MarkdownStyler::RowCarets{{0, 1}, {2}}));
  EXPECT_EQ(rowCaretOffsets(u" \t ", 5), MarkdownStyler::RowCarets());
  // A backslash before anything else is two units; a last one is one.
  EXPECT_EQ(rowCaretOffsets(u"\\*|x\\", 0), (MarkdownStyler::RowCarets{{0, 1, 2}, {3, 4, 5}}));
}

TEST(TableDisplayModel, TableCaretsSkipTheDelimiterRowAndMatchTheCellTexts) {
  // CR LF counts as two units and the blank line is skipped but still counted, so the body row
  // starts at 5 + 5 + 2 = 12.
  const QString source = u"a|b\r\n-|-\r\n\r\n1|\\|2\n"_qs;
  const MarkdownStyler::TableCarets carets = MarkdownStyler::tableCaretOffsets(source);
  EXPECT_EQ(carets.header, (MarkdownStyler::RowCarets{{0, 1}, {2, 3}}));
  EXPECT_EQ(carets.rows, (QList<MarkdownStyler::RowCarets>{{{12, 13}, {14, 16, 17}}}));
  // One caret per unit of the cell text, plus its end.
  const ParsedTable table = *MarkdownStyler::parseTable(source);
  // The cell text "|2" has two units, so three carets: 14 for the backslash, 16 for "2" and 17 for
  // the end.
  EXPECT_EQ(table.rows[0][1].size() + 1, carets.rows[0][1].size());

  // A form feed inside a row gives no extra row.
  const MarkdownStyler::TableCarets fed = MarkdownStyler::tableCaretOffsets(u"a\n-\nx\fy\nz"_qs);
  EXPECT_EQ(fed.rows, (QList<MarkdownStyler::RowCarets>{{{4, 5, 6, 7}}, {{8, 9}}}));
  EXPECT_EQ(MarkdownStyler::tableCaretOffsets(u"a|b\n"_qs), MarkdownStyler::TableCarets());
}

TEST(TableDisplayModel, LineBreakTagsDisplayAsOneLineFeedSpanningTheTag) {
  using MarkdownStyler::CellDisplayText;
  EXPECT_EQ(MarkdownStyler::cellDisplayText(u"ab"_qs), (CellDisplayText{u"ab"_qs, {0, 1}, {1, 2}}));
  EXPECT_EQ(MarkdownStyler::cellDisplayText(u"a<br>b"_qs), (CellDisplayText{u"a\nb"_qs, {0, 1, 5}, {1, 5, 6}}));
  // The longer tag starts at 6 and has six characters, so its line feed covers 6..<12.
  EXPECT_EQ(MarkdownStyler::cellDisplayText(u"a<BR>b<br />"_qs),
            (CellDisplayText{u"a\nb\n"_qs, {0, 1, 5, 6}, {1, 5, 6, 12}}));
  EXPECT_EQ(MarkdownStyler::cellDisplayText(u"<bR/>"_qs), (CellDisplayText{u"\n"_qs, {0}, {5}}));
  // A tag with anything but a slash after the name is kept as text.
  EXPECT_EQ(MarkdownStyler::cellDisplayText(u"<br x>"_qs).text, u"<br x>"_qs);
}

TEST(TableDisplayModel, DisplayRangesMapToTheirSource) {
  using platform::Range;
  const QList<qsizetype> starts{0, 1, 5};
  const QList<qsizetype> ends{1, 5, 6};
  // Display unit 1 is the line feed of a tag at 1..<5; with the offset 10 that is 11, four long.
  EXPECT_EQ(MarkdownStyler::sourceRange(Range(1, 1), starts, ends, 10), Range(11, 4));
  EXPECT_EQ(MarkdownStyler::sourceRange(Range(0, 3), starts, ends, 10), Range(10, 6));
  EXPECT_EQ(MarkdownStyler::sourceRange(Range(1, 9), starts, ends, 0), Range(1, 5));  // clamped to the last end
  EXPECT_EQ(MarkdownStyler::sourceRange(Range(1, 0), starts, ends, 10), Range(11, 0));
  // Past the arrays, a position maps to itself plus the offset.
  EXPECT_EQ(MarkdownStyler::sourceRange(Range(3, 2), starts, ends, 10), Range(13, 2));
  // Without end values the range keeps its length of 2; with them it would reach the end at 6 and
  // be 5 long.
  EXPECT_EQ(MarkdownStyler::sourceRange(Range(1, 2), starts, {}, 10), Range(11, 2));
}

TEST(TableDisplayModel, UnitRecordsOnePairPerUnitOrOneForACollapsedRun) {
  CellDisplayUnits units({0, 1, 5}, {1, 5, 6});
  units.append(1, 2);
  // Three units collapse into one pair, from the first start 0 to the last end 6.
  units.appendCollapsed(0, 3);
  units.append(2, 2);  // past the arrays: its own index and one more
  units.append(0, 0);
  // A collapsed run that starts past the arrays records nothing, and neither do the empty runs
  // around it, so five pairs remain.
  units.appendCollapsed(3, 1);
  units.appendCollapsed(0, 0);
  EXPECT_EQ(units.pairs, (std::vector<CellDisplayUnits::Pair>{{1, 5}, {5, 6}, {0, 6}, {5, 6}, {3, 4}}));
}

}  // namespace
}  // namespace nv
