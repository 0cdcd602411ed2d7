// SPDX-License-Identifier: GPL-3.0-or-later
// Right clicks in a shown editor built through its wrapper: on a table
// picture the menu starts with the table's commands for the clicked cell,
// in a code block with "Copy Code"; a cell menu item chosen after typing does
// nothing; and the cell under a caret moved by keys and clicks is spoken.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <memory>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/TableCellAnnouncer.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Serves both as the document and as the source for computing positions, so those positions hold
// only while the view still has this text.
QString tableMenuWindowText() {
  return QStringLiteral(
      "Intro\n\n| Item | Price |\n| --- | :-: |\n| pen | 12 |\n| ink | 3 |\n\n```\nlet x = 1\n```\n\nend\n");
}

// Builds the shown editor and turns text positions into window points for real mouse clicks. The
// helpers give null on failure where they can, and the tests assert on it.
struct TableMenuWindow {
  TableMenuWindow() : host(tableMenuWindowText()) {
    host.make();
    // Kept in a field because gtest's fatal assertions cannot be used in a constructor; each test
    // asserts it before going on.
    shown = host.showActive(QSize(600, 420));
    host.coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    testwait::turn();
    view().setFocus();
  }
  NativeTextView& view() const { return host.view(); }
  // The window point over the caret spot of `location` in the table.
  QPoint cellPoint(qsizetype location) const {
    // Without a drawn table at `location` the result is a null point, not a position in the text.
    const std::optional<RenderedTable> table = view().renderedTableAt(location);
    if (!table) return {};
    const QRectF spot = *view().tableSpotRect(*table, location);
    // From view to widget coordinates, then to the window's, because the clicks are sent to the
    // window. The 2 added to x puts the point slightly right of the spot's centre.
    return view().mapTo(&host.window, view().widgetFromView(spot.center() + QPointF(2, 0)).toPoint());
  }
  // The window point over the character at `location` of ordinary text.
  QPoint textPoint(qsizetype location) const {
    // The rectangle is relative to the text container, so the container's origin is added before
    // mapping.
    const QRectF box = view().layoutBridge.lock()->boundingRect(Range(location, 1));
    return view().mapTo(&host.window, view().widgetFromView(box.center() + view().textContainerOrigin()).toPoint());
  }
  // The click goes to the native window, so Qt picks the widget under the point as it does for a
  // user. The menu is found by polling for the active popup, so an earlier menu must be closed
  // first or it would be returned instead.
  QMenu* rightClick(QPoint at) {
    QTest::mouseClick(host.window.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    if (!testwait::until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
      return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  // Searches one level by exact title; for a submenu's entries pass the submenu. Null means no
  // such item, which the tests also use to show that an entry is absent.
  static QAction* item(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
      if (action->text() == title) return action;
    return nullptr;
  }
  // Clicks `action` of the shown `menu` with the mouse.
  static void choose(QMenu& menu, QAction* action) {
    // A shown menu is a window of its own, so the action's rectangle can be used without mapping.
    QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(action).center());
  }
  // Searches the initial text, not the view's: after an edit the result may no longer match what
  // is shown.
  qsizetype at(const QString& needle) const { return tableMenuWindowText().indexOf(needle); }

  test::WrapperHost host;
  bool shown = false;
};

TEST(TableMenuWindowTest, RightClickOnATableCellAndInACodeBlock) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  TableMenuWindow editor;
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const QString stored = tableMenuWindowText();
  const qsizetype twelve = editor.at(QStringLiteral("12"));
  ASSERT_TRUE(view.renderedTableAt(twelve));
  // The caret starts outside the table, so finding it at "12" afterwards shows that the right
  // click moved it.
  view.setSelectedRange(Range(0, 0));
  view.undoManager()->removeAllActions();

  QMenu* menu = editor.rightClick(editor.cellPoint(twelve));
  ASSERT_TRUE(menu);
  EXPECT_EQ(view.selectedRange(), Range(twelve, 0)) << "the caret moves into the clicked cell";
  const QList<QAction*> items = menu->actions();
  // Guards the fixed indexes below, the highest of which is 15.
  ASSERT_GE(items.size(), 16);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Copy Table As"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("Align Column"));
  EXPECT_TRUE(items[15]->isSeparator()) << "the table's items end with a separator";
  // "pen" is the first body row, so it cannot move up, while "ink" below it lets it move down.
  EXPECT_FALSE(TableMenuWindow::item(*menu, QStringLiteral("Move Row Up"))->isEnabled());
  EXPECT_TRUE(TableMenuWindow::item(*menu, QStringLiteral("Move Row Down"))->isEnabled());
  QAction* center = TableMenuWindow::item(*items[1]->menu(), QStringLiteral("Center"));
  ASSERT_TRUE(center);
  // The delimiter ":-:" centres the Price column, so that entry carries the check mark.
  EXPECT_TRUE(center->isChecked());
  EXPECT_TRUE(TableMenuWindow::item(*menu, QStringLiteral("Copy"))) << "the platform's items follow";
  testwait::run(100);
  testshot::save(*menu, QStringLiteral("table-menu-cell.png"));

  TableMenuWindow::choose(*menu, TableMenuWindow::item(*menu, QStringLiteral("Insert Row Below")));
  // The command also rewrites the delimiter row, from ":-:" to ":---:", so the undo has to bring
  // back more than the removed row.
  const QString inserted = QStringLiteral(
      "Intro\n\n| Item | Price |\n| --- | :---: |\n| pen | 12 |\n|  |  |\n| ink | 3 |\n\n```\nlet x = 1\n```\n\nend\n");
  ASSERT_TRUE(testwait::until([&] { return view.string() == inserted; }));
  testwait::run(150);
  testshot::save(editor.host.window, QStringLiteral("table-menu-row-inserted.png"));
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  // Needed by the rest of the test too, whose positions are those of the initial text.
  ASSERT_TRUE(testwait::until([&] { return view.string() == stored; }));
  EXPECT_FALSE(view.undoManager()->canUndo()) << "the insertion was one undo step";
  testwait::run(150);

  // A right click inside a selection of table cells keeps it.
  const Range cells(editor.at(QStringLiteral("pen")), twelve + 2 - editor.at(QStringLiteral("pen")));
  // From the start of "pen" to the end of "12": "pen | 12" is 8 characters across two cells, and
  // the click lands inside that range.
  view.setSelectedRange(cells);
  menu = editor.rightClick(editor.cellPoint(twelve));
  ASSERT_TRUE(menu);
  EXPECT_EQ(view.selectedRange(), cells);
  // Closed without a choice so that the next right click does not find this menu still active.
  menu->close();

  // In a code block: "Copy Code" first, then a separator.
  const qsizetype code = editor.at(QStringLiteral("let x"));
  menu = editor.rightClick(editor.textPoint(code + 2));
  ASSERT_TRUE(menu);
  ASSERT_GE(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy Code"));
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  EXPECT_FALSE(TableMenuWindow::item(*menu, QStringLiteral("Copy Table As")));
  testwait::run(100);
  testshot::save(*menu, QStringLiteral("table-menu-code.png"));
  // A known text goes in first, so the wait below can only end through the menu's copy. The copied
  // code has neither the fences nor the last newline.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  TableMenuWindow::choose(*menu, menu->actions()[0]);
  EXPECT_TRUE(testwait::until([] { return QGuiApplication::clipboard()->text() == QStringLiteral("let x = 1"); }));

  // Ordinary text: the platform's items only.
  menu = editor.rightClick(editor.textPoint(editor.at(QStringLiteral("Intro")) + 1));
  ASSERT_TRUE(menu);
  EXPECT_FALSE(TableMenuWindow::item(*menu, QStringLiteral("Copy Code")));
  EXPECT_FALSE(TableMenuWindow::item(*menu, QStringLiteral("Copy Table As")));
  menu->close();

  // A cell menu whose item is chosen after one typed character does nothing.
  const std::unique_ptr<QMenu> cellMenu(
      editor.host.coordinator->tableMenu(TableMenuCell{editor.at(QStringLiteral("| Item")), 1, 1}));
  ASSERT_TRUE(cellMenu);
  // The typing happens after the table, so the table and its offset are unchanged; the menu's
  // items must still refuse to act, because the document is no longer the one the menu was built
  // for.
  view.setSelectedRange(Range(editor.at(QStringLiteral("end")), 0));
  QTest::keyClicks(&view, QStringLiteral("x"));
  testwait::turn();
  const QString typed = view.string();
  ASSERT_NE(typed, stored);
  // Triggered directly, since this menu was built by the coordinator and is not shown. Neither
  // item may change the text, so one comparison covers both.
  TableMenuWindow::item(*cellMenu, QStringLiteral("Delete Row"))->trigger();
  TableMenuWindow::item(*cellMenu, QStringLiteral("Insert Row Above"))->trigger();
  testwait::turn();
  EXPECT_EQ(view.string(), typed);
}

// Replaces the announcer's output with a list and checks it after each caret move: entering a
// table, changing cell, and moving within a cell.
TEST(TableMenuWindowTest, TheCellUnderTheCaretIsSpoken) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  TableMenuWindow editor;
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  TableCellAnnouncer& announcer = *editor.host.coordinator->tableAnnouncer;
  announcer.announcesAlways = true;
  announcer.isActive = true;
  QStringList posted;
  // Collects the announcements in order; the list is cleared between steps so that each comparison
  // sees only what the last move caused.
  announcer.post = [&](const QString& text) { posted << text; };

  // A click into "pen", then keys to the right.
  QTest::mouseClick(editor.host.window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    editor.cellPoint(editor.at(QStringLiteral("pen")) + 3));
  ASSERT_TRUE(testwait::until([&] { return !posted.isEmpty(); }));
  // Entering the table adds its size in front. The header counts as a row and the delimiter line
  // does not, so there are 3 rows and "pen" is in row 2; the column's header, "Item", follows the
  // cell's text.
  EXPECT_EQ(posted, QStringList{"Table, 3 rows, 2 columns. pen, Item, row 2, column 1"});
  posted.clear();
  QTest::keyClick(&view, Qt::Key_Right);
  ASSERT_TRUE(testwait::until([&] { return !posted.isEmpty(); }));
  // From the end of "pen" one Right skips the " | " between the cells. The table's size is not
  // repeated, as the caret has not left the table.
  EXPECT_EQ(posted, QStringList{"12, Price, row 2, column 2"});
  EXPECT_EQ(view.selectedRange().location, editor.at(QStringLiteral("12")));
  posted.clear();
  QTest::keyClick(&view, Qt::Key_Right);
  // A fixed wait, because there is no event to poll for when nothing should be spoken. The caret
  // has only moved from before to after the "1" of "12".
  testwait::run(100);
  EXPECT_EQ(posted, QStringList{}) << "still in the same cell";
  testshot::save(editor.host.window, QStringLiteral("table-announcer-caret.png"));
}

}  // namespace
}  // namespace nv
