// SPDX-License-Identifier: GPL-3.0-or-later
// The add-tab button of a workspace window's frame, clicked on a real X
// server: the new tab, placed right after the window, shows that window's
// folder. The workspace window carries its tag and its toolbar items, with
// their symbols drawn, and clicks pass through the tag to its content.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "App/chrome/ToolbarBackground.h"
#include "App/chrome/ToolbarSymbols.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/WindowProbesFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

// Builds a tab group of two tagged workspace windows and clicks in their shared frame to check how
// a new tab learns its folder. The new-tab handler makes the tab, places it after the selected
// window and gives it a NewTabFolder view, whose callback records the folder in `found` and shows
// it in the tab's title and label. Clicks are sent to the frame's native window, so Qt's own hit
// testing picks the widget that gets them. The symbol provider is shared by all scene windows, so
// it is installed before a test and cleared after it.
class NewTabFolderWindowTest : public nv::testing::WindowProbesFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    WindowProbesFixture::SetUp();
    toolbarsymbols::install();
  }
  void TearDown() override {
    platform::SceneWindow::setSymbolProvider({});
    WindowProbesFixture::TearDown();
  }

  static QLabel* caption(platform::SceneWindow& window, const QString& text) {
    // A widget holds one layout, so this is called once per window. The layout hands the label to
    // the content widget as its child, and later widgets can be added through
    // contentWidget()->layout().
    auto* layout = new QVBoxLayout(window.contentWidget());
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    return label;
  }

  // The workspace toolbar's own items, as the workspace content gives them.
  void addWorkspaceToolbar(platform::SceneWindow& window) {
    using Column = platform::ToolbarItem::Column;
    platform::ToolbarItem sidebar;
    sidebar.identifier = QStringLiteral("sidebar");
    sidebar.column = Column::sidebar;
    sidebar.action = new QAction(&window);
    sidebar.label = QStringLiteral("Sidebar");
    sidebar.symbolName = QStringLiteral("sidebar.left");
    sidebar.helpText = QStringLiteral("Hide Sidebar");
    platform::ToolbarItem newItem;
    newItem.identifier = QStringLiteral("newItem");
    newItem.column = Column::sidebar;
    auto* menuButton = new QToolButton;
    // setMenu() does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(menuButton);
    menu->addAction(QStringLiteral("New Document"));
    menu->addAction(QStringLiteral("New Folder"));
    menuButton->setMenu(menu);
    newItem.widget = menuButton;
    newItem.label = QStringLiteral("New Document or Folder");
    newItem.symbolName = QStringLiteral("plus");
    newItem.helpText = QStringLiteral("New Document or Folder");
    platform::ToolbarItem back;
    back.identifier = QStringLiteral("documentBack");
    back.placement = platform::ToolbarItem::Placement::navigation;
    back.action = new QAction(&window);
    back.label = QStringLiteral("Go Back");
    back.symbolName = QStringLiteral("chevron.left");
    back.helpText = QStringLiteral("Go Back");
    // Starts disabled so that the test can check that this state reaches the window's action.
    back.enabled = false;
    window.setToolbarIdentifier(QStringLiteral("main"));
    window.setToolbarItems(QStringLiteral("content"),
                           {hideSharedBackground(sidebar), hideSharedBackground(newItem), hideSharedBackground(back)});
  }
};

