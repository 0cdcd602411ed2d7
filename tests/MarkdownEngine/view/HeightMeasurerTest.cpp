// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "tests/support/EditorViewStack.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::Range;

// A view on its own (no scroll view: nothing is laid out but the batches)
// with 450 paragraphs wrapped at 400 pt.
class HeightMeasurerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.baseFont = platform::testing::testFont();
    view.setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, view.baseFont}});
    view.textContainer().setWidthTracksTextView(false);
    view.textContainer().setSize(QSizeF(400, platform::TextContainer::unlimited));
    test::setMixedText(view, 450);
    layout().measureBatchParagraphs = 200;
    layout().estimatedHeight();  // builds the index, which starts the first batch
  }
  ViewportLayout& layout() { return view.viewportLayout(); }
  const ParagraphHeightIndex& index() { return layout().index; }
  // The first paragraph of the batch in flight (after its leading context).
  qsizetype batchStart() {
    const qsizetype k = *index().paragraphContaining(layout().inFlight->location);
    return layout().inFlight->location == 0 ? k : k + 1;
  }
  // A result for paragraphs [from, to) of the batch in flight, each `height` tall.
  HeightMeasurer::Result result(qsizetype from, qsizetype to, qreal height) {
    HeightMeasurer::Result r{layout().generation, index().start(from), {}};
    for (qsizetype k = from; k < to; ++k)
      r.paragraphs.push_back({index().start(k) - r.start, index().lengths[size_t(k)], height});
    return r;
  }
  // Starts the next batch at paragraph `first`, the ones before it measured.
  void startBatchAt(qsizetype first) {
    layout().inFlight.reset();
    for (qsizetype k = 0; k < first; ++k) layout().index.setHeight(k, 10, true);
    layout().measureCursor = 0;
    layout().measureNextBatch();
    ASSERT_EQ(batchStart(), first);
  }

  NativeTextView view;
};

