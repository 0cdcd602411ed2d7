// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceFileCommands.h"

#include <QCoreApplication>

namespace nv {

// Names the undoable commands and works out where paths end up when an item above them moves.
// `relocatedEditorIDs` rebuilds a whole table through `relocatedURL`, which relies on
// `liesAtOrInside`; these work on strings alone and never look at the disk.
QString actionName(WorkspaceFileCommand command) {
  switch (command) {
    case WorkspaceFileCommand::newDocument:
      return QCoreApplication::translate("WorkspaceFileCommands", "New Document");
    case WorkspaceFileCommand::newFolder:
      //: The name of a new folder, also the menu item and undo action.
      return QCoreApplication::translate("WorkspaceFileOperations", "New Folder");
    case WorkspaceFileCommand::rename:
      return QCoreApplication::translate("WorkspaceFileCommands", "Rename");
    case WorkspaceFileCommand::move:
      return QCoreApplication::translate("WorkspaceFileCommands", "Move");
    case WorkspaceFileCommand::moveToTrash:
      break;
  }
  return QCoreApplication::translate("WorkspaceFileCommands", "Move to Trash");
}

bool relocation::liesAtOrInside(const QString& path, const QString& item) {
  // The prefix must end at a slash: "/n/ab" is not inside "/n/a". A path that starts with `item`
  // without being equal is longer, so the index stays in range.
  return path == item || (path.startsWith(item) && path.at(item.size()) == u'/');
}

std::optional<QString> relocation::relocatedURL(const QString& path, const QString& from, const QString& to) {
  if (path == from) return to;
  if (!liesAtOrInside(path, from)) return std::nullopt;
  // The rest keeps its leading slash: "/n/a/x.md" with "/n/a" moved to "/m/b" gives "/m/b/x.md".
  return to + path.mid(from.size());
}

QHash<QString, QString> relocation::relocatedEditorIDs(const QHash<QString, QString>& editorIDs, const QString& from,
                                                       const QString& to) {
  QHash<QString, QString> result;
  // Entries that stay first, so that a carried one replaces any of them.
  for (auto it = editorIDs.begin(); it != editorIDs.end(); ++it) {
    if (!liesAtOrInside(it.key(), from)) result.insert(it.key(), it.value());
  }
  for (auto it = editorIDs.begin(); it != editorIDs.end(); ++it) {
    if (const auto moved = relocatedURL(it.key(), from, to)) result.insert(*moved, it.value());
  }
  return result;
}

}  // namespace nv