TEST_F(NewTabFolderWindowTest, PlusButtonOpensATabThatShowsTheFolderOfTheWindowBesideIt) {
  const Tagged notes = tagged(QStringLiteral("Notes"));
  const Tagged other = tagged(QStringLiteral("Other"));
  caption(*notes.window, QStringLiteral("Notes\n") + notes.root);
  caption(*other.window, QStringLiteral("Other\n") + other.root);
  auto* newDocument = new QPushButton(QStringLiteral("New Document"));
  // Needs the layout that caption() installed above; without it layout() would be null.
  notes.window->contentWidget()->layout()->addWidget(newDocument);
  addWorkspaceToolbar(*notes.window);
  // Leaves the pages as Notes, Other. A tab later added the same way next to Notes goes between
  // them, giving Notes, new tab, Other.
  platform::WindowTabGroup::addTabbedWindow(*notes.window, *other.window, platform::WindowTabGroup::Ordering::above);
  platform::WindowFrame* frame = notes.window->frame();
  frame->setGeometry(60, 60, 720, 420);

  QLabel* shown = nullptr;
  platform::WindowFrame::setNewTabHandler([&](platform::SceneWindow* selected) {
    // A failed ASSERT leaves only this lambda, not the test; `found` then stays empty and the wait
    // after the click fails.
    ASSERT_NE(selected, nullptr);
    platform::SceneWindow* tab = make(QStringLiteral("New Tab"), QString());
    QLabel* label = caption(*tab, QStringLiteral("No Folder"));
    shown = label;
    // The tab joins the group before its NewTabFolder view is made, so that there is already a
    // window beside it to take the folder from.
    platform::WindowTabGroup::addTabbedWindow(*selected, *tab, platform::WindowTabGroup::Ordering::above);
    NewTabFolder([tab, label, this](const QUrl& folder) {
      found.append(folder);
      // fileName() is the last part of the path, so a folder ending in "/Notes" retitles the tab
      // from "New Tab" to "Notes", the title checked below.
      tab->setTitle(folder.fileName());
      label->setText(QStringLiteral("Folder of the window beside it\n") + folder.toLocalFile());
    }).makeView(*tab->contentWidget());
    tab->makeKeyAndOrderFront();
  });
  ASSERT_TRUE(activate(*notes.window));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  EXPECT_EQ(notes.window->tabbingIdentifier(), QStringLiteral("Norvel.workspace"));
  // Finding the session from the window alone shows that the tag is attached to it.
  EXPECT_EQ(WorkspaceWindows::session(notes.window), notes.tag.session.get());

  // A click on the content goes through the tag lying over it.
  QSignalSpy documentClicks(newDocument, &QPushButton::clicked);
  // The point is mapped into the frame and the click sent to its window handle. A click sent
  // straight to the button would reach it whatever lay on top, and prove nothing about the tag.
  const QPoint onButton = newDocument->mapTo(frame, newDocument->rect().center());
  QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, onButton);
  EXPECT_EQ(documentClicks.count(), 1);

  QToolButton* plus = frame->addTabButton();
  ASSERT_TRUE(plus->isVisible());
  QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, plus->mapTo(frame, plus->rect().center()));
  // The folder may be reported after the click returns, so the test waits for it before it looks
  // at the pages.
  ASSERT_TRUE(testwait::until([&] { return !found.isEmpty(); }));
  EXPECT_EQ(found, QList<QUrl>{QUrl::fromLocalFile(notes.root)});
  // Stops the test here on a wrong count, since the lines below index up to page 2.
  ASSERT_EQ(frame->pages().size(), 3);
  EXPECT_EQ(frame->pages()[0], notes.window);
  EXPECT_EQ(frame->pages()[1]->title(), QStringLiteral("Notes")) << "the new tab, right after its window";
  EXPECT_EQ(frame->pages()[2], other.window);
  ASSERT_TRUE(testwait::until([&] { return frame->selectedPage() == frame->pages()[1]; }));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_TRUE(shown->text().endsWith(notes.root));
  testshot::save(*frame, QStringLiteral("new-tab-folder.png"));

  // The workspace window's toolbar, back in front.
  frame->tabBar()->setCurrentIndex(0);
  // The toolbar belongs to the window, not the frame, so it shows again only once the Notes page
  // is back in front.
  ASSERT_TRUE(testwait::until([&] { return notes.window->toolBar()->isVisible(); }));
  QAction* sidebar = notes.window->toolbarAction(QStringLiteral("sidebar"));
  ASSERT_NE(sidebar, nullptr);
  // The item was given only a symbol name, so an icon here means that the installed provider drew
  // it.
  EXPECT_FALSE(sidebar->icon().isNull());
  EXPECT_FALSE(notes.window->toolbarAction(QStringLiteral("documentBack"))->isEnabled());
  testshot::save(*frame, QStringLiteral("workspace-toolbar.png"));
  // Leaves time for a late second report, which the count below would reveal; checked at once, it
  // could pass too early.
  testwait::run(300);
  EXPECT_EQ(found.size(), 1) << "reported once";
}

}  // namespace
}  // namespace nv
