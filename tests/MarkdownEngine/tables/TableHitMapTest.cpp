// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include "MarkdownEngine/tables/TableHitMap.h"
#include "Platform/graphics/Picture.h"

namespace nv {
namespace {

using Kind = TableCaretTarget::Kind;
using Spot = TableHitMap::Spot;
using Cell = TableHitMap::Cell;

// A 3 × 3 table, columns 60 pt wide, rows 20, 36 and 20 pt high: the middle
// cell of the first body row wraps "wx yz" over two lines, the cell beside
// it is empty, and the last body row lacks its third cell.
TableHitMapRef sampleMap() {
  QList<Spot> spots;
  QList<Cell> cells;
  const double rowTop[] = {0, 20, 56};
  const double rowHeight[] = {20, 36, 20};
  auto addCell = [&](qsizetype row, qsizetype column, QString text, QList<Spot> cellSpots) {
    const qsizetype first = spots.size();
    for (Spot& spot : cellSpots) {
      spot.cell = cells.size();
      spot.height = 12;
      spots.append(spot);
    }
    cells.append({row, column, QRectF(column * 60, rowTop[row], 60, rowHeight[row]),
                  platform::Range(first, cellSpots.size()), std::move(text)});
  };
  // {source, x, end, y}
  addCell(0, 0, "A", {{2, 5, 12, 4}, {3, 12, 12, 4}});
  addCell(0, 1, "B", {{6, 65, 72, 4}, {7, 72, 72, 4}});
  addCell(0, 2, "C", {{10, 125, 132, 4}, {11, 132, 132, 4}});
  addCell(1, 0, "ab", {{30, 5, 12, 24}, {31, 12, 19, 24}, {32, 19, 19, 24}});
  addCell(1, 1, "wx yz",
          {{36, 65, 72, 24}, {37, 72, 79, 24}, {38, 79, 83, 24}, {39, 65, 72, 40}, {40, 72, 79, 40}, {41, 79, 79, 40}});
  addCell(1, 2, "", {{45, 125, 125, 24}});
  addCell(2, 0, "c", {{52, 5, 12, 60}, {53, 12, 12, 60}});
  addCell(2, 1, "d", {{56, 65, 72, 60}, {57, 72, 72, 60}});
  addCell(2, 2, "", {});
  return std::make_shared<const TableHitMap>(spots, cells, 3, QSizeF(180, 76));
}

TEST(TableHitMap, TravelsWithItsPicture) {
  const TableHitMapRef map = sampleMap();
  const auto picture =
      platform::Picture::fromImage(QImage(4, 4, QImage::Format_ARGB32), platform::Picture::attach(map));
  EXPECT_EQ(tableHitMap(picture), map);
}

TEST(TableHitMap, ClicksBecomeCaretPositions) {
  const TableHitMapRef map = sampleMap();
  const std::pair<QPointF, qsizetype> clicks[] = {
      {{8, 10}, 2},       // nearest character edge
      {{8.6, 10}, 2},     // 3.6 and 3.4 pt away: the lower source wins
      {{9, 10}, 3},       // 4 and 3 pt away
      {{180.4, 40}, 45},  // 0.4 pt outside the empty cell's band still counts for it
      {{181, 40}, 41},    // far outside every band: all positions, nearest line
      {{190, 10}, 11},    //
      {{150, 30}, 45},    // the empty cell's single position
      {{75, 45}, 40},     // the second line of the wrapped cell
      {{100, 200}, 57},   // below the table
  };
  for (const auto& [point, source] : clicks) {
    const auto spot = map->spotNearest(point);
    ASSERT_TRUE(spot.has_value());
    EXPECT_EQ(spot->source, source) << point.x() << "," << point.y();
  }
  EXPECT_EQ(map->cellAt({150, 60}), map->cells().at(8)) << "a cell the row lacks";
  EXPECT_EQ(map->cellAt({150, 30}), std::nullopt) << "an empty but present cell has a position";
  EXPECT_EQ(map->cellAt({150, 76}), std::nullopt) << "the maximum edge lies outside";
}

TEST(TableHitMap, SourceOffsetsBecomeRectangles) {
  const TableHitMapRef map = sampleMap();
  EXPECT_EQ(map->spotIndex(34), 8) << "equally near 32 and 36: the one before";
  EXPECT_EQ(map->spotIndex(1000), 19);
  EXPECT_EQ(map->cellSourceRange(37), platform::Range(36, 5));
  EXPECT_EQ(map->cellSourceRange(45), platform::Range(45, 0));

  EXPECT_EQ(map->caretRect(36, 0), (TableHitMap::CaretRect{QRectF(65, 24, 1, 12), 0}));
  EXPECT_EQ(map->caretRect(36, 2), (TableHitMap::CaretRect{QRectF(65, 24, 14, 12), 2}));
  EXPECT_EQ(map->caretRect(37, 3), (TableHitMap::CaretRect{QRectF(72, 24, 7, 12), 1})) << "only its own line";
  EXPECT_EQ(map->caretRect(41, 5), (TableHitMap::CaretRect{QRectF(79, 40, 0, 12), 0}));

  EXPECT_EQ(map->selectionRects(0, 100), QList<QRectF>{QRectF(0, 0, 180, 76)});
  EXPECT_EQ(map->selectionRects(2, 55), QList<QRectF>{QRectF(0, 0, 180, 76)});
  const QList<QRectF> perLine{QRectF(65, 4, 7, 12),   QRectF(125, 4, 7, 12),  QRectF(5, 24, 14, 12),
                              QRectF(65, 24, 18, 12), QRectF(65, 40, 14, 12), QRectF(5, 60, 7, 12),
                              QRectF(65, 60, 7, 12)};
  EXPECT_EQ(map->selectionRects(3, 54), perLine);
  const QList<QRectF> shortOfTheEnd = map->selectionRects(2, 55 - 1);
  ASSERT_EQ(shortOfTheEnd.size(), 7) << "one unit short of the last position";
  EXPECT_EQ(shortOfTheEnd.first(), QRectF(5, 4, 7, 12));
  EXPECT_TRUE(map->selectionRects(41, 1).isEmpty()) << "end-of-text positions have no width";
  EXPECT_TRUE(map->selectionRects(30, 0).isEmpty());
}

TEST(TableHitMap, KeysMoveBetweenCells) {
  const TableHitMapRef map = sampleMap();
  using M = TableCaretMove;
  struct Case {
    M move;
    qsizetype from;
    std::optional<double> goal;
    TableCaretTarget target;
  };
  const Case cases[] = {
      {M::nextCell, 2, {}, TableCaretTarget::moveTo(7)},                // to the end of the next cell's text
      {M::nextCell, 56, {}, TableCaretTarget::of(Kind::pastLastCell)},  // only a missing cell follows
      {M::previousCell, 30, {}, TableCaretTarget::moveTo(11)},
      {M::previousCell, 2, {}, TableCaretTarget::of(Kind::beforeFirstCell)},
      {M::right, 3, {}, TableCaretTarget::moveTo(6)},  // to the start of the next cell's text
      {M::right, 29, {}, TableCaretTarget::stepFrom(30)},
      {M::right, 31, {}, TableCaretTarget::of(Kind::unhandled)},
      {M::right, 57, {}, TableCaretTarget::of(Kind::exitAfter)},
      {M::left, 33, {}, TableCaretTarget::stepFrom(32)},  // trailing spaces after the text
      {M::left, 31, {}, TableCaretTarget::of(Kind::unhandled)},
      {M::left, 2, {}, TableCaretTarget::of(Kind::exitBefore)},
      {M::left, 45, {}, TableCaretTarget::moveTo(41)},  // the empty cell has one position
      {M::down, 37, {}, TableCaretTarget::moveTo(40)},  // first to the cell's second line
      {M::down, 40, {}, TableCaretTarget::moveTo(57)},  // then to the cell below
      {M::down, 40, 10.0, TableCaretTarget::moveTo(56)},
      {M::down, 57, {}, TableCaretTarget::of(Kind::exitAfter)},
      {M::up, 6, {}, TableCaretTarget::of(Kind::exitBefore)},
      {M::up, 52, {}, TableCaretTarget::moveTo(30)},
      {M::up, 56, {}, TableCaretTarget::moveTo(39)},  // to the last line of the cell above
      {M::up, 39, {}, TableCaretTarget::moveTo(36)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map->caretTarget(c.move, c.from, c.goal), c.target) << int(c.move) << " from " << c.from;
  }
  EXPECT_EQ(map->lines(4), (QList<TableHitMap::SpotRange>{{9, 12}, {12, 15}}));
}

TEST(TableHitMap, VerticalMovesSkipRowsWithoutPositions) {
  // One column; the middle row lacks its cell.
  QList<Spot> spots{{0, 5, 9, 2, 12, 0}, {1, 9, 9, 2, 12, 0}, {10, 5, 9, 42, 12, 2}, {11, 9, 9, 42, 12, 2}};
  QList<Cell> cells{{0, 0, QRectF(0, 0, 50, 20), platform::Range(0, 2), "a"},
                    {1, 0, QRectF(0, 20, 50, 20), platform::Range(2, 0), ""},
                    {2, 0, QRectF(0, 40, 50, 20), platform::Range(2, 2), "b"}};
  const TableHitMap map(spots, cells, 1, QSizeF(50, 60));
  EXPECT_EQ(map.caretTarget(TableCaretMove::down, 0, {}), TableCaretTarget::moveTo(10));
  EXPECT_EQ(map.caretTarget(TableCaretMove::up, 11, {}), TableCaretTarget::moveTo(1));
  // No column count: rows count as one column.
  const TableHitMap noColumns(spots, cells, 0, QSizeF(50, 60));
  EXPECT_EQ(noColumns.caretTarget(TableCaretMove::down, 0, {}), TableCaretTarget::moveTo(10));
  EXPECT_EQ(noColumns.caretTarget(TableCaretMove::down, 10, {}), TableCaretTarget::of(Kind::exitAfter));
}

TEST(TableHitMap, WithoutPositions) {
  const TableHitMap map({}, {{0, 0, QRectF(0, 0, 40, 20), platform::Range(0, 0), ""}}, 1, QSizeF(40, 20));
  EXPECT_EQ(map.spotNearest({5, 5}), std::nullopt);
  EXPECT_EQ(map.spotIndex(0), std::nullopt);
  EXPECT_EQ(map.cellSourceRange(0), std::nullopt);
  EXPECT_EQ(map.caretRect(3, 2), (TableHitMap::CaretRect{QRectF(0, 0, 1, 16), 0}));
  EXPECT_TRUE(map.selectionRects(0, 10).isEmpty());
  for (const auto move : {TableCaretMove::nextCell, TableCaretMove::previousCell, TableCaretMove::left,
                          TableCaretMove::right, TableCaretMove::up, TableCaretMove::down}) {
    EXPECT_EQ(map.caretTarget(move, 0, {}), TableCaretTarget::of(Kind::unhandled));
  }
}

}  // namespace
}  // namespace nv
