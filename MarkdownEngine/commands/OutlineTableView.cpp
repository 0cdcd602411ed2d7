// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/OutlineTableView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "MarkdownEngine/commands/OutlineCell.h"
#include "MarkdownEngine/commands/OutlineRowView.h"
#include "Platform/view/ThinScrollBar.h"

namespace nv {

// Shows a long list of equally high rows with just enough row views to fill the viewport. The
// scroll bar's value and the row count decide which row each view in rowSlots_ stands for, and
// layoutRows asks the source to fill in a view when its row changes. After setSource, reloadData
// must run before the new source's rows appear. Scrolling and resizing lay the views out again
// without asking for a new count. Keys and mouse presses change the selection first and report
// through the callbacks afterwards. The source is held as a plain pointer and is not deleted here.
OutlineTableView::OutlineTableView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBar(new platform::ThinScrollBar(Qt::Vertical));
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(rowHeight);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  setAutoFillBackground(false);
  setAccessibleName(QCoreApplication::translate("MarkdownOutlineView", "Outline"));
}

void OutlineTableView::reloadData() {
  if (flashedRow_) flashedRow_->removeClickFeedback();
  flashedRow_ = nullptr;
  // The hover is dropped while the slots still hold their old rows, since setHoveredRow finds the
  // view to clear through them.
  setHoveredRow(-1);
  rowCount_ = source_ ? std::max(0, source_->numberOfRows()) : 0;
  // The selection is kept by index: with row 7 selected, a reload to 5 rows clears it, while a
  // reload to 10 leaves 7 selected, whatever that row now shows.
  if (selectedRow_ >= rowCount_) selectedRow_ = -1;
  updateScrollRange();
  // Setting the range may already have moved the offset and laid the rows out; this pass still
  // configures every row in view again, as the content may differ under the same index.
  layoutRows(true);
}

void OutlineTableView::selectRow(int row) { selectedRow_ = row >= 0 && row < rowCount_ ? row : -1; }

void OutlineTableView::deselectAll() { selectedRow_ = -1; }

void OutlineTableView::scrollRowToVisible(int row) {
  if (row < 0 || row >= rowCount_) return;
  QScrollBar* bar = verticalScrollBar();
  // Scrolls by the least amount needed. With a viewport 100 high at offset 0, row 5 spans 130 to
  // 156, so the bar moves to 56.
  const int top = row * rowHeight;
  const int bottom = top + rowHeight;
  if (top < bar->value())
    bar->setValue(top);
  else if (bottom > bar->value() + viewport()->height())
    bar->setValue(bottom - viewport()->height());
}

int OutlineTableView::rowAt(QPoint viewportPoint) const {
  // A negative y is refused first because integer division rounds towards zero: -5 / 26 would give
  // row 0.
  if (viewportPoint.y() < 0 || viewportPoint.x() < 0 || viewportPoint.x() >= viewport()->width()) return -1;
  const int row = (viewportPoint.y() + verticalScrollBar()->value()) / rowHeight;
  return row < rowCount_ ? row : -1;
}

OutlineRowView* OutlineTableView::rowView(int row) const {
  if (row < 0) return nullptr;
  for (const RowSlot& slot : rowSlots_)
    if (slot.row == row && slot.view->isVisible()) return slot.view;
  return nullptr;
}

OutlineRowView* OutlineTableView::flashedRow() const { return flashedRow_; }

void OutlineTableView::setHoveredRow(int row) {
  if (row == hoveredRow_) return;
  if (OutlineRowView* old = rowView(hoveredRow_)) old->setHovered(false);
  hoveredRow_ = row;
  if (OutlineRowView* now = rowView(row)) now->setHovered(true);
}

void OutlineTableView::flashRow(int row) {
  if (flashedRow_) flashedRow_->removeClickFeedback();
  // Null when the row is out of view, and then nothing flashes.
  flashedRow_ = rowView(row);
  if (flashedRow_) flashedRow_->showClickFeedback();
}

void OutlineTableView::updateScrollRange() {
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(std::max(1, viewport()->height()));
  // The largest offset puts the last row at the bottom: 10 rows in a viewport 100 high give 260 -
  // 100 = 160. A list that fits gives 0.
  bar->setRange(0, std::max(0, rowCount_ * rowHeight - viewport()->height()));
}

