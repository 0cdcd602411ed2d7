#pragma once
// The tree of a workspace sidebar. The sidebar's controller makes it, sets
// it up and feeds it; the view points back at the controller weakly and
// hands drags and drops to it, so a drop always lands on a folder row.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

namespace nv {

class WorkspaceSidebarController;

class WorkspaceOutlineView : public QTreeView {
  Q_OBJECT

 public:
  explicit WorkspaceOutlineView(QWidget* parent = nullptr);

  QPointer<WorkspaceSidebarController> controller;
  double leadingInset = 0;  // inset of the disclosure marks and cells; 8 with a sidebar style

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Whether the drag at the event's position may land; marks its folder row.
  bool validate(QDropEvent* event);
  void clearDropMark();

  bool dropMarked_ = false;
  QPersistentModelIndex dropRow_;  // invalid with a mark: the whole folder
};

}  // namespace nv
