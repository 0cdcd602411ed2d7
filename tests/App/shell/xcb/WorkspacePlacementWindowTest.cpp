// SPDX-License-Identifier: GPL-3.0-or-later
// A workspace window opened from another one, on a real X server: it
// becomes the tab right after its source in the source's frame, and closing
// it with a click on its tab's close button shuts its session down.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

class WorkspacePlacementWindowTest : public nv::testing::WorkspaceWindowsTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    WorkspaceWindowsTest::SetUp();
  }
  static void label(platform::SceneWindow& window, const QString& text) {
    auto* shown = new QLabel(text);
    shown->setAlignment(Qt::AlignCenter);
    window.setContentWidget(shown);
  }
};

TEST_F(WorkspacePlacementWindowTest, DocumentOpenedInANewTabIsTheTabAfterItsSource) {
  const QString ws = folder(QStringLiteral("Notes"));
  const QString a = file(QStringLiteral("Notes/a.md"), "# A\n");
  const QString b = file(QStringLiteral("Notes/b.md"), "# B\n");
  installWindowOpener();
  WorkspaceWindows::openFolder(ws, a);
  ASSERT_EQ(opened.size(), 1u);
  const Opened source = opened[0];
  label(*source.window, QStringLiteral("The source window"));
  source.window->setTitle(QStringLiteral("a.md"));
  source.window->frame()->setGeometry(60, 60, 640, 360);
  ASSERT_TRUE(activate(*source.window));

  WorkspaceWindows::openDocument(b, std::nullopt, MarkdownLinkOpenTarget::newTab, source.window, source.session,
                                 source.side);
  ASSERT_EQ(opened.size(), 2u);
  const Opened placed = opened[1];
  placed.window->setTitle(QStringLiteral("b.md"));
  label(*placed.window, QStringLiteral("The tab opened from it"));
  testwait::turn();

  platform::WindowFrame* frame = source.window->frame();
  ASSERT_EQ(placed.window->frame(), frame);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  ASSERT_TRUE(testwait::until([&] { return placed.window->isKeyWindow(); }));
  EXPECT_EQ(frame->pages(), (QList<platform::SceneWindow*>{source.window, placed.window}));
  EXPECT_TRUE(frame->tabBar()->isVisible());
  testshot::save(*frame, QStringLiteral("workspace-placed-tab.png"));

  // The tab's close button, clicked.
  QTabBar* bar = frame->tabBar();
  QWidget* close = bar->tabButton(1, QTabBar::RightSide);
  if (!close) close = bar->tabButton(1, QTabBar::LeftSide);
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
  ASSERT_TRUE(testwait::until([&] { return placed.session->isShutDown(); }));
  EXPECT_EQ(WorkspaceWindows::session(source.window), source.session.get());
  EXPECT_EQ(WorkspaceWindows::registry().size(), 1);
}

}  // namespace
}  // namespace nv
