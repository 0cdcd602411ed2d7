// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a table menu item does, and the cell a table menu is opened for.
#include <QMetaType>
#include <QtGlobal>
#include <optional>

#include "MarkdownEngine/tables/MarkdownTableCommand.h"
#include "MarkdownEngine/tables/MarkdownTableCopyFormat.h"

class QKeySequence;

namespace nv {

// A cell of a rendered table: `origin` is where the table's token starts in
// the document, `row` counts from 0 for the header, `column` from 0.
struct TableMenuCell {
  qint64 origin = 0;
  qint64 row = 0;
  qint64 column = 0;
  friend bool operator==(const TableMenuCell&, const TableMenuCell&) = default;
};

// Apply a table command, or copy the table in a format.
class TableMenuAction {
 public:
  enum class Tag { edit, copy };
  // A copy as Markdown (what an empty menu item's data reads as).
  TableMenuAction() = default;
  static TableMenuAction edit(const MarkdownTableCommand& command) { return {command}; }
  static TableMenuAction copy(MarkdownTableCopyFormat format) { return {format}; }

  Tag tag() const { return command_ ? Tag::edit : Tag::copy; }
  // The command of an edit; none for a copy.
  const std::optional<MarkdownTableCommand>& command() const { return command_; }
  // The format of a copy (markdown for an edit).
  MarkdownTableCopyFormat format() const { return format_; }
  friend bool operator==(const TableMenuAction&, const TableMenuAction&) = default;

 private:
  TableMenuAction(const MarkdownTableCommand& command) : command_(command) {}
  TableMenuAction(MarkdownTableCopyFormat format) : format_(format) {}
  std::optional<MarkdownTableCommand> command_;
  MarkdownTableCopyFormat format_ = MarkdownTableCopyFormat::markdown;
};

// The shortcut shown with a table command's menu item; empty for the
// commands without one. Insert is Ctrl+Meta+arrow, move Ctrl+Alt+arrow,
// delete a row Ctrl+Meta+Backspace and a column Ctrl+Meta+Shift+Backspace.
QKeySequence tableMenuShortcut(const MarkdownTableCommand& command);

}  // namespace nv

Q_DECLARE_METATYPE(nv::TableMenuAction)
