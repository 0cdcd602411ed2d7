// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <algorithm>
#include <map>

#include "Platform/graphics/Color.h"
#include "Platform/layout/LayoutManager.h"
#include "tests/support/EditorViewStack.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::LayoutManager;
using platform::Range;

// Shows a Markdown editor in a scroll view and checks which stretch of the text, the run, is
// really laid out while all other paragraphs count by estimated or measured heights in an index.
// show() prepares text and window, then each test scrolls, edits or folds and compares the run's
// bounds with the index. Most positions pass through three systems: clip coordinates, index
// coordinates that start below the container's header, and the text view's own frame. The
// recurring rule is that replacing estimates by real heights must not move the paragraph the
// reader sees at the top.
class ViewportLayoutTest : public ::testing::Test {
 protected:
  // Configuration, font and width are set before the text goes in, and the refresh comes last, so
  // the run is built for the final settings. A count of 0 leaves the present text alone instead of
  // clearing it. Tests may call this repeatedly on one fixture.
  void show(int paragraphs, MarkdownEditorConfiguration::HeightBehavior behavior =
                                MarkdownEditorConfiguration::HeightBehavior::scrolls) {
    auto configuration = MarkdownEditorConfiguration::defaults();
    configuration.heightBehavior = behavior;
    view().setConfiguration(configuration);
    view().baseFont = platform::testing::testFont();
    view().setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, view().baseFont}});
    platform::testing::showFocused(*stack.scroll, *stack.view, QSize(500, 600));
    stack.fitWidth();
    if (paragraphs > 0) test::setMixedText(view(), paragraphs);
    view().refreshViewportLayout();
  }
  NativeTextView& view() { return *stack.view; }
  ViewportLayout& layout() { return stack.layout(); }
  LayoutManager& manager() { return view().layoutManager(); }
  qreal clipY() const { return stack.scroll->clipOrigin().y(); }
  qreal windowHeight() const { return stack.scroll->clipBounds().height(); }
  // Where paragraph k's text is on screen (viewport y): its real layout.
  qreal shownTop(qsizetype k) {
    const qsizetype start = layout().index.start(k);
    // The fragment is dereferenced unchecked below, so its layout must exist first, even for a
    // paragraph outside the run. That also means calling this can itself cause layout.
    manager().ensureLayout(Range(start, 0));
    return view().frame().y() + manager().fragmentForLocation(start)->layoutFragmentFrame().top() - clipY();
  }
  // Where paragraph k is on screen by its estimate.
  qreal estimatedShownTop(qsizetype k) { return stack.container->headerHeight + layout().index.top(k) - clipY(); }
  // The estimated bottom of the run.
  qreal runBottom() { return layout().runMaxT + layout().slide; }

  test::EditorViewStack stack;
};

