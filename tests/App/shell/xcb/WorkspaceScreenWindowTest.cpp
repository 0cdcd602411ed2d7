// SPDX-License-Identifier: GPL-3.0-or-later
// Workspace windows made through the workspace screen on an X server: a
// window for a folder at its default size lists the folder, a real click
// opens a note that then takes typed text, and a window without a folder
// shows the "No Folder" placeholder until it joins a workspace window's tab
// group.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QTest>
#include <iostream>

#include "App/chrome/ContentUnavailableView.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspaceui/NativeTabPlacement.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/shell/WorkspaceScreenFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv::testing {
namespace {

// A click at `at` in `widget` through the X server, else a synthetic one.
void screenClick(QWidget& widget, const QPoint& at) {
  const QPoint global = widget.mapToGlobal(at);
  if (xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
               QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")})) {
    return;
  }
  std::cerr << "xdotool could not click; sending the click through QTest\n";
  QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
}

QModelIndex screenSidebarRow(WorkspaceContent& content, const QString& name) {
  QAbstractItemModel& model = content.sidebar()->controller().model();
  for (int row = 0; row < model.rowCount(); ++row) {
    const QModelIndex index = model.index(row, 0);
    if (index.data(Qt::DisplayRole).toString() == name) return index;
  }
  return {};
}

class WorkspaceScreenWindowTest : public WorkspaceScreenTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    WorkspaceScreenTest::SetUp();
  }
};

TEST_F(WorkspaceScreenWindowTest, FolderWindowOpensAClickedNoteAndTakesTyping) {
  file(QStringLiteral("ws/Plan.md"), "# Plan\n\nShip the workspace screen.\n");
  file(QStringLiteral("ws/Ideas.md"), "# Ideas\n");
  file(QStringLiteral("ws/notes/deep.md"), "# Deep\n");
  const QString root = folder(QStringLiteral("ws"));
  platform::SceneWindow* window = made(WorkspaceScreen::folderScene(), std::any(root));
  ASSERT_TRUE(activate(*window));
  WorkspaceScreen& screen = screenOf(*window);
  ASSERT_TRUE(testwait::until([&] { return screen.content() && screen.content()->isVisible(); }));
  EXPECT_EQ(window->frame()->size(), WorkspaceScreen::defaultSize);
  WorkspaceContent& content = *screen.content();
  EXPECT_TRUE(testwait::until([&] { return screenSidebarRow(content, QStringLiteral("Plan")).isValid(); }));

  WorkspaceOutlineView& view = *content.sidebar()->controller().outlineView;
  screenClick(*view.viewport(), view.visualRect(screenSidebarRow(content, QStringLiteral("Plan"))).center());
  ASSERT_TRUE(testwait::until([&] { return window->title() == QStringLiteral("Plan"); }));
  ASSERT_TRUE(content.documentPane());
  MarkdownEditorPane& editor = content.documentPane()->editor();
  ASSERT_TRUE(testwait::until([&] { return editor.inputs().text().contains(QStringLiteral("Ship the")); }));

  // Into the editor with a real click at its end, then real keys.
  screenClick(*window->frame(), window->frame()->rect().center());
  QWidget* target = QApplication::focusWidget();
  ASSERT_TRUE(target);
  QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(target, Qt::Key_Return);
  QTest::keyClicks(target, QStringLiteral("Typed here."));
  EXPECT_TRUE(testwait::until([&] { return editor.inputs().text().contains(QStringLiteral("Typed here.")); }))
      << editor.inputs().text().toStdString();
  EXPECT_EQ(text(*window, QStringLiteral("workspace.document")), root + QStringLiteral("/Plan.md"));
  testshot::save(*window->frame(), QStringLiteral("workspace-screen-note.png"));
}

TEST_F(WorkspaceScreenWindowTest, WindowWithoutAFolderShowsNoFolderUntilItJoinsAWorkspace) {
  platform::SceneWindow* lone = made(WorkspaceScreen::tabScene(), std::any());
  ASSERT_TRUE(activate(*lone));
  WorkspaceScreen& screen = screenOf(*lone);
  ASSERT_TRUE(screen.placeholder());
  EXPECT_TRUE(screen.placeholder()->isVisible());
  EXPECT_FALSE(screen.session());
  testshot::save(*lone->frame(), QStringLiteral("workspace-screen-no-folder.png"));

  file(QStringLiteral("other/Welcome.md"), "# Welcome\n");
  const QString other = folder(QStringLiteral("other"));
  platform::SceneWindow* workspace = made(WorkspaceScreen::folderScene(), std::any(other));
  ASSERT_TRUE(activate(*workspace));
  ASSERT_TRUE(testwait::until([&] { return WorkspaceWindows::session(workspace) != nullptr; }));
  lone->close();
  testwait::turn();

  // A new window without a folder, added to the workspace's tab group.
  platform::SceneWindow* added = made(WorkspaceScreen::tabScene(), std::any());
  NativeTabPlacement::apply(*added, workspace, true);
  ASSERT_TRUE(activate(*added));
  WorkspaceScreen& joined = screenOf(*added);
  ASSERT_TRUE(testwait::until([&] { return joined.session() && joined.content() && joined.content()->isVisible(); }));
  EXPECT_EQ(joined.session()->tree().root(), other);
  testshot::save(*added->frame(), QStringLiteral("workspace-screen-joined-tab.png"));
}

}  // namespace
}  // namespace nv::testing
