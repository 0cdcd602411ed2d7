// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FolderSearchList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "App/appearance/WindowStyle.h"
#include "App/find/FolderSearchRowDelegate.h"

namespace nv {

FolderSearchList::FolderSearchList(FolderSearchRows& rows, const WindowStyle& style, QWidget* parent)
    : QListView(parent), rows_(rows), delegate_(new FolderSearchRowDelegate(rows, style, *this)) {
  setModel(&rows_);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // All rows at once: a row's height is a look-up, and a layout in batches
  // would cut the scroll range, and so the scroll position, while it runs.
  setLayoutMode(QListView::SinglePass);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(false);
  setFocusPolicy(Qt::TabFocus);
  // The sidebar shows through.
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(20);
  delegate_->setWidth(viewport()->width());
}

void FolderSearchList::setStyle(const WindowStyle& style) {
  delegate_->setStyle(style);
  viewport()->update();
}

bool FolderSearchList::isLaidOut() const {
  const int count = rows_.rowCount();
  return count == 0 || visualRect(rows_.index(count - 1)).isValid();
}

void FolderSearchList::activate(const QModelIndex& index) {
  const FolderSearchRows::Place place = rows_.placeAt(index.row());
  if (place.file < 0) return;
  if (place.isFile()) {
    rows_.setExpanded(place.file, !rows_.files()[place.file].isExpanded);
    setCurrentIndex(rows_.index(rows_.rowOf(place)));
    return;
  }
  emit hitActivated(place.file, place.hit);
}

void FolderSearchList::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  // The keyboard starts on the first row.
  if (!currentIndex().isValid() && rows_.rowCount() > 0) setCurrentIndex(rows_.index(0));
}

void FolderSearchList::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  const FolderSearchRows::Place place = rows_.placeAt(current.row());
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && place.file >= 0) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        activate(current);
        event->accept();
        return;
      case Qt::Key_Left:
        // On a hit: to its document's row; on an open document: fold it.
        if (!place.isFile()) {
          setCurrentIndex(rows_.index(rows_.rowOf({place.file, -1})));
        } else {
          rows_.setExpanded(place.file, false);
        }
        event->accept();
        return;
      case Qt::Key_Right:
        if (place.isFile()) rows_.setExpanded(place.file, true);
        event->accept();
        return;
      default:
        break;
    }
  }
  QListView::keyPressEvent(event);
}

void FolderSearchList::mousePressEvent(QMouseEvent* event) {
  pressed_ = QPersistentModelIndex();
  if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  setCurrentIndex(index);
  // A document's row folds at the press, as a disclosure does; a hit opens
  // on the release over its row, as a button does.
  if (rows_.placeAt(index.row()).isFile()) {
    activate(index);
  } else {
    pressed_ = index;
  }
  event->accept();
}

void FolderSearchList::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex pressed = pressed_;
  pressed_ = QPersistentModelIndex();
  if (event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
  if (pressed.isValid() && indexAt(event->position().toPoint()) == pressed) activate(pressed);
  event->accept();
}

void FolderSearchList::mouseDoubleClickEvent(QMouseEvent* event) {
  // A second click is a click like the first.
  mousePressEvent(event);
}

void FolderSearchList::mouseMoveEvent(QMouseEvent* event) {
  // No rubber band, no drag: a pressed button follows nothing.
  event->accept();
}

void FolderSearchList::resizeEvent(QResizeEvent* event) {
  delegate_->setWidth(viewport()->width());
  QListView::resizeEvent(event);
}

}  // namespace nv
