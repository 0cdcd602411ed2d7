// SPDX-License-Identifier: GPL-3.0-or-later
// The sidebar's file commands in a real window: a right click opens the
// context menu, its Rename item names the row in place by typing and
// Return, Control+Backspace moves the item to the Trash and Escape cancels
// a second rename; screenshots after each step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv {
namespace {

// The fixture puts a sidebar over a small workspace on disk into an active top-level window, and
// the test drives it with mouse and key events sent to native window handles, as a user would.
// Every step waits until the outline or the focus shows its result, then compares the rows with
// the files on disk. The steps form one chain: the renamed file is the one trashed, restored by
// undo and finally offered for a rename that is cancelled. Rows are looked up by URL each time,
// since indexes do not outlast changes to the tree.
class SidebarCommandsWindowTest : public testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    WorkspaceSessionSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path("ws/Drafts")));
    for (const char* name : {"notes.md", "pic.png", "Drafts/d.md"}) write(ws(QString::fromUtf8(name)), "text\n");
    session = std::make_unique<WorkspaceSession>(path("ws"), WorkspaceFileOperations(), true);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window owns the sidebar as its parent, so the raw pointer is valid only while the window
    // lives.
    sidebar = new WorkspaceSidebar(
        *session,
        SidebarStyle{platform::Color::srgb(0.85, 0.88, 0.95), platform::Color::srgb(0.2, 0.4, 0.9),
                     platform::Color::srgb(0.15, 0.15, 0.2), platform::Color::srgb(0.45, 0.45, 0.5),
                     platform::Color::srgb(0.25, 0.5, 0.85), 8},
        [](const QString&) {}, window.get());
    layout->addWidget(sidebar);
    window->setGeometry(40, 40, 260, 300);
    window->show();
    window->activateWindow();
    // Key events sent to the window reach the focused widget, and focus requires the window to be
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    // The sidebar was given a reference to the session, so it goes before the base class tears
    // down. After a skipped SetUp the pointer is null and reset() does nothing.
    window.reset();
    WorkspaceSessionSandbox::TearDown();
  }
  WorkspaceOutlineView& view() { return *sidebar->controller().outlineView; }
  // An unknown URL gives an invalid index, which is what the waits below test for.
  QModelIndex row(const QString& url) { return sidebar->controller().rowOfURL(url).value_or(QModelIndex()); }
  // The row's rectangle is in viewport coordinates, but clicks go to the window's handle, so the
  // point is mapped across. The row has to exist and be visible for the point to mean anything.
  QPoint centre(const QString& url) {
    const QRect rect = view().visualRect(row(url));
    return view().viewport()->mapTo(window.get(), QPoint(rect.left() + 30, rect.center().y()));
  }
  // Null unless a line edit has the focus, which is how the test tells that the name editor is
  // open.
  QLineEdit* field() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

  std::unique_ptr<QWidget> window;
  WorkspaceSidebar* sidebar = nullptr;
};

TEST_F(SidebarCommandsWindowTest, ContextMenuRenameTrashAndCancel) {
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre(ws("notes.md")));
  testwait::run(30);
  QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, centre(ws("notes.md")));
  ASSERT_TRUE(testwait::until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  testwait::run(50);
  testshot::save(*menu, "sidebar-context-menu.png");
  QAction* rename = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == u"Rename") rename = action;
  }
  ASSERT_TRUE(rename);
  // The menu is a top-level window of its own, so the click goes to its handle, in its own
  // coordinates.
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(rename).center());
  ASSERT_TRUE(testwait::until([&] { return field() != nullptr; }));
  // Only the base name is selected. Typing "ideas" therefore replaces "notes" and leaves the
  // extension, giving ideas.md.
  EXPECT_EQ(field()->selectedText(), u"notes");
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ideas"));
  testwait::run(30);
  testshot::save(*window, "sidebar-renaming.png");
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);
  ASSERT_TRUE(testwait::until([&] { return row(ws("ideas.md")).isValid(); }));
  EXPECT_TRUE(QFileInfo::exists(ws("ideas.md")));
  // The focus must be back in the outline, or the next key command would not reach it.
  EXPECT_EQ(QApplication::focusWidget(), &view());
  testwait::run(30);
  testshot::save(*window, "sidebar-renamed.png");

  QTest::keyClick(window->windowHandle(), Qt::Key_Backspace, Qt::ControlModifier);
  ASSERT_TRUE(testwait::until([&] { return !row(ws("ideas.md")).isValid(); }));
  EXPECT_FALSE(QFileInfo::exists(ws("ideas.md")));
  EXPECT_TRUE(view().validateAction(*view().undoAction()));
  EXPECT_EQ(view().undoAction()->text(), u"Undo Move to Trash");
  testshot::save(*window, "sidebar-trashed.png");
  // Undo has to bring back both the file and its row, because the rename below works on them.
  view().undoAction()->trigger();
  ASSERT_TRUE(testwait::until([&] { return row(ws("ideas.md")).isValid(); }));

  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre(ws("ideas.md")));
  testwait::run(30);
  // Caps Lock, which X11 reports only in the native state, spoils the command.
  constexpr quint32 lockMask = 0x2;
  // The event is built by hand because QTest's key functions cannot set the native modifiers. Its
  // Qt modifiers are empty, so only the last argument tells it from a plain Return.
  QKeyEvent capsReturn(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, lockMask);
  QApplication::sendEvent(&view(), &capsReturn);
  EXPECT_FALSE(sidebar->controller().renaming);
  // The same key without the lock bit does start renaming, which shows that the bit alone made the
  // difference.
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);
  ASSERT_TRUE(testwait::until([&] { return field() != nullptr; }));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("other"));
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  testwait::run(30);
  EXPECT_FALSE(sidebar->controller().renaming);
  EXPECT_TRUE(QFileInfo::exists(ws("ideas.md")));
  // The typed "other" is dropped, and the row shows the old name without its extension.
  EXPECT_EQ(row(ws("ideas.md")).data().toString(), u"ideas");
  EXPECT_EQ(QApplication::focusWidget(), &view());
  testshot::save(*window, "sidebar-rename-cancelled.png");
}

}  // namespace
}  // namespace nv
