// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/WorkspaceOutlineModel.h"

#include <QCoreApplication>
#include <QFont>
#include <QMimeData>
#include <QUrl>

#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

using Node = WorkspaceSidebarController::Node;

// The folder test comes first, so a folder named like a picture, such as a.png, still gets a
// folder drawing. A file that is neither image nor video counts as a document.
QString iconName(const WorkspaceItem& item, const WorkspaceTree& tree) {
  // Listed urls are canonical already.
  if (item.isFolder)
    return tree.cloudFolders().contains(item.url) ? QStringLiteral("icloud") : QStringLiteral("folder");
  if (Workspace::isImage(item.url)) return QStringLiteral("photo");
  if (Workspace::isVideo(item.url)) return QStringLiteral("video");
  return QStringLiteral("doc.text");
}

// "icloud" has no case of its own and ends at the last return, so a cloud folder is described as a
// folder.
QString iconDescription(const QString& icon) {
  if (icon == u"photo") return QCoreApplication::translate("WorkspaceSidebar", "Image");
  if (icon == u"video") return QCoreApplication::translate("WorkspaceSidebar", "Video");
  if (icon == u"doc.text") return QCoreApplication::translate("WorkspaceSidebar", "Document");
  return QCoreApplication::translate("WorkspaceSidebar", "Folder");
}

}  // namespace

// The model stores nothing but the controller and works out rows, flags and colours at each
// request. Changes to the controller's child lists therefore belong inside reset, removing or
// inserting; made outside them, they would leave the view with rows and indexes that no longer
// match.
WorkspaceOutlineModel::WorkspaceOutlineModel(WorkspaceSidebarController& controller, QObject* parent)
    : QAbstractItemModel(parent), controller_(controller) {}

QModelIndex WorkspaceOutlineModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const Node* item = WorkspaceSidebarController::nodeAt(parent);
  const QString folder = controller_.folderURL(item).value_or(controller_.session.tree().root());
  const QList<WorkspaceSidebarController::NodePointer> children = controller_.childNodes(folder);
  if (row >= children.size()) return {};
  // The index carries a bare pointer and does not keep the node alive; the controller has to hold
  // the node for as long as indexes to it are in use.
  return createIndex(row, 0, children[row].get());
}

QModelIndex WorkspaceOutlineModel::parent(const QModelIndex& child) const {
  const Node* node = WorkspaceSidebarController::nodeAt(child);
  return node ? controller_.parentIndex(node) : QModelIndex();
}

int WorkspaceOutlineModel::rowCount(const QModelIndex& parent) const {
  // In Qt's tree models only column 0 has children.
  if (parent.column() > 0) return 0;
  const auto folder = controller_.folderURL(WorkspaceSidebarController::nodeAt(parent));
  return folder ? int(controller_.childNodes(*folder).size()) : 0;
}

int WorkspaceOutlineModel::columnCount(const QModelIndex&) const { return 1; }

bool WorkspaceOutlineModel::hasChildren(const QModelIndex& parent) const {
  const Node* node = WorkspaceSidebarController::nodeAt(parent);
  // A folder says yes without its children being listed, so even an empty one can show an arrow.
  // The invalid index, the top level, says yes too.
  return node ? node->item.isFolder : true;
}

QVariant WorkspaceOutlineModel::data(const QModelIndex& index, int role) const {
  const Node* node = WorkspaceSidebarController::nodeAt(index);
  if (!node) return {};
  const WorkspaceItem& item = node->item;
  WorkspaceTree& tree = controller_.session.tree();
  switch (role) {
    case Qt::DisplayRole:
      return item.displayName(tree.options().showExtensions);
    case Qt::ToolTipRole:
      // Unlike the label, the tooltip does not depend on the show-extensions option.
      return item.name();
    case Qt::AccessibleTextRole:
      return item.displayName(tree.options().showExtensions);
    case Qt::AccessibleDescriptionRole:
      return iconDescription(iconName(item, tree));
    case iconNameRole:
      return iconName(item, tree);
    case iconTintRole: {
      if (!controller_.style) return {};
      const platform::Color& tint = item.isFolder ? controller_.style->folderIcon : controller_.style->icon;
      // Resolved at each request for the view's current appearance, so a switch between light and
      // dark needs no more than a repaint.
      return tint.resolved(platform::EffectiveAppearance::instance().of(controller_.outlineView));
    }
    case Qt::ForegroundRole:
      if (!controller_.style) return {};
      return controller_.style->text.resolved(platform::EffectiveAppearance::instance().of(controller_.outlineView));
    case Qt::FontRole: {
      QFont font = controller_.outlineView->font();
      // The weight is set in both cases, so the view font's own weight does not show through and
      // only the open file stands out.
      font.setWeight(controller_.openURL && item.url == *controller_.openURL ? QFont::DemiBold : QFont::Normal);
      return font;
    }
    default:
      return {};
  }
}

QVariant WorkspaceOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return QStringLiteral("name");
  return {};
}

Qt::ItemFlags WorkspaceOutlineModel::flags(const QModelIndex& index) const {
  const Node* node = WorkspaceSidebarController::nodeAt(index);
  if (!node) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The same question that mimeData asks, so a row offers a drag just when it has a url to give.
  if (controller_.pasteboardWriter(node)) flags |= Qt::ItemIsDragEnabled;
  // Lets Qt skip asking a file's row for children.
  if (!node->item.isFolder) flags |= Qt::ItemNeverHasChildren;
  // Only the row being named in place opens an editor.
  if (controller_.renaming && controller_.renaming->url == node->item.url) flags |= Qt::ItemIsEditable;
  return flags;
}

// The format that setUrls writes in mimeData.
QStringList WorkspaceOutlineModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* WorkspaceOutlineModel::mimeData(const QModelIndexList& indexes) const {
  QList<QUrl> urls;
  for (const QModelIndex& index : indexes) {
    if (const auto url = controller_.pasteboardWriter(WorkspaceSidebarController::nodeAt(index))) {
      urls.append(QUrl::fromLocalFile(*url));
    }
  }
  // Null tells startDrag that there is nothing to drag; otherwise the caller owns the returned
  // object.
  if (urls.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

Qt::DropActions WorkspaceOutlineModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

// A reset makes Qt drop the view's selection, current row and expanded rows, so what should
// outlast it has to be put back afterwards.
void WorkspaceOutlineModel::reset(const std::function<void()>& reload) {
  beginResetModel();
  reload();
  endResetModel();
}

// The rows must still be in the controller's list when this is called, and `change` must take out
// exactly these. Both ends are included: 2 to 4 is three rows.
void WorkspaceOutlineModel::removing(const QModelIndex& parent, int first, int last,
                                     const std::function<void()>& change) {
  beginRemoveRows(parent, first, last);
  change();
  endRemoveRows();
}

// `first` and `last` are the places the new rows have after `change`: 0 to 0 adds one row at the
// start, 3 to 4 puts two before the old row 3.
void WorkspaceOutlineModel::inserting(const QModelIndex& parent, int first, int last,
                                      const std::function<void()>& change) {
  beginInsertRows(parent, first, last);
  change();
  endInsertRows();
}

}  // namespace nv
