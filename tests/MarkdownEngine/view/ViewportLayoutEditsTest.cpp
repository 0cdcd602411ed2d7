// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/EditorViewStack.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::Range;
using platform::TextStorage;

// A 3000-paragraph document scrolled to its middle, its run laid out there.
class ViewportLayoutEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test font set before the text is loaded, and repeated in the typing attributes, keeps the
    // line heights the same throughout the document.
    view().baseFont = platform::testing::testFont();
    view().setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, view().baseFont}});
    platform::testing::showFocused(*stack.scroll, view(), QSize(500, 600));
    stack.fitWidth();
    test::setMixedText(view(), 3'000);
    view().refreshViewportLayout();
    // Half of the estimated height is enough to get far from both ends; the run is then laid out
    // around that place.
    stack.scroll->scrollToPoint(QPointF(0, layout().index.totalHeight() / 2));
    ASSERT_TRUE(layout().isRunValid);
    // The tests below edit offsets such as 100 and the start of paragraph 5 and count on them
    // being above the run.
    ASSERT_GT(layout().runStart, 10'000);
  }
  NativeTextView& view() { return *stack.view; }
  ViewportLayout& layout() { return stack.layout(); }
  TextStorage& storage() { return view().textStorage(); }
  // Where the text at `offset` shows in the viewport (its real layout).
  qreal shownY(qsizetype offset) {
    // The fragment must be laid out before its frame can be read. The view's position is added and
    // the clip's origin taken away, so equal results mean that the text has not moved on screen.
    view().layoutManager().ensureLayout(Range(offset, 0));
    return view().frame().y() + view().layoutManager().fragmentForLocation(offset)->layoutFragmentFrame().top() -
           stack.scroll->clipOrigin().y();
  }

  test::EditorViewStack stack;
};

TEST_F(ViewportLayoutEditsTest, TypingInTheRunMarksItDirtyFromTheEditedParagraph) {
  // Three paragraphs into the run, so the dirty mark can be told apart from the run's own start.
  const qsizetype k = *layout().index.paragraphContaining(layout().runStart) + 3;
  const qsizetype start = layout().index.start(k);
  const qsizetype runEnd = layout().runEnd;
  storage().replaceCharacters(Range(start + 2, 0), QStringLiteral("abc"));
  // The mark goes to the start of the paragraph, two units before the typed text, because a
  // paragraph is laid out as a whole.
  EXPECT_EQ(layout().dirtyFrom, start);
  // The three typed characters are inside the run, so its end moves by three to keep covering the
  // same paragraphs.
  EXPECT_EQ(layout().runEnd, runEnd + 3);
  EXPECT_TRUE(layout().isRunValid);
  EXPECT_EQ(layout().index.totalLength(), storage().length());

  // At the run's end: inside it after a character of its last paragraph, outside after its terminator.
  const qsizetype end = layout().runEnd;
  // The next two steps depend on the run ending just after a line break.
  ASSERT_EQ(storage().string()[end - 1], u'\n');
  layout().dirtyFrom.reset();
  // Text typed after that break belongs to the next paragraph, so neither the dirty mark nor the
  // run's end may change.
  storage().replaceCharacters(Range(end, 0), QStringLiteral("x"));
  EXPECT_FALSE(layout().dirtyFrom);
  EXPECT_EQ(layout().runEnd, end);
  const qsizetype last = platform::textutil::paragraphRange(storage().string(), Range(end - 1, 0)).location;
  // Pulled back by one so that the run ends before the break, still inside its last paragraph.
  // Typing there now extends the run by one, back to end, and dirties that paragraph from its
  // start.
  layout().runEnd = end - 1;
  storage().replaceCharacters(Range(end - 1, 0), QStringLiteral("y"));
  EXPECT_EQ(layout().dirtyFrom, last);
  EXPECT_EQ(layout().runEnd, end);
}

