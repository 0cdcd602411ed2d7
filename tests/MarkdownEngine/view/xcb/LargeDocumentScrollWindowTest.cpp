// SPDX-License-Identifier: GPL-3.0-or-later
// A 50000-paragraph document in the editor's view stack on a real X server:
// wheel and key scrolling keep only a few windows of it laid out, and what
// is shown sits where the estimated coordinates put it.
#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QWheelEvent>

#include "Platform/layout/LayoutManager.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/TextViewFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

class LargeDocumentScrollWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    test::showInWindow(stack, window, 50'000);
  }

  void wheel(int notches) {
    QWidget* viewport = stack.scroll->viewport();
    const QPointF position(200, 200);
    for (int i = 0; i < std::abs(notches); ++i) {
      QWheelEvent event(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, notches < 0 ? 120 : -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(viewport, &event);
      testwait::turn();
    }
    // The wheel burst ends its live scroll.
    testwait::until([&] { return !stack.scroll->isLiveScrolling(); });
    testwait::run(30);
  }

  // The top visible paragraph is laid out exactly where its estimate puts it.
  void expectTopSettled() {
    ViewportLayout& layout = stack.layout();
    const qreal t = stack.scroll->clipOrigin().y() - stack.container->headerHeight;
    const qsizetype top = *layout.index.paragraphAt(std::max<qreal>(0, t));
    EXPECT_TRUE(layout.isParagraphSettled(top)) << "paragraph " << top;
  }

  test::EditorViewStack stack;
  QMainWindow window;
};

TEST_F(LargeDocumentScrollWindowTest, WheelAndKeysScrollThroughLayingOutOnlyAroundTheView) {
  platform::LayoutManager& manager = stack.view->layoutManager();
  EXPECT_LT(manager.laidOutFragmentCount(), 150);
  testshot::save(window, QStringLiteral("large-document-top.png"));

  wheel(40);
  EXPECT_GT(stack.scroll->clipOrigin().y(), 0);
  expectTopSettled();
  EXPECT_LT(manager.laidOutFragmentCount(), 300);

  // Page Down moves the caret a page and scrolls with it.
  const qreal before = stack.scroll->clipOrigin().y();
  const qsizetype shownTop = stack.layout().index.start(*stack.layout().index.paragraphAt(before + 50));
  stack.view->setSelectedRange(Range(shownTop, 0));
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(stack.view, Qt::Key_PageDown);
    testwait::turn();
  }
  testwait::run(30);
  EXPECT_GT(stack.scroll->clipOrigin().y(), before + 4 * 500);
  expectTopSettled();

  // A jump to the middle, as a scroller drag makes it, while the user scrolls live.
  stack.layout().isLiveScrolling = true;
  stack.scroll->scrollToPoint(QPointF(0, stack.layout().estimatedHeight().first / 2));
  stack.layout().setLiveScrolling(false);
  testwait::run(50);
  expectTopSettled();
  EXPECT_LT(manager.laidOutFragmentCount(), 1000);
  testshot::save(window, QStringLiteral("large-document-middle.png"));

  // Scrolling back up a little lays out the estimated paragraphs above without moving the text.
  wheel(-6);
  expectTopSettled();
  testshot::save(window, QStringLiteral("large-document-scrolled-up.png"));

  QTest::keyClick(stack.view, Qt::Key_End, Qt::ControlModifier);
  testwait::run(50);
  const qsizetype length = stack.view->textStorage().length();
  EXPECT_TRUE(stack.layout().runContains(length));
  // The caret at the end is on screen.
  const QRectF caret = stack.view->caretRectForLocation(length, platform::Affinity::downstream);
  EXPECT_TRUE(stack.view->visibleRect().contains(caret.center()));
  EXPECT_LT(manager.laidOutFragmentCount(), 1500);
  testshot::save(window, QStringLiteral("large-document-end.png"));
}

}  // namespace
}  // namespace nv
