// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The work on disk behind a workspace window's file commands: new documents
// and folders under free default names, checked renames and moves, and the
// Trash. Every change runs inside file coordination, and no move ever
// replaces an item: a target that turns up between the check and the move
// makes the move fail. A value; copies share the file manager, the
// coordinator and the trash function. Nothing here reports or shows anything.
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "Editor/workspace/WorkspaceFileError.h"
#include "Platform/files/FileError.h"

namespace nv {

namespace platform {
class FileManager;
class FileCoordinator;
enum class FileCoordinatorWritingOptions : unsigned;
}  // namespace platform

class WorkspaceFileOperations {
 public:
  using Error = std::variant<WorkspaceFileError, platform::FileError>;
  template <class T>
  using Outcome = platform::Result<T, Error>;
  // Moves one item to the Trash and answers where it lies there, when known.
  using TrashFunction = std::function<platform::FileResult<std::optional<QString>>(const QString& path)>;

  // Without a trash function, the user's Trash through the default file
  // manager (not `fileManager`).
  explicit WorkspaceFileOperations(platform::FileManager& fileManager, TrashFunction trash = {});
  // The default file manager, the default coordinator and the user's Trash.
  WorkspaceFileOperations();

  platform::FileManager* fileManager;
  TrashFunction trash;
  // The default coordinator unless a caller sets another.
  platform::FileCoordinator* coordinator;

  // An empty document named "Untitled", "Untitled 2"… with ".md", created
  // exclusively; its canonical path.
  Outcome<QString> newDocument(const QString& folder) const;
  // A folder named "New Folder", "New Folder 2"…; its canonical path.
  Outcome<QString> newFolder(const QString& folder) const;
  // Where the item would be under the typed name, completed with the
  // item's extension where the name gives none of its kind. Changes nothing.
  Outcome<QString> renameTarget(const QString& item, const QString& typedName) const;
  Outcome<QString> rename(const QString& item, const QString& typedName) const;
  // Where the item would be inside `folder`. Changes nothing.
  Outcome<QString> moveTarget(const QString& item, const QString& folder) const;
  Outcome<QString> move(const QString& item, const QString& folder) const;
  // Moves the item to `target`, which must differ from it, unless another
  // item is there. Into or out of the Trash's "files" folder, the item's
  // info file there is written or removed with it.
  Outcome<void> relocate(const QString& item, const QString& target) const;
  Outcome<std::optional<QString>> moveToTrash(const QString& item) const;

 private:
  // The coordinator's error wins over the body's.
  Outcome<void> coordinateWrite(const QString& path, platform::FileCoordinatorWritingOptions options,
                                const std::function<Outcome<void>(const QString& path)>& body) const;
  // A change of letter case alone goes through a temporary name, so that a
  // case-insensitive volume sees two real renames.
  Outcome<void> coordinateMove(const QString& from, const QString& to) const;
  // Whether `target` is the item itself under another letter case.
  bool isSameItem(const QString& target, const QString& item) const;
  Outcome<QString> createUnderFreeName(const QString& folder, const QString& base,
                                       const std::optional<QString>& extension,
                                       platform::FileCoordinatorWritingOptions options,
                                       const std::function<platform::FileResult<void>(const QString&)>& create) const;
};

// The error's own message.
QString localizedDescription(const WorkspaceFileOperations::Error& error);

}  // namespace nv
