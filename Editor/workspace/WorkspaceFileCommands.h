// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the undoable file commands of a workspace window share: their action
// names, the records an undo step keeps, and how paths follow a moved item.
#include <QHash>
#include <QString>
#include <optional>

namespace nv {

enum class WorkspaceFileCommand { newDocument, newFolder, rename, move, moveToTrash };

// "New Document", "New Folder", "Rename", "Move", "Move to Trash", in the
// current language.
QString actionName(WorkspaceFileCommand command);

// A new document or folder; undoing it moves it to the Trash.
struct CreatedItemRecord {
  QString url;
  WorkspaceFileCommand command = WorkspaceFileCommand::newDocument;  // newDocument or newFolder
  bool operator==(const CreatedItemRecord&) const = default;
};

// An item renamed or moved from `to` to `from`; undoing moves it back.
struct RelocatedItemRecord {
  QString from;
  QString to;
  QString actionName;
  bool operator==(const RelocatedItemRecord&) const = default;
};

// An item that went from `to` into the Trash, where it lies at `from`.
struct TrashedItemRecord {
  QString from;
  QString to;
  QString actionName;
  bool operator==(const TrashedItemRecord&) const = default;
};

namespace relocation {

// Whether `path` is `item` or lies below it, comparing whole strings.
bool liesAtOrInside(const QString& path, const QString& item);
// Where `path` is once the item at `from` lies at `to`; nothing for a path
// neither at nor below `from`.
std::optional<QString> relocatedURL(const QString& path, const QString& from, const QString& to);
// Editor identities by document path, with the paths at or below `from`
// carried to `to`. Where a carried entry lands on a path that already has
// one, the carried entry wins: the file now at that path is the moved one.
QHash<QString, QString> relocatedEditorIDs(const QHash<QString, QString>& editorIDs, const QString& from,
                                           const QString& to);

}  // namespace relocation

}  // namespace nv
