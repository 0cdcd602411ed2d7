// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/commands/MarkdownFormatState.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
using platform::Range;

namespace {

using FormatStateTest = nv::test::FormatCoordinatorTest;

// Starts from the default state, so a case names only what differs from it. Since whole states are
// compared, a flag that is set unexpectedly fails the case too. The parameter is a plain function
// pointer, so the lambdas passed in cannot capture anything.
MarkdownFormatState formatStateWith(void (*set)(MarkdownFormatState&)) {
  MarkdownFormatState state;
  set(state);
  return state;
}

}  // namespace

TEST_F(FormatStateTest, StateAtTheSelection) {
  // The colour is carried by the closing marker, while the opening one is the same as for a plain
  // highlight.
  const QString red = QStringLiteral("a ==red") + HighlightExtension::closingMarker(MarkdownHighlightColor::red);
  const QString table = QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\nafter");
  struct Case {
    QString text;
    Range selection;
    MarkdownFormatState state;
  };
  const Case cases[] = {
      {"a **bold** b", Range(5, 2), formatStateWith([](auto& s) { s.isBold = true; })},
      {"a ***both*** b", Range(6, 0), formatStateWith([](auto& s) { s.isBold = s.isItalic = true; })},
      {"a *it* b", Range(4, 0), formatStateWith([](auto& s) { s.isItalic = true; })},
      {"a [[Wiki]] b", Range(5, 0), {}},
      {"a [l](u) b", Range(4, 0), formatStateWith([](auto& s) { s.isLink = true; })},
      {red, Range(5, 0), formatStateWith([](auto& s) {
         s.isHighlight = true;
         s.highlightColor = MarkdownHighlightColor::red;
       })},
      {"a ==plain== b", Range(5, 0), formatStateWith([](auto& s) { s.isHighlight = true; })},
      {"a ~~gone~~ b", Range(5, 0), formatStateWith([](auto& s) { s.isStrikethrough = true; })},
      {"a `code` b", Range(4, 0), formatStateWith([](auto& s) { s.isInlineCode = true; })},
      {"```\ncode\n```\n", Range(5, 0), formatStateWith([](auto& s) { s.isCodeBlock = true; })},
      {"## Head\n- one\n- two", Range(0, 19), formatStateWith([](auto& s) { s.headingLevel = 2; })},
      {"> - a", Range(4, 0), formatStateWith([](auto& s) {
         s.isBlockquote = true;
         s.isBulletList = true;
       })},
      {"- [x] done", Range(7, 0), formatStateWith([](auto& s) { s.isTodo = true; })},
      {"12. twelve", Range(5, 0), formatStateWith([](auto& s) { s.isOrderedList = true; })},
      {table, Range(2, 0), formatStateWith([](auto& s) {
         // The caret is at the "a" of the header, so row and column are both zero. The later case
         // that starts at the same place but ends in "after" has no table position, because the
         // whole selection must lie in the table.
         s.tablePosition = MarkdownTablePosition{0, 0, 2, 2};
       })},
      {table, Range(2, 30), {}},  // leaves the table
      {"short", Range(9, 0), {}},
      // Among other blocks: the token at the caret's own block, its end included.
      {"one *it*\n\ntwo **bold**\n\nthree", Range(22, 0), formatStateWith([](auto& s) { s.isBold = true; })},
      {"one *it*\n\ntwo **bold**\n\nthree", Range(24, 0), {}},
      {"> one\n\n`a`\n\n> two", Range(14, 0), formatStateWith([](auto& s) { s.isBlockquote = true; })},
  };
  for (const Case& c : cases) {
    show(c.text);
    // The selection is handed over directly, so a case can use a range that the view would not
    // hold, such as one past the end.
    EXPECT_EQ(coordinator.formatState(c.selection, c.text), c.state) << c.text.toStdString();
  }
}

