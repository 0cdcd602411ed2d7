// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/WorkspaceCellDelegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include "Editor/workspaceui/SidebarIcons.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"

namespace nv {

namespace {

// Lays out and paints a sidebar row's cell and supplies the line edit of the inline rename.
// Painting, the size hint and the editor's place rest on the same measures, so a change to the
// icon or label rectangle has to reach the size hint as well. The style, the rename in progress
// and the view's inset are read from the controller when needed and not kept here, so the delegate
// itself has no state to bring up to date.
constexpr int iconSide = 16;
constexpr int styledRowHeight = 24;
constexpr int styledRowSpacing = 2;

}  // namespace

WorkspaceCellDelegate::WorkspaceCellDelegate(const WorkspaceSidebarController& controller, QObject* parent)
    : QStyledItemDelegate(parent), controller_(controller) {}

QRect WorkspaceCellDelegate::iconRect(const QRect& cell) {
  // Centred vertically: in a cell 24 high the icon starts 4 below the top.
  return {cell.left() + 2, cell.top() + (cell.height() - iconSide) / 2, iconSide, iconSide};
}

QRect WorkspaceCellDelegate::labelRect(const QRect& cell) {
  // QRect's right() is the last pixel inside, hence the + 1. A cell 100 wide at 0 has its icon on
  // 2 to 17 and its label on 24 to 95, 72 wide; a cell too narrow gets width 0 instead of a
  // negative one.
  const int left = iconRect(cell).right() + 1 + 6;
  const int right = cell.right() - 4;
  return {left, cell.top(), qMax(0, right - left + 1), cell.height()};
}

QString WorkspaceCellDelegate::elidedName(const QFontMetrics& metrics, const QString& name, int width) {
  const QString middle = metrics.elidedText(name, Qt::ElideMiddle, width);
  if (middle == name) return name;
  // A narrow label keeps the name's start rather than a letter of each end.
  constexpr qsizetype fewestAtEachEnd = 3;
  // The ellipsis is one character or three dots, depending on the font. With one character, a
  // result of 7 keeps 6 of the name and passes; a result of 6 is elided at the end instead.
  const qsizetype ellipsis = middle.contains(QChar(0x2026)) ? 1 : 3;
  if (middle.size() - ellipsis >= 2 * fewestAtEachEnd) return middle;
  return metrics.elidedText(name, Qt::ElideRight, width);
}

void WorkspaceCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The row's own background and selection.
  item.text.clear();
  item.icon = QIcon();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

  // The view's inset moves the cell inwards, as it does the editor.
  QRect cell = controller_.outlineView->cellFrame(option.rect);
  // A styled row is 24 points high with the spacing split above and below.
  if (controller_.style) cell.adjust(0, styledRowSpacing / 2, 0, -(styledRowSpacing - styledRowSpacing / 2));
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
  // Without a style the label and icon follow the palette, light on the selection.
  const QColor plain = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  // The model gives no colour without a style; the invalid variant does not convert, and the
  // palette's colour is used.
  const QVariant foreground = index.data(Qt::ForegroundRole);
  const QColor text = foreground.canConvert<QColor>() ? foreground.value<QColor>() : plain;
  const QVariant tint = index.data(WorkspaceOutlineModel::iconTintRole);

  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const QPixmap icon = sidebaricons::icon(index.data(WorkspaceOutlineModel::iconNameRole).toString(),
                                          tint.canConvert<QColor>() ? tint.value<QColor>() : plain, ratio);
  if (!icon.isNull()) painter->drawPixmap(iconRect(cell), icon);

  const QVariant fontValue = index.data(Qt::FontRole);
  const QFont font = fontValue.canConvert<QFont>() ? fontValue.value<QFont>() : option.font;
  const QRect label = labelRect(cell);
  // The row being named shows its editor in place of the label.
  const auto* node = WorkspaceSidebarController::nodeAt(index);
  // The icon is already drawn and stays visible beside the editor. Leaving before save() keeps the
  // painter's state balanced.
  if (node && controller_.renaming && controller_.renaming->url == node->item.url) return;
  const QString shown = elidedName(QFontMetrics(font), index.data(Qt::DisplayRole).toString(), label.width());
  painter->save();
  painter->setFont(font);
  painter->setPen(text);
  painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  painter->restore();
}

QSize WorkspaceCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QVariant fontValue = index.data(Qt::FontRole);
  const QFont font = fontValue.canConvert<QFont>() ? fontValue.value<QFont>() : option.font;
  const QFontMetrics metrics(font);
  // Mirrors iconRect and labelRect: a name 50 wide asks for 2 + 16 + 6 + 50 + 4 = 78, and
  // labelRect gives back 50 from a cell of that width.
  const int width = 2 + iconSide + 6 + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4;
  // 24 + 2 = 26 in all; paint and updateEditorGeometry take the 2 off again, 1 at the top and 1 at
  // the bottom.
  if (controller_.style) return {width, styledRowHeight + styledRowSpacing};
  return {width, qMax(iconSide + 4, metrics.height() + 4)};
}

QWidget* WorkspaceCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* field = new QLineEdit(parent);
  field->setFrame(false);
  // The system's text background behind the name being typed.
  QPalette palette = field->palette();
  const QPalette system = QApplication::palette();
  for (const QPalette::ColorRole role :
       {QPalette::Base, QPalette::Text, QPalette::Highlight, QPalette::HighlightedText}) {
    palette.setColor(role, system.color(role));
  }
  field->setPalette(palette);
  field->setAutoFillBackground(true);
  field->setBackgroundRole(QPalette::Base);
  return field;
}

void WorkspaceCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* field = qobject_cast<QLineEdit*>(editor);
  if (!field) return;
  // The label's text depends on the show-extensions option, so it serves only when no rename is in
  // progress.
  field->setText(controller_.renaming ? controller_.renaming->original : index.data().toString());
  field->selectAll();
}

// Empty because WorkspaceOutlineView::closeEditor reads the field itself and hands the text to the
// controller's endRename.
void WorkspaceCellDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void WorkspaceCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex&) const {
  // The view places editors by its visualRect, which already carries the inset, so cellFrame is
  // not applied again here as it is in paint.
  QRect cell = option.rect;
  if (controller_.style) cell.adjust(0, styledRowSpacing / 2, 0, -(styledRowSpacing - styledRowSpacing / 2));
  editor->setGeometry(labelRect(cell).adjusted(-2, 0, 0, 0));
}

}  // namespace nv
