// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands of a workspace session: each does its work on disk
// through the file operations, keeps the working document, the preview,
// the selection, the editor identities, the history and the tree in step,
// and leaves one named undo step whose undo records its own redo.
#include <QUrl>

#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceFileCommands.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspace/WorkspaceVideoPreview.h"
#include "Platform/files/FileViewer.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/UndoManager.h"

namespace nv {

namespace paths = platform::paths;
using relocation::liesAtOrInside;
using relocation::relocatedURL;

// Both trash() and rename() start here, so a root folder itself is refused along with any path
// outside the roots. The result is canonical, which the later path comparisons rely on. No test
// made here asks whether the file exists.
std::optional<QString> WorkspaceSession::existingItem(const QString& url) const {
  const std::optional<QString> path = Workspace::localPath(url);
  if (!path) return std::nullopt;
  const QString item = paths::canonical(*path);
  const std::optional<QString> owner = rootOf(item);
  if (!owner || *owner == item) return std::nullopt;
  return item;
}

// The single registration gets a group of its own so that the name belongs to it. Called while
// move() holds its group open, this one nests inside, and the whole move stays one step.
void WorkspaceSession::recordUndo(const QString& name, std::function<void(WorkspaceSession&)> undo) {
  undoManager_->beginUndoGrouping();
  undoManager_->registerUndo(this, [this, undo = std::move(undo)] { undo(*this); });
  undoManager_->setActionName(name);
  undoManager_->endUndoGrouping();
}

std::optional<QString> WorkspaceSession::newDocument(const std::optional<QString>& folder) {
  return createItem(folder, WorkspaceFileCommand::newDocument);
}

std::optional<QString> WorkspaceSession::newFolder(const std::optional<QString>& folder) {
  return createItem(folder, WorkspaceFileCommand::newFolder);
}

// A missing folder means targetFolder(). The undo step trashes the new item but hands over this
// command's action name, so the step keeps its name instead of turning into a trash command.
std::optional<QString> WorkspaceSession::createItem(const std::optional<QString>& folder,
                                                    WorkspaceFileCommand command) {
  const QString place = folder ? *folder : targetFolder();
  // This test must stay ahead of the dereference of localPath() below, which has no check of its
  // own.
  if (!contains(place)) {
    reportProblem(
        platform::FileError::file(platform::FileErrorCode::fileWriteNoPermission, place).localizedDescription());
    return std::nullopt;
  }
  const QString canonicalPlace = paths::canonical(*Workspace::localPath(place));
  const auto made = command == WorkspaceFileCommand::newDocument ? operations_.newDocument(canonicalPlace)
                                                                 : operations_.newFolder(canonicalPlace);
  if (!made) {
    reportProblem(localizedDescription(made.error()));
    return std::nullopt;
  }
  const QString url = made.value();
  const CreatedItemRecord record{url, command};
  recordUndo(nv::actionName(command),
             [record](WorkspaceSession& session) { session.trash(record.url, nv::actionName(record.command)); });
  // The folder is listed again before the rename request is set, so a cached listing already holds
  // the new item by then.
  tree_->reload({canonicalPlace});
  if (command == WorkspaceFileCommand::newDocument) {
    open(url, false);  // a failure leaves the new file with its undo step
  } else {
    selection = url;
  }
  setRenameRequest(url);
  return url;
}

// True means the item left its place on disk, even if no undo step could be recorded. On a failed
// save or a failed trashing, the document, selection and tree stay as they were.
bool WorkspaceSession::trash(const QString& url, const std::optional<QString>& actionName) {
  const QString name = actionName ? *actionName : nv::actionName(WorkspaceFileCommand::moveToTrash);
  const std::optional<QString> item = existingItem(url);
  if (!item) return false;
  // It reads document_ anew at each call, so the test after the trashing judges the document that
  // is open then.
  const auto holdsDocument = [&] {
    WorkspaceDocument* working = document_.peek().get();
    return working && liesAtOrInside(working->url(), *item);
  };
  // Saving first puts the latest text into the file that goes to the Trash, so an undo brings that
  // text back. If the save fails, nothing is trashed.
  if (holdsDocument()) {
    if (auto saved = document_.peek()->save(); !saved) {
      reportProblem(localizedDescription(saved.error()));
      return false;
    }
  }
  const auto trashed = operations_.moveToTrash(*item);
  if (!trashed) {
    reportProblem(localizedDescription(trashed.error()));
    return false;
  }
  if (holdsDocument()) document_.set(nullptr);
  // The working document was dealt with just above; this covers an image or video shown from
  // inside the trashed item.
  if (display_.peek().kind != WorkspaceDisplay::Kind::workingDocument) {
    if (const std::optional<QString> shown = displayedURL(); shown && liesAtOrInside(*shown, *item)) {
      returnToDocument();
    }
  }
  if (selection && liesAtOrInside(*selection, *item)) selection.reset();
  tree_->reload({paths::deletingLastComponent(*item)});
  // Without a path in the Trash there is nothing to move back, so the step is left out while the
  // command still succeeds.
  if (const std::optional<QString>& inTrash = trashed.value()) {
    const TrashedItemRecord record{*inTrash, *item, name};
    recordUndo(
        name, [record](WorkspaceSession& session) { session.relocateItem(record.from, record.to, record.actionName); });
  }
  return true;
}

std::optional<QString> WorkspaceSession::rename(const QString& url, const QString& typedName) {
  const std::optional<QString> item = existingItem(url);
  if (!item) return std::nullopt;
  const auto target = operations_.renameTarget(*item, typedName);
  if (!target) {
    reportProblem(localizedDescription(target.error()));
    return std::nullopt;
  }
  // An unchanged name counts as success but moves nothing and leaves no undo step.
  if (target.value() == *item) return item;
  return relocateItem(*item, target.value(), nv::actionName(WorkspaceFileCommand::rename));
}

// Rename, move, the undo of a trashing and the redo of each pass through here. Either end may
// therefore lie in the Trash, outside every root, which is why the steps below test contains().
// The order is save, move on disk, then bring the session's state into line; a failure in the
// first two returns before any of that state changes.
std::optional<QString> WorkspaceSession::relocateItem(const QString& from, const QString& to,
                                                      const QString& actionName) {
  // relocatedURL() yields a path only if the document lies at or inside `from`. It is saved under
  // its old path so that the file is moved with its latest text.
  if (WorkspaceDocument* working = document_.peek().get(); working && relocatedURL(working->url(), from, to)) {
    if (auto saved = working->save(); !saved) {
      reportProblem(localizedDescription(saved.error()));
      return std::nullopt;
    }
  }
  if (auto moved = operations_.relocate(from, to); !moved) {
    reportProblem(localizedDescription(moved.error()));
    return std::nullopt;
  }
  // Resolved after the move, when the item already stands at `to`; all the state below is compared
  // against these two forms.
  const QString a = paths::canonical(from);
  const QString b = paths::canonical(to);

  if (const std::shared_ptr<WorkspaceDocument> working = document_.peek()) {
    if (const std::optional<QString> moved = relocatedURL(working->url(), a, b)) {
      // Redoing a trashing ends in the other branch: the target is in the Trash, so the document
      // is closed.
      if (contains(*moved)) {
        working->moved(*moved);
      } else {
        document_.set(nullptr);  // it left the workspace
      }
    }
  }
  const WorkspaceDisplay& shown = display_.peek();
  // A preview is tied to its file's url, so it is started again at the new path rather than
  // changed in place.
  if (shown.kind == WorkspaceDisplay::Kind::image) {
    if (const std::optional<QString> moved = relocatedURL(shown.image.url.toLocalFile(), a, b)) {
      contains(*moved) ? showImage(*moved, false) : returnToDocument();
    }
  } else if (shown.kind == WorkspaceDisplay::Kind::video) {
    if (const std::optional<QString> moved = relocatedURL(shown.video->url().toLocalFile(), a, b)) {
      contains(*moved) ? showVideo(*moved) : returnToDocument();
    }
  }
  if (selection) {
    if (const std::optional<QString> moved = relocatedURL(*selection, a, b)) selection = moved;
  }
  editorIDs_ = relocation::relocatedEditorIDs(editorIDs_, a, b);
  // History is rewritten only for moves within the roots. After a trip to the Trash the entries
  // keep the old path, which fits again once the item is put back.
  if (contains(a) && contains(b)) {
    const auto follow = [&](QList<NavigationDestination> history) {
      for (NavigationDestination& entry : history) {
        if (const std::optional<QString> moved = relocatedURL(entry.url, a, b)) entry.url = *moved;
      }
      return history;
    };
    backHistory_.set(follow(backHistory_.peek()));
    forwardHistory_.set(follow(forwardHistory_.peek()));
  }
  tree_->relocated(a, b);
  // The ends are swapped: renaming /w/a.md to /w/b.md records a move from /w/b.md to /w/a.md, and
  // running that records the opposite one.
  const RelocatedItemRecord record{b, a, actionName};
  recordUndo(actionName,
             [record](WorkspaceSession& session) { session.relocateItem(record.from, record.to, record.actionName); });
  return b;
}

// The item must lie below the same root as the destination, so neither a root itself nor an item
// of another root can be moved.
bool WorkspaceSession::isMovable(const QString& item, const QString& root) const {
  const std::optional<QString> path = Workspace::localPath(item);
  if (!path) return false;
  const QString canonical = paths::canonical(*path);
  return canonical != root && rootOf(canonical) == root;
}

// One unsuitable item refuses the whole list, and so does an empty list. Callers may dereference
// localPath() of each item once this has given a folder.
std::optional<QString> WorkspaceSession::moveDestination(const QList<QString>& items, const QString& folder) const {
  const std::optional<QString> path = Workspace::localPath(folder);
  if (!path || items.isEmpty()) return std::nullopt;
  const QString destination = paths::canonical(*path);
  const std::optional<QString> root = rootOf(destination);
  if (!root) return std::nullopt;
  for (const QString& item : items) {
    if (!isMovable(item, *root)) return std::nullopt;
  }
  return destination;
}

// Each item needs a valid target and at least one must change place. Two notes already in the
// folder give false; adding a third from elsewhere gives true.
bool WorkspaceSession::canMove(const QList<QString>& items, const QString& folder) const {
  const std::optional<QString> destination = moveDestination(items, folder);
  if (!destination) return false;
  bool movesAny = false;
  for (const QString& item : items) {
    const QString from = paths::canonical(*Workspace::localPath(item));
    const auto target = operations_.moveTarget(from, *destination);
    if (!target) return false;
    movesAny = movesAny || target.value() != from;
  }
  return movesAny;
}

// Unlike canMove(), a failing item is reported and skipped while the rest go on. Only the new
// paths of items that really moved are returned.
QList<QString> WorkspaceSession::move(const QList<QString>& items, const QString& folder) {
  const std::optional<QString> destination = moveDestination(items, folder);
  if (!destination) return {};
  const QString name = nv::actionName(WorkspaceFileCommand::move);
  QList<QString> moved;
  // Each relocateItem() records its own group inside this one, so a single undo brings all the
  // items back.
  undoManager_->beginUndoGrouping();
  for (const QString& item : items) {
    const QString from = paths::canonical(*Workspace::localPath(item));
    // Asked for in turn, after the earlier items have moved, so the target is worked out with
    // those already in place.
    const auto target = operations_.moveTarget(from, *destination);
    if (!target) {
      reportProblem(localizedDescription(target.error()));
      continue;
    }
    if (target.value() == from) continue;
    if (const std::optional<QString> landed = relocateItem(from, target.value(), name)) moved.append(*landed);
  }
  undoManager_->setActionName(name);
  undoManager_->endUndoGrouping();
  return moved;
}

void WorkspaceSession::revealInFinder(const QString& url) {
  platform::activateFileViewerSelecting(Workspace::localPath(url).value_or(url), fileViewerRoutes);
}

}  // namespace nv
