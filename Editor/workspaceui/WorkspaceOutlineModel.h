// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item model of a workspace sidebar: one column of rows whose internal
// pointers are the controller's nodes. It asks the controller for every
// child list, so the controller's caches decide what the view sees.
#include <QAbstractItemModel>
#include <functional>

namespace nv {

class WorkspaceSidebarController;

class WorkspaceOutlineModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Role {
    iconNameRole = Qt::UserRole + 1,  // "folder", "icloud", "photo", "video" or "doc.text"
    iconTintRole,                     // QColor, absent without a style
  };

  WorkspaceOutlineModel(WorkspaceSidebarController& controller, QObject* parent);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;

  QModelIndex makeIndex(int row, const void* node) const { return createIndex(row, 0, node); }
  // A whole reload of the rows, around `reload`.
  void reset(const std::function<void()>& reload);
  // Rows `first` to `last` of `parent` going, or coming, around `change`.
  void removing(const QModelIndex& parent, int first, int last, const std::function<void()>& change);
  void inserting(const QModelIndex& parent, int first, int last, const std::function<void()>& change);
  void refresh(const QModelIndex& index) { emit dataChanged(index, index); }

 private:
  WorkspaceSidebarController& controller_;
};

}  // namespace nv
