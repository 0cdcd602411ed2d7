// SPDX-License-Identifier: GPL-3.0-or-later
// Plugin tools on an X server: a sidebar tool presented for a workspace
// window whose sidebar is hidden shows the column with the tool's panel, and
// a real click on its close button empties the panel and leaves the column
// shown; a window tool opens centred and takes the X input focus.
// Screenshots show the panel in the sidebar and the tool window.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <iostream>

#include "App/pluginpanels/PluginToolContent.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "App/pluginpanels/PluginToolSidebar.h"
#include "App/pluginpanels/PluginToolWindow.h"
#include "tests/App/shell/WorkspaceContentFixture.h"
#include "tests/support/Xdotool.h"

namespace nv::testing {
namespace {

// Grabs the whole screen, which is what window 0 stands for, so the picture shows the panel or
// tool window as the X server displays it. The wait comes first to let pending painting reach the
// screen. A failed ASSERT here ends only this helper, and the calling test goes on.
void saveScreen(const QString& name) {
  testwait::run(150);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
  EXPECT_TRUE(shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name));
}

// The X window that has the input focus, by xdotool; 0 when unknown.
WId focusedXWindow() {
  // The X server is asked through a separate program rather than through Qt, so the answer does
  // not depend on what Qt believes. A timeout, a failed start or an error exit gives 0, which
  // matches no real window id, so a caller that polls simply tries again.
  QProcess process;
  process.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
  if (!process.waitForFinished(5000) || process.exitCode() != 0) return 0;
  return process.readAllStandardOutput().trimmed().toULongLong();
}

// Each call makes a fresh id, so the test calls this once and presents both tools with the same
// plugin value. The name Counter comes back as the second half of the tool window's title.
InstalledPlugin counterPlugin() {
  return InstalledPlugin{PluginManifest::make({.id = "org.example.counter", .version = "1.0.0", .name = "Counter"}),
                         QUuid::createUuid(),
                         true,
                         QString(64, u'a'),
                         {}};
}

// The content is the same for both placements, so the two halves of the test differ only in where
// the tool is put.
PluginToolView countTool(PluginToolView::Placement placement) {
  return PluginToolView::make(
      QStringLiteral("Word Count"), placement,
      {PluginToolView::Text{QStringLiteral("This note has 12 words.")},
       PluginToolView::Table{{QStringLiteral("Heading"), QStringLiteral("Words")},
                             {{QStringLiteral("A"), QStringLiteral("5")}, {QStringLiteral("B"), QStringLiteral("7")}}},
       PluginToolView::Action{QStringLiteral("recount"), QStringLiteral("Recount")}});
}

class PluginToolWindowTest : public WorkspaceContentTest {
 protected:
  // The checks stand before the base SetUp, so a skipped run builds no workspace. GoogleTest still
  // calls TearDown after a skip, so TearDown has to work without that setup.
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
    WorkspaceContentTest::SetUp();
  }
  void TearDown() override {
    // The host is shared by the whole process. It is reconciled with nothing, and the event loop
    // gets a turn, before the base class takes down the windows the entries are keyed by.
    PluginToolHost::shared().reconcile({});
    testwait::turn();
    WorkspaceContentTest::TearDown();
  }
};

TEST_F(PluginToolWindowTest, SidebarToolShowsTheColumnAndItsCloseButtonEmptiesThePanel) {
  Shown& shown = show({900, 600});
  shown.window->frame()->move(40, 30);
  WorkspaceWindows::registerWindow(*shown.window, shown.session, makeSide(), std::nullopt);
  ASSERT_TRUE(activate(*shown.window));
  WorkspaceContent& content = *shown.content;
  // The sidebar must be hidden before the tool is presented, or the later check that the tool
  // reveals it would prove nothing.
  content.setColumns(WorkspaceContent::Columns::detailOnly);
  settle();
  ASSERT_FALSE(content.sidebarColumn()->isVisible());

  PluginToolHost& host = PluginToolHost::shared();
  const InstalledPlugin plugin = counterPlugin();
  host.present(countTool(PluginToolView::Placement::sidebar), plugin, shown.window, {});
  settle();
  PluginToolSidebar& panel = *content.pluginTools();
  // Entries are keyed by the source window; one placed in the sidebar has no window of its own.
  EXPECT_EQ(host.entries().value(shown.window)->toolWindow, nullptr);
  EXPECT_TRUE(content.sidebarColumn()->isVisible()) << "the new tool reveals the column";
  EXPECT_EQ(content.columns(), WorkspaceContent::Columns::all);
  ASSERT_TRUE(panel.isVisible());
  EXPECT_GT(panel.height(), 40);
  EXPECT_LE(panel.height(), PluginToolSidebar::tallest);
  EXPECT_EQ(panel.title()->text(), QStringLiteral("Word Count"));
  saveScreen(QStringLiteral("plugin-tool-sidebar.png"));

  QToolButton& close = *panel.closeButton();
  // The pointer is moved on the real screen, so the button's centre is needed in global
  // coordinates.
  const QPoint at = close.mapToGlobal(close.rect().center());
  // With --sync, xdotool waits until the pointer has moved before it sends the click.
  ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
  // The click travels through the X server and arrives as a later event, so the result is polled
  // for.
  ASSERT_TRUE(testwait::until([&] { return host.entries().isEmpty(); }));
  settle();
  EXPECT_EQ(panel.height(), 0) << "the empty panel takes no room";
  EXPECT_TRUE(content.sidebarColumn()->isVisible()) << "the column stays shown";
  saveScreen(QStringLiteral("plugin-tool-sidebar-closed.png"));

  // A window tool for the same window: centred and focused by the X server.
  host.present(countTool(PluginToolView::Placement::window), plugin, shown.window, {});
  // A QPointer becomes null when the window is deleted, which the last check of this test relies
  // on.
  const QPointer<PluginToolWindow> window = host.entries().value(shown.window)->toolWindow;
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_TRUE(testwait::until([&] { return focusedXWindow() == window->winId(); }))
      << "the tool window has the X input focus";
  const QPoint centre = window->screen()->availableGeometry().center();
  // The limit is on the horizontal and vertical offsets added together: 25 and 15 pixels off still
  // pass, 30 and 15 do not.
  EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 40);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Word Count \u00B7 Counter"));
  saveScreen(QStringLiteral("plugin-tool-window.png"));

  shown.window->close();
  EXPECT_TRUE(testwait::until([&] { return !window || !window->isVisible(); }))
      << "the tool window goes with its source window";
}

}  // namespace
}  // namespace nv::testing