TEST_F(ViewportLayoutEditsTest, EditsAboveTheRunOweTheClipTheirMoveAndKeepTheTextInPlace) {
  // The first visible paragraph is the one whose place on screen has to survive the edit.
  const qsizetype topStart = *layout().paragraphStartAtVisibleOffset(0);
  const qreal before = shownY(topStart);
  const qsizetype runStart = layout().runStart;

  // An attribute change above the run moves nothing.
  storage().addAttribute(platform::AttrKey::foregroundColor, QColor(Qt::red), Range(100, 50));
  EXPECT_TRUE(layout().isRunValid);
  EXPECT_EQ(layout().runStart, runStart);
  EXPECT_EQ(layout().pendingClipShift, 0);

  // A new paragraph far above: the run is invalid and the clip owes the estimated move.
  const qreal oldTop = *layout().estimatedTop(runStart);
  storage().replaceCharacters(Range(layout().index.start(5), 0), QStringLiteral("A new paragraph\n"));
  EXPECT_FALSE(layout().isRunValid);
  // The inserted line is 16 units long, so the old run start is now at runStart + 16. The shift
  // owed is the difference between the two estimated tops.
  EXPECT_NEAR(layout().pendingClipShift, *layout().estimatedTop(runStart + 16) - oldTop, 0.001);
  EXPECT_GT(layout().pendingClipShift, 0);
  // The refresh lays out the run again and settles the owed shift, after which the same text must
  // show within half a point of where it was.
  view().refreshViewportLayout();
  EXPECT_EQ(layout().pendingClipShift, 0);
  EXPECT_NEAR(shownY(topStart + 16), before, 0.5);
}

TEST_F(ViewportLayoutEditsTest, DeletingAFoldedHeadingDropsTheFoldAndRebuilds) {
  const ParagraphHeightIndex& index = layout().index;
  // The heading is paragraph 100 and the fold hides 101 to 109; the end of the range is the start
  // of 110.
  const HeadingFold fold{index.start(100), Range::fromBounds(index.start(101), index.start(110))};
  view().headingFolds.setSections({fold});
  layout().rebuildHeightIndex();
  ASSERT_EQ(layout().index.heights[105], 0);
  const quint64 generation = layout().generation;
  // Deletes the heading and the first hidden paragraph, so the fold no longer has a heading to
  // belong to.
  storage().replaceCharacters(Range(fold.heading, index.start(102) - fold.heading), QString());
  EXPECT_TRUE(view().headingFolds.sections.empty());
  // Exactly one rebuild, rather than one for the edit and another for the dropped fold.
  EXPECT_EQ(layout().generation, generation + 1);
  EXPECT_FALSE(layout().isRunValid);
  // Two paragraphs are gone, so the former paragraph 105, with height 0 before, is now 103 and
  // must have a height again.
  EXPECT_GT(layout().index.heights[103], 0);
  EXPECT_EQ(view().layoutManager().laidOutFragmentCount(), 0);
}

TEST_F(ViewportLayoutEditsTest, AReplacementTheOwnerHandlesLeavesTheIndexAlone) {
  const qsizetype count = layout().index.count();
  // While this is set, storage edits do not reach the index, so it still describes the old text;
  // whoever sets it has to bring the index up to date and clear it again.
  layout().ignoresStorageEdits = true;
  storage().replaceCharacters(Range(0, storage().length()), QStringLiteral("short\n"));
  layout().ignoresStorageEdits = false;
  EXPECT_EQ(layout().index.count(), count);
  EXPECT_TRUE(layout().isRunValid);
}