void OutlineTableView::layoutRows(bool reconfigure) {
  const int offset = verticalScrollBar()->value();
  const int first = offset / rowHeight;
  // The 2 covers rows cut off at the top and bottom. A height of 100 gives 3 + 2 = 5, and at
  // offset 20 rows 0 to 4 do all show.
  const std::size_t needed = std::size_t(viewport()->height() / rowHeight + 2);
  // The pool only grows; after the viewport shrinks, the spare views are hidden below and kept for
  // later.
  while (rowSlots_.size() < needed) {
    auto* view = new OutlineRowView(viewport());
    view->hide();
    rowSlots_.push_back({view, -1});
  }
  for (std::size_t k = 0; k < rowSlots_.size(); ++k) {
    RowSlot& slot = rowSlots_[k];
    const int row = first + int(k);
    if (k >= needed || row >= rowCount_) {
      if (slot.view == flashedRow_) slot.view->removeClickFeedback();
      slot.view->setHovered(false);
      slot.view->hide();
      // With -1 the slot matches no row, so it is configured afresh when it is used again.
      slot.row = -1;
      continue;
    }
    slot.view->setGeometry(0, row * rowHeight - offset, viewport()->width(), rowHeight);
    // Slot k shows row first + k. Scrolling from offset 10 to 20 only moves the views, but going
    // from 20 to 30 raises first from 0 to 1, so every slot in use takes another row and is
    // configured again.
    if (reconfigure || slot.row != row) {
      // The flash belongs to the row, not to the view now showing another one.
      if (slot.row != row && slot.view == flashedRow_) {
        slot.view->removeClickFeedback();
        flashedRow_ = nullptr;
      }
      slot.row = row;
      if (!slot.view->cell()) slot.view->setCell(new OutlineCell);
      if (source_) source_->configureRow(*slot.view, *slot.view->cell(), row);
    }
    slot.view->setHovered(row == hoveredRow_);
    slot.view->show();
  }
}

bool OutlineTableView::moveSelection(int key) {
  // An empty list still claims its navigation keys, so they do not go on to the scroll area.
  if (rowCount_ == 0)
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
           key == Qt::Key_PageUp || key == Qt::Key_PageDown;
  const int page = std::max(1, viewport()->height() / rowHeight);
  const int last = rowCount_ - 1;
  int target = selectedRow_;
  switch (key) {
    case Qt::Key_Up:
      target = selectedRow_ < 0 ? last : std::max(0, selectedRow_ - 1);
      break;
    case Qt::Key_Down:
      target = selectedRow_ < 0 ? 0 : std::min(last, selectedRow_ + 1);
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = last;
      break;
    case Qt::Key_PageUp:
      target = selectedRow_ < 0 ? 0 : std::max(0, selectedRow_ - page);
      break;
    case Qt::Key_PageDown:
      // With a height of 100 a page is 3 rows: without a selection this picks row 2, and the next
      // press goes to row 5.
      target = selectedRow_ < 0 ? std::min(last, page - 1) : std::min(last, selectedRow_ + page);
      break;
    default:
      return false;
  }
  selectRow(target);
  scrollRowToVisible(target);
  return true;
}

void OutlineTableView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
  // The keypad modifier is left out, so the keypad's Enter counts as unmodified.
  const Qt::KeyboardModifiers held =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (isReturn && held == Qt::NoModifier && selectedRow_ >= 0 && onKeyboardActivate) {
    onKeyboardActivate(selectedRow_);
    return;
  }
  const int before = selectedRow_;
  // The flag covers the move and the scrolling it causes; it is off again before
  // onKeyboardSelectionChange runs.
  isHandlingKeyDown_ = true;
  const bool handled = moveSelection(key);
  isHandlingKeyDown_ = false;
  // The list answers Return and Enter with modifiers too, without acting.
  if (!handled && !isReturn) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
  // Up on row 0 is handled but changes nothing, so it is not reported.
  if (selectedRow_ != before && onKeyboardSelectionChange) onKeyboardSelectionChange(selectedRow_);
}

void OutlineTableView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  clickedRow_ = rowAt(event->position().toPoint());
  if (clickedRow_ >= 0)
    selectRow(clickedRow_);
  else
    deselectAll();
  event->accept();
}

void OutlineTableView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  // clickedRow() still holds the pressed row during the callback and is reset after it. A press on
  // empty space also leads here, with -1.
  if (onClick) onClick();
  clickedRow_ = -1;
}

void OutlineTableView::mouseMoveEvent(QMouseEvent* event) { setHoveredRow(rowAt(event->position().toPoint())); }

bool OutlineTableView::viewportEvent(QEvent* event) {
  // Leaving the viewport brings no further move event, so the hover is cleared here.
  if (event->type() == QEvent::Leave) setHoveredRow(-1);
  return QAbstractScrollArea::viewportEvent(event);
}

void OutlineTableView::scrollContentsBy(int, int) { layoutRows(false); }

void OutlineTableView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The range comes first, as it may pull the offset back, and layoutRows reads that offset.
  updateScrollRange();
  layoutRows(false);
}

}  // namespace nv
