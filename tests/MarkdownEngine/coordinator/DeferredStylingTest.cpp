// SPDX-License-Identifier: GPL-3.0-or-later
// Deferred styling: ranges follow edits, slices wait for the user to be
// idle, are paced by the batch's time budget and widened to whole blocks, and
// the viewport layout's hook styles what it is about to lay out.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::Range;
using Deferred = NativeTextViewCoordinator::DeferredStyleRanges;

// Paragraphs of 39 units and blank lines: paragraph k starts at 40k.
QString deferredTestText(int paragraphs) {
  QString text;
  for (int i = 0; i < paragraphs; ++i)
    text += QStringLiteral("Paragraph %1 with a few words in it.\n\n").arg(i, 4, 10, QChar(u'0'));
  return text;
}

TEST(DeferredStyleRangesTest, EditsMoveCutAndDropRanges) {
  struct Case {
    const char* name;
    QList<Range> before;
    qsizetype location, replaced, inserted;
    QList<Range> after;
  };
  const std::vector<Case> cases{
      {"insertion inside splits", {Range(100, 100)}, 150, 0, 10, {Range(100, 50), Range(160, 50)}},
      {"deletion over the start", {Range(100, 100)}, 90, 20, 0, {Range(90, 90)}},
      {"edit before shifts", {Range(100, 100)}, 10, 0, 5, {Range(105, 100)}},
      {"edit after keeps", {Range(100, 100)}, 300, 4, 0, {Range(100, 100)}},
      {"replacement covering drops", {Range(100, 100), Range(400, 10)}, 50, 250, 3, {Range(153, 10)}},
      {"edit at the end keeps the front", {Range(100, 100)}, 200, 0, 7, {Range(100, 100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Deferred{c.before}.adjusted(c.location, c.replaced, c.inserted).ranges, c.after);
  }

  const Deferred deferred{{Range(10, 10), Range(15, 20), Range(100, 5)}};
  EXPECT_EQ(deferred.intersections(Range(18, 90)), (QList<Range>{Range(18, 2), Range(18, 17), Range(100, 5)}));
  EXPECT_EQ(deferred.nextRange(30), Range(15, 20));
  EXPECT_EQ(deferred.nextRange(105), Range(10, 10));  // wraps around
  EXPECT_EQ(Deferred{}.nextRange(0), std::nullopt);
}

class DeferredStylingTest : public test::CoordinatorViewTest {
 protected:
  void SetUp() override {
    CoordinatorViewTest::SetUp();
    coordinator.deferredStylingIdleSeconds = [this] { return idle; };
    // Every reading of the clock moves it on by a millisecond.
    coordinator.deferredStylingClock = [this] { return clock += 0.001; };
  }
  void TearDown() override {
    platform::Scheduler::instance().cancel(&coordinator, QStringLiteral("styleDeferredSlice"));
  }

  void install(const QString& text) {
    view.setString(text);
    coordinator.parseDocument(text);
    coordinator.restyleRequests.clear();
  }
  bool slicePending() {
    return platform::Scheduler::instance().isPending(&coordinator, QStringLiteral("styleDeferredSlice"));
  }

  double idle = 10;
  double clock = 0;
};

TEST_F(DeferredStylingTest, ReplacingDropsEmptyRangesSortsAndSchedulesOnce) {
  install(deferredTestText(10));
  coordinator.replaceDeferredRanges({Range(50, 10), Range(5, 0), Range(20, 5), Range(0, -3)});
  EXPECT_EQ(coordinator.deferredStyle.ranges, (QList<Range>{Range(20, 5), Range(50, 10)}));
  coordinator.scheduleDeferredStyling(0.3);
  EXPECT_TRUE(coordinator.isDeferredStylingScheduled);
  EXPECT_TRUE(slicePending());

  coordinator.replaceDeferredRanges({});
  coordinator.isDeferredStylingScheduled = false;
  platform::Scheduler::instance().cancel(&coordinator, QStringLiteral("styleDeferredSlice"));
  coordinator.scheduleDeferredStyling(0.3);
  EXPECT_FALSE(coordinator.isDeferredStylingScheduled);
  EXPECT_FALSE(slicePending());
}

TEST_F(DeferredStylingTest, BatchStylesWholeBlockSlicesUntilItsBudgetEnds) {
  const QString text = deferredTestText(600);  // 24000 units
  install(text);
  ASSERT_EQ(view.viewportLayout().runEnd, 0);
  coordinator.replaceDeferredRanges({Range(0, 20000)});

  coordinator.styleDeferredSlice();
  // The clock moves 1 ms a reading: three slices fit into the 10 ms budget.
  ASSERT_EQ(coordinator.restyleRequests.size(), 3u);
  qsizetype expectedStart = 0;
  for (const auto& request : coordinator.restyleRequests) {
    ASSERT_EQ(request.dirtyRanges.size(), 1);
    const Range slice = request.dirtyRanges.front();
    EXPECT_EQ(slice.location, expectedStart);
    // At most 4096 units of deferred text, ending at the end of a block.
    EXPECT_GE(slice.length, 4096);
    EXPECT_LT(slice.length, 4096 + 40);
    EXPECT_TRUE(slice.end() == text.size() || text.at(slice.end() - 1) == u'\n');
    expectedStart = slice.end();
  }
  ASSERT_EQ(coordinator.deferredStyle.ranges.size(), 1);
  EXPECT_EQ(coordinator.deferredStyle.ranges.front(), Range::fromBounds(expectedStart, 20000));
  // More remains: the next slice is already asked for.
  EXPECT_TRUE(coordinator.isDeferredStylingScheduled);
  EXPECT_TRUE(slicePending());
}

TEST_F(DeferredStylingTest, NoSliceRunsWithinAThirdOfASecondOfInput) {
  install(deferredTestText(100));
  coordinator.replaceDeferredRanges({Range(0, 3000)});
  // Typing: each attempt finds the user busy and waits for the rest of the 0.3 s.
  for (double sinceKey : {0.0, 0.1, 0.29}) {
    idle = sinceKey;
    coordinator.styleDeferredSlice();
    EXPECT_TRUE(coordinator.restyleRequests.empty());
    EXPECT_TRUE(slicePending());
  }
  // The wait is exactly the rest: 0.05 s after the last check a slice runs.
  idle = 0.25;
  coordinator.styleDeferredSlice();
  idle = 10;
  EXPECT_TRUE(testwait::until([&] { return !coordinator.restyleRequests.empty(); }, 2000));
  EXPECT_TRUE(coordinator.deferredStyle.isEmpty());
}

TEST_F(DeferredStylingTest, RawSourceModeAndAMissingViewStopTheSlices) {
  install(deferredTestText(20));
  coordinator.replaceDeferredRanges({Range(0, 500)});
  MarkdownEditorConfiguration raw = coordinator.configuration();
  raw.rawSourceMode = true;
  coordinator.setConfiguration(raw);
  coordinator.styleDeferredSlice();
  EXPECT_EQ(coordinator.styleDeferredRanges(Range(0, 100)), ViewportLayout::largestOffset);
  EXPECT_TRUE(coordinator.restyleRequests.empty());
  EXPECT_FALSE(slicePending());
  EXPECT_EQ(coordinator.deferredStyle.ranges.size(), 1);  // kept for a later rebuild
}

TEST_F(DeferredStylingTest, StyleBeforeLayoutStylesTheBlocksAboutToShow) {
  const QString text = deferredTestText(200);
  install(text);
  coordinator.replaceDeferredRanges({Range(0, text.size())});
  bool stylingFlagSeen = false;
  QObject::connect(&view.textStorage(), &platform::TextStorage::didProcessEditing,
                   [&] { stylingFlagSeen = stylingFlagSeen || coordinator.isStylingBeforeLayout; });

  // [1000, 1100) lies in paragraphs 25 (1000..1039) to 27 (1080..1119).
  const qsizetype next = coordinator.styleDeferredRanges(Range(1000, 100));
  ASSERT_EQ(coordinator.restyleRequests.size(), 1u);
  EXPECT_EQ(coordinator.restyleRequests.front().dirtyRanges, QList<Range>{Range::fromBounds(1000, 1119)});
  EXPECT_TRUE(stylingFlagSeen);
  EXPECT_FALSE(coordinator.isStylingBeforeLayout);
  EXPECT_EQ(next, 1119);
  EXPECT_EQ(coordinator.deferredStyle.ranges, (QList<Range>{Range(0, 1000), Range::fromBounds(1119, text.size())}));

  // Styled text asks for nothing and answers the next deferred position.
  coordinator.restyleRequests.clear();
  EXPECT_EQ(coordinator.styleDeferredRanges(Range(1005, 50)), 1119);
  EXPECT_TRUE(coordinator.restyleRequests.empty());
  coordinator.replaceDeferredRanges({});
  EXPECT_EQ(coordinator.styleDeferredRanges(Range(0, 10)), ViewportLayout::largestOffset);
}

// A caret moved far restyles at once only what the laid-out run shows; the
// paragraphs it reaches beyond the run (the one it left, the formulas on the
// way) are styled where the viewport comes.
TEST_F(DeferredStylingTest, AFarCaretMoveLeavesWhatLiesBeyondTheRunToTheViewport) {
  QString text;
  const auto paragraph = [](int i) {
    return QStringLiteral("Formula $x_{%1}$ in paragraph.\n\n").arg(i, 4, 10, QChar(u'0'));
  };
  for (int i = 0; i < 2000; ++i) text += paragraph(i);
  const qsizetype size = paragraph(0).size();
  install(text);
  coordinator.replaceDeferredRanges({});
  view.setDelegate(&coordinator);
  // Into the first formula, then into the last one: every formula on the
  // way is a paragraph the move restyles.
  view.setSelectedRange(Range(10, 0));
  ViewportLayout& viewport = view.viewportLayout();
  viewport.runStart = 0;
  viewport.runEnd = 20 * size;
  coordinator.restyleRequests.clear();
  view.setSelectedRange(Range(1999 * size + 10, 0));
  view.setDelegate(nullptr);
  ASSERT_EQ(coordinator.restyleRequests.size(), 1u);
  EXPECT_GT(coordinator.restyleRequests.front().dirtyRanges.size(), 1000);
  const auto deferred = [&](int i) {
    return !coordinator.deferredStyle.intersections(Range(i * size + 10, 1)).isEmpty();
  };
  EXPECT_FALSE(deferred(0));
  for (const int i : {100, 1000, 1999}) EXPECT_TRUE(deferred(i)) << i;

  // The viewport comes to paragraph 1000: what it lays out is styled then.
  coordinator.restyleRequests.clear();
  coordinator.styleDeferredRanges(Range(1000 * size, size));
  EXPECT_EQ(coordinator.restyleRequests.size(), 1u);
  EXPECT_FALSE(deferred(1000));
  EXPECT_TRUE(deferred(1999));
}

TEST_F(DeferredStylingTest, IdleSlicesStopShortOfFarTextUntilTheViewportComesNear) {
  const QString text = deferredTestText(10000);  // 400,000 units
  install(text);
  ViewportLayout& viewport = view.viewportLayout();
  ASSERT_EQ(viewport.runEnd, 0);
  coordinator.replaceDeferredRanges({Range(0, text.size())});

  // Batches until one styles nothing more; then no slice is asked for.
  for (size_t styled = size_t(-1); styled != coordinator.restyleRequests.size();) {
    styled = coordinator.restyleRequests.size();
    coordinator.styleDeferredSlice();
  }
  testwait::run(50);
  EXPECT_FALSE(slicePending());
  ASSERT_EQ(coordinator.deferredStyle.ranges.size(), 1);
  const Range far = coordinator.deferredStyle.ranges.front();
  EXPECT_GE(far.location, 32 * 1024);
  EXPECT_LT(far.location, 32 * 1024 + 4096 + 40);
  EXPECT_EQ(far.end(), text.size());

  // The viewport moves into the far text: what it lays out is styled at
  // once, and idle slices start again around it.
  viewport.runStart = 380000;
  viewport.runEnd = 381000;
  coordinator.restyleRequests.clear();
  coordinator.styleDeferredRanges(Range(380000, 1000));
  EXPECT_EQ(coordinator.restyleRequests.size(), 1u);
  EXPECT_TRUE(slicePending());
  coordinator.styleDeferredSlice();
  EXPECT_GT(coordinator.restyleRequests.size(), 1u);
  for (const Range& deferred : std::as_const(coordinator.deferredStyle.ranges))
    EXPECT_FALSE(deferred.intersection(Range(381000, 4096)).length > 0) << deferred.location;
}

TEST_F(DeferredStylingTest, StorageEditsMoveTheRangesButAttributeChangesDoNot) {
  install(deferredTestText(10));
  QObject::connect(
      &view.textStorage(), &platform::TextStorage::didProcessEditing,
      [this](platform::TextStorage* storage) { coordinator.deferredStyleStorageDidProcessEditing(storage); });
  coordinator.replaceDeferredRanges({Range(100, 100)});

  view.textStorage().addAttribute(platform::AttrKey::foregroundColor, QVariant::fromValue(platform::Color::black()),
                                  Range(120, 30));
  EXPECT_EQ(coordinator.deferredStyle.ranges, QList<Range>{Range(100, 100)});

  view.textStorage().replaceCharacters(Range(150, 0), platform::AttributedString(QStringLiteral("0123456789")));
  EXPECT_EQ(coordinator.deferredStyle.ranges, (QList<Range>{Range(100, 50), Range(160, 50)}));
}

}  // namespace
}  // namespace nv
