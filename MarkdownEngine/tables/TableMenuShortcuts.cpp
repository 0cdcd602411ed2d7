// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of table command shortcuts. A desktop that claims one of
// these combinations is answered by changing this table alone.
#include <QKeySequence>
#include <iterator>

#include "MarkdownEngine/tables/TableMenuAction.h"

namespace nv {

namespace {

// Finds the keyboard shortcut of a table command in a constant table that pairs command tags with
// key combinations. tableMenuShortcut() scans the rows in order and answers with the first match,
// so a second row for the same tag would have no effect.
struct TableMenuShortcutEntry {
  MarkdownTableCommand::Tag command;
  QKeyCombination keys;
};

// Shared by the insert and delete rows of the table, so a change here moves both groups. On macOS,
// Qt by default reads Control as the Command key and Meta as the Control key.
constexpr Qt::KeyboardModifiers tableInsertModifiers = Qt::ControlModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers tableMoveModifiers = Qt::ControlModifier | Qt::AltModifier;

constexpr TableMenuShortcutEntry tableMenuShortcutTable[] = {
    {MarkdownTableCommand::Tag::insertRowAbove, QKeyCombination(tableInsertModifiers, Qt::Key_Up)},
    {MarkdownTableCommand::Tag::insertRowBelow, QKeyCombination(tableInsertModifiers, Qt::Key_Down)},
    {MarkdownTableCommand::Tag::insertColumnBefore, QKeyCombination(tableInsertModifiers, Qt::Key_Left)},
    {MarkdownTableCommand::Tag::insertColumnAfter, QKeyCombination(tableInsertModifiers, Qt::Key_Right)},
    {MarkdownTableCommand::Tag::moveRowUp, QKeyCombination(tableMoveModifiers, Qt::Key_Up)},
    {MarkdownTableCommand::Tag::moveRowDown, QKeyCombination(tableMoveModifiers, Qt::Key_Down)},
    {MarkdownTableCommand::Tag::moveColumnLeft, QKeyCombination(tableMoveModifiers, Qt::Key_Left)},
    {MarkdownTableCommand::Tag::moveColumnRight, QKeyCombination(tableMoveModifiers, Qt::Key_Right)},
    {MarkdownTableCommand::Tag::deleteRow, QKeyCombination(tableInsertModifiers, Qt::Key_Backspace)},
    {MarkdownTableCommand::Tag::deleteColumn,
     QKeyCombination(tableInsertModifiers | Qt::ShiftModifier, Qt::Key_Backspace)},
};

}  // namespace

QKeySequence tableMenuShortcut(const MarkdownTableCommand& command) {
  for (const TableMenuShortcutEntry& entry : tableMenuShortcutTable) {
    // Only the tag is compared; whatever else the command carries does not affect its shortcut.
    if (entry.command == command.tag()) return QKeySequence(entry.keys);
  }
  return {};
}

}  // namespace nv
