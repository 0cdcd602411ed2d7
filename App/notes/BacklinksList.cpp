// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/BacklinksList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "App/appearance/WindowStyle.h"
#include "App/notes/BacklinksRowDelegate.h"

namespace nv {

BacklinksList::BacklinksList(BacklinksRows& rows, const WindowStyle& style, Activate activate, QWidget* parent)
    : QListView(parent),
      rows_(rows),
      delegate_(new BacklinksRowDelegate(rows, style, *this)),
      activate_(std::move(activate)) {
  setObjectName(QStringLiteral("backlinksList"));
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
  setMouseTracking(true);
  // The column shows through.
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(20);
  delegate_->setWidth(viewport()->width());
}

void BacklinksList::setStyle(const WindowStyle& style) {
  delegate_->setStyle(style);
  viewport()->update();
}

bool BacklinksList::isLaidOut() const {
  const int count = rows_.rowCount();
  return count == 0 || visualRect(rows_.index(count - 1)).isValid();
}

QRect BacklinksList::rectOf(BacklinksRows::Place place) const {
  const int row = rows_.rowOf(place);
  return row < 0 ? QRect() : visualRect(rows_.index(row));
}

void BacklinksList::activate(const QModelIndex& index) {
  const BacklinksRows::Place place = rows_.placeAt(index.row());
  if (place.file < 0 || place.isFile()) return;
  if (activate_) activate_(place);
}

void BacklinksList::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  // The keyboard starts on the first hit.
  if (!currentIndex().isValid() && rows_.rowCount() > 1) setCurrentIndex(rows_.index(rows_.rowOf({0, 0})));
}

void BacklinksList::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const int key = event->key();
  if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
    activate(currentIndex());
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void BacklinksList::mousePressEvent(QMouseEvent* event) {
  pressed_ = QPersistentModelIndex();
  if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  // A hit opens on the release over its row, as a button does.
  if (index.isValid() && !rows_.placeAt(index.row()).isFile()) {
    setCurrentIndex(index);
    pressed_ = index;
  }
  event->accept();
}

void BacklinksList::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex pressed = pressed_;
  pressed_ = QPersistentModelIndex();
  if (event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
  if (pressed.isValid() && indexAt(event->position().toPoint()) == pressed) activate(pressed);
  event->accept();
}

void BacklinksList::mouseDoubleClickEvent(QMouseEvent* event) {
  // A second click is a click like the first.
  mousePressEvent(event);
}

void BacklinksList::mouseMoveEvent(QMouseEvent* event) {
  // No rubber band, no drag; the pointing hand over the hits.
  const QModelIndex index = indexAt(event->position().toPoint());
  const bool overHit = index.isValid() && !rows_.placeAt(index.row()).isFile();
  viewport()->setCursor(overHit ? Qt::PointingHandCursor : Qt::ArrowCursor);
  event->accept();
}

void BacklinksList::resizeEvent(QResizeEvent* event) {
  delegate_->setWidth(viewport()->width());
  QListView::resizeEvent(event);
}

}  // namespace nv
