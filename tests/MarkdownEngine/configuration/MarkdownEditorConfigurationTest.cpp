// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"

namespace nv {
using HeightBehavior = MarkdownEditorConfiguration::HeightBehavior;

// Pins the values a fresh configuration starts with, what the long constructor carries over and
// what it resets, and that editing a copy leaves later defaults untouched. Two pieces of pure
// logic are checked beside it: whether a height behaviour and a scroller policy together want a
// vertical scroller, and the geometry of the centred reading column. Each test begins from its own
// defaults() value or from literal numbers, so the tests share no state and can run in any order.
TEST(MarkdownEditorConfiguration, Defaults) {
  const MarkdownEditorConfiguration c = MarkdownEditorConfiguration::defaults();
  EXPECT_EQ(c.heightBehavior, HeightBehavior::scrolls);
  EXPECT_FALSE(c.readingWidth);
  EXPECT_FALSE(c.showsHeadingFoldControls);
  EXPECT_TRUE(c.rendersTablesDuringLiveResize);
  EXPECT_EQ(c.spellChecking, SpellCheckingPolicy(true, true, true, true));
  EXPECT_FALSE(c.rawSourceMode || c.focusMode || c.typewriterMode || c.movesDoneTodosToBottom);
  EXPECT_TRUE(c.completions.isEmpty() && c.extensions.empty() && c.directives.empty());
  EXPECT_EQ(c.directiveSettings.defaultMarker, "@");
  EXPECT_EQ(c.theme, MarkdownEditorTheme::defaults());
  // Table styles are compared through their cache keys, so this check sees just those differences
  // that the key takes in.
  EXPECT_EQ(c.table.cacheKey(), TableStyle::defaults().cacheKey());
}

// Members without a constructor parameter must come out at their defaults even when the object
// supplying the arguments has them changed. Focus mode, fold controls, typewriter mode and
// completions are changed first, so a value carried over by mistake would fail the checks below.
TEST(MarkdownEditorConfiguration, InitialiserResetsTheFiveOtherMembers) {
  MarkdownEditorConfiguration source = MarkdownEditorConfiguration::defaults();
  source.focusMode = true;
  source.showsHeadingFoldControls = true;
  source.typewriterMode = true;
  source.completions.insert(QStringLiteral(";d"), {QStringLiteral("2026"), QStringLiteral("Date")});
  // The reading width is unset by default, so finding 700 in the result proves that it came
  // through the argument.
  source.readingWidth = 700;
  source.paragraph.spacingPoints = 4;
  // Arguments are matched by position alone. A parameter added to or moved in the constructor has
  // to be added or moved here at the same place.
  const MarkdownEditorConfiguration c(
      source.theme, source.services, source.markers, source.codeBlock, source.inlineCode, source.table, source.lists,
      source.taskCheckbox, source.headings, source.imageEmbed, source.blockLatex, source.inlineLatex, source.blockquote,
      source.thematicBreak, source.link, source.paragraph, source.overscroll, source.dragSelection,
      source.safeAreaInsets, source.scrollers, source.textInsets, source.readingWidth,
      source.rendersTablesDuringLiveResize, source.spellChecking, source.heightBehavior, source.rawSourceMode,
      source.extensions, source.cursorFollowsSpanInk, source.directives, source.directiveSettings);
  EXPECT_FALSE(c.focusMode || c.showsHeadingFoldControls || c.typewriterMode || c.movesDoneTodosToBottom);
  EXPECT_TRUE(c.completions.isEmpty());
  EXPECT_EQ(c.readingWidth, 700);
  EXPECT_EQ(c.paragraph, source.paragraph);
  EXPECT_EQ(c.services.wikiLinks, source.services.wikiLinks);
}

// Writes into three nested members of a copy, then asks for the defaults again. The test would
// fail if defaults() handed out state that a copy still shares.
TEST(MarkdownEditorConfiguration, CopiesLeaveTheDefaultAlone) {
  MarkdownEditorConfiguration copy = MarkdownEditorConfiguration::defaults();
  copy.theme.link = platform::Color::black();
  // This writes one element instead of assigning the whole member, so storage shared between
  // copies would show up in the fresh value.
  copy.headings.fontMultipliers[0] = 3;
  copy.directiveSettings.defaultMarker = QStringLiteral("%");
  const MarkdownEditorConfiguration fresh = MarkdownEditorConfiguration::defaults();
  EXPECT_EQ(fresh.theme, MarkdownEditorTheme::defaults());
  EXPECT_EQ(fresh.headings, HeadingStyle::defaults());
  EXPECT_EQ(fresh.directiveSettings.defaultMarker, "@");
}

// Height behaviour is decided before the policy: an editor that fits its content wants no vertical
// scroller under each policy tried, while a scrolling one wants it under all of them but hidden().
TEST(MarkdownEditorConfiguration, VerticalScrollerAndHeightHash) {
  for (const ScrollersPolicy& policy :
       {ScrollersPolicy::defaults(), ScrollersPolicy::hidden(), ScrollersPolicy::vertical(), ScrollersPolicy::both(),
        ScrollersPolicy::alwaysVisible()}) {
    EXPECT_FALSE(MarkdownEditorConfiguration::wantsVerticalScroller(HeightBehavior::fitsContent, policy));
  }
  EXPECT_FALSE(MarkdownEditorConfiguration::wantsVerticalScroller(HeightBehavior::scrolls, ScrollersPolicy::hidden()));
  for (const ScrollersPolicy& policy : {ScrollersPolicy::defaults(), ScrollersPolicy::vertical(),
                                        ScrollersPolicy::both(), ScrollersPolicy::alwaysVisible()}) {
    EXPECT_TRUE(MarkdownEditorConfiguration::wantsVerticalScroller(HeightBehavior::scrolls, policy));
  }
  EXPECT_EQ(qHash(HeightBehavior::scrolls), qHash(HeightBehavior::scrolls));
  // Hashing in general allows unequal values to collide; this line asks for more and keeps the two
  // behaviours apart.
  EXPECT_NE(qHash(HeightBehavior::scrolls), qHash(HeightBehavior::fitsContent));
}

// The column is the reading width plus the inset on both sides, limited by the view's width less
// 56, and is centred in what remains. For 700 with inset 10 in a view of 1000 that gives 720, an
// origin of (1000 - 720) / 2 = 140, and 720 - 20 = 700 for the text.
TEST(ReadingColumn, WidthAndCentring) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double readingWidth, inset, clip, container;
    // Listed as column width, origin, then the width left for text.
    ReadingColumn expected;
  };
  // In a view of 100 the limit 100 - 56 = 44 is below the floor of 2 * 10 + 160 = 180, so the
  // column is wider than the view and its origin stays at 0. With no view width, a finite reading
  // width is used as it is, while an infinite one falls back to 680.
  const Case cases[] = {
      {700, 10, 1000, 1000, {720, 140, 700}}, {700, 10, 600, 600, {544, 28, 524}},  // W - 56 wins
      {700, 10, 100, 100, {180, 0, 160}},     // 2h + 160 floor, never a negative origin
      {inf, 10, 1000, 1000, {944, 28, 924}},  // as wide as the view allows
      {700, 10, 0, 0, {720, 0, 700}},         // no width known yet
      {inf, 10, 0, 0, {680, 0, 660}},         {0, 0, 1000, 1001, {0, 500, 1}},  // text container at least 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readingColumn(c.readingWidth, c.inset, c.clip, c.container), c.expected)
        << c.readingWidth << " " << c.clip;
  }
}

}  // namespace nv
