// SPDX-License-Identifier: GPL-3.0-or-later
// Drags of sidebar rows: rows carry their file URLs; drops come only from
// the sidebar's own view and always land on a folder (or the workspace
// folder), where the session moves the items with undo.
#include <QMimeData>

#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"
#include "Platform/pasteboard/FileURLs.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

std::optional<QString> WorkspaceSidebarController::pasteboardWriter(const Node* item) const {
  // A node's url is canonical already: no look-up on disk, which every row
  // laid out asks for.
  if (renaming || !item || (item->item.isFolder && session.tree().cloudFolders().contains(item->item.url)))
    return std::nullopt;
  return item->item.url;
}

QList<QString> WorkspaceSidebarController::draggedURLs(const QMimeData& data) {
  QList<QString> urls;
  for (const QString& path : platform::localFileURLs(data)) urls.append(Workspace::canonical(path));
  return urls;
}

const WorkspaceSidebarController::Node* WorkspaceSidebarController::dropTargetNode(const Node* item) {
  if (!item) return nullptr;
  if (item->item.isFolder) return item;
  return nodeAt(parentIndex(item));
}

QString WorkspaceSidebarController::dropFolder(const Node* target) const {
  return target ? target->item.url : session.tree().root();
}

Qt::DropAction WorkspaceSidebarController::validateDrop(const QObject* source, const QMimeData& data,
                                                        DropProposal& proposal) {
  Q_ASSERT(platform::isMainThread());
  if (source != outlineView) return Qt::IgnoreAction;
  const Node* target = dropTargetNode(proposal.item);
  if (!session.canMove(draggedURLs(data), dropFolder(target))) return Qt::IgnoreAction;
  proposal = {target, -1};
  return Qt::MoveAction;
}

bool WorkspaceSidebarController::acceptDrop(const QMimeData& data, const DropProposal& proposal) {
  Q_ASSERT(platform::isMainThread());
  const Node* target = dropTargetNode(proposal.item);
  if (target) session.tree().setExpanded(target->item.url, true);
  return !session.move(draggedURLs(data), dropFolder(target)).isEmpty();
}

}  // namespace nv
