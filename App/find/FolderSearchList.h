// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scrolling list of the folder search's results: the rows of a
// `FolderSearchRows` drawn by a `FolderSearchRowDelegate`, laid out at the
// turn of the event loop after rows come or go. A click on a hit's row, or Return, Enter or Space on it, asks
// for the hit to open; a click on a document's row, or those keys on it,
// folds or unfolds its hits, and ← and → fold and unfold. The arrows, Page
// Up/Down, Home and End move between rows. The list takes the focus from
// the Tab key, not from clicks, so a click leaves the focus where it was.
// Main thread only.
#include <QListView>

#include "App/find/FolderSearchRows.h"

namespace nv {

class FolderSearchRowDelegate;
struct WindowStyle;

class FolderSearchList : public QListView {
  Q_OBJECT

 public:
  FolderSearchList(FolderSearchRows& rows, const WindowStyle& style, QWidget* parent = nullptr);

  FolderSearchRows& rows() const { return rows_; }
  FolderSearchRowDelegate& rowDelegate() const { return *delegate_; }
  void setStyle(const WindowStyle& style);
  // Every row has its place: no batch of the layout is still to come.
  bool isLaidOut() const;

 signals:
  void hitActivated(qsizetype file, qsizetype hit);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Opens a hit's row, folds or unfolds a document's.
  void activate(const QModelIndex& index);

  FolderSearchRows& rows_;
  FolderSearchRowDelegate* delegate_;
  // The row a press landed on: a release there opens it.
  QPersistentModelIndex pressed_;
};

}  // namespace nv
