// SPDX-License-Identifier: GPL-3.0-or-later
// A workspace window on an X server: the sidebar lists the folder, a real
// click on a row opens the document in the editor beside it, a picture
// covers it until "Back to Note", and a real
// click on the "sidebar" toolbar item hides the sidebar column.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <iostream>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "App/shell/WorkspacePreviewPane.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/shell/WorkspaceContentFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv::testing {
namespace {

// A click at `at` in `widget` through the X server, else a synthetic one.
void contentClick(QWidget& widget, const QPoint& at) {
  const QPoint global = widget.mapToGlobal(at);
  if (xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
               QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")})) {
    return;
  }
  std::cerr << "xdotool could not click; sending the click through QTest\n";
  QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
}

class WorkspaceContentWindowTest : public WorkspaceContentTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    WorkspaceContentTest::SetUp();
  }
};

TEST_F(WorkspaceContentWindowTest, ClickInTheSidebarShowsTheDocument) {
  Shown& shown = show({900, 560});
  WorkspaceContent& content = *shown.content;
  ASSERT_TRUE(activate(*shown.window));
  settle();
  testshot::save(*shown.window->frame(), QStringLiteral("workspace-content-empty.png"));

  const QModelIndex bRow = sidebarRow(content, QStringLiteral("b"));
  ASSERT_TRUE(bRow.isValid());
  ASSERT_TRUE(sidebarRow(content, QStringLiteral("a")).isValid());
  ASSERT_TRUE(sidebarRow(content, QStringLiteral("sub")).isValid());
  WorkspaceOutlineView& view = *content.sidebar()->controller().outlineView;
  contentClick(*view.viewport(), view.visualRect(bRow).center());
  ASSERT_TRUE(testwait::until([&] { return shown.window->title() == QStringLiteral("b"); }));
  ASSERT_NE(content.documentPane(), nullptr);
  ASSERT_TRUE(testwait::until(
      [&] { return content.documentPane()->editor().inputs().text().contains(QStringLiteral("Second note")); }));
  EXPECT_FALSE(content.documentPane()->editor().visibleRegion().isEmpty());
  settle();
  testshot::save(*shown.window->frame(), QStringLiteral("workspace-content-b.png"));

  // The picture over the kept editor, and back.
  const QModelIndex imgRow = sidebarRow(content, QStringLiteral("img"));
  ASSERT_TRUE(imgRow.isValid());
  contentClick(*view.viewport(), view.visualRect(imgRow).center());
  ASSERT_TRUE(testwait::until([&] { return shown.window->title() == QStringLiteral("img.png"); }));
  ASSERT_NE(content.previewPane(), nullptr);
  ASSERT_TRUE(testwait::until([&] { return content.previewPane()->content() != nullptr; }));
  settle();
  testshot::save(*shown.window->frame(), QStringLiteral("workspace-content-preview.png"));
  QPushButton& back = *content.previewPane()->backButton();
  contentClick(back, back.rect().center());
  ASSERT_TRUE(testwait::until([&] { return shown.window->title() == QStringLiteral("b"); }));
  EXPECT_EQ(content.previewPane(), nullptr);

  QAction* toggle = shown.window->toolbarAction(QStringLiteral("sidebar"));
  ASSERT_NE(toggle, nullptr);
  QWidget* button = shown.window->toolBar()->widgetForAction(toggle);
  ASSERT_NE(button, nullptr);
  contentClick(*button, button->rect().center());
  ASSERT_TRUE(testwait::until([&] { return content.sidebarColumn()->isHidden(); }));
  settle();
  testshot::save(*shown.window->frame(), QStringLiteral("workspace-content-detail-only.png"));
}

}  // namespace
}  // namespace nv::testing
