// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>

#include "Platform/text/TextUtil.h"

using namespace nv::platform;
namespace tu = nv::platform::textutil;

namespace {

// Checks the text helpers for paragraphs, lines, words, graphemes and line breaks against offsets
// counted in UTF-16 units. The inputs mix terminators and surrogate pairs, so many expected ranges
// differ from what counting visible characters would give. Two small helpers build strings from
// UTF-16 literals and gather the callbacks of forEachParagraph into a list that can be compared at
// once.
QString u16(const char16_t* s) { return QString::fromUtf16(s); }

// Each pair holds the paragraph with its terminator, then its contents without it. The callback
// returns true so that the walk goes on to the end of the range.
std::vector<std::pair<Range, Range>> paragraphs(const QString& text, Range range) {
  std::vector<std::pair<Range, Range>> out;
  tu::forEachParagraph(text, range, [&](Range p, Range c) {
    out.emplace_back(p, c);
    return true;
  });
  return out;
}

}  // namespace

TEST(TextUtil, ParagraphAndLineTerminators) {
  // CR LF and a lone CR each end one paragraph; U+2028 ends a line only.
  const QString text = u16(u"a\r\nb\rc\u2028d\u2029e\n");
  using P = std::pair<Range, Range>;
  // The units are a=0, CR=1, LF=2, b=3, CR=4, c=5, U+2028=6, d=7, U+2029=8, e=9, LF=10. The third
  // paragraph runs over the line separator, so its contents are the three units from 5 to 7.
  EXPECT_EQ(paragraphs(text, Range(0, text.size())),
            (std::vector<P>{{Range(0, 3), Range(0, 1)},
                            {Range(3, 2), Range(3, 1)},
                            {Range(5, 4), Range(5, 3)},
                            {Range(9, 2), Range(9, 1)}}));  // no empty paragraph after the last LF
  EXPECT_EQ(paragraphs(text, Range(2, 0)), (std::vector<P>{{Range(0, 3), Range(0, 1)}}));  // the LF of CR LF
  // [4, 6) holds the CR that ends "b" and the "c" after it, so it touches two paragraphs.
  EXPECT_EQ(paragraphs(text, Range(4, 2)).size(), 2u);
  EXPECT_TRUE(paragraphs(QString(), Range(0, 0)).empty());
  // An empty range at the very end finds nothing after a terminator, but still finds the last
  // paragraph when the text has none, as "ab" shows next.
  EXPECT_TRUE(paragraphs(text, Range(text.size(), 0)).empty());
  EXPECT_EQ(paragraphs(QStringLiteral("ab"), Range(2, 0)).size(), 1u);

  EXPECT_EQ(tu::paragraphRange(text, Range(6, 0)), Range(5, 4));
  EXPECT_EQ(tu::lineRange(text, Range(6, 0)), Range(5, 2));
  EXPECT_EQ(tu::lineRange(text, Range(7, 0)), Range(7, 2));
  EXPECT_EQ(tu::lineStartEndContentsEnd(text, Range(1, 0)), (tu::LineBounds{0, 3, 1}));
  // Measured from the given offset: 2 at the CR of a CR LF, but 1 at its LF.
  EXPECT_EQ(tu::lineBreakLength(text, 1), 2);
  EXPECT_EQ(tu::lineBreakLength(text, 2), 1);
  EXPECT_EQ(tu::paragraphRange(QString(), Range(0, 0)), Range(0, 0));
}

TEST(TextUtil, DoubleClickWordRanges) {
  struct Case {
    const char16_t* text;
    qsizetype index;
    Range expected;
  };
  // Some indexes fall inside a character or a number: 4 in "pi 3.14!" is the point between digits,
  // and 3 in the emoji case is the low half of its modifier.
  const Case cases[] = {
      {u"don't stop", 1, Range(0, 5)},
      {u"foo_bar x2y", 4, Range(0, 7)},  // "_" joins
      {u"foo_bar x2y", 9, Range(8, 3)},  // digits join
      {u"foo_bar x2y", 7, Range(7, 1)},  // a space run
      {u"a  \tb", 2, Range(1, 3)},
      {u"hello, world!", 5, Range(5, 1)},  // punctuation alone
      {u"pi 3.14!", 4, Range(3, 4)},
      {u"a\U0001F600b", 2, Range(1, 2)},             // emoji: its whole surrogate pair
      {u"\U0001D400\U0001D401c d", 1, Range(0, 5)},  // letters outside the BMP
      {u"\U0001F44D\U0001F3FD!", 3, Range(0, 4)},    // emoji with a modifier: one character
      {u"\u65E5\u672C\u8A9E", 1, Range(0, 3)},
      {u"word", 4, Range(4, 0)},  // the end of the text
      {u"", 0, Range(0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tu::doubleClickWordRange(u16(c.text), c.index), c.expected)
        << QString::fromUtf16(c.text).toStdString() << " at " << c.index;
  }
}

TEST(TextUtil, HelpersNeverSplitASurrogatePair) {
  const QString text = u16(u"x\U0001F600y");
  // Offset 2 is the low half of the pair at [1, 3), so the range has to grow backwards as well.
  EXPECT_EQ(tu::composedCharacterRange(text, 2), Range(1, 2));
  EXPECT_EQ(tu::nextGraphemeBoundary(text, 1), 3);
  EXPECT_EQ(tu::previousGraphemeBoundary(text, 3), 1);
  EXPECT_EQ(tu::graphemeCount(text), 3);
  for (qsizetype b : tu::lineBreakOpportunities(u16(u"a\U0001F600\U0001F600 b"))) EXPECT_NE(b, 2);

  EXPECT_TRUE(tu::isWhitespaceOrNewline(u' '));
  EXPECT_TRUE(tu::isWhitespaceOrNewline(u'\n'));
  EXPECT_TRUE(tu::isWhitespaceOrNewline(0x2028));
  EXPECT_TRUE(tu::isWhitespaceOrNewline(0x00A0));
  EXPECT_FALSE(tu::isWhitespaceOrNewline(u'a'));
  EXPECT_FALSE(tu::isWhitespaceOrNewline(0xD83D));
  EXPECT_FALSE(tu::isWhitespaceOrNewline(0xDE00));
}

TEST(TextUtil, LineBreakOpportunitiesEndWithTheText) {
  // A break falls after the spaces, not before them: 7 follows "hello, " and 14 follows "world! ".
  // The hyphen allows one at 16, and 17 is the length of the text.
  EXPECT_EQ(tu::lineBreakOpportunities(u"hello, world! a-b"), (QList<qsizetype>{7, 14, 16, 17}));
  EXPECT_EQ(tu::lineBreakOpportunities(u"one\ntwo"), (QList<qsizetype>{4, 7}));
  EXPECT_EQ(tu::lineBreakOpportunities(u"unbreakable"), (QList<qsizetype>{11}));
  EXPECT_TRUE(tu::lineBreakOpportunities(u"").isEmpty());
  EXPECT_TRUE(tu::sameContent(u"a\r\n", QStringLiteral("a\r\n")));
  EXPECT_FALSE(tu::sameContent(u"a\n", u"a\r"));
}
