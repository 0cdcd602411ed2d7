// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws and measures the rows of the backlinks list. A document's row: the
// document symbol and the name, on one line. A hit's row, indented: its
// preview on at most two lines, the second cut with "…" when the text goes
// on. The row the keyboard is on shows the selected-row background while
// the list has the focus. A row's height comes from the measured preview
// width alone, so laying out thousands of rows lays out no text; the
// previews drawn are wrapped once per width and kept for the rows on
// screen. Main thread only.
#include <QAbstractItemDelegate>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStringList>

#include "App/appearance/WindowStyle.h"

namespace nv {

class BacklinksRows;

class BacklinksRowDelegate : public QAbstractItemDelegate {
 public:
  // `view` draws the rows and outlives the delegate.
  BacklinksRowDelegate(const BacklinksRows& rows, const WindowStyle& style, QWidget& view);

  static constexpr int inset = 12;
  static constexpr int bottom = 10;
  static constexpr int documentSpacing = 8;
  static constexpr int hitSpacing = 3;
  static constexpr int hitIndent = 20;
  static constexpr int hitMaxLines = 2;

  // The font the previews are measured and drawn in.
  static QFont hitFont(const QWidget& view);

  void setStyle(const WindowStyle& style);
  // The width rows are measured at: the list's viewport.
  void setWidth(int width);
  int width() const { return width_; }
  // The lines a hit's preview takes at the current width, at most two.
  int lineCount(int row) const;
  // The height of `row` at the current width.
  int rowHeight(int row) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QStringList previewLines(int row) const;
  qreal hitTextWidth() const;
  QColor color(const platform::Color& color) const;

  const BacklinksRows& rows_;
  QWidget& view_;
  WindowStyle style_;
  int width_ = 0;
  QFont nameFont_, hitFont_;
  int nameHeight_ = 0, hitLineSpacing_ = 0;
  QPixmap symbol_;
  // Previews wrapped for the rows drawn, by row; dropped when the width or
  // the rows change, and when they grow past a few screens.
  mutable QHash<int, QStringList> wrapped_;
};

}  // namespace nv