TEST_F(FormatStateTest, TableSourceLocatesTheCaretCell) {
  struct Case {
    const char16_t* text;
    qsizetype location;
    std::optional<std::pair<qsizetype, qsizetype>> cell;  // row, column
  };
  // The table runs to 31 (its trailing line break is outside it).
  const char16_t* lf = u"| a | b |\n|---|---|\n| 1 | 2 |\n\nx";
  // The header is row 0, and the delimiter line shares row 1 with the first body row, so the
  // fourth line of a table is row 2. That is the answer expected for carriage returns, for pairs
  // of carriage return and line feed, and for a line separator. If one of these did not end a row,
  // the number would come out too low.
  const Case cases[] = {
      {lf, 0, std::pair(0, 0)},                                        // before the first pipe
      {lf, 6, std::pair(0, 1)},                                        // header, second cell
      {lf, 12, std::pair(1, 0)},                                       // the delimiter line is row 1
      {lf, 26, std::pair(1, 1)},                                       // first body row
      {lf, 29, std::pair(1, 1)},                                       // the table's end still locates it
      {lf, 31, std::nullopt},                                          // the blank line below
      {u"| a \\| b | c |\n|---|---|\n| 1 | 2 |", 8, std::pair(0, 0)},  // an escaped pipe ends no cell
      // Rows end where the editor's lines end.
      {u"| a |\r| - |\r| 1 |\r| 2 |", 21, std::pair(2, 0)},
      {u"| a |\r\n| - |\r\n| 1 |\r\n| 2 |", 24, std::pair(2, 0)},
      {u"| a |\n| - |\n| 1 |\u2028| 2 |", 20, std::pair(2, 0)},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    show(text);
    const auto located = coordinator.tableSource(c.location, text);
    // Must stop the test on a mismatch, because the cell is read through both optionals below.
    ASSERT_EQ(located.has_value(), c.cell.has_value()) << text.toStdString() << " at " << c.location;
    if (!located) continue;
    EXPECT_EQ(std::pair(located->row, located->column), *c.cell) << text.toStdString() << " at " << c.location;
  }

  const QString ragged = QStringLiteral("| a |\n|---|---|\n| 1 | 2 | 3 |\n");
  show(ragged);
  const auto located = coordinator.tableSource(2, ragged);
  ASSERT_TRUE(located);
  // The range leaves out the final line break, hence one less than the size of the text.
  EXPECT_EQ(located->range, Range(0, ragged.size() - 1));
  // The widest row sets the number of columns. The last row has three cells, so the header is
  // filled up with two empty ones, although the delimiter line has only two columns. The delimiter
  // line itself is not among the rows.
  EXPECT_EQ(located->table.rows, (std::vector<QStringList>{{"a", "", ""}, {"1", "2", "3"}}));
}

TEST_F(FormatStateTest, ReportsOncePerTurnAndOnlyChanges) {
  show(QStringLiteral("**bold** plain"), Range(2, 0));
  std::vector<MarkdownFormatState> reports;
  coordinator.onFormatStateChange = [&](const MarkdownFormatState& state) { reports.push_back(state); };
  // The caret passes through plain text at 10 and ends in the bold word at 3. Four requests in one
  // turn give one report, and it shows the state when the turn runs, not the states in between.
  for (qsizetype caret : {3, 4, 10, 3}) {
    view.setSelectedRange(Range(caret, 0));
    coordinator.scheduleFormatStateReport();
  }
  testwait::turn();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].isBold);
  EXPECT_FALSE(coordinator.isFormatStateReportScheduled);

  view.setSelectedRange(Range(4, 0));  // still bold
  coordinator.scheduleFormatStateReport();
  testwait::turn();
  EXPECT_EQ(reports.size(), 1u);

  view.setSelectedRange(Range(11, 0));
  coordinator.scheduleFormatStateReport();
  testwait::turn();
  ASSERT_EQ(reports.size(), 2u);
  // Leaving the bold word is a change, so the default state is reported too and not passed over as
  // empty.
  EXPECT_EQ(reports[1], MarkdownFormatState());
}

TEST_F(FormatStateTest, NothingIsComputedWithoutACallback) {
  show(QStringLiteral("**bold**"), Range(2, 0));
  // Without a callback the request is dropped at once: nothing is scheduled, and no state is
  // stored as the last one.
  coordinator.scheduleFormatStateReport();
  EXPECT_FALSE(coordinator.isFormatStateReportScheduled);
  testwait::turn();
  // The selection change parsed the text before show() moved the generation on; no report parsed it since.
  EXPECT_NE(coordinator.cachedParseGeneration, coordinator.parseGeneration);
  EXPECT_FALSE(coordinator.lastFormatState);
}

}  // namespace nv
