// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws and measures the rows of the folder search's result list. A
// document's row: a chevron, the document symbol, the name, the folder below
// the root cut at its head and the hit count. A hit's row: its snippet on at
// most two lines (the second cut with "…" when the text goes on), the match
// marked and never cut off. The row the keyboard is on shows the selected-row background while
// the list has the focus. A row's height comes from the measured preview
// width alone, so laying out thousands of rows lays out no text; the
// snippets drawn are laid out once per width and kept for the rows on
// screen. Main thread only.
#include <QAbstractItemDelegate>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <memory>

#include "App/appearance/WindowStyle.h"

namespace nv {

class FolderSearchRows;

class FolderSearchRowDelegate : public QAbstractItemDelegate {
 public:
  // `view` draws the rows and outlives the delegate.
  FolderSearchRowDelegate(const FolderSearchRows& rows, const WindowStyle& style, QWidget& view);
  ~FolderSearchRowDelegate() override;

  // The list's margins and the measures of its rows.
  static constexpr int marginLeft = 10;
  static constexpr int marginRight = 6;
  static constexpr int fileSpacing = 2;
  static constexpr int hitIndent = 18;
  static constexpr int hitMaxLines = 2;

  void setStyle(const WindowStyle& style);
  // The width rows are measured at: the list's viewport.
  void setWidth(int width);
  int width() const { return width_; }
  // The font of the hits' snippets, which their preview widths are measured in.
  const QFont& hitFont() const { return hitFont_; }
  // The chevron's box in a document's row at `row`.
  QRect disclosureRect(const QRect& row) const;
  // The lines a hit's snippet takes at the current width, at most two.
  int lineCount(const QModelIndex& index) const;
  // The text a hit's row shows at the current width, a line a line, with
  // "…" where the snippet is cut.
  QString shownSnippet(const QModelIndex& index) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  struct Snippet;
  void paintFile(QPainter& painter, const QRect& row, int file) const;
  void paintHit(QPainter& painter, const QRect& row, const QModelIndex& index) const;
  const Snippet& snippet(const QModelIndex& index, qreal width) const;
  int fileRowHeight(int file) const;
  qreal hitTextWidth() const;
  QColor color(const platform::Color& color) const;
  void drawSymbols();

  const FolderSearchRows& rows_;
  QWidget& view_;
  WindowStyle style_;
  int width_ = 0;
  QFont labelFont_, countFont_, hitFont_;
  int labelHeight_ = 0, hitLineSpacing_ = 0;
  QPixmap expanded_, folded_, document_;
  // Snippets laid out for the rows drawn, by row place; dropped when the
  // width or the style changes, and when they grow past a few screens.
  mutable QHash<quint64, std::shared_ptr<Snippet>> snippets_;
};

}  // namespace nv