TEST_F(HeightMeasurerTest, MeasuresInBatchesOfTwoHundredWhatTheViewWouldLayOut) {
  // Each answered batch starts the next one.
  std::vector<qsizetype> starts;
  const qsizetype n = view.textStorage().length();
  while (layout().inFlight) {
    starts.push_back(batchStart());
    qsizetype last = *index().paragraphContaining(layout().inFlight->end() - 1);
    if (layout().inFlight->end() < n) --last;  // the trailing context paragraph
    layout().handleMeasurement(result(starts.back(), last + 1, 10));
  }
  EXPECT_EQ(starts, (std::vector<qsizetype>{0, 200, 400}));
  EXPECT_FALSE(layout().firstUnmeasuredParagraph());

  // Measured for real on the worker, from a fresh index.
  layout().rebuildHeightIndex();
  ASSERT_TRUE(testwait::until(
      [&] { return !layout().inFlight && !layout().firstUnmeasuredParagraph() && layout().buffered.empty(); }, 20'000));

  // The same heights as the view's own layout gives (its last paragraph without the empty last line).
  platform::LayoutManager& manager = view.layoutManager();
  manager.ensureLayout(manager.documentRange());
  qsizetype k = 0;
  manager.enumerateFragments(0, {}, [&](platform::LayoutFragment& fragment) {
    qreal height = fragment.layoutFragmentFrame().height();
    if (fragment.rangeInElement().end() == n) height = fragment.textLineFragments().back().typographicBounds().top();
    EXPECT_EQ(index().heights[size_t(k)], height) << "paragraph " << k;
    ++k;
    return true;
  });
  EXPECT_EQ(k, 450);
}

TEST_F(HeightMeasurerTest, EditsSinceTheCopyShiftOrDiscardTheResult) {
  platform::TextStorage& storage = view.textStorage();
  enum class Where { before, atStart, inside };
  struct Case {
    const char* name;
    Where where;
    bool discards;
  };
  for (const Case& c : {Case{"before the copy", Where::before, false}, Case{"at its start", Where::atStart, true},
                        Case{"inside it", Where::inside, true}}) {
    SCOPED_TRACE(c.name);
    startBatchAt(100);
    const HeightMeasurer::Result measured = result(100, 102, 77);
    const qsizetype paragraph100 = index().start(100);
    const qsizetype u = layout().inFlight->location;  // the leading context paragraph's start
    const qsizetype location = c.where == Where::before ? u - 5 : c.where == Where::atStart ? u : paragraph100 + 5;
    storage.replaceCharacters(Range(location, 0), QStringLiteral("xyz"));
    ASSERT_FALSE(layout().editsSinceCut.empty());
    layout().handleMeasurement(measured);
    layout().applyHeldMeasurements();
    EXPECT_TRUE(layout().editsSinceCut.empty());
    if (c.discards) {
      EXPECT_NE(index().heights[100], 77);
      // Measured again, from the edited paragraph.
      ASSERT_TRUE(layout().inFlight);
      EXPECT_EQ(batchStart(), *index().paragraphContaining(location));
    } else {
      EXPECT_EQ(index().start(100), paragraph100 + 3);
      EXPECT_EQ(index().heights[100], 77);
      EXPECT_EQ(index().heights[101], 77);
      EXPECT_TRUE(index().isMeasured[101]);
    }
    layout().rebuildHeightIndex();
  }
}

TEST_F(HeightMeasurerTest, AnEditsParagraphIsMeasuredAloneOnceTypingPauses) {
  // Everything measured, and the first batch's answer from the worker no longer awaited.
  layout().inFlight.reset();
  ++layout().generation;
  for (qsizetype k = 0; k < index().count(); ++k) layout().index.setHeight(k, 10, true);
  view.textStorage().replaceCharacters(Range(index().start(300) + 3, 0), QStringLiteral("x"));
  EXPECT_FALSE(layout().inFlight) << "measured within the key";
  ASSERT_TRUE(testwait::until([&] { return layout().inFlight.has_value(); }));
  EXPECT_EQ(batchStart(), 300);
  // The edited paragraph and the one after it, as its context; not a batch of two hundred.
  EXPECT_EQ(*index().paragraphContaining(layout().inFlight->end() - 1), 301);
}

TEST_F(HeightMeasurerTest, LiveScrollingHoldsResultsAndARebuildDropsThem) {
  startBatchAt(100);
  layout().isLiveScrolling = true;
  layout().handleMeasurement(result(100, 102, 55));
  EXPECT_EQ(layout().buffered.size(), 1u);
  EXPECT_NE(index().heights[100], 55);
  layout().setLiveScrolling(false);
  EXPECT_TRUE(layout().buffered.empty());
  EXPECT_EQ(index().heights[100], 55);

  startBatchAt(200);
  const HeightMeasurer::Result stale = result(200, 202, 66);
  layout().rebuildHeightIndex();
  layout().handleMeasurement(stale);
  layout().applyMeasurement(stale, 0);
  EXPECT_NE(index().heights[200], 66);
}

TEST_F(HeightMeasurerTest, ResultsSoonAfterAnApplicationWaitAndFollowEdits) {
  platform::TextStorage& storage = view.textStorage();
  startBatchAt(100);
  layout().handleMeasurement(result(100, 102, 41));  // none applied before: at once
  EXPECT_EQ(index().heights[100], 41);

  // The next result waits for the application due; its paragraphs count as measured.
  startBatchAt(200);
  layout().handleMeasurement(result(200, 203, 42));
  ASSERT_EQ(layout().buffered.size(), 1u);
  EXPECT_NE(index().heights[200], 42);
  EXPECT_TRUE(platform::Scheduler::instance().isPending(&layout(), QStringLiteral("applyHeldMeasurements")));
  layout().measureCursor = 0;
  EXPECT_EQ(layout().firstUnmeasuredParagraph(), 203);

  // An edit before a held result moves it; one inside another drops it, to be measured again.
  startBatchAt(300);
  layout().handleMeasurement(result(300, 302, 44));
  ASSERT_EQ(layout().buffered.size(), 2u);
  const qsizetype paragraph200 = index().start(200);
  storage.replaceCharacters(Range(index().start(150), 0), QStringLiteral("ab"));
  storage.replaceCharacters(Range(index().start(300) + 3, 0), QStringLiteral("c"));
  ASSERT_EQ(layout().buffered.size(), 1u);
  EXPECT_LE(layout().measureCursor, 300);

  // Applied together, in the text as it now is.
  layout().applyHeldMeasurements();
  EXPECT_TRUE(layout().buffered.empty());
  EXPECT_EQ(index().start(200), paragraph200 + 2);
  for (qsizetype k : {200, 201, 202}) EXPECT_EQ(index().heights[size_t(k)], 42) << k;
  EXPECT_NE(index().heights[300], 44);
}

TEST_F(HeightMeasurerTest, OnlyEntriesThatMatchAParagraphOfTheIndexApply) {
  // Entries in sequence, one whose length no longer matches, a gap, and one
  // that starts inside a paragraph.
  HeightMeasurer::Result r = result(100, 108, 33);
  r.paragraphs[2].length += 1;                   // 102: wrong length
  r.paragraphs.erase(r.paragraphs.begin() + 4);  // 104: left out
  r.paragraphs[4].offset += 1;                   // 105: not a paragraph start
  const std::vector<qreal> before(index().heights.begin() + 100, index().heights.begin() + 108);
  layout().applyMeasurement(r, 0);
  for (qsizetype k = 100; k < 108; ++k) {
    const bool applies = k != 102 && k != 104 && k != 105;
    EXPECT_EQ(index().heights[size_t(k)], applies ? 33 : before[size_t(k - 100)]) << k;
    EXPECT_EQ(index().isMeasured[size_t(k)], applies) << k;
  }
}

// Measurements above the laid-out run move it and the clip together.
TEST(HeightMeasurerStackTest, GrowthAboveTheRunMovesSlideAndClipTogether) {
  test::EditorViewStack stack;
  NativeTextView& view = *stack.view;
  view.baseFont = platform::testing::testFont();
  view.setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, view.baseFont}});
  platform::testing::showFocused(*stack.scroll, view, QSize(500, 600));
  stack.fitWidth();
  test::setMixedText(view, 3'000);
  view.refreshViewportLayout();
  ViewportLayout& layout = stack.layout();
  stack.scroll->scrollToPoint(QPointF(0, layout.index.totalHeight() / 2));
  ASSERT_TRUE(testwait::until([&] { return !layout.firstUnmeasuredParagraph() && layout.buffered.empty(); }, 20'000));
  testwait::run(20);
  ASSERT_GT(layout.runStart, layout.index.start(20));

  const ParagraphHeightIndex& index = layout.index;
  HeightMeasurer::Result grown{layout.generation, index.start(10), {}};
  for (qsizetype k = 10; k < 13; ++k)
    grown.paragraphs.push_back({index.start(k) - grown.start, index.lengths[size_t(k)], index.heights[size_t(k)] + 10});
  const qreal slide = layout.slide;
  const qreal clip = stack.scroll->clipOrigin().y();
  const qsizetype top = *layout.paragraphStartAtVisibleOffset(0);
  view.layoutManager().ensureLayout(Range(top, 0));
  const qreal shown =
      view.frame().y() + view.layoutManager().fragmentForLocation(top)->layoutFragmentFrame().top() - clip;
  layout.applyMeasurement(grown, 0);
  EXPECT_NEAR(layout.slide, slide + 30, 0.001);
  EXPECT_NEAR(stack.scroll->clipOrigin().y(), clip + 30, 0.001);
  const qreal shownAfter = view.frame().y() +
                           view.layoutManager().fragmentForLocation(top)->layoutFragmentFrame().top() -
                           stack.scroll->clipOrigin().y();
  EXPECT_NEAR(shownAfter, shown, 0.001);
}

}  // namespace
}  // namespace nv