TEST_F(ViewportLayoutTest, LaysOutOnlyTheVisibleWindowAndAQuarterAround) {
  show(50'000);
  const qreal h = windowHeight();
  // The limits below are worked out for this height: a quarter of 600 is 150, so at the top the
  // run has to reach at least 750.
  ASSERT_EQ(h, 600);
  ASSERT_EQ(layout().index.count(), 50'000);
  EXPECT_TRUE(layout().isRunValid);
  EXPECT_EQ(layout().runStart, 0);
  EXPECT_GE(runBottom(), h + 0.25 * h);
  EXPECT_LT(manager().laidOutFragmentCount(), 150);
  // The frame follows the estimated height and its overscroll, the container holds it.
  const qreal insets = 2 * view().textContainerInset().height();
  // The inset counts twice, for top and bottom, and the sum is rounded up, which is why this
  // comparison can be exact.
  EXPECT_EQ(view().baseContentHeight, std::ceil(insets + layout().estimatedHeight().first));
  // The slide shortens the frame, since it is the offset between the run's own coordinates and the
  // estimated ones. The tolerance of 1 absorbs rounding.
  EXPECT_NEAR(view().frame().height(),
              std::ceil(view().baseContentHeight + view().activeBottomOverscroll) - layout().slide, 1);
  EXPECT_NEAR(stack.container->frame().height(), view().frame().bottom(), 0.5);

  // A jump while scrolling live: a window and a quarter each side, no correction of the scroll.
  layout().isLiveScrolling = true;
  const qreal target = layout().index.totalHeight() / 2;
  stack.scroll->scrollToPoint(QPointF(0, target));
  EXPECT_EQ(clipY(), target);
  // Index positions leave out the header, so a clip position has to lose the header's height
  // before it is looked up.
  const qreal t = target - stack.container->headerHeight;
  EXPECT_EQ(layout().runStart, layout().index.start(*layout().index.paragraphAt(t - 0.25 * h)));
  EXPECT_GE(runBottom(), t + 1.25 * h);
  // The run ends with a whole paragraph, so it may pass its limit of t + 750; the 200 allows for
  // that overshoot but not for another window.
  EXPECT_LT(runBottom(), t + 1.25 * h + 200);
  EXPECT_LT(manager().laidOutFragmentCount(), 300);
  const qsizetype top = *layout().index.paragraphAt(t);
  EXPECT_TRUE(layout().isParagraphSettled(top));
  // The clip was not corrected, so real and estimated place can only agree if the run itself was
  // placed to match the estimate.
  EXPECT_NEAR(shownTop(top), estimatedShownTop(top), 0.01);
  layout().isLiveScrolling = false;

  // A jump that is not live keeps the paragraph at the top where its estimate showed it.
  const qreal quarter = layout().index.totalHeight() / 4;
  const qsizetype quarterTop = *layout().index.paragraphAt(quarter);
  // Taken before the scroll, because the scroll measures paragraphs and so changes the index's
  // tops.
  const qreal quarterShown = stack.container->headerHeight + layout().index.top(quarterTop) - quarter;
  stack.scroll->scrollToPoint(QPointF(0, quarter));
  EXPECT_NEAR(shownTop(quarterTop), quarterShown, 0.01);

  // Scrolling up by half a window, above the run, re-places it from two windows up; the new top paragraph stays put.
  const qreal upY = clipY() - 0.5 * h;
  const qreal upT = upY - stack.container->headerHeight;
  const qsizetype newTop = *layout().index.paragraphAt(upT);
  // If this paragraph were already settled, the scroll would not have to place the run anew and
  // the checks below would prove nothing.
  ASSERT_FALSE(layout().isParagraphSettled(newTop));
  const qreal expectedY = stack.container->headerHeight + layout().index.top(newTop) - upY;
  // Looked up in the index as it is before the scroll: with a height of 600, the paragraph 1200
  // above the new top. Afterwards the same lookup could give another paragraph.
  const qsizetype expectedStart = layout().index.start(*layout().index.paragraphAt(upT - 2 * h));
  stack.scroll->scrollToPoint(QPointF(0, upY));
  EXPECT_EQ(layout().runStart, expectedStart);
  EXPECT_NE(clipY(), upY);  // measured heights above it moved the paragraph, and the clip with it
  EXPECT_NEAR(shownTop(newTop), expectedY, 0.01);
  EXPECT_LT(manager().laidOutFragmentCount(), 500);
}

TEST_F(ViewportLayoutTest, AFarJumpAfterAnEditInTheRunLaysOutAndStylesOnlyTheTargetsWindow) {
  struct Case {
    const char* name;
    bool fromMiddle;  // else from the top
    bool toEnd;       // else to the start
  };
  // Each case calls show() again, which sets the text anew, so a run left stale by one case does
  // not carry into the next.
  for (const Case& c : {Case{"to the end from the top", false, true}, Case{"to the start from the middle", true, false},
                        Case{"to the end from the middle", true, true}}) {
    SCOPED_TRACE(c.name);
    show(20'000);
    stack.scroll->scrollToPoint(QPointF(0, c.fromMiddle ? layout().index.totalHeight() / 2 : 0));
    // An attribute change in the shown paragraphs (as the caret line's
    // restyle after a key) leaves the run stale from there.
    const qsizetype shown = layout().index.start(*layout().index.paragraphAt(clipY() + 100));
    view().textStorage().addAttribute(platform::AttrKey::foregroundColor, QVariant::fromValue(platform::Color::black()),
                                      Range(shown, 3));
    // Guards the premise: the jump has to start from a stale run, or the case would only test a
    // plain jump.
    ASSERT_TRUE(layout().dirtyFrom.has_value());
    qsizetype laidOut = 0, styled = 0;
    // The counter is captured by reference and lives for one pass of the loop, so the connection
    // must be cut before the pass ends. The same holds for the styling hook below, which is reset
    // to null.
    const QMetaObject::Connection counting =
        QObject::connect(&manager(), &LayoutManager::fragmentsLaidOut, [&](Range) { ++laidOut; });
    layout().styleBeforeLayout = [&](Range range) {
      styled += range.length;
      return ViewportLayout::largestOffset;
    };
    // The end target is the offset just past the last character, which the run must also count as
    // contained.
    const qsizetype target = c.toEnd ? view().textStorage().length() : 0;
    view().setSelectedRange(Range(target, 0));
    view().scrollRangeToVisible(Range(target, 0));
    QObject::disconnect(counting);
    layout().styleBeforeLayout = nullptr;
    EXPECT_TRUE(layout().runContains(target));
    // A few windows of paragraphs, not the tens of thousands in between.
    EXPECT_LT(laidOut, 400);
    EXPECT_LT(styled, 200'000);
    EXPECT_LT(manager().laidOutFragmentCount(), 800);
  }
}

// A jump to far text lays out the window it shows once: the run placed
// for the target covers what the view keeps laid out around it after it
// scrolls there.
TEST_F(ViewportLayoutTest, AFarJumpLaysOutEachParagraphOfItsWindowOnce) {
  for (const bool readingWidth : {false, true}) {
    SCOPED_TRACE(readingWidth ? "reading width" : "full width");
    // On the second pass the first pass's text is still there, but the configuration is back to
    // the defaults; setMixedText replaces the text below.
    show(0);
    if (readingWidth) {
      auto configuration = view().configuration();
      configuration.readingWidth = 400;
      view().setConfiguration(configuration);
      // The width is fitted again before the long text goes in. A wrap width that changed later
      // would lay paragraphs out a second time and spoil the count.
      stack.fitWidth();
    }
    test::setMixedText(view(), 20'000);
    view().refreshViewportLayout();
    ASSERT_TRUE(layout().isWrapWidthCurrent());
    // Keyed by where each laid-out range starts, so a paragraph laid out again raises its own
    // entry instead of adding a new one.
    std::map<qsizetype, int> layouts;
    const QMetaObject::Connection counting =
        QObject::connect(&manager(), &LayoutManager::fragmentsLaidOut, [&](Range range) { ++layouts[range.location]; });
    const qsizetype target = view().textStorage().length();
    view().setSelectedRange(Range(target, 0));
    view().scrollRangeToVisible(Range(target, 0));
    // Lets the event loop run so that layout put off until after the scroll is counted too, as is
    // that of the refresh that follows.
    testwait::run(50);
    view().refreshViewportLayout();
    QObject::disconnect(counting);
    // With no layouts recorded, the count of repeated ones would be 0 and the test would pass
    // without checking anything.
    ASSERT_FALSE(layouts.empty());
    const auto twice =
        std::count_if(layouts.begin(), layouts.end(), [](const auto& entry) { return entry.second > 1; });
    EXPECT_EQ(twice, 0) << layouts.size() << " paragraphs laid out";
  }
}

// A long text's heights stay estimates but near the window, wherever the
// window goes: opening it measures a few screens, not every paragraph.
TEST_F(ViewportLayoutTest, OnlyParagraphsNearTheWindowAreMeasured) {
  show(20'000);
  // A reference, so the checks after the scroll read the index as it is then, not a copy from the
  // start.
  const ParagraphHeightIndex& index = layout().index;
  // Measuring goes on across turns of the event loop. It is finished only when nothing is in
  // flight, no paragraph is waiting to be measured and no buffered results remain; one condition
  // alone could hold between two batches.
  const auto settled = [&] {
    return testwait::until(
        [&] { return !layout().inFlight && !layout().firstUnmeasuredParagraph() && layout().buffered.empty(); },
        20'000);
  };
  // Counts over a half-open range, so measured(0, 200) covers paragraphs 0 to 199 and a result of
  // 200 means all of them.
  const auto measured = [&](qsizetype from, qsizetype to) {
    return std::count(index.isMeasured.begin() + from, index.isMeasured.begin() + to, true);
  };
  const qsizetype n = index.count();
  ASSERT_TRUE(settled());
  EXPECT_EQ(measured(0, 200), 200);
  EXPECT_LT(measured(0, n), 1'000);

  // Far down, the paragraphs around the new window are measured, and what
  // lies between stays estimated.
  stack.scroll->scrollToPoint(QPointF(0, index.totalHeight() * 3 / 4));
  ASSERT_TRUE(settled());
  const qsizetype top = *index.paragraphAt(clipY() - stack.container->headerHeight);
  EXPECT_EQ(measured(top - 100, top + 100), 200);
  // With 20'000 paragraphs this is 5'000 up to 10'000, well clear of both the start and the window
  // three quarters down.
  EXPECT_EQ(measured(n / 4, n / 2), 0);
  EXPECT_LT(measured(0, n), 2'000);
}

// When the view grows with its content there is no window to limit the run, so it spans the whole
// text and no height stays an estimate.
TEST_F(ViewportLayoutTest, FittingTheContentLaysOutEveryParagraph) {
  show(400, MarkdownEditorConfiguration::HeightBehavior::fitsContent);
  EXPECT_EQ(layout().runStart, 0);
  EXPECT_EQ(layout().runEnd, view().textStorage().length());
  EXPECT_EQ(manager().laidOutFragmentCount(), 400);
  EXPECT_EQ(std::count(layout().index.isMeasured.begin(), layout().index.isMeasured.end(), true), 400);
  EXPECT_NEAR(stack.container->frame().height(), view().frame().bottom(), 0.5);
}

TEST_F(ViewportLayoutTest, ANewWrapWidthOrFontKeepsTheTopLineInItsParagraph) {
  show(50'000);
  // The fraction makes it likely that the clip's top falls inside a paragraph; the assertion below
  // confirms it. At a distance of 0, losing the distance would go unnoticed.
  stack.scroll->scrollToPoint(QPointF(0, 123'456.5));
  view().refreshViewportLayout();
  // Gives the top paragraph's start offset and how far the clip's top lies below that paragraph's
  // top. Both must survive, though the paragraph's position in the index changes with the heights
  // above it.
  const auto distanceIntoTop = [&] {
    const qreal t = clipY() - stack.container->headerHeight;
    const qsizetype k = *layout().index.paragraphAt(t);
    return std::make_pair(layout().index.start(k), t - layout().index.top(k));
  };
  const auto before = distanceIntoTop();
  ASSERT_GT(before.second, 0);

  // Resizing only makes the wrap width out of date; the refresh below brings the layout up to it
  // and restores the top line.
  stack.container->setFrameSize(QSizeF(350, stack.container->frame().height()));
  EXPECT_FALSE(layout().isWrapWidthCurrent());
  view().refreshViewportLayout();
  EXPECT_TRUE(layout().isWrapWidthCurrent());
  EXPECT_EQ(distanceIntoTop().first, before.first);
  EXPECT_NEAR(distanceIntoTop().second, before.second, 0.01);

  platform::TextStorage& storage = view().textStorage();
  storage.addAttribute(platform::AttrKey::font, test::sizedFont(21), Range(0, storage.length()));
  // A new font changes heights at an unchanged width, so the index is rebuilt explicitly here
  // before the refresh.
  layout().rebuildHeightIndexKeepingTopParagraph();
  view().refreshViewportLayout();
  EXPECT_EQ(distanceIntoTop().first, before.first);
  EXPECT_NEAR(distanceIntoTop().second, before.second, 0.01);
}

TEST_F(ViewportLayoutTest, EmptyTextKeepsAnEmptyRunAndOneTrailingLine) {
  show(0);
  // A slide planted by hand, so the check for 0 below shows that the refresh resets it and not
  // merely that it was never set.
  layout().slide = 7;
  view().refreshViewportLayout();
  EXPECT_TRUE(layout().isRunValid);
  EXPECT_EQ(layout().runStart, 0);
  EXPECT_EQ(layout().runEnd, 0);
  EXPECT_EQ(layout().slide, 0);
  const QFontMetricsF metrics(view().baseFont);
  const qreal line = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
  // An empty text has no paragraphs, so the one line the caret stands on is counted as trailing
  // height: the font's line height rounded up, plus the configured spacing.
  EXPECT_EQ(layout().index.trailingHeight, line + view().configuration().paragraph.lineHeightExtraSpacing);
  EXPECT_EQ(layout().estimatedHeight().first, layout().index.trailingHeight);
}

TEST_F(ViewportLayoutTest, TheLastParagraphsHeightLeavesTheEmptyLastLineToTheTrailingHeight) {
  show(0);
  view().setString(QStringLiteral("one\ntwo\n"));
  view().refreshViewportLayout();
  // The final line break does not open a third paragraph: "one\n" covers offsets 0 to 3 and
  // "two\n" 4 to 7, and the empty line after it belongs to the second fragment.
  ASSERT_EQ(layout().index.count(), 2);
  const platform::LayoutFragment* last = manager().fragmentForLocation(4);
  ASSERT_NE(last, nullptr);
  ASSERT_GE(last->textLineFragments().size(), 2u);
  EXPECT_TRUE(layout().index.isMeasured[1]);
  // The paragraph ends where the empty last line begins. Taking the whole fragment's height would
  // count that line twice, here and in the trailing height.
  EXPECT_EQ(layout().index.heights[1], last->textLineFragments().back().typographicBounds().top());
  EXPECT_LT(layout().index.heights[1], last->layoutFragmentFrame().height());
  EXPECT_GT(layout().index.trailingHeight, 0);

  view().setString(QStringLiteral("one\ntwo"));
  view().refreshViewportLayout();
  EXPECT_EQ(layout().index.trailingHeight, 0);
  // The fragment is looked up again because the text was replaced. Without an empty last line, its
  // full height is the paragraph's.
  EXPECT_EQ(layout().index.heights[1], manager().fragmentForLocation(4)->layoutFragmentFrame().height());
}

TEST_F(ViewportLayoutTest, AFragmentOffItsExpectedPlaceIsLaidOutOnceMore) {
  show(3'000);
  const qsizetype end = layout().runEnd;
  ASSERT_LT(end, view().textStorage().length());
  int invalidated = 0;
  // Counts only invalidations that start exactly at the old end of the run, where the next
  // fragment will be laid out.
  QObject::connect(&manager(), &LayoutManager::layoutInvalidated, [&](Range range) {
    if (range.location == end) ++invalidated;
  });
  // Moves the expected place of the next fragment by 0.02, so the place it is given no longer
  // matches and it has to be laid out again.
  layout().runMaxT += 0.02;
  layout().extendRun(layout().runMaxT + 300);
  // Exactly one: the mismatch is noticed, and the repeat is not itself repeated. The run must
  // still grow past its old end.
  EXPECT_EQ(invalidated, 1);
  EXPECT_GT(layout().runEnd, end);
}

TEST_F(ViewportLayoutTest, OffsetsInAHiddenBodyCountAsTheirHeading) {
  show(3'000);
  const ParagraphHeightIndex& index = layout().index;
  // Paragraph 2000 is the heading and the body is 2001 to 2499; the start of 2500 is the body's
  // exclusive end and stays visible.
  const HeadingFold fold{index.start(2000), Range::fromBounds(index.start(2001), index.start(2500))};
  view().headingFolds.setSections({fold});
  layout().rebuildHeightIndex();
  EXPECT_EQ(layout().index.heights[2200], 0);
  // The 499 hidden paragraphs add no height, so the first one after the body has the same top as
  // the first one in it.
  EXPECT_EQ(layout().index.top(2500), layout().index.top(2001));
  EXPECT_EQ(view().hiddenFold(index.start(2200)), fold);
  EXPECT_EQ(view().hiddenFold(index.start(2500)), std::nullopt);
  // An offset in the hidden body has no visible place of its own, so the run is expected to cover
  // the heading instead.
  layout().invalidateLayout(index.start(2200));
  EXPECT_TRUE(layout().runContains(fold.heading));

  // A body running to the end hides the end of the text too, and leaves no trailing line.
  const qsizetype length = view().textStorage().length();
  const HeadingFold last{index.start(2990), Range::fromBounds(index.start(2991), length)};
  view().headingFolds.setSections({last});
  layout().rebuildHeightIndex();
  // Unlike the end of the fold above, this exclusive end counts as hidden, because no visible
  // paragraph follows that the offset could belong to.
  EXPECT_EQ(view().hiddenFold(length), last);
  EXPECT_EQ(layout().index.heights[2999], 0);
  EXPECT_EQ(layout().index.trailingHeight, 0);
}

}  // namespace
}  // namespace nv
