// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scrolling list of the backlinks panel: the rows of a `BacklinksRows`
// drawn by a `BacklinksRowDelegate`, only those on screen, laid out at the
// turn of the event loop after rows come or go. A click on a hit's row, or
// Return, Enter or Space on it, asks for the hit to open; the arrows, Page
// Up/Down, Home and End move between hits. The list takes the focus from
// the Tab key, not from clicks; a pointing hand shows over the hits. Main
// thread only.
#include <QListView>
#include <functional>

#include "App/notes/BacklinksRows.h"

namespace nv {

class BacklinksRowDelegate;
struct WindowStyle;

class BacklinksList : public QListView {
 public:
  using Activate = std::function<void(BacklinksRows::Place place)>;

  BacklinksList(BacklinksRows& rows, const WindowStyle& style, Activate activate, QWidget* parent = nullptr);

  BacklinksRows& rows() const { return rows_; }
  BacklinksRowDelegate& rowDelegate() const { return *delegate_; }
  void setStyle(const WindowStyle& style);
  // Every row has its place.
  bool isLaidOut() const;
  // Where the row of `place` is in the viewport; empty when it has none.
  QRect rectOf(BacklinksRows::Place place) const;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void activate(const QModelIndex& index);

  BacklinksRows& rows_;
  BacklinksRowDelegate* delegate_;
  Activate activate_;
  // The hit a press landed on: a release there opens it.
  QPersistentModelIndex pressed_;
};

}  // namespace nv