TEST_F(ViewportLayoutEditsTest, ReplacingTheWholeTextBuildsTheIndexOnceForTheNewText) {
  // The content height asked for while the layout takes the edit in (as a
  // shown editor's overscroll does) builds the index from the new text; the
  // edit's own report keeps it.
  QObject::connect(&view().layoutManager(), &platform::LayoutManager::usedHeightChanged, &view(),
                   [this] { layout().estimatedHeight(); });
  const quint64 generation = layout().generation;
  QString text;
  for (int i = 0; i < 2'000; ++i) text += QStringLiteral("Paragraph %1 of the new text.\n").arg(i);
  view().setString(text);
  // One step only: the request made during the edit builds the index, and the edit's report must
  // not build it a second time.
  EXPECT_EQ(layout().generation, generation + 1);
  EXPECT_EQ(layout().index.totalLength(), storage().length());
  EXPECT_EQ(layout().index.count(), 2'000);
  const std::vector<qreal> heights = layout().index.heights;
  // Builds once more from the finished text. Equal heights show that the earlier build had already
  // seen all of the new text.
  layout().rebuildHeightIndex();
  EXPECT_EQ(layout().index.heights, heights);

  // The next edit is applied to the index, not taken as built.
  const quint64 built = layout().generation;
  storage().replaceCharacters(Range(0, 0), QStringLiteral("x"));
  EXPECT_EQ(layout().generation, built);
  EXPECT_EQ(layout().index.totalLength(), storage().length());
}

TEST_F(ViewportLayoutEditsTest, ReleaseNeedsTwentyThousandCachedUnitsBeyondTheCut) {
  const qreal y = layout().runMaxT;
  // runMaxT is measured in the run, and adding slide takes it to the index's coordinates, which
  // paragraphAt expects.
  const qsizetype k = *layout().index.paragraphAt(y + layout().slide);
  // The cut is the end of the paragraph at y, so no paragraph is split, and it never goes before
  // the start of the run.
  const qsizetype cut = std::max(layout().runStart, layout().index.start(k) + layout().index.lengths[size_t(k)]);
  // The cached ends set below must stay inside the text.
  ASSERT_GT(storage().length(), cut + 20'000);
  int released = 0;
  // Counts only invalidations that start exactly at the cut, so unrelated ones do not disturb the
  // result.
  QObject::connect(&view().layoutManager(), &platform::LayoutManager::layoutInvalidated,
                   [&](Range range) { released += range.location == cut; });

  // One unit short of the limit: nothing may be released, and the cached end must stay as it was.
  layout().cachedElementsEnd = cut + 19'999;
  layout().releaseLayout(y);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(layout().cachedElementsEnd, cut + 19'999);

  // Exactly 20'000 is enough. The run is also made to end 500 units past the cut, to show that it
  // is shortened to the cut with the cache.
  layout().cachedElementsEnd = cut + 20'000;
  layout().runEnd = cut + 500;
  layout().pendingReleaseY = y;
  const qsizetype count = layout().index.count();
  // Does the release for the stored y and clears it, so the same release cannot run twice.
  layout().releasePending();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(layout().cachedElementsEnd, cut);
  EXPECT_EQ(layout().runEnd, cut);
  EXPECT_FALSE(layout().pendingReleaseY);
  EXPECT_EQ(layout().index.count(), count);  // the announced edit is the release's own
  EXPECT_TRUE(layout().isRunValid);

  // A refresh arms one release for later; a change with far layout cached releases first.
  view().refreshViewportLayout();
  EXPECT_TRUE(platform::Scheduler::instance().isPending(&layout(), QStringLiteral("releasePending")));
  // The refresh stores the y that the view itself names, and the release uses it when its turn
  // comes.
  EXPECT_EQ(layout().pendingReleaseY, view().releaseY());
  layout().cachedElementsEnd = layout().runEnd + 40'000;
  // Only asks whether the change may be made and inserts nothing, so the smaller cached end must
  // come from a release made before the text changes.
  EXPECT_TRUE(view().shouldChangeText(Range(layout().runStart, 0), QStringLiteral("x")));
  EXPECT_LT(layout().cachedElementsEnd, layout().runEnd + 40'000);
}

}  // namespace
}  // namespace nv
