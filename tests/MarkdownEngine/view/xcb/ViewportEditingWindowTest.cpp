// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's whole scrolling stack on a real X server: a clamped scroll
// view over the container over the text view, with a 5000-paragraph
// document scrolled to its middle. Edits far above keep the visible text
// where it is, typing marks the run stale from the typed paragraph, and the
// background measuring settles heights without moving what is shown.
#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "MarkdownEngine/view/ClampedScrollView.h"
#include "Platform/layout/LayoutManager.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TextViewFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

class ViewportEditingWindowTest : public ::testing::Test {
 protected:
  ViewportEditingWindowTest() : scroll(new ClampedScrollView), stack(nullptr, scroll) {}

  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    test::showInWindow(stack, window, 5'000);
    if (HasFatalFailure()) return;
    scroll->scrollToPoint(QPointF(0, stack.layout().estimatedHeight().first / 2));
    scroll->reflectScrolledClipView();
    testwait::run(50);
  }

  ViewportLayout& layout() { return stack.layout(); }
  // The paragraph at the top of the viewport and where its text shows (viewport y).
  std::pair<qsizetype, qreal> topLine() {
    const qsizetype start = *layout().paragraphStartAtVisibleOffset(0);
    return {start, shownY(start)};
  }
  qreal shownY(qsizetype offset) {
    platform::LayoutManager& manager = stack.view->layoutManager();
    manager.ensureLayout(Range(offset, 0));
    return stack.view->frame().y() + manager.fragmentForLocation(offset)->layoutFragmentFrame().top() -
           scroll->clipOrigin().y();
  }

  ClampedScrollView* scroll;
  test::EditorViewStack stack;
  QMainWindow window;
};

TEST_F(ViewportEditingWindowTest, EditsAboveAndInsideTheRunKeepTheVisibleTextInPlace) {
  platform::TextStorage& storage = stack.view->textStorage();
  testshot::save(window, QStringLiteral("viewport-editing-middle.png"));

  // Background measuring settles the heights above without moving the text on screen.
  const auto [measuredTop, measuredY] = topLine();
  ASSERT_TRUE(
      testwait::until([&] { return !layout().firstUnmeasuredParagraph() && layout().buffered.empty(); }, 120'000));
  testwait::run(50);
  EXPECT_NEAR(shownY(measuredTop), measuredY, 0.5);

  // A paragraph inserted far above, programmatically.
  const auto [top, y] = topLine();
  const QString inserted = QStringLiteral("A paragraph added far above\n");
  storage.replaceCharacters(Range(layout().index.start(3), 0), inserted);
  EXPECT_FALSE(layout().isRunValid);
  EXPECT_NE(layout().pendingClipShift, 0);
  testwait::run(50);
  EXPECT_TRUE(layout().isRunValid);
  EXPECT_NEAR(shownY(top + inserted.size()), y, 0.5);

  // An attribute change above the run leaves the run and the clip alone.
  const qsizetype runStart = layout().runStart, runEnd = layout().runEnd;
  storage.addAttribute(platform::AttrKey::foregroundColor, QColor(Qt::blue), Range(10, 20));
  EXPECT_TRUE(layout().isRunValid);
  EXPECT_EQ(layout().runStart, runStart);
  EXPECT_EQ(layout().runEnd, runEnd);
  EXPECT_EQ(layout().pendingClipShift, 0);

  // Typing in a visible paragraph of the run.
  const qsizetype k = *layout().index.paragraphContaining(top + inserted.size()) + 2;
  const qsizetype start = layout().index.start(k);
  stack.view->setSelectedRange(Range(start + 4, 0));
  const qsizetype endBefore = layout().runEnd;
  QTest::keyClicks(stack.view, QStringLiteral("typed"));
  EXPECT_EQ(layout().dirtyFrom, start);
  EXPECT_EQ(layout().runEnd, endBefore + 5);
  testwait::run(50);
  EXPECT_FALSE(layout().dirtyFrom);
  EXPECT_TRUE(storage.string().mid(start + 4, 5) == QStringLiteral("typed"));
  EXPECT_NEAR(shownY(top + inserted.size()), y, 0.5);
  testshot::save(window, QStringLiteral("viewport-editing-typed.png"));
}

// Wheel turns given to the window, which finds the widget under the pointer
// as it does for a mouse wheel over the text.
TEST_F(ViewportEditingWindowTest, TheWheelScrollsWithinTheContentAndDropsAPendingRestore) {
  QWindow* handle = window.windowHandle();
  const QPointF over = stack.view->mapTo(&window, QPointF(200, 200));
  auto turn = [&](int delta) {
    QWheelEvent event(over, handle->mapToGlobal(over), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &event);
  };

  // The user's wheel wins over a restore that layout has not reached yet.
  const qreal before = scroll->clipOrigin().y();
  scroll->scheduleScrollRestore(0);
  turn(-120);
  EXPECT_FALSE(scroll->pendingRestoreY);
  testwait::run(50);
  EXPECT_GT(scroll->clipOrigin().y(), before);

  // Wheeling past the end stops at the content's end.
  scroll->scrollToPoint(QPointF(0, stack.container->contentHeight()));
  scroll->reflectScrolledClipView();
  testwait::run(50);
  for (int i = 0; i < 20; ++i) turn(-120);
  testwait::run(50);
  EXPECT_LE(scroll->clipOrigin().y(), stack.container->contentHeight() - scroll->clipBounds().height() + 0.5);
  testshot::save(window, QStringLiteral("viewport-editing-wheel-end.png"));
}

}  // namespace
}  // namespace nv
