// SPDX-License-Identifier: GPL-3.0-or-later
// Scene windows in frames on a real X server: a tab group shown as a tab bar
// with an add-tab button, a tab dragged by a real press, moves and release,
// a click on another tab, and a tab moved out into a frame of its own.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/WindowScreenshot.h"

namespace nv::platform {
namespace {

class SceneWindowFrameTest : public nv::testing::SceneWindowTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
  SceneWindow* page(const QString& title) {
    SceneWindow* window = make(title);
    auto* label = new QLabel(QStringLiteral("The page of ") + title);
    label->setAlignment(Qt::AlignCenter);
    window->setContentWidget(label);
    window->toolBar()->addAction(QStringLiteral("Sidebar"));
    return window;
  }
};

TEST_F(SceneWindowFrameTest, TabGroupOnScreen) {
  WindowFrame::setNewTabHandler([](SceneWindow*) {});
  SceneWindow* a = page(QStringLiteral("Notes"));
  SceneWindow* b = page(QStringLiteral("Drafts"));
  SceneWindow* c = page(QStringLiteral("Archive"));
  c->setSubtitle(QStringLiteral("3 documents"));
  a->frame()->setGeometry(60, 60, 640, 360);
  WindowTabGroup::addTabbedWindow(*a, *b, WindowTabGroup::Ordering::above);
  WindowTabGroup::addTabbedWindow(*b, *c, WindowTabGroup::Ordering::above);
  WindowFrame* frame = a->frame();
  ASSERT_TRUE(activate(*c));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  EXPECT_EQ(WindowEnvironment::shared().keyWindow(), c);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Archive — 3 documents"));
  testshot::save(*frame, QStringLiteral("scene-window-tab-group.png"));

  // Drag "Archive" to the front.
  QTabBar* bar = frame->tabBar();
  const QPoint from = bar->tabRect(2).center();
  const QPoint to(bar->tabRect(0).left() + 4, from.y());
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 12; ++step) QTest::mouseMove(bar, from + (to - from) * step / 12, 10);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
  testwait::run(300);  // the dropped tab settles
  EXPECT_EQ(a->tabGroup()->windows(), (QList<TabbedWindow*>{c, a, b}));

  // A click on "Drafts" selects it in the frame and in the group.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  EXPECT_EQ(a->tabGroup()->selectedWindow(), b);
  EXPECT_EQ(frame->selectedPage(), b);
  EXPECT_EQ(WindowEnvironment::shared().keyWindow(), b);
  testshot::save(*frame, QStringLiteral("scene-window-tab-dragged.png"));

  WindowFrame::moveTabToNewWindow(*b);
  ASSERT_TRUE(testwait::until([&] { return b->frame()->isVisible(); })) << "shown on the next turn";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(b->frame()));
  EXPECT_EQ(b->frame()->geometry(), frame->geometry());
  b->frame()->move(frame->x() + 80, frame->y() + 80);
  ASSERT_TRUE(activate(*b));
  testshot::save(*b->frame(), QStringLiteral("scene-window-moved-out.png"));
  EXPECT_EQ(frame->pages().size(), 2);
}

}  // namespace
}  // namespace nv::platform
