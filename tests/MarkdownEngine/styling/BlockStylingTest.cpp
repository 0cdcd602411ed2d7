// SPDX-License-Identifier: GPL-3.0-or-later
// Block styling: heading fonts and metrics, extension blocks and their
// fences, alone and written into a view by the incremental restyle.
#include <gtest/gtest.h>

#include <cmath>

#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/styling/SyntaxTreePasses.h"
#include "MarkdownEngine/syntax/extensions/FrontMatterExtension.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Color;
using platform::ParagraphStyle;
using platform::Range;
using namespace MarkdownASTStyler;

// The expected numbers below come from these values: 16 points is what the heading multipliers
// scale, 17 is the line that bottom spacing counts in, and 9 is the paragraph spacing left when a
// heading sets no bottom spacing.
Ctx headingCtx(const QString& text) {
  Ctx ctx;
  ctx.ns = text;
  ctx.fontName = QStringLiteral("DejaVu Sans");
  ctx.baseFont = QFont(ctx.fontName);
  ctx.baseFont.setPointSizeF(16);
  ctx.bodyLineHeight = 17;
  ctx.baseParagraphSpacing = 9;
  return ctx;
}

TEST(BlockStyling, HeadingLevelsPastTheListUseTheLastEntries) {
  const QString text = QStringLiteral("###### Six\nbody");
  Ctx ctx = headingCtx(text);
  ctx.config.headings.fontMultipliers = {2.0, 1.5, 1.25, 1.1};
  ctx.config.headings.topSpacingEm = {0.5, 0.4, 0.3, 0.2};
  ctx.config.headings.bottomSpacingLines = 1.5;
  // Six "#" and the space after them, so the marker run also covers the gap before the title.
  const Range marker(0, 7);
  AttributeRuns runs;
  styleBlock(BlockNode::heading(6, Range(0, 10), {marker}, {}), ctx.baseFont, ctx, runs);

  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].range, Range(0, 11));  // the whole line with its line feed
  EXPECT_EQ(runs[1].range, Range(0, 10));
  const auto font = runs[1].attributes.get<QFont>(AttrKey::font);
  ASSERT_TRUE(font);
  EXPECT_DOUBLE_EQ(font->pointSizeF(), 16 * 1.1);
  EXPECT_GE(font->weight(), QFont::DemiBold);
  const auto style = runs[0].attributes.get<ParagraphStyle>(AttrKey::paragraphStyle);
  ASSERT_TRUE(style);
  // Minimum and maximum are both this height, which pins the line: the natural height of the
  // enlarged font, rounded up, plus one.
  const double line = std::ceil(naturalLineHeight(*font)) + 1;
  EXPECT_EQ(style->minimumLineHeight, line);
  EXPECT_EQ(style->maximumLineHeight, line);
  EXPECT_DOUBLE_EQ(style->paragraphSpacingBefore, font->pointSizeF() * 0.2);
  EXPECT_EQ(style->paragraphSpacing, 26);  // ceil(1.5 × 17)
  EXPECT_EQ(runs[2],
            (AttributeRun{marker, {{AttrKey::foregroundColor, QVariant::fromValue(ctx.config.theme.headingMarker)}}}));

  // Without a bottom spacing the base paragraph spacing of 9 takes over. The level comes from the
  // node, so passing 1 with the same six-"#" text is enough to style a first-level heading.
  ctx.config.headings.bottomSpacingLines.reset();
  ctx.config.headings.isBold = false;
  runs.clear();
  styleBlock(BlockNode::heading(1, Range(0, 10), {marker}, {}), ctx.baseFont, ctx, runs);
  EXPECT_EQ(runs[0].attributes.get<ParagraphStyle>(AttrKey::paragraphStyle)->paragraphSpacing, 9);
  EXPECT_LT(runs[1].attributes.get<QFont>(AttrKey::font)->weight(), QFont::DemiBold);
}

