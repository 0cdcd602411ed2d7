// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MarkdownEngine/syntax/theme/ElementStyles.h"

namespace nv {

// Levels outside the list are clamped to its ends, not rejected: 0 and -3 answer 2.0 as level 1
// does, 7 and 100 answer 0.67 as level 6 does. The spacing lookup clamps in the same way.
TEST(HeadingStyle, LookupsClampTheLevel) {
  const HeadingStyle style = HeadingStyle::defaults();
  const std::pair<qint64, double> multipliers[] = {{0, 2.0},  {-3, 2.0}, {1, 2.0},   {3, 1.17},
                                                   {6, 0.67}, {7, 0.67}, {100, 0.67}};
  for (const auto& [level, expected] : multipliers) EXPECT_EQ(style.fontMultiplier(level), expected) << level;
  EXPECT_EQ(style.topSpacingEmFor(0), 0.35);
  EXPECT_EQ(style.topSpacingEmFor(100), 0.1);
}

// With no entries there is no end to clamp to, so the lookups answer values that change nothing: a
// factor of 1.0 and a spacing of 0.0, for levels inside and outside the usual range.
TEST(HeadingStyle, EmptyListsAnswerNeutralValues) {
  HeadingStyle style;
  style.fontMultipliers.clear();
  style.topSpacingEm.clear();
  for (qint64 level : {qint64(-1), qint64(0), qint64(1), qint64(7)}) {
    EXPECT_EQ(style.fontMultiplier(level), 1.0);
    EXPECT_EQ(style.topSpacingEmFor(level), 0.0);
  }
}

TEST(ParagraphStyle, Metrics) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::optional<double> lineHeightFactor;
    std::optional<double> spacingPoints;
    double natural;
    double fontSize;
    ParagraphStyle::Metrics expected;
  };
  // The expected pair is line height, then spacing. A set factor scales the font size, not the
  // natural height: 1.5 * 15 = 22.5 gives 23, where 1.5 * 20 would give 30. A spacing of -0.0
  // counts as zero, since it is not below 0, but -1, infinity and NaN are treated as unset and
  // give the same 6 or 7 as std::nullopt.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 17.3, 13, {20, 6}},
      {std::nullopt, std::nullopt, 20, 13, {22, 6}},
      {1.5, std::nullopt, 20, 15, {23, 7}},
      {std::nullopt, 4.0, 20, 13, {22, 4}},
      {1.5, 4.0, 20, 15, {23, 4}},
      {std::nullopt, -0.0, 20, 13, {22, 0}},
      {std::nullopt, -1.0, 20, 13, {22, 6}},
      {std::nullopt, inf, 20, 13, {22, 6}},
      {std::nullopt, nan, 20, 13, {22, 6}},
      {1.5, -1.0, 20, 15, {23, 7}},
  };
  for (const Case& c : cases) {
    ParagraphStyle style;
    style.lineHeightFactor = c.lineHeightFactor;
    style.spacingPoints = c.spacingPoints;
    EXPECT_EQ(style.metrics(c.natural, c.fontSize), c.expected) << c.natural << " " << c.fontSize;
  }
}

TEST(TableStyle, CacheKey) {
  TableStyle style = TableStyle::defaults();
  // The whole string is compared, so the order of the parts and their number format are fixed too.
  // The sixth part stands for headerRuleAlpha and reads -1.0 until one is set.
  EXPECT_EQ(style.cacheKey(), "12.0,6.0,true,true,0.5,-1.0,0.08");
  style.headerRuleAlpha = 0.25;
  EXPECT_EQ(style.cacheKey(), "12.0,6.0,true,true,0.5,0.25,0.08");
  style.showsOuterBorder = false;
  EXPECT_EQ(style.cacheKey(), "12.0,6.0,false,true,0.5,0.25,0.08");
}

TEST(ElementStyles, EqualityIsFieldByField) {
  HeadingStyle h1, h2;
  h2.fontMultipliers[2] = 1.2;
  EXPECT_NE(h1, h2);

  ParagraphStyle p1, p2;
  p2.lineHeightFactor = 1.0;
  EXPECT_NE(p1, p2);

  TableStyle t;
  // NaN is unequal to itself, so a style that holds one does not even equal itself. Code that
  // compares styles to detect a change would see one each time.
  t.ruleAlpha = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(t == t);
  EXPECT_EQ(TableStyle::defaults(), TableStyle());

  EXPECT_EQ(CodeBlockStyle(0.85, 2, 12, 0, std::nullopt), CodeBlockStyle::defaults());
  EXPECT_NE(CodeBlockStyle(0.85, 2, 12, 0, QStringLiteral("Menlo")), CodeBlockStyle::defaults());
}

TEST(ThematicBreakStyle, MarksClampTheirScale) {
  EXPECT_EQ(ThematicBreakStyle::Mark("~", 0).scale, 0.01);
  // NaN fails every ordered comparison, so a clamp has to be written so that NaN also ends at the
  // lower bound of 0.01.
  EXPECT_EQ(ThematicBreakStyle::Mark("~", std::numeric_limits<double>::quiet_NaN()).scale, 0.01);
  EXPECT_EQ(ThematicBreakStyle::Mark("~", 2.5).scale, 2.5);
  // Copy initialisation from a literal compiles only while the constructor is not explicit and its
  // scale has a default.
  const ThematicBreakStyle::Mark literal = "***";
  EXPECT_EQ(literal.text, "***");
  EXPECT_EQ(literal.scale, 1.0);

  const ThematicBreakStyle style = ThematicBreakStyle::defaults();
  EXPECT_FALSE(style.dashMark || style.asteriskMark || style.underscoreMark);
}

}  // namespace nv
