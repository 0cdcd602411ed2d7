// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tree of a workspace sidebar. The sidebar's controller makes it, sets
// it up and feeds it; the view points back at the controller weakly and
// hands drags and drops to it, so a drop always lands on a folder row.
// Return renames the selected item in place, Control+Backspace moves it to
// the Trash, and the view's Undo and Redo work on the session's undo
// manager while the controller lives.
#include <QAbstractItemDelegate>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

namespace nv {

class WorkspaceSidebarController;
namespace platform {
class UndoManager;
}

class WorkspaceOutlineView : public QTreeView {
  Q_OBJECT

 public:
  explicit WorkspaceOutlineView(QWidget* parent = nullptr);

  QPointer<WorkspaceSidebarController> controller;
  double leadingInset = 0;  // inset of the disclosure marks and cells; 8 with a sidebar style

  // A cell's frame moved right by the inset and narrowed by twice it, never below 0 wide.
  QRect visualRect(const QModelIndex& index) const override;
  // The disclosure mark's frame moved right by the inset.
  QRect outlineCellFrame(const QRect& base) const;
  QRect cellFrame(const QRect& base) const;

  // The indentation per level the sidebar asks for, and how deep the
  // deepest shown row lies (0 for the top level). While the view is shown,
  // a level narrows from the asked indentation, down to half of it, as far
  // as the deepest row needs to keep room for a few characters of its name.
  void setLevelIndentation(int points);
  void setDeepestLevel(int level);
  int levelIndentation() const { return levelIndentation_; }

  // The session's undo manager while the controller lives, else the one of
  // the focused text view or its nearest text view ancestor.
  platform::UndoManager* undoManager() const;
  QAction* undoAction() const { return undoAction_; }
  QAction* redoAction() const { return redoAction_; }
  void undo();
  void redo();
  // Titles the view's Undo or Redo action after the undo manager's step and
  // answers whether it can run; any other action is left alone and enabled.
  bool validateAction(QAction& action) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fitIndentation();
  // Whether the drag at the event's position may land; marks its folder row.
  bool validate(QDropEvent* event);
  void clearDropMark();

  QAction* undoAction_;
  QAction* redoAction_;
  bool closingEditor_ = false;
  bool dropMarked_ = false;
  QPersistentModelIndex dropRow_;  // invalid with a mark: the whole folder
  int levelIndentation_ = 0;
  int deepestLevel_ = 0;
};

}  // namespace nv
