// A workspace window opened from another one, on a real X server: it
// becomes the tab right after its source in the source's frame, and closing
// it with a click on its tab's close button shuts its session down.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include "App/shell/WorkspacePlacement.h"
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

TEST_F(WorkspacePlacementWindowTest, PlacedWindowIsTheTabAfterItsSource) {
  const QString ws = folder(QStringLiteral("Notes"));
  const Opened source = registerNew(ws);
  label(*source.window, QStringLiteral("The source window"));
  source.window->frame()->setGeometry(60, 60, 640, 360);
  ASSERT_TRUE(activate(*source.window));

  const WorkspaceTab tab =
      WorkspaceTab::make(QUrl::fromLocalFile(ws), WorkspaceTab::Content::empty(), {}, QUuid::createUuid());
  auto placement = std::make_shared<Placement>();
  placement->source = source.window;
  placement->asTab = true;
  WorkspaceWindows::placements().insert(tab.id, placement);
  const Opened placed = openWindow(tab);
  placed.window->setTitle(QStringLiteral("Notes (new tab)"));
  label(*placed.window, QStringLiteral("The window opened from it"));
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
