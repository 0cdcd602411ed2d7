// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The geometry that comes with a table drawn as one picture: where every
// caret position of every cell lies in the picture and which source offset
// it stands for. Turns clicks into source offsets, offsets into caret and
// selection rectangles, and arrow and Tab keys into moves between cells.
//
// Immutable and shared (TableHitMapRef); it travels as the table picture's
// attached object. Coordinates are picture points, y downwards; source
// offsets count UTF-16 units from the start of the table's first line.
// Rectangles contain their minimum edges but not their maximum ones.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <utility>

#include "MarkdownEngine/styling/TableHitMap.h"
#include "MarkdownEngine/tables/TableCaretMove.h"
#include "Platform/text/Range.h"

namespace nv {

class TableHitMap {
 public:
  struct Spot {
    qsizetype source = 0;
    double x = 0;       // left edge of the character at `source`; the text's right edge at its end
    double end = 0;     // right edge of that character; `x` at the end of the text or in an empty cell
    double y = 0;       // top of the visual line
    double height = 1;  // of that line, at least 1
    qsizetype cell = 0;
    bool operator==(const Spot&) const = default;
  };

  struct Cell {
    qsizetype row = 0;  // 0 for the header, 1 and up for body rows
    qsizetype column = 0;
    QRectF band;            // the column's width by the row's height
    platform::Range spots;  // indices of its caret positions; empty for a cell the row lacks
    QString text;
    bool operator==(const Cell&) const = default;
  };

  // Index ranges into the spots: [first, last).
  using SpotRange = std::pair<qsizetype, qsizetype>;

  // Each cell's spots follow the previous cell's without gaps, and each
  // spot names the cell that holds it.
  TableHitMap(QList<Spot> spots, QList<Cell> cells, qsizetype columnCount, QSizeF imageSize);

  const QList<Spot>& spots() const { return spots_; }
  const QList<Cell>& cells() const { return cells_; }
  qsizetype columnCount() const { return columnCount_; }
  QSizeF imageSize() const { return imageSize_; }

  // The caret position a click at `point` means.
  std::optional<Spot> spotNearest(QPointF point) const;
  // The cell without caret positions under `point`.
  std::optional<Cell> cellAt(QPointF point) const;
  // The caret position nearest to `source`; between two equally near, the
  // one at or before it.
  std::optional<qsizetype> spotIndex(qsizetype source) const;
  // The source of the text of the cell holding the nearest position.
  std::optional<platform::Range> cellSourceRange(qsizetype containingSource) const;

  struct CaretRect {
    QRectF rect;
    qsizetype covered = 0;  // source units the rectangle spans
    bool operator==(const CaretRect&) const = default;
  };
  // The caret at `source`, widened over up to `length` units on its line.
  CaretRect caretRect(qsizetype source, qsizetype length) const;
  // Highlight rectangles, one per visual line of each cell, by y then x; the
  // whole picture when the range covers every position.
  QList<QRectF> selectionRects(qsizetype location, qsizetype length) const;

  TableCaretTarget caretTarget(TableCaretMove move, qsizetype from, std::optional<double> goalX) const;

  // The visual lines of a cell's spots.
  QList<SpotRange> lines(qsizetype cell) const;
  // The source of the spot in `range` whose x is nearest to `x`.
  qsizetype nearestSpotSource(SpotRange range, double x) const;

 private:
  TableCaretTarget verticalTarget(qsizetype spot, int step, std::optional<double> goalX) const;
  // The next (step 1) or previous (step -1) cell with positions after `cell`.
  std::optional<qsizetype> cellWithSpots(qsizetype cell, int step) const;
  const Spot& lastSpot(qsizetype cell) const;
  const Spot& firstSpot(qsizetype cell) const;

  QList<Spot> spots_;
  QList<Cell> cells_;
  qsizetype columnCount_;
  QSizeF imageSize_;
};

}  // namespace nv
