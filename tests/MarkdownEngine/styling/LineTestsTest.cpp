// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/styling/MarkdownStyler.h"

namespace nv {
namespace {

using platform::Range;

// Chooses which of the three MarkdownStyler functions a table row is run through.
enum class LineTest { task, thematicBreak, bullet };

struct Case {
  LineTest test;
  const char16_t* text;
  // Counted in UTF-16 units from the start of the text, not of the line. It may lie past the end,
  // which the functions treat differently.
  qsizetype location;
  // Also counted from the start of the text; nullopt means the line must not match.
  std::optional<Range> expected;
};

TEST(LineTests, AnswerForTheLineHoldingTheLocation) {
  // Two rows show the difference at the end of the text: location 100 in "abc\n---" still finds
  // the last line and gives Range(4, 3), while location 10 in "- a" finds no bullet. A bullet
  // answers only from the marker up to the end of its spaces, so in "- word" 0 and 1 match and 2
  // does not.
  const Case cases[] = {
      // Task boxes: from the marker to the box, at the box's end too, not past it.
      {LineTest::task, u"- [ ] word", 0, Range(0, 5)},
      {LineTest::task, u"- [ ] word", 3, Range(0, 5)},
      {LineTest::task, u"- [ ] word", 5, Range(0, 5)},
      {LineTest::task, u"- [ ] word", 6, std::nullopt},
      {LineTest::task, u"1. [x] a", 2, Range(0, 6)},
      {LineTest::task, u"1) [x] a", 2, std::nullopt},
      {LineTest::task, u"- [x]", 1, std::nullopt},
      {LineTest::task, u"- [ ]\nnext", 1, std::nullopt},
      {LineTest::task, u"-[ ] a", 1, std::nullopt},
      {LineTest::task, u"\u2022 [ ] a", 0, Range(0, 5)},
      {LineTest::task, u"  * [X]\tb", 4, Range(2, 5)},
      {LineTest::task, u"x\n+ [ ] a", 7, Range(2, 5)},
      {LineTest::task, u"x\r\n- [ ] a", 3, Range(3, 5)},
      {LineTest::task, u"plain", 0, std::nullopt},
      // Thematic breaks: the whole line with its terminator.
      {LineTest::thematicBreak, u"---", 1, Range(0, 3)},
      {LineTest::thematicBreak, u"***\nabc", 0, Range(0, 4)},
      {LineTest::thematicBreak, u"  ___  \n", 7, Range(0, 8)},
      {LineTest::thematicBreak, u"\t*****\t", 0, Range(0, 7)},
      {LineTest::thematicBreak, u"- - -", 0, std::nullopt},
      {LineTest::thematicBreak, u"--", 0, std::nullopt},
      {LineTest::thematicBreak, u"-*-", 0, std::nullopt},
      {LineTest::thematicBreak, u"----\nabc", 6, std::nullopt},
      {LineTest::thematicBreak, u"abc\n---", 100, Range(4, 3)},
      // Bullet markers: the marker and its spaces, compared unclamped.
      {LineTest::bullet, u"- word", 0, Range(0, 2)},
      {LineTest::bullet, u"- word", 1, Range(0, 2)},
      {LineTest::bullet, u"- word", 2, std::nullopt},
      {LineTest::bullet, u"  * word", 1, std::nullopt},
      {LineTest::bullet, u"  * word", 2, Range(2, 2)},
      {LineTest::bullet, u"- [ ] task", 0, std::nullopt},
      {LineTest::bullet, u"- [X] task", 0, std::nullopt},
      {LineTest::bullet, u"-word", 0, std::nullopt},
      {LineTest::bullet, u"1. item", 0, std::nullopt},
      {LineTest::bullet, u"- a", 10, std::nullopt},
      {LineTest::bullet, u"a\u2028+\t\tb", 2, Range(2, 3)},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    // The rows share one assertion, so the trace names the row that failed; the test is printed as
    // its number in LineTest.
    SCOPED_TRACE(::testing::Message() << int(c.test) << " \"" << text.toStdString() << "\" at " << c.location);
    std::optional<Range> answer;
    switch (c.test) {
      case LineTest::task:
        answer = MarkdownStyler::taskCheckboxMatch(c.location, text);
        break;
      case LineTest::thematicBreak:
        // Despite its name this gives the range of the line, not a yes or no.
        answer = MarkdownStyler::isThematicBreakLine(c.location, text);
        break;
      case LineTest::bullet:
        answer = MarkdownStyler::bulletMarkerMatch(c.location, text);
        break;
    }
    EXPECT_EQ(answer, c.expected);
  }
}

TEST(LineTests, OrderedMarkerPatternFindsItemsAtLineStarts) {
  // Collects where group 2, the marker, starts in each match. Group 1 may hold indentation, so the
  // start of the match itself could lie earlier.
  const auto starts = [](const QString& text) {
    std::vector<qsizetype> found;
    auto it = MarkdownStyler::orderedMarkerRegex().globalMatch(text);
    while (it.hasNext()) found.push_back(it.next().capturedStart(2));
    return found;
  };
  EXPECT_EQ(starts(QStringLiteral("1) a")), std::vector<qsizetype>{0});
  EXPECT_EQ(starts(QStringLiteral("12. a")), std::vector<qsizetype>{0});
  EXPECT_TRUE(starts(QStringLiteral("1.a")).empty());
  // A numbered item with a box is left to the task test, which takes "1. [x] a" in the table
  // above.
  EXPECT_TRUE(starts(QStringLiteral("1. [ ] a")).empty());
  EXPECT_TRUE(starts(QStringLiteral("a 1. b")).empty());
  // A lone carriage return ends a line too. The second item is found at 9, after the line feed at
  // 6 and two spaces.
  EXPECT_EQ(starts(QStringLiteral("x\r2. y\n  3) z")), (std::vector<qsizetype>{2, 9}));
  // The escape takes exactly four hex digits, so the 2 and the 3 after the separators are the item
  // numbers, at 2 and 7.
  EXPECT_EQ(starts(QString::fromUtf16(u"x\u20282) y\u20293. z")), (std::vector<qsizetype>{2, 7}));
  EXPECT_TRUE(starts(QStringLiteral("x\v3. y")).empty());  // a vertical tab ends no line
  const auto bullet = MarkdownStyler::bulletMarkerRegex().match(QStringLiteral("  + item"));
  // The groups are the indentation, the marker and the space after it, in this order.
  EXPECT_EQ(bullet.captured(1), QStringLiteral("  "));
  EXPECT_EQ(bullet.captured(2), QStringLiteral("+"));
  EXPECT_EQ(bullet.captured(3), QStringLiteral(" "));
}

}  // namespace
}  // namespace nv
