// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace items of the File menu on a real X server: the frame's menu
// bar opens its File menu with a click, and the New Document shortcut
// pressed in the focused workspace frame creates a document in its folder.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "Editor/workspace/WorkspaceDocument.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/shell/WorkspaceCommandsFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

class WorkspaceCommandsWindowTest : public nv::testing::WorkspaceCommandsTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    WorkspaceCommandsTest::SetUp();
  }
};

TEST_F(WorkspaceCommandsWindowTest, FileMenuOpensAndNewDocumentShortcutActsInTheFocusedFrame) {
  const QString ws = folder(QStringLiteral("ws"));
  const Opened shown = registerNew(ws);
  publishWorkspace(shown);
  makeTable();
  ASSERT_TRUE(activate(*shown.window));
  ASSERT_TRUE(settled());
  platform::WindowFrame* frame = shown.window->frame();
  QMenuBar* bar = table->menuBar(frame);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(testwait::until([&] { return bar->isVisible(); }));

  // The File menu, opened by a click on its title.
  QAction* fileTitle = bar->actions().first();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileTitle).center());
  QMenu* file = fileTitle->menu();
  ASSERT_TRUE(testwait::until([&] { return file->isVisible(); }));
  testwait::run(100);
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
  EXPECT_TRUE(frame->screen()->grabWindow(0).save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/workspace-file-menu.png")));
  EXPECT_EQ(file->actions().size(), 9);
  QTest::keyClick(file, Qt::Key_Escape);
  ASSERT_TRUE(testwait::until([&] { return !file->isVisible(); }));
  ASSERT_TRUE(testwait::until([&] { return shown.window->isKeyWindow(); }));

  QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_TRUE(testwait::until([&] { return QFileInfo::exists(ws + QStringLiteral("/Untitled.md")); }));
  ASSERT_NE(shown.session->document(), nullptr);
  EXPECT_EQ(shown.session->document()->url(), ws + QStringLiteral("/Untitled.md"));
}

}  // namespace
}  // namespace nv
