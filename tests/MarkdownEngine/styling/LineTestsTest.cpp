#include <gtest/gtest.h>

#include "MarkdownEngine/styling/MarkdownStyler.h"

namespace nv {
namespace {

using platform::Range;

enum class Test { task, thematicBreak, bullet };

struct Case {
  Test test;
  const char16_t* text;
  qsizetype location;
  std::optional<Range> expected;
};

TEST(LineTests, AnswerForTheLineHoldingTheLocation) {
  const Case cases[] = {
      // Task boxes: from the marker to the box, at the box's end too, not past it.
      {Test::task, u"- [ ] word", 0, Range(0, 5)},
      {Test::task, u"- [ ] word", 3, Range(0, 5)},
      {Test::task, u"- [ ] word", 5, Range(0, 5)},
      {Test::task, u"- [ ] word", 6, std::nullopt},
      {Test::task, u"1. [x] a", 2, Range(0, 6)},
      {Test::task, u"1) [x] a", 2, std::nullopt},
      {Test::task, u"- [x]", 1, std::nullopt},
      {Test::task, u"- [ ]\nnext", 1, std::nullopt},
      {Test::task, u"-[ ] a", 1, std::nullopt},
      {Test::task, u"\u2022 [ ] a", 0, Range(0, 5)},
      {Test::task, u"  * [X]\tb", 4, Range(2, 5)},
      {Test::task, u"x\n+ [ ] a", 7, Range(2, 5)},
      {Test::task, u"x\r\n- [ ] a", 3, Range(3, 5)},
      {Test::task, u"plain", 0, std::nullopt},
      // Thematic breaks: the whole line with its terminator.
      {Test::thematicBreak, u"---", 1, Range(0, 3)},
      {Test::thematicBreak, u"***\nabc", 0, Range(0, 4)},
      {Test::thematicBreak, u"  ___  \n", 7, Range(0, 8)},
      {Test::thematicBreak, u"\t*****\t", 0, Range(0, 7)},
      {Test::thematicBreak, u"- - -", 0, std::nullopt},
      {Test::thematicBreak, u"--", 0, std::nullopt},
      {Test::thematicBreak, u"-*-", 0, std::nullopt},
      {Test::thematicBreak, u"----\nabc", 6, std::nullopt},
      {Test::thematicBreak, u"abc\n---", 100, Range(4, 3)},
      // Bullet markers: the marker and its spaces, compared unclamped.
      {Test::bullet, u"- word", 0, Range(0, 2)},
      {Test::bullet, u"- word", 1, Range(0, 2)},
      {Test::bullet, u"- word", 2, std::nullopt},
      {Test::bullet, u"  * word", 1, std::nullopt},
      {Test::bullet, u"  * word", 2, Range(2, 2)},
      {Test::bullet, u"- [ ] task", 0, std::nullopt},
      {Test::bullet, u"- [X] task", 0, std::nullopt},
      {Test::bullet, u"-word", 0, std::nullopt},
      {Test::bullet, u"1. item", 0, std::nullopt},
      {Test::bullet, u"- a", 10, std::nullopt},
      {Test::bullet, u"a\u2028+\t\tb", 2, Range(2, 3)},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(testing::Message() << int(c.test) << " \"" << text.toStdString() << "\" at " << c.location);
    std::optional<Range> answer;
    switch (c.test) {
      case Test::task:
        answer = MarkdownStyler::taskCheckboxMatch(c.location, text);
        break;
      case Test::thematicBreak:
        answer = MarkdownStyler::isThematicBreakLine(c.location, text);
        break;
      case Test::bullet:
        answer = MarkdownStyler::bulletMarkerMatch(c.location, text);
        break;
    }
    EXPECT_EQ(answer, c.expected);
  }
}

TEST(LineTests, OrderedMarkerPatternFindsItemsAtLineStarts) {
  const auto starts = [](const QString& text) {
    std::vector<qsizetype> found;
    auto it = MarkdownStyler::orderedMarkerRegex().globalMatch(text);
    while (it.hasNext()) found.push_back(it.next().capturedStart(2));
    return found;
  };
  EXPECT_EQ(starts(QStringLiteral("1) a")), std::vector<qsizetype>{0});
  EXPECT_EQ(starts(QStringLiteral("12. a")), std::vector<qsizetype>{0});
  EXPECT_TRUE(starts(QStringLiteral("1.a")).empty());
  EXPECT_TRUE(starts(QStringLiteral("1. [ ] a")).empty());
  EXPECT_TRUE(starts(QStringLiteral("a 1. b")).empty());
  EXPECT_EQ(starts(QStringLiteral("x\r2. y\n  3) z")), (std::vector<qsizetype>{2, 9}));
  EXPECT_EQ(starts(QString::fromUtf16(u"x\u20282) y\u20293. z")), (std::vector<qsizetype>{2, 7}));
  EXPECT_TRUE(starts(QStringLiteral("x\v3. y")).empty());  // a vertical tab ends no line
  const auto bullet = MarkdownStyler::bulletMarkerRegex().match(QStringLiteral("  + item"));
  EXPECT_EQ(bullet.captured(1), QStringLiteral("  "));
  EXPECT_EQ(bullet.captured(2), QStringLiteral("+"));
  EXPECT_EQ(bullet.captured(3), QStringLiteral(" "));
}

}  // namespace
}  // namespace nv