TEST(BlockStyling, ExtensionContentStopsBeforeTrailingLineBreaks) {
  const QString text = QStringLiteral("@@\nabc\n\n\n");
  Ctx ctx = headingCtx(text);
  ctx.extensionsByID.insert(FrontMatterExtension::identifier(), std::make_shared<FrontMatterExtension>());
  // Past the nine characters of the text, so the caret is outside the block and the fence is drawn
  // clear.
  ctx.caret = 100;
  // The content range runs from 3 to 9 and takes in three line feeds. The muted run must end at 6,
  // right after "abc". There is no closing fence, hence no run for one.
  ExtensionBlockNode block{FrontMatterExtension::identifier(), Range(0, 9), Range(0, 3), std::nullopt, Range(3, 6), {}};
  AttributeRuns runs;
  styleExtensionBlock(block, ctx.baseFont, ctx, runs);
  // Order matters: the muted run starts at 0 and covers the fence too, so the clear run for the
  // fence has to come after it to win there.
  const AttributeRuns expected{
      {Range(0, 6), {{AttrKey::foregroundColor, QVariant::fromValue(ctx.config.theme.mutedText)}}},
      {Range(0, 3), {{AttrKey::foregroundColor, QVariant::fromValue(Color::clear())}}}};
  EXPECT_EQ(runs, expected);

  runs.clear();
  // Two fences of one line feed each, with an empty content range between them: the smallest
  // block, which must still give one run for each fence and none for content.
  ctx.ns = QStringLiteral("\n\n");
  block =
      ExtensionBlockNode{FrontMatterExtension::identifier(), Range(0, 2), Range(0, 1), Range(1, 1), Range(1, 0), {}};
  ctx.extensionsByID.clear();  // unlisted: fences only
  styleExtensionBlock(block, ctx.baseFont, ctx, runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].range, Range(1, 1));
}

class BlockStylingInView : public platform::testing::TextViewTest {
 protected:
  // Restyles the whole text as one range with the caret at the given index. The theme is kept
  // afterwards so that expected colours come from the same configuration that styled the view.
  void restyle(qsizetype caret) {
    auto configuration = MarkdownEditorConfiguration::defaults();
    configuration.extensions = test::builtInExtensions();
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 15, configuration);
    restyleRanges(*view, nullptr, {Range(0, view->string().size())}, font, style, caret, Range(caret, 0), {}, {},
                  nullptr, nullptr, nullptr, configuration);
    theme = configuration.theme;
  }
  // A character without a foreground colour gives a default Color, so a missing attribute shows up
  // as a failed comparison instead of an empty optional being read.
  Color colorAt(qsizetype i) const {
    return view->textStorage().attributesAt(i).get<Color>(AttrKey::foregroundColor).value_or(Color());
  }
  MarkdownEditorTheme theme = MarkdownEditorConfiguration::defaults().theme;
};

// Index 0 lies in the opening fence, 6 in "title", 14 in the closing fence and 20 on the "H" of
// the heading. Caret 5 is inside the front matter and 20 is outside it; only the fences change
// colour between the two, while the content stays muted.
TEST_F(BlockStylingInView, FrontMatterFencesShowOnlyWithTheCaretInside) {
  setText(QStringLiteral("---\ntitle: x\n---\n\n# Head\n"));
  restyle(5);
  EXPECT_EQ(colorAt(0), theme.mutedText);
  EXPECT_EQ(colorAt(14), theme.mutedText);
  EXPECT_EQ(colorAt(6), theme.mutedText);
  restyle(20);
  EXPECT_EQ(colorAt(0), Color::clear());
  EXPECT_EQ(colorAt(14), Color::clear());
  EXPECT_EQ(colorAt(6), theme.mutedText);
  const auto heading = view->textStorage().attributesAt(20).get<QFont>(AttrKey::font);
  ASSERT_TRUE(heading);
  EXPECT_DOUBLE_EQ(heading->pointSizeF(), 15 * HeadingStyle::defaults().fontMultiplier(1));
}

}  // namespace
}  // namespace nv
