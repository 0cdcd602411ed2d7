// SPDX-License-Identifier: GPL-3.0-or-later
// The table menu (every table command and copy format for one cell, enabled
// as the cell allows), what choosing one of its items does, the context
// menu's "Copy Code" item, and the table cell announcer's hook.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/coordinator/TableMenuTarget.h"
#include "MarkdownEngine/tables/MarkdownTablePosition.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/TableCellAnnouncer.h"
#include "Platform/pasteboard/Pasteboard.h"

namespace nv {

// Builds the menu of actions for one table cell and carries out the chosen one. tableMenu locates
// the cell through tableSource, then gives each action a payload that performTableMenuAction later
// reads back from the QAction. The payload's type decides the path: a plain action works on the
// selection at the moment of choosing, while a targeted one carries a snapshot of view, text and
// table and runs only if that snapshot still matches. Both paths break undo coalescing before and
// after they act, and end by scheduling a format state report.
QAction* NativeTextViewCoordinator::tableSubmenuItem(const QString& title, const QList<QAction*>& items,
                                                     QWidget* parent) {
  auto* submenu = new QMenu(title, parent);
  for (QAction* item : items) {
    // The items arrive parented to the outer menu. addAction does not take ownership, so
    // reparenting is what ties their lifetime to the submenu that shows them.
    item->setParent(submenu);
    submenu->addAction(item);
  }
  return submenu->menuAction();
}

// Finds the table by exact start offset, so a cell recorded before its table moved is not matched
// to a neighbour: with origin 120 and the table now starting at 121, the loop runs out and the
// result is empty.
std::optional<NativeTextViewCoordinator::LocatedTable> NativeTextViewCoordinator::tableSource(const TableMenuCell& cell,
                                                                                              const QString& text) {
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  for (const MarkdownToken& token : parsed->tableTokens) {
    if (token.range.location != cell.origin) continue;
    auto located = MarkdownTableSource::parse(text, token.range);
    if (!located) return std::nullopt;
    const MarkdownTableSource& table = located->second;
    // The column limit is the number of alignments, not the length of the row. With 3 rows and 2
    // alignments, rows 0 to 2 and columns 0 to 1 pass. tableMenu relies on this when it indexes
    // alignments by column.
    if (cell.row < 0 || cell.row >= qint64(table.rows.size()) || cell.column < 0 ||
        cell.column >= qint64(table.alignments.size()))
      return std::nullopt;
    return LocatedTable{located->first, table, qsizetype(cell.row), qsizetype(cell.column)};
  }
  return std::nullopt;
}

// Returns null when the view is missing or read-only, in raw source mode, or when no table is
// found. The menu has no parent, so the caller must delete it; its submenus and actions go with
// it.
QMenu* NativeTextViewCoordinator::tableMenu(const std::optional<TableMenuCell>& cell) {
  NativeTextView* view = textView();
  if (!view || !view->isEditable() || configuration_.rawSourceMode) return nullptr;
  const QString text = view->string();
  std::optional<LocatedTable> located;
  std::optional<TableMenuTarget> target;
  if (!cell) {
    const platform::Range selection = view->selectedRange();
    located = tableSource(selection.location, text);
    // A non-empty selection may end exactly at the table's end but not beyond it. For a table
    // covering 10 to 50, a selection of 40 to 50 gets a menu and one of 40 to 51 does not.
    if (!located || (!selection.isEmpty() && selection.end() > located->range.end())) return nullptr;
  } else {
    located = tableSource(*cell, text);
    if (!located) return nullptr;
    // The selection may be elsewhere when a cell is passed in, so everything needed to act on that
    // cell, and to notice that the document has changed since, is captured now.
    target = TableMenuTarget{view, linkBindingGeneration, parseGeneration, text, *located};
  }
  const MarkdownTablePosition position{located->row, located->column, qint64(located->table.rows.size()),
                                       qint64(located->table.alignments.size())};
  const MarkdownTableAlignment alignment = located->table.alignments.at(located->column);

  auto* menu = new QMenu();
  menu->setObjectName(QStringLiteral("tableMenu"));
  // Shortcut and enabled state are set only for actions that hold a command, so copy items stay
  // enabled whatever the position. The handler captures item by value, because this lambda's
  // reference captures end with tableMenu.
  auto makeItem = [&](const QString& title, const TableMenuAction& action) {
    auto* item = new QAction(title, menu);
    item->setData(target ? QVariant::fromValue(TargetedTableMenuAction{action, *target}) : QVariant::fromValue(action));
    if (const std::optional<MarkdownTableCommand>& command = action.command()) {
      item->setShortcut(tableMenuShortcut(*command));
      item->setEnabled(position.allows(*command));
    }
    QObject::connect(item, &QAction::triggered, this, [this, item] { didChooseTableMenuItem(item); });
    return item;
  };
  auto alignItem = [&](const QString& title, MarkdownTableAlignment value) {
    QAction* item = makeItem(title, TableMenuAction::edit(MarkdownTableCommand::align(value)));
    item->setCheckable(true);
    // setChecked does not emit triggered, so marking the column's present alignment does not run
    // the command while the menu is being built.
    item->setChecked(alignment == value);
    return item;
  };

  menu->addAction(tableSubmenuItem(
      QCoreApplication::translate("TableMenu", "Copy Table As"),
      {makeItem(QCoreApplication::translate("TableMenu", "Markdown"),
                TableMenuAction::copy(MarkdownTableCopyFormat::markdown)),
       makeItem(QCoreApplication::translate("TableMenu", "CSV"), TableMenuAction::copy(MarkdownTableCopyFormat::csv)),
       makeItem(QCoreApplication::translate("TableMenu", "HTML"),
                TableMenuAction::copy(MarkdownTableCopyFormat::html))},
      menu));
  menu->addAction(
      tableSubmenuItem(QCoreApplication::translate("TableMenu", "Align Column"),
                       {alignItem(QCoreApplication::translate("TableMenu", "Default", "Table column alignment"),
                                  MarkdownTableAlignment::none),
                        alignItem(QCoreApplication::translate("TableMenu", "Left", "Table column alignment"),
                                  MarkdownTableAlignment::left),
                        alignItem(QCoreApplication::translate("TableMenu", "Center", "Table column alignment"),
                                  MarkdownTableAlignment::center),
                        alignItem(QCoreApplication::translate("TableMenu", "Right", "Table column alignment"),
                                  MarkdownTableAlignment::right)},
                       menu));
  menu->addSeparator();
  const auto edit = [](const MarkdownTableCommand& command) { return TableMenuAction::edit(command); };
  menu->addAction(makeItem(QCoreApplication::translate("TableMenu", "Insert Row Above"),
                           edit(MarkdownTableCommand::insertRowAbove())));
  menu->addAction(makeItem(QCoreApplication::translate("TableMenu", "Insert Row Below"),
                           edit(MarkdownTableCommand::insertRowBelow())));
  menu->addAction(makeItem(QCoreApplication::translate("TableMenu", "Insert Column Before"),
                           edit(MarkdownTableCommand::insertColumnBefore())));
  menu->addAction(makeItem(QCoreApplication::translate("TableMenu", "Insert Column After"),
                           edit(MarkdownTableCommand::insertColumnAfter())));
  menu->addSeparator();
  menu->addAction(
      makeItem(QCoreApplication::translate("TableMenu", "Move Row Up"), edit(MarkdownTableCommand::moveRowUp())));
  menu->addAction(
      makeItem(QCoreApplication::translate("TableMenu", "Move Row Down"), edit(MarkdownTableCommand::moveRowDown())));
  menu->addAction(makeItem(QCoreApplication::translate("TableMenu", "Move Column Left"),
                           edit(MarkdownTableCommand::moveColumnLeft())));
  menu->addAction(makeItem(QCoreApplication::translate("TableMenu", "Move Column Right"),
                           edit(MarkdownTableCommand::moveColumnRight())));
  menu->addSeparator();
  menu->addAction(
      makeItem(QCoreApplication::translate("TableMenu", "Delete Row"), edit(MarkdownTableCommand::deleteRow())));
  menu->addAction(
      makeItem(QCoreApplication::translate("TableMenu", "Delete Column"), edit(MarkdownTableCommand::deleteColumn())));
  return menu;
}

void NativeTextViewCoordinator::didChooseTableMenuItem(QObject* sender) {
  if (const auto* item = qobject_cast<QAction*>(sender)) performTableMenuAction(*item);
}

// Data of neither payload type leaves through the final else, with no edit and no report.
void NativeTextViewCoordinator::performTableMenuAction(const QAction& item) {
  const QVariant data = item.data();
  NativeTextView* view = textView();
  if (!view) return;
  if (data.metaType() == QMetaType::fromType<TableMenuAction>()) {
    // Marked text is an input method composition not yet committed; a table edit in the middle of
    // it would change text the input method still holds.
    if (view->hasMarkedText()) return;
    const TableMenuAction action = data.value<TableMenuAction>();
    view->breakUndoCoalescing();
    if (const std::optional<MarkdownTableCommand>& command = action.command()) {
      applyTableCommand(*command);
    } else {
      platform::Pasteboard pasteboard = platform::Pasteboard::general();
      copyTableAtSelection(action.format(), pasteboard);
    }
  } else if (data.metaType() == QMetaType::fromType<TargetedTableMenuAction>()) {
    const TargetedTableMenuAction targeted = data.value<TargetedTableMenuAction>();
    const TableMenuTarget& target = targeted.target;
    // Both generations must equal those captured with the menu, otherwise the stored table may
    // belong to another binding or parse.
    if (target.textView != view || !view->isEditable() || configuration_.rawSourceMode || view->hasMarkedText() ||
        linkBindingGeneration != target.bindingGeneration || parseGeneration != target.parseGeneration)
      return;
    const QString text = view->string();
    // The generations alone are not enough: textDidChange does not itself raise parseGeneration
    // for a single edit that changes the length. Comparing the text is what makes the stored
    // offsets valid for the edit below.
    if (!isSameTextContent(text, target.source)) return;
    view->breakUndoCoalescing();
    const NativeTextViewCoordinator::LocatedTable& located = target.selection;
    if (const std::optional<MarkdownTableCommand>& command = targeted.action.command()) {
      applyTableCommand(*command, located, text);
    } else {
      platform::Pasteboard pasteboard = platform::Pasteboard::general();
      writeTable(located.table, targeted.action.format(), pasteboard);
    }
  } else {
    return;
  }
  scheduleFormatStateReport();
  // The view is asked for again and checked, since the command has run in between. This second
  // break keeps later typing from joining the table edit's undo step.
  if (NativeTextView* after = textView()) after->breakUndoCoalescing();
}

// Returns null when index names no code block, so callers must check before adding the item. The
// item belongs to parent.
QAction* NativeTextViewCoordinator::copyCodeMenuItem(qsizetype index, QObject* parent) {
  if (!codeBlockToken(index)) return nullptr;
  auto* item = new QAction(QCoreApplication::translate("CodeBlockMenu", "Copy Code"), parent);
  item->setObjectName(QStringLiteral("copyCode"));
  item->setData(QVariant::fromValue(qint64(index)));
  QObject::connect(item, &QAction::triggered, this, [this, item] { didChooseCopyCode(item); });
  return item;
}

std::optional<qsizetype> NativeTextViewCoordinator::tableCharacterIndex(NativeTextView& view,
                                                                        const platform::MouseEventInfo& event) {
  return view.tableSourceLocation(event);
}

// Does nothing unless an announcer exists and is active, so callers need not check first.
void NativeTextViewCoordinator::scheduleTableCellAnnouncement(NativeTextView& view) {
  if (tableAnnouncer && tableAnnouncer->isActive) tableAnnouncer->schedule(view);
}

}  // namespace nv
