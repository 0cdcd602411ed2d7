// SPDX-License-Identifier: GPL-3.0-or-later
// The table menu: its items, their enabling and check marks, when there is
// none, and what choosing an item does, including items chosen after the
// text changed or while an input method composes.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <memory>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/coordinator/TableMenuTarget.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
namespace {

using platform::Range;
using TableMenuTest = nv::test::FormatCoordinatorTest;

// Header, two body rows; the second column is centred.
QString tableMenuText() { return QStringLiteral("Intro\n\n| Name | Price |\n| --- | :-: |\n| a | 12 |\n| b | 7 |\n"); }

// The menu's items by title, submenu items included, and the top-level titles in order.
struct TableMenuItems {
  explicit TableMenuItems(QMenu* made) : menu(made) {
    // A null menu leaves every list empty and the menu pointer false, so a test can check for "no
    // menu" without touching an item.
    if (!menu) return;
    for (QAction* item : menu->actions()) {
      top << (item->isSeparator() ? QStringLiteral("-") : item->text());
      // A submenu is known by its title in top only. Looking up "Copy Table As" in byTitle finds
      // nothing, while "CSV" inside it is found like a top-level item.
      if (QMenu* submenu = item->menu()) {
        for (QAction* inner : submenu->actions()) byTitle.insert(inner->text(), inner);
      } else if (!item->isSeparator()) {
        byTitle.insert(item->text(), item);
      }
    }
  }
  // A title the menu lacks gives null, and callers use the result unchecked, so a renamed item
  // crashes the test instead of failing an expectation.
  QAction* operator[](const QString& title) const { return byTitle.value(title); }
  // Keeps the order of the titles passed in, not the order of the menu, and treats a missing item
  // like a disabled one. Expected lists must therefore follow the order of tableMenuGuarded().
  QStringList enabled(const QStringList& titles) const {
    QStringList on;
    for (const QString& title : titles)
      if (byTitle.value(title) && byTitle.value(title)->isEnabled()) on << title;
    return on;
  }
  // Owns the menu handed over by the coordinator and deletes it with this struct. The pointers in
  // byTitle are only borrowed, so no action may be kept beyond the struct's life.
  std::unique_ptr<QMenu> menu;
  QHash<QString, QAction*> byTitle;
  QStringList top;
};

const QStringList& tableMenuGuarded() {
  static const QStringList titles{"Move Row Up",       "Move Row Down", "Move Column Left",
                                  "Move Column Right", "Delete Row",    "Delete Column"};
  return titles;
}

// Walks the caret through three cells and compares only the items whose enabling depends on the
// cell. The header cannot move or be deleted as a row, the first body row cannot move up into the
// header, and edge columns cannot move outward.
TEST_F(TableMenuTest, ItemsOrderShortcutsAndEnablingPerCell) {
  const QString text = tableMenuText();
  const qsizetype table = text.indexOf(u'|');
  struct Case {
    const char* name;
    qsizetype location;
    QStringList enabled;  // of tableMenuGuarded()
    QString checked;      // the alignment shown on
  };
  const Case cases[] = {
      {"header, first column", table + 2, {"Move Column Right", "Delete Column"}, "Default"},
      {"first body row, second column",
       text.indexOf(QStringLiteral("12")),
       {"Move Row Down", "Move Column Left", "Delete Row", "Delete Column"},
       "Center"},
      {"last body row", text.indexOf(QStringLiteral("| b")) + 2,
       QStringList{"Move Row Up", "Move Column Right", "Delete Row", "Delete Column"}, "Default"},
  };
  for (const Case& c : cases) {
    show(text, Range(c.location, 0));
    // With no cell given, the menu is made for the selection that show() has just set.
    const TableMenuItems items(coordinator.tableMenu(std::nullopt));
    ASSERT_TRUE(items.menu) << c.name;
    EXPECT_EQ(items.enabled(tableMenuGuarded()), c.enabled) << c.name;
    // Checks all four alignments, so a second check mark left on fails too. The column marked
    // "---" counts as "Default" and the one marked ":-:" as "Center".
    for (const char* title : {"Default", "Left", "Center", "Right"})
      EXPECT_EQ(items[title]->isChecked(), c.checked == title) << c.name << " " << title;
  }
  const TableMenuItems items(coordinator.tableMenu(std::nullopt));
  EXPECT_EQ(items.top, (QStringList{"Copy Table As", "Align Column", "-", "Insert Row Above", "Insert Row Below",
                                    "Insert Column Before", "Insert Column After", "-", "Move Row Up", "Move Row Down",
                                    "Move Column Left", "Move Column Right", "-", "Delete Row", "Delete Column"}));
  EXPECT_EQ(items["Insert Row Below"]->shortcut(), QKeySequence(Qt::ControlModifier | Qt::MetaModifier | Qt::Key_Down));
  EXPECT_TRUE(items["CSV"]->shortcut().isEmpty());
  // A menu made for the selection carries a bare TableMenuAction in its items. The menu made for a
  // given cell, tested further down, carries a TargetedTableMenuAction instead.
  EXPECT_EQ(items["HTML"]->data().value<TableMenuAction>(), TableMenuAction::copy(MarkdownTableCopyFormat::html));
  EXPECT_EQ(items["Move Row Up"]->data().value<TableMenuAction>(),
            TableMenuAction::edit(MarkdownTableCommand::moveRowUp()));

  // A one-column table cannot lose its column.
  show(QStringLiteral("| x |\n| - |\n| 1 |\n"), Range(12, 0));
  const TableMenuItems single(coordinator.tableMenu(std::nullopt));
  ASSERT_TRUE(single.menu);
  // Each line here is six characters long, so offset 12 is the leading pipe of the body row. A
  // caret there still counts as inside the table.
  EXPECT_FALSE(single["Delete Column"]->isEnabled());
  EXPECT_TRUE(single["Insert Column After"]->isEnabled());
}

TEST_F(TableMenuTest, NoMenuWhereTableCommandsCannotRun) {
  const QString text = tableMenuText();
  const qsizetype cell = text.indexOf(QStringLiteral("12"));
  // The cell starts at 44 and the text ends at 59, so the selection runs past the last closing
  // pipe and over the line break after it.
  show(text, Range(cell, text.size() - cell));  // leaves the table
  EXPECT_FALSE(TableMenuItems(coordinator.tableMenu(std::nullopt)).menu) << "selection leaving the table";
  show(text, Range(2, 0));
  EXPECT_FALSE(TableMenuItems(coordinator.tableMenu(std::nullopt)).menu) << "outside any table";
  const qint64 origin = text.indexOf(u'|');
  // Rows count from the header as 0 and skip the delimiter line, so this table has rows 0 to 2 and
  // 3 is the first one outside.
  EXPECT_FALSE(TableMenuItems(coordinator.tableMenu(TableMenuCell{origin, 3, 0})).menu) << "row outside the table";
  EXPECT_FALSE(TableMenuItems(coordinator.tableMenu(TableMenuCell{origin + 1, 1, 0})).menu) << "not a table's start";
  // The last valid row and column, as a counterpart to the refusals above. The caret is still in
  // "Intro", so a given cell does not depend on the selection.
  EXPECT_TRUE(TableMenuItems(coordinator.tableMenu(TableMenuCell{origin, 2, 1})).menu);

  // The caret returns to a cell that does get a menu when editable, which leaves the read-only
  // state as the only reason for its absence.
  show(text, Range(cell, 0));
  view.setEditable(false);
  EXPECT_FALSE(TableMenuItems(coordinator.tableMenu(std::nullopt)).menu) << "read-only";
  view.setEditable(true);
  MarkdownEditorConfiguration raw = MarkdownEditorConfiguration::defaults();
  raw.rawSourceMode = true;
  coordinator.setConfiguration(raw);
  EXPECT_FALSE(TableMenuItems(coordinator.tableMenu(TableMenuCell{origin, 1, 1})).menu) << "raw source";
}

TEST_F(TableMenuTest, CellMenuItemsApplyOnlyToTheTextTheyWereMadeFor) {
  const QString text = tableMenuText();
  const qint64 origin = text.indexOf(u'|');
  show(text, Range(0, 0));
  // Starts from an empty undo stack, so that canUndo() being false after a single undo proves the
  // insertion was one step.
  view.undoManager()->removeAllActions();
  const TableMenuItems items(coordinator.tableMenu(TableMenuCell{origin, 1, 1}));
  ASSERT_TRUE(items.menu);
  const auto targeted = items["Insert Row Below"]->data().value<TargetedTableMenuAction>();
  EXPECT_EQ(targeted.target.selection.row, 1);
  EXPECT_EQ(targeted.target.textView, &view);
  EXPECT_FALSE(items["Move Row Up"]->isEnabled());

  items["Insert Row Below"]->trigger();
  const QString inserted =
      QStringLiteral("Intro\n\n| Name | Price |\n| --- | :---: |\n| a | 12 |\n|  |  |\n| b | 7 |\n");
  EXPECT_EQ(view.string(), inserted);
  // The new row starts at 51 and the caret lands at 56, between the two spaces of its second cell:
  // the column the menu was made for.
  EXPECT_EQ(view.selectedRange(), Range(inserted.indexOf(QStringLiteral("|  |")) + 5, 0));
  EXPECT_FALSE(coordinator.isProgrammaticEdit);
  view.undoManager()->undo();
  // The edit also rewrote the delimiter ":-:" as ":---:", so the same undo step has to bring back
  // the old spelling as well.
  EXPECT_EQ(view.string(), text);
  EXPECT_FALSE(view.undoManager()->canUndo()) << "one undo step";

  // A menu made before one typed character does nothing.
  const TableMenuItems stale(coordinator.tableMenu(TableMenuCell{origin, 1, 1}));
  ASSERT_TRUE(stale.menu);
  // Typing before the table leaves its cells alone but moves its start from 7 to 8, so the
  // position stored in the menu no longer fits.
  view.setSelectedRange(Range(0, 0));
  view.insertText(QStringLiteral("x"));
  const QString typed = view.string();
  stale["Delete Row"]->trigger();
  stale["Insert Row Above"]->trigger();
  EXPECT_EQ(view.string(), typed);

  // Neither does one chosen while an input method composes.
  const TableMenuItems composing(coordinator.tableMenu(TableMenuCell{origin + 1, 1, 1}));
  ASSERT_TRUE(composing.menu);
  view.setMarkedText(platform::AttributedString(QStringLiteral("k")), Range(1, 0), Range(1, 0));
  ASSERT_TRUE(view.hasMarkedText());
  // Taken after the marked text went in, so the comparison shows that the item changed neither the
  // table nor the composition.
  const QString marked = view.string();
  composing["Delete Row"]->trigger();
  EXPECT_EQ(view.string(), marked);
  view.unmarkText();
}

TEST_F(TableMenuTest, SelectionMenuEditsAndCopiesTheTableAtTheCaret) {
  const QString text = tableMenuText();
  show(text, Range(text.indexOf(QStringLiteral("12")), 0));
  const TableMenuItems items(coordinator.tableMenu(std::nullopt));
  ASSERT_TRUE(items.menu);
  // A known value first, so that text left on the clipboard by something else cannot pass for the
  // copy.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  items["CSV"]->trigger();
  // The delimiter row is left out and the padding around the cells is dropped.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Name,Price\na,12\nb,7\n"));
  EXPECT_EQ(view.string(), text);

  // Copying left the text unchanged, so the same menu is still valid for an edit.
  items["Move Row Down"]->trigger();
  EXPECT_EQ(view.string(), QStringLiteral("Intro\n\n| Name | Price |\n| --- | :---: |\n| b | 7 |\n| a | 12 |\n"));
}

}  // namespace
}  // namespace nv
