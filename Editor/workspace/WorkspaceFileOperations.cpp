// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceFileOperations.h"

#include <QCoreApplication>
#include <QUuid>

#include "Editor/documents/ImageAssets.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/FileCoordinator.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "Platform/files/TrashInfo.h"

namespace nv {

using platform::FileCoordinatorWritingOptions;
using platform::FileError;
using platform::FileResult;
using platform::paths::lastComponent;

namespace {

// Does the disk work for creating, renaming, moving and trashing items. The checks stand apart
// from the changes: `renameTarget` and `moveTarget` only work out and test a path, and `rename`
// and `move` call them before handing the result to `coordinateMove`. New items take a free name
// in `createUnderFreeName` and, like items going to the Trash, pass through `coordinateWrite`.
// Refused names and file errors travel back in the same Outcome type, so a caller handles both
// alike.
QString inFolder(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// An item directly below the root has its only slash at 0, so the root itself is returned instead
// of an empty string; a path without a slash gets the root too.
QString parentFolder(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Compares spelling only. Whether two such paths are one item depends on the volume, which
// `isSameItem` asks.
bool equalIgnoringCase(const QString& a, const QString& b) { return a.toLower() == b.toLower(); }

WorkspaceFileOperations::Outcome<void> outcome(const FileResult<void>& result) {
  if (!result) return WorkspaceFileOperations::Error(result.error());
  return {};
}

bool isImageOrVideo(const QString& extension) {
  return ImageAssets::imageExtensions().contains(extension) || Workspace::videoExtensions().contains(extension);
}

// Algorithm of the final name: folders keep the typed name; an image or a
// video keeps its kind; any other file takes a document extension as typed
// and else keeps its own extension, or "md" when it has none.
std::optional<QString> finalName(const QString& item, const QString& trimmed, bool isFolder) {
  if (isFolder) return trimmed;
  // The extension is kept as written for the new name and lowered only for comparing: "photo.JPG"
  // renamed to "beach" becomes "beach.JPG".
  const QString written = Workspace::pathExtension(item);
  const QString old = written.toLower();
  const QString typed = Workspace::pathExtension(trimmed).toLower();
  if (isImageOrVideo(old)) {
    if (typed == old) return trimmed;
    // Another known extension would make the file pass for a different kind, so the name is
    // refused. An unknown one counts as part of the name: "cat.v2" typed for a png becomes
    // "cat.v2.png".
    if (Workspace::documentExtensions().contains(typed) || isImageOrVideo(typed)) return std::nullopt;
    return trimmed + u'.' + written;
  }
  if (Workspace::documentExtensions().contains(typed)) return trimmed;
  // What follows a dot in the typed name is not taken for an extension here: "Plan 1.5" typed for
  // "Old.md" becomes "Plan 1.5.md".
  return trimmed + u'.' + (written.isEmpty() ? QStringLiteral("md") : written);
}

FileResult<std::optional<QString>> trashWithDefaultManager(const QString& path) {
  auto trashed = platform::FileManager::defaultManager().trashItem(path);
  if (!trashed) return trashed.error();
  // An empty path means the item was trashed but its place is unknown, which is still a success.
  if (trashed.value().isEmpty()) return std::optional<QString>();
  return std::optional<QString>(trashed.value());
}

}  // namespace

// Only the address of the file manager is kept, so it must outlive this value and its copies. In
// the initialisers `trash` is the parameter, not the member, and an empty function selects the
// default.
WorkspaceFileOperations::WorkspaceFileOperations(platform::FileManager& fileManager, TrashFunction trash)
    : fileManager(&fileManager),
      trash(trash ? std::move(trash) : TrashFunction(trashWithDefaultManager)),
      coordinator(&platform::FileCoordinator::defaultCoordinator()) {}

WorkspaceFileOperations::WorkspaceFileOperations() : WorkspaceFileOperations(platform::FileManager::defaultManager()) {}

WorkspaceFileOperations::Outcome<void> WorkspaceFileOperations::coordinateWrite(
    const QString& path, FileCoordinatorWritingOptions options,
    const std::function<Outcome<void>(const QString&)>& body) const {
  // The body's result leaves the callback through this variable, so it is read only after
  // `coordinateWriting` has returned.
  std::optional<Error> bodyError;
  const auto coordinated = coordinator->coordinateWriting(path, options, [&](const QString& handed) {
    if (auto done = body(handed); !done) bodyError = done.error();
  });
  if (!coordinated) return Error(coordinated.error());
  if (bodyError) return *bodyError;
  return {};
}

WorkspaceFileOperations::Outcome<void> WorkspaceFileOperations::coordinateMove(const QString& from,
                                                                               const QString& to) const {
  std::optional<Error> bodyError;
  const auto coordinated = coordinator->coordinateWriting(
      from, FileCoordinatorWritingOptions::forMoving, to, FileCoordinatorWritingOptions::forReplacing,
      [&](const QString& source, const QString& destination) {
        FileResult<void> moved;
        // With only the case changed, as from "plan.md" to "Plan.md", a case-insensitive volume
        // finds the destination occupied by the item itself, and a move that refuses to replace
        // would fail. The paths compared are those the coordinator hands over, which are also the
        // ones moved.
        if (source != destination && equalIgnoringCase(source, destination)) {
          // Both steps refuse to replace anything. When the second fails the
          // item goes back to its name; only if that fails too does it stay
          // under the temporary one.
          const QString temporary =
              inFolder(parentFolder(source), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
          moved = fileManager->moveItem(source, temporary);
          if (moved) {
            moved = fileManager->moveItem(temporary, destination);
            // The result of going back is not looked at, so `moved` still holds the error of the
            // second step and that is what the caller gets.
            if (!moved) fileManager->moveItem(temporary, source);
          }
        } else {
          moved = fileManager->moveItem(source, destination);
        }
        if (!moved) bodyError = Error(moved.error());
      });
  if (!coordinated) return Error(coordinated.error());
  if (bodyError) return *bodyError;
  return {};
}

// Both conditions are needed: two hard links with unrelated names share an inode but are separate
// entries, and the spelling test keeps them apart.
bool WorkspaceFileOperations::isSameItem(const QString& target, const QString& item) const {
  // On a case-sensitive volume a target differing in case is another file;
  // only device and inode tell the item itself apart.
  return equalIgnoringCase(target, item) && fileManager->sameItem(target, item);
}

WorkspaceFileOperations::Outcome<QString> WorkspaceFileOperations::createUnderFreeName(
    const QString& folder, const QString& base, const std::optional<QString>& extension,
    FileCoordinatorWritingOptions options, const std::function<FileResult<void>(const QString&)>& create) const {
  // The name is free only at the moment of the check. If another item takes it before `create`
  // runs, the document's exclusive write fails and that error is returned; no second name is
  // tried.
  const QString name = Workspace::uniqueName(
      base, extension, [&](const QString& candidate) { return fileManager->itemExists(inFolder(folder, candidate)); });
  const QString url = inFolder(folder, name);
  if (auto made = coordinateWrite(url, options, [&](const QString& path) { return outcome(create(path)); }); !made)
    return made.error();
  return Workspace::canonical(url);
}

WorkspaceFileOperations::Outcome<QString> WorkspaceFileOperations::newDocument(const QString& folder) const {
  //: The name of a new document, before the .md extension.
  const QString base = QCoreApplication::translate("WorkspaceFileOperations", "Untitled");
  return createUnderFreeName(folder, base, QStringLiteral("md"), FileCoordinatorWritingOptions::forReplacing,
                             [](const QString& path) { return platform::writeExclusively(path, {}); });
}

WorkspaceFileOperations::Outcome<QString> WorkspaceFileOperations::newFolder(const QString& folder) const {
  //: The name of a new folder, also the menu item and undo action.
  const QString base = QCoreApplication::translate("WorkspaceFileOperations", "New Folder");
  return createUnderFreeName(folder, base, std::nullopt, FileCoordinatorWritingOptions::none,
                             [this](const QString& path) { return fileManager->createDirectory(path, false); });
}

WorkspaceFileOperations::Outcome<QString> WorkspaceFileOperations::renameTarget(const QString& item,
                                                                                const QString& typedName) const {
  const QString trimmed = typedName.trimmed();
  if (trimmed.isEmpty()) return Error(WorkspaceFileError::emptyName());
  // No hidden items and no reaching into another folder; a NUL would cut
  // the name short on its way to the system.
  if (trimmed.contains(u'/') || trimmed.contains(u':') || trimmed.contains(QChar(0)) || trimmed.startsWith(u'.'))
    return Error(WorkspaceFileError::invalidName(trimmed));
  const auto attributes = fileManager->attributes(item, true);
  // When the attributes can't be read the item is treated as a file, so the extension rules of
  // `finalName` apply to it.
  const bool isFolder = attributes && attributes.value().isDirectory();
  const auto name = finalName(item, trimmed, isFolder);
  if (!name) return Error(WorkspaceFileError::invalidName(trimmed));
  const QString target = inFolder(parentFolder(item), *name);
  if (target == item) return item;
  // The completed name is tested, not the typed one. An existing target that is the item itself
  // under another case is let through, or a change of case would be refused as taken.
  if (fileManager->itemExists(target) && !isSameItem(target, item)) return Error(WorkspaceFileError::nameTaken(*name));
  return target;
}

WorkspaceFileOperations::Outcome<QString> WorkspaceFileOperations::rename(const QString& item,
                                                                          const QString& typedName) const {
  auto target = renameTarget(item, typedName);
  if (!target) return target;
  // An unchanged name counts as success without touching the disk.
  if (target.value() != item) {
    if (auto moved = coordinateMove(item, target.value()); !moved) return moved.error();
  }
  return Workspace::canonical(target.value());
}

WorkspaceFileOperations::Outcome<QString> WorkspaceFileOperations::moveTarget(const QString& item,
                                                                              const QString& folder) const {
  // Both paths are made canonical first, so that a folder reached through a link is still
  // recognised as lying inside the item.
  const QString source = Workspace::canonical(item);
  const QString destination = Workspace::canonical(folder);
  // The added slash keeps a sibling apart: "/w/ab" is not inside "/w/a".
  if (destination == source || destination.startsWith(source + u'/'))
    return Error(WorkspaceFileError::moveIntoItself());
  const QString target = inFolder(destination, lastComponent(item));
  // The item is already in that folder. This must come before the existence check, which would
  // find the item and report its own name as taken.
  if (target == source) return target;
  if (fileManager->itemExists(target)) return Error(WorkspaceFileError::nameTaken(lastComponent(item)));
  return target;
}

WorkspaceFileOperations::Outcome<QString> WorkspaceFileOperations::move(const QString& item,
                                                                        const QString& folder) const {
  auto target = moveTarget(item, folder);
  if (!target) return target;
  // `moveTarget` builds its answer from canonical paths, so the item has to be compared in that
  // form to notice that nothing moves.
  if (target.value() != Workspace::canonical(item)) {
    if (auto moved = coordinateMove(item, target.value()); !moved) return moved.error();
  }
  return target;
}

WorkspaceFileOperations::Outcome<void> WorkspaceFileOperations::relocate(const QString& item,
                                                                         const QString& target) const {
  // Gives a clear refusal before any work starts; a change of case alone passes, as in
  // `renameTarget`.
  if (fileManager->itemExists(target) && !isSameItem(target, item))
    return Error(WorkspaceFileError::nameTaken(lastComponent(target)));
  if (auto moved = coordinateMove(item, target); !moved) return moved;
  // An item leaving the Trash takes its info file along, one going back
  // gets a new one. The move has happened either way: a failure here only
  // leaves the Trash's own listing out of step, so it is not reported.
  platform::trash::removeInfo(item);
  if (platform::trash::infoFile(target)) platform::trash::writeInfo(target, item);
  return {};
}

WorkspaceFileOperations::Outcome<std::optional<QString>> WorkspaceFileOperations::moveToTrash(
    const QString& item) const {
  // Filled inside the coordinated body and returned only once both kinds of error are ruled out. A
  // success without a path means the item is in the Trash at an unknown place.
  std::optional<QString> inTrash;
  const auto done = coordinateWrite(item, FileCoordinatorWritingOptions::forDeleting, [&](const QString& path) {
    auto trashed = trash(path);
    if (!trashed) return Outcome<void>(Error(trashed.error()));
    inTrash = trashed.value();
    return Outcome<void>();
  });
  if (!done) return done.error();
  return inTrash;
}

QString localizedDescription(const WorkspaceFileOperations::Error& error) {
  if (const auto* own = std::get_if<WorkspaceFileError>(&error)) return own->errorDescription();
  return std::get<platform::FileError>(error).localizedDescription();
}

}  // namespace nv
