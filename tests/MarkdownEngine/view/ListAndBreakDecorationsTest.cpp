// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry of the foreground decorations: thematic break rules and
// marks, and the task box beside its source.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/TaskCheckbox.h"
#include "MarkdownEngine/view/MarkdownLayoutManagerDelegate.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "Platform/layout/TextMeasure.h"
#include "Platform/textview/TextView.h"
#include "tests/support/LayoutTestSupport.h"

namespace nv {
namespace {

using platform::AttributedString;
using platform::AttrKey;
using platform::Range;
using Decoration = MarkdownTextLayoutFragment::ThematicBreakDecoration;

// Tests the places computed for thematic break rules, their marks and task boxes, without painting
// anything. breakLine() or a test sets the attributes on a text, this layout turns it into
// fragments through the Markdown delegate, and the tests ask a fragment for its geometry at a
// chosen drawing origin. Expected values are worked out separately from font metrics and the
// container width of 400.
struct DecoratedLayout : platform::test::Stack {
  MarkdownLayoutManagerDelegate delegate;
  explicit DecoratedLayout(const AttributedString& text, qreal width = 400) : Stack(text, width) {
    // Must be set before the first fragment is laid out, since fragment() expects the delegate's
    // Markdown fragments.
    manager.setDelegate(&delegate);
  }
  MarkdownTextLayoutFragment& fragment(qsizetype location) {
    // The reference cast throws std::bad_cast if the layout made another kind of fragment.
    return dynamic_cast<MarkdownTextLayoutFragment&>(laidOut(location));
  }
};

// "***" then "after", the break line carrying `mark` and `scale` when given.
AttributedString breakLine(std::optional<QString> mark = std::nullopt, std::optional<QVariant> scale = std::nullopt) {
  AttributedString text(QStringLiteral("***\nafter\n"), platform::test::body());
  // Covers the three asterisks but not the newline; "after" starts at 4.
  text.addAttribute(attr::thematicBreak(), true, Range(0, 3));
  if (mark) text.addAttribute(attr::thematicBreakMark(), *mark, Range(0, 3));
  // The scale is a QVariant so that a test can also store a value that is not a number.
  if (scale) text.addAttribute(attr::thematicBreakMarkScale(), *scale, Range(0, 3));
  return text;
}

// The middle of the fragment's first line when drawn at `origin`.
qreal lineMiddle(MarkdownTextLayoutFragment& fragment, QPointF origin) {
  const QRectF bounds = fragment.textLineFragments().front().typographicBounds();
  return origin.y() + bounds.y() + 0.5 * bounds.height();
}

TEST(ThematicBreakDecorations, ARuleSpansTheContainerOnePointThick) {
  DecoratedLayout layout(breakLine());
  MarkdownTextLayoutFragment& fragment = layout.fragment(0);
  const QPointF origin(30, 50);  // the container's left edge at 30
  const auto decorations = fragment.thematicBreakDecorations(origin);
  ASSERT_EQ(decorations.size(), 1u);
  const qreal mid = lineMiddle(fragment, origin);
  // Centred on the line's middle, so the top of the one-point rule is half a point above it. It
  // starts at the origin's 30 and is 400 wide.
  EXPECT_EQ(decorations[0].rect, QRectF(30, mid - 0.5, 400, 1));
  EXPECT_FALSE(decorations[0].mark);
  EXPECT_EQ(decorations[0].drawOrigin, QPointF(30, mid - 0.5));
  EXPECT_TRUE(layout.fragment(4).thematicBreakDecorations(origin).empty());
}

TEST(ThematicBreakDecorations, MarksAreCentredByTheirInk) {
  const QFont base = platform::TextView::defaultTextFont();  // a loose layout has no view
  DecoratedLayout layout(breakLine(QStringLiteral("§"), 2.0));
  MarkdownTextLayoutFragment& fragment = layout.fragment(0);
  const auto decorations = fragment.thematicBreakDecorations(QPointF(0, 0));
  ASSERT_EQ(decorations.size(), 1u);
  const Decoration& mark = decorations[0];
  EXPECT_EQ(mark.mark, QStringLiteral("§"));
  EXPECT_DOUBLE_EQ(mark.font.pointSizeF(), base.pointSizeF() * 2);
  // Half of the 400 container. It is the ink box that is centred, not the glyph's advance width.
  EXPECT_NEAR(mark.rect.center().x(), 200, 1e-6);
  EXPECT_NEAR(mark.rect.center().y(), lineMiddle(fragment, QPointF()), 1e-6);
  // The glyphs drawn from the origin land on the ink box.
  const QRectF ink = platform::textmeasure::inkBounds(
      AttributedString(QStringLiteral("§"), {{AttrKey::font, QVariant::fromValue(mark.font)}}), Range(0, 1));
  // The ink box is relative to the baseline while drawOrigin is the top of the text, so the ascent
  // is added to get from one to the other.
  const qreal ascent = QFontMetricsF(mark.font).ascent();
  EXPECT_NEAR(mark.drawOrigin.x() + ink.left(), mark.rect.left(), 1e-6);
  EXPECT_NEAR(mark.drawOrigin.y() + ascent + ink.top(), mark.rect.top(), 1e-6);
}

TEST(ThematicBreakDecorations, InklessMarksUseTheirTextBoxAndOddScalesCountAsOne) {
  const QFont base = platform::TextView::defaultTextFont();
  // Three spaces leave no ink to centre, and the string "large" is no usable scale, so the mark
  // keeps the base font's size.
  DecoratedLayout layout(breakLine(QStringLiteral("   "), QStringLiteral("large")));
  MarkdownTextLayoutFragment& fragment = layout.fragment(0);
  const auto decorations = fragment.thematicBreakDecorations(QPointF(0, 0));
  ASSERT_EQ(decorations.size(), 1u);
  const Decoration& mark = decorations[0];
  EXPECT_EQ(mark.font, base);
  // Without ink, the box is the text's advance by the font's natural line height.
  const QSizeF size(platform::textmeasure::advance(QStringLiteral("   "), base), naturalLineHeight(base));
  const qreal mid = lineMiddle(fragment, QPointF());
  EXPECT_NEAR(mark.rect.left(), (400 - size.width()) / 2, 1e-6);
  EXPECT_NEAR(mark.rect.top(), mid - size.height() / 2, 1e-6);
  EXPECT_NEAR(mark.rect.height(), size.height(), 1e-6);
  // Its baseline sits the font's ascent below the box's top.
  EXPECT_NEAR(mark.drawOrigin.y(), mark.rect.top(), 1e-6);
}

TEST(TaskCheckboxRect, TheBoxEndsTwoPointsLeftOfItsSource) {
  AttributedString text(QStringLiteral("- [ ] task\n"), platform::test::body());
  // The range covers the "[ ]" source, which starts at 2 after the list marker and its space.
  text.addAttribute(attr::taskCheckbox(), false, Range(2, 3));
  DecoratedLayout layout(text);
  MarkdownTextLayoutFragment& fragment = layout.fragment(0);
  // The fractional origin makes the snapping show: an unsnapped box would in general not have a
  // whole left edge.
  const QPointF origin(10.3, 20.3);
  const auto box = fragment.taskCheckboxRect(2, origin);
  const auto at = fragment.characterPoint(2, origin);
  ASSERT_TRUE(box && at);
  const QFont font = platform::TextView::defaultTextFont();
  const qreal side = taskCheckboxSide(font);
  EXPECT_EQ(box->width(), side);
  EXPECT_EQ(box->height(), side);
  // Snapped to the device pixel grid, within half a pixel of the exact place.
  const QFontMetricsF metrics(font);
  EXPECT_NEAR(box->right(), at->point.x() - 2, 0.5);
  // The point lies on the baseline, so this offset leads to the middle of the font's height:
  // ascent 12 and descent 4 put the centre 4 above the baseline.
  EXPECT_NEAR(box->center().y(), at->point.y() + (metrics.descent() - metrics.ascent()) / 2, 0.5);
  EXPECT_DOUBLE_EQ(box->left(), std::round(box->left()));  // one pixel per point here
  // Location 40 is past the 11 characters of the text, so there is no box to return.
  EXPECT_FALSE(fragment.taskCheckboxRect(40, origin));
}

}  // namespace
}  // namespace nv
