// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plugin's table laid out for drawing: a grid of plain text cells, header
// cells semibold and data cells regular in the callout font, each inset
// 8 x 5, 52 to 150 wide, at most 3 lines with the third elided, and a 1 pt
// rule in the line colour under every cell. Fence pictures and tool views
// draw the same layout. Main thread only (it reads the application font).
#include <QColor>
#include <QSizeF>
#include <QStringList>
#include <optional>
#include <vector>

class QPainter;
class QPointF;

namespace nv {

class PluginTable {
 public:
  static constexpr double minCellWidth = 52;
  static constexpr double maxCellWidth = 150;
  static constexpr double cellInsetX = 8;
  static constexpr double cellInsetY = 5;
  static constexpr int maxCellLines = 3;

  // Columns take their natural widths; when these add up to more than
  // `maxWidth`, the widest columns give way first, never below the minimum.
  PluginTable(QStringList columns, std::vector<QStringList> rows, QColor line,
              std::optional<double> maxWidth = std::nullopt);

  QSizeF size() const { return size_; }
  const std::vector<double>& columnWidths() const { return widths_; }
  // Header row first.
  const std::vector<double>& rowHeights() const { return heights_; }
  // The lines a cell shows (row 0 is the header), the last one elided when
  // the text needs more than 3.
  const QStringList& cellLines(int row, int column) const { return grid_[size_t(row)][size_t(column)]; }
  const QColor& line() const { return line_; }
  void setLine(const QColor& line) { line_ = line; }

  // Draws the grid with its top-left corner at `origin`, the text in `ink`.
  void paint(QPainter& painter, const QPointF& origin, const QColor& ink) const;

 private:
  QColor line_;
  std::vector<std::vector<QStringList>> grid_;
  std::vector<double> widths_;
  std::vector<double> heights_;
  double lineHeight_ = 0;
  QSizeF size_;
};

}  // namespace nv
