// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

using namespace nv::platform;

TEST(CharacterSets, Classes) {
  // Whitespace and newlines: Zs, Zl, Zp, U+0009 to U+000D and U+0085.
  for (char32_t c :
       {U' ', U'\t', U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u00a0', U'\u2003', U'\u2028', U'\u2029', U'\u3000'}) {
    EXPECT_TRUE(charset::isWhitespaceOrNewline(c)) << int(c);
  }
  for (char32_t c : {U'a', U'\u200b', U'\u0008', char32_t(0xD800)}) EXPECT_FALSE(charset::isWhitespaceOrNewline(c));

  // Letters, marks and numbers, including combining marks and other numbers.
  for (char32_t c : {U'a', U'Z', U'é', U'\u0301', U'\u0903', U'٣', U'²', U'Ⅻ', U'中', U'\U0001D41E'}) {
    EXPECT_TRUE(charset::isAlphanumeric(c)) << int(c);
  }
  for (char32_t c : {U'_', U'-', U' ', U'😀', char32_t(0xDC00)}) EXPECT_FALSE(charset::isAlphanumeric(c));

  // Numeric type covers Han numerals, which have no digit category.
  EXPECT_EQ(charset::numericType(U'7'), charset::NumericType::decimal);
  EXPECT_EQ(charset::numericType(U'²'), charset::NumericType::digit);
  EXPECT_EQ(charset::numericType(U'三'), charset::NumericType::numeric);
  EXPECT_EQ(charset::numericType(U'x'), charset::NumericType::none);
}

TEST(TextUtil, LineAndParagraphRanges) {
  const QString text = QStringLiteral("ab\r\ncd\u2028ef\u0085gh\ni\u2029j\vk\fl\rm");
  // Lines: "ab\r\n" "cd\u2028" "ef\u0085" "gh\n" "i\u2029" "j\vk\fl\r" "m"
  struct Case {
    Range query;
    Range line;
    Range paragraph;
  };
  const Case cases[] = {
      {{0, 0}, {0, 4}, {0, 4}},    {{3, 0}, {0, 4}, {0, 4}},  // the LF of CR LF stays on its line
      {{2, 0}, {0, 4}, {0, 4}},    {{4, 0}, {4, 3}, {4, 9}},  // U+2028 and U+0085 only end lines
      {{8, 1}, {7, 3}, {4, 9}},    {{10, 0}, {10, 3}, {4, 9}},  {{13, 0}, {13, 2}, {13, 2}},
      {{15, 3}, {15, 6}, {15, 6}},  // U+000B and U+000C end nothing
      {{21, 0}, {21, 1}, {21, 1}}, {{22, 0}, {21, 1}, {21, 1}}, {{1, 5}, {0, 7}, {0, 13}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textutil::lineRange(text, c.query), c.line) << c.query.location;
    EXPECT_EQ(textutil::paragraphRange(text, c.query), c.paragraph) << c.query.location;
  }
  const auto bounds = textutil::lineStartEndContentsEnd(text, {1, 0});
  EXPECT_EQ(bounds, (textutil::LineBounds{0, 4, 2}));
  EXPECT_EQ(textutil::lineRange(u"", {0, 0}), Range(0, 0));
  EXPECT_EQ(textutil::lineRange(u"a\n", {2, 0}), Range(2, 0));
}

TEST(TextUtil, Graphemes) {
  const QString text = QStringLiteral("a\r\ne\u0301😀🇩🇪");
  EXPECT_EQ(textutil::composedCharacterRange(text, 1), Range(1, 2));
  EXPECT_EQ(textutil::composedCharacterRange(text, 2), Range(1, 2));
  EXPECT_EQ(textutil::composedCharacterRange(text, 4), Range(3, 2));
  EXPECT_EQ(textutil::composedCharacterRange(text, 6), Range(5, 2));
  EXPECT_EQ(textutil::composedCharacterRange(text, 8), Range(7, 4));
  EXPECT_EQ(textutil::graphemeCount(text), 5);
  EXPECT_EQ(textutil::graphemeBoundaries(text), (std::vector<qsizetype>{0, 1, 3, 5, 7, 11}));
  EXPECT_EQ(textutil::graphemeBoundaries(u""), std::vector<qsizetype>{0});
  EXPECT_EQ(textutil::nextGraphemeBoundary(text, 1), 3);
  EXPECT_EQ(textutil::previousGraphemeBoundary(text, 11), 7);
  EXPECT_EQ(textutil::nextGraphemeBoundary(text, 11), 11);
  EXPECT_EQ(textutil::previousGraphemeBoundary(text, 0), 0);
  EXPECT_EQ(textutil::previousGraphemeBoundary(text, 6), 5);  // inside the emoji
  EXPECT_EQ(textutil::previousGraphemeBoundary(text, 3), 1);  // before CR LF
  EXPECT_EQ(textutil::nextGraphemeBoundary(text, 6), 7);
}
