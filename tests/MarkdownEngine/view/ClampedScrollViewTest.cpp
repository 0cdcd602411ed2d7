// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "MarkdownEngine/view/ClampedScrollView.h"
#include "tests/support/EditorViewStack.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

// Tests how the scroll view limits its offset, retries a saved offset until it is reached or given
// up, lets wheel events pass when it fits its content, and keeps its place over a live resize.
// show() fills the stack and waits until the whole text is measured, so content height is settled
// before a test reads it. The tests then scroll and call layout() by hand, with time taken from
// the fixture's own clock.
class ClampedScrollViewTest : public ::testing::Test {
 protected:
  ClampedScrollViewTest() : scroll(new ClampedScrollView), stack(nullptr, scroll) {
    // Time moves only when a test changes now, so a deadline can pass without sleeping.
    scroll->clock = [this] { return now; };
  }
  void show(int paragraphs) {
    NativeTextView& view = *stack.view;
    view.baseFont = platform::testing::testFont();
    view.setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, view.baseFont}});
    platform::testing::showFocused(*scroll, view, QSize(500, 600));
    stack.fitWidth();
    // Measured throughout, not only near the window, so that scrolling
    // corrects nothing by itself.
    stack.layout().measureReachUnits = qsizetype(1) << 30;
    test::setMixedText(view, paragraphs);
    view.refreshViewportLayout();
    // A failed ASSERT returns from show() only; the calling test carries on.
    ASSERT_TRUE(
        testwait::until([&] { return !stack.layout().firstUnmeasuredParagraph() && stack.layout().buffered.empty(); }));
    testwait::run(20);
  }
  qreal clipY() const { return scroll->clipOrigin().y(); }
  // The offset that puts the content's end at the clip's bottom: content 5000 high in a clip of
  // 600 gives 4400. It is negative for content shorter than the clip, so the short case expects 0
  // instead.
  qreal lastY() const { return stack.container->contentHeight() - scroll->clipBounds().height(); }
  bool wheel(int dy) {
    QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(0, dy), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    return scroll->scrollWheel(&event);
  }

  std::chrono::steady_clock::time_point now{};
  // Declared before stack because members are built in this order and stack's constructor takes
  // this pointer.
  ClampedScrollView* scroll;
  test::EditorViewStack stack;
};

TEST_F(ClampedScrollViewTest, ClampsToTheContentAndTheTopInset) {
  show(300);
  scroll->scrollToPoint(QPointF(0, 1e7));
  scroll->clampScrollOffset();
  EXPECT_EQ(clipY(), lastY());

  scroll->setContentInsets(platform::EdgeInsets{20, 0, 0, 0});
  scroll->scrollToPoint(QPointF(0, -100));
  scroll->clampScrollOffset();
  // The inset of 20 extends the range above the content, so the lowest offset is -20 rather than
  // 0.
  EXPECT_EQ(clipY(), -20);

  // Content shorter than the clip stays at the top.
  scroll->setContentInsets({});
  stack.view->setString(QStringLiteral("short\n"));
  stack.view->refreshViewportLayout();
  scroll->scrollToPoint(QPointF(0, 50));
  scroll->clampScrollOffset();
  EXPECT_EQ(clipY(), 0);
}

TEST_F(ClampedScrollViewTest, ARestoreIsRetriedOverEightLayoutsWithinASecond) {
  show(300);
  scroll->scheduleScrollRestore(200);
  scroll->layout();
  EXPECT_EQ(clipY(), 200);
  EXPECT_FALSE(scroll->pendingRestoreY);

  // Out of reach: tried on eight layouts, then given up.
  scroll->scheduleScrollRestore(1e7);
  for (int i = 0; i < 7; ++i) scroll->layout();
  EXPECT_TRUE(scroll->pendingRestoreY);
  // A failed attempt still scrolls as far as the content allows.
  EXPECT_EQ(clipY(), lastY());
  scroll->layout();
  EXPECT_FALSE(scroll->pendingRestoreY);

  // Past its deadline it is dropped without scrolling.
  scroll->scrollToPoint(QPointF(0, 0));
  scroll->scheduleScrollRestore(1e7);
  now += std::chrono::milliseconds(1001);
  scroll->layout();
  EXPECT_FALSE(scroll->pendingRestoreY);
  EXPECT_FALSE(scroll->pendingRestoreDeadline);
  // The clip was put at 0 beforehand, so an attempt made after the deadline would show here.
  EXPECT_EQ(clipY(), 0);

  // A wheel drops it at once.
  scroll->scheduleScrollRestore(1e7);
  EXPECT_TRUE(wheel(-120));
  EXPECT_FALSE(scroll->pendingRestoreY);
  EXPECT_GT(clipY(), 0);
}

TEST_F(ClampedScrollViewTest, FittingTheContentLeavesScrollingToTheAreaAround) {
  scroll->fitsContent = true;
  auto configuration = MarkdownEditorConfiguration::defaults();
  configuration.heightBehavior = MarkdownEditorConfiguration::HeightBehavior::fitsContent;
  stack.view->setConfiguration(configuration);
  show(30);
  // False means the event was not consumed, which leaves it to the surrounding area.
  EXPECT_FALSE(wheel(-120));
  EXPECT_EQ(clipY(), 0);
  scroll->scheduleScrollRestore(100);
  EXPECT_FALSE(scroll->pendingRestoreY);
  EXPECT_EQ(scroll->intrinsicContentSize(),
            QSizeF(platform::ScrollView::NoIntrinsicMetric, stack.container->contentHeight()));
  // Keeps the size comparison above from passing on an empty container.
  EXPECT_GT(stack.container->contentHeight(), 30 * 10);
}

TEST_F(ClampedScrollViewTest, ALiveResizeKeepsTheReadingPosition) {
  show(300);
  scroll->scrollToPoint(QPointF(0, 1234));
  scroll->viewWillStartLiveResize();
  EXPECT_TRUE(scroll->isLiveResizeActive);
  // Displaces the clip during the resize, so ending it must bring back the 1234 recorded at its
  // start.
  scroll->scrollToPoint(QPointF(0, 10));
  scroll->viewDidEndLiveResize();
  EXPECT_FALSE(scroll->isLiveResizeActive);
  EXPECT_EQ(clipY(), 1234);
  EXPECT_FALSE(scroll->scrollYBeforeLiveResize);
  EXPECT_FALSE(scroll->isAwaitingPostLiveResizeWidthUpdate);
}

}  // namespace
}  // namespace nv
