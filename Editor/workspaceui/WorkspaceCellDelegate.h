// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws a sidebar row's cell: a 16-point icon at the leading edge + 2 and
// the label 6 after it, at most up to the trailing edge - 4, elided in the
// middle, or at its end where the middle would leave too little of either
// end. Rows are 24 points with 2 between them under a sidebar style.
// Its editor is the line edit of the inline rename, over the label, filled
// with the name the rename started from, all selected.
#include <QStyledItemDelegate>

namespace nv {

class WorkspaceSidebarController;

class WorkspaceCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  WorkspaceCellDelegate(const WorkspaceSidebarController& controller, QObject* parent);

  // Where the icon and the label go in a cell.
  static QRect iconRect(const QRect& cell);
  static QRect labelRect(const QRect& cell);
  // The name as a label `width` wide shows it.
  static QString elidedName(const QFontMetrics& metrics, const QString& name, int width);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  // The typed name goes to the controller when the editor closes, not to the model.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 private:
  const WorkspaceSidebarController& controller_;
};

}  // namespace nv
