// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableHitMap.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace nv {

namespace {

// Minimum edges inside, maximum edges outside.
bool containsHalfOpen(const QRectF& rect, QPointF p) {
  return p.x() >= rect.left() && p.x() < rect.right() && p.y() >= rect.top() && p.y() < rect.bottom();
}

// The grouping of selection rectangles: a cell and a line top in quarter points.
struct Line {
  qsizetype cell;
  long y;
  bool operator==(const Line&) const = default;
};

size_t qHash(const Line& line, size_t seed = 0) { return qHashMulti(seed, line.cell, line.y); }

}  // namespace

// The queries rely on two rules that are not checked here: each spot's cell is an index into the
// cells, and each cell's spots are one unbroken range of the spot list.
TableHitMap::TableHitMap(QList<Spot> spots, QList<Cell> cells, qsizetype columnCount, QSizeF imageSize)
    : spots_(std::move(spots)), cells_(std::move(cells)), columnCount_(columnCount), imageSize_(imageSize) {}

// Needs a cell with at least one spot, as does lastSpot; an empty range would index a spot of
// another cell or none. Callers take the cell from a spot or from cellWithSpots.
const TableHitMap::Spot& TableHitMap::firstSpot(qsizetype cell) const {
  return spots_.at(cells_.at(cell).spots.location);
}

const TableHitMap::Spot& TableHitMap::lastSpot(qsizetype cell) const {
  return spots_.at(cells_.at(cell).spots.end() - 1);
}

// Narrows in three steps: spots of the cells under the point, then the line closest in height,
// then the closest x on that line.
std::optional<TableHitMap::Spot> TableHitMap::spotNearest(QPointF p) const {
  if (spots_.isEmpty()) return std::nullopt;
  QList<qsizetype> candidates;
  for (qsizetype i = 0; i < spots_.size(); ++i) {
    // Growing the bands by half a point lets a point on the border between two cells match both,
    // and the later steps decide.
    const QRectF grown = cells_.at(spots_[i].cell).band.adjusted(-0.5, -0.5, 0.5, 0.5);
    if (containsHalfOpen(grown, p)) candidates.append(i);
  }
  if (candidates.isEmpty()) {
    // Outside every cell that has spots, all spots compete, so a point beyond the table still
    // finds one.
    for (qsizetype i = 0; i < spots_.size(); ++i) candidates.append(i);
  }

  qsizetype line = candidates.first();
  double lineDistance = std::abs(spots_[line].y + spots_[line].height / 2 - p.y());
  for (const qsizetype i : candidates) {
    const double distance = std::abs(spots_[i].y + spots_[i].height / 2 - p.y());
    if (distance < lineDistance) line = i, lineDistance = distance;
  }
  const double lineY = spots_[line].y;

  std::optional<qsizetype> choice;
  for (const qsizetype i : candidates) {
    // Tops less than 0.75 apart count as one line. The spot that set the line passes this test
    // itself, so a choice is always made.
    if (std::abs(spots_[i].y - lineY) >= 0.75) continue;
    if (!choice) {
      choice = i;
      continue;
    }
    const double dm = std::abs(spots_[i].x - p.x());
    const double dc = std::abs(spots_[*choice].x - p.x());
    // When the distances differ by half a point or less, the lower source offset wins. For x 10,
    // spots at 9.8 (source 7) and 10.4 (source 5) differ by only 0.2, so source 5 is taken.
    const bool better = std::abs(dm - dc) > 0.5 ? dm < dc : spots_[i].source < spots_[*choice].source;
    if (better) choice = i;
  }
  return spots_.at(*choice);
}

std::optional<TableHitMap::Cell> TableHitMap::cellAt(QPointF p) const {
  for (const Cell& cell : cells_) {
    // Reports only cells without spots, the ones spotNearest can never lead to.
    if (cell.spots.isEmpty() && containsHalfOpen(cell.band, p)) return cell;
  }
  return std::nullopt;
}

std::optional<qsizetype> TableHitMap::spotIndex(qsizetype source) const {
  std::optional<qsizetype> best;
  qsizetype bestDistance = 0;
  for (qsizetype i = 0; i < spots_.size(); ++i) {
    const qsizetype distance = std::abs(spots_[i].source - source);
    // On equal distance a spot at or before the offset wins: for source 6 between spots at 4 and
    // 8, the one at 4. Among several spots with that same source, the last is kept.
    if (!best || distance < bestDistance || (distance == bestDistance && spots_[i].source <= source)) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

std::optional<platform::Range> TableHitMap::cellSourceRange(qsizetype containingSource) const {
  const auto index = spotIndex(containingSource);
  if (!index) return std::nullopt;
  const platform::Range range = cells_.at(spots_[*index].cell).spots;
  if (range.isEmpty()) return std::nullopt;
  // All the cell's spots are scanned, so the range does not depend on their order by source. A
  // cell with one spot gives a range of length 0.
  qsizetype lowest = spots_[range.location].source;
  qsizetype highest = lowest;
  for (qsizetype i = range.location; i < range.end(); ++i) {
    lowest = std::min(lowest, spots_[i].source);
    highest = std::max(highest, spots_[i].source);
  }
  return platform::Range(lowest, highest - lowest);
}

TableHitMap::CaretRect TableHitMap::caretRect(qsizetype source, qsizetype length) const {
  const auto index = spotIndex(source);
  // Without any spots the caller still gets a caret-sized rectangle at the image's origin.
  if (!index) return {QRectF(0, 0, 1, 16), 0};
  const Spot& spot = spots_[*index];
  QRectF rect(spot.x, spot.y, 1, std::max(1.0, spot.height));
  if (length < 1) return {rect, 0};
  qsizetype covered = 0;
  double right = rect.left();
  const platform::Range range = cells_.at(spot.cell).spots;
  for (qsizetype i = range.location; i < range.end(); ++i) {
    const qsizetype d = spots_[i].source - source;
    // Extends to the farthest spot on the same line within the length. From source 5 with length
    // 4, and spots at 6 and 7 on the line but 9 on the next, it covers 2 units and ends at the x
    // of 7.
    if (covered < d && d <= length && std::abs(spots_[i].y - rect.top()) < 0.75) {
      covered = d;
      right = spots_[i].x;
    }
  }
  // If no further spot is reached the width is 0, and a spot to the left cannot make it negative.
  rect.setWidth(std::max(0.0, right - rect.left()));
  return {rect, covered};
}

QList<QRectF> TableHitMap::selectionRects(qsizetype location, qsizetype length) const {
  if (length < 1 || spots_.isEmpty()) return {};
  const auto [lowest, highest] = std::minmax_element(spots_.begin(), spots_.end(),
                                                     [](const Spot& a, const Spot& b) { return a.source < b.source; });
  // Reaching the highest spot's source is enough to count as the whole table, which is then shown
  // as one rectangle over the image instead of many.
  if (location <= lowest->source && location + length >= highest->source) {
    return {QRectF(QPointF(0, 0), imageSize_)};
  }
  QHash<Line, QRectF> united;
  // The hash has no dependable order, so the keys are also listed as they first appear; the stable
  // sort then keeps that order for equal corners.
  QList<Line> order;
  for (const Spot& spot : spots_) {
    // Spots without width mark only a caret place and add nothing. The selection's end is
    // exclusive.
    if (spot.end <= spot.x || spot.source < location || spot.source >= location + length) continue;
    const QRectF rect(spot.x, spot.y, spot.end - spot.x, spot.height);
    // Rounding to quarter points puts tops of 10.0 and 10.1 under the same key, 40, so their
    // rectangles are united.
    const Line line{spot.cell, std::lround(spot.y * 4)};
    auto found = united.find(line);
    if (found == united.end()) {
      united.insert(line, rect);
      order.append(line);
    } else {
      *found = found->united(rect);
    }
  }
  QList<QRectF> rects;
  for (const Line& line : order) rects.append(united.value(line));
  std::stable_sort(rects.begin(), rects.end(), [](const QRectF& a, const QRectF& b) {
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
  });
  return rects;
}

std::optional<qsizetype> TableHitMap::cellWithSpots(qsizetype cell, int step) const {
  // Starts at the neighbour, never at the cell itself. The step must not be 0, or a cell without
  // spots would loop forever.
  for (qsizetype c = cell + step; c >= 0 && c < cells_.size(); c += step) {
    if (!cells_[c].spots.isEmpty()) return c;
  }
  return std::nullopt;
}

TableCaretTarget TableHitMap::caretTarget(TableCaretMove move, qsizetype from, std::optional<double> goalX) const {
  using Kind = TableCaretTarget::Kind;
  const auto index = spotIndex(from);
  if (!index) return TableCaretTarget::of(Kind::unhandled);
  const qsizetype cell = spots_[*index].cell;
  const qsizetype first = firstSpot(cell).source;
  const qsizetype last = lastSpot(cell).source;
  // With a single spot there is nowhere to move inside the cell, so left and right leave it at
  // once.
  const bool hasText = cells_[cell].spots.length >= 2;

  switch (move) {
    case TableCaretMove::nextCell:
      // Both cell moves land on the last spot, at the end of the target cell's text.
      if (const auto next = cellWithSpots(cell, 1)) return TableCaretTarget::moveTo(lastSpot(*next).source);
      return TableCaretTarget::of(Kind::pastLastCell);
    case TableCaretMove::previousCell:
      if (const auto previous = cellWithSpots(cell, -1)) return TableCaretTarget::moveTo(lastSpot(*previous).source);
      return TableCaretTarget::of(Kind::beforeFirstCell);
    case TableCaretMove::left:
      // The offset was matched to its nearest spot, so it may lie past the cell's last one. The
      // step then starts from that spot; strictly inside the text the move is left to the caller.
      if (hasText && from > last) return TableCaretTarget::stepFrom(last);
      if (hasText && from > first) return TableCaretTarget::of(Kind::unhandled);
      if (const auto previous = cellWithSpots(cell, -1)) return TableCaretTarget::moveTo(lastSpot(*previous).source);
      return TableCaretTarget::of(Kind::exitBefore);
    case TableCaretMove::right:
      if (hasText && from < first) return TableCaretTarget::stepFrom(first);
      if (hasText && from < last) return TableCaretTarget::of(Kind::unhandled);
      // Moving right enters the next cell at its first spot, just as moving left enters the
      // previous one at its last.
      if (const auto next = cellWithSpots(cell, 1)) return TableCaretTarget::moveTo(firstSpot(*next).source);
      return TableCaretTarget::of(Kind::exitAfter);
    case TableCaretMove::up:
      return verticalTarget(*index, -1, goalX);
    case TableCaretMove::down:
      return verticalTarget(*index, 1, goalX);
  }
  return TableCaretTarget::of(Kind::unhandled);
}

TableCaretTarget TableHitMap::verticalTarget(qsizetype spot, int step, std::optional<double> goalX) const {
  using Kind = TableCaretTarget::Kind;
  // A goal x from the caller is used in place of the spot's own x, so repeated vertical moves can
  // hold one column across short lines.
  const double goal = goalX.value_or(spots_[spot].x);
  const qsizetype cell = spots_[spot].cell;
  const QList<SpotRange> cellLines = lines(cell);
  for (qsizetype l = 0; l < cellLines.size(); ++l) {
    if (spot < cellLines[l].first || spot >= cellLines[l].second) continue;
    const qsizetype target = l + step;
    if (target >= 0 && target < cellLines.size()) {
      return TableCaretTarget::moveTo(nearestSpotSource(cellLines[target], goal));
    }
    // The step would leave the cell's first or last line, so the search goes on in the
    // neighbouring rows.
    break;
  }

  const qsizetype rowCount = cells_.size() / std::max<qsizetype>(1, columnCount_);
  QList<qsizetype> candidates;
  // Rows in which no cell has spots are passed over; running out of rows leaves the table on that
  // side.
  for (qsizetype row = cells_[cell].row + step; candidates.isEmpty(); row += step) {
    if (row < 0) return TableCaretTarget::of(Kind::exitBefore);
    if (row >= rowCount) return TableCaretTarget::of(Kind::exitAfter);
    for (qsizetype c = 0; c < cells_.size(); ++c) {
      if (cells_[c].row == row && !cells_[c].spots.isEmpty()) candidates.append(c);
    }
  }
  const double midX = cells_[cell].band.center().x();
  qsizetype chosen = candidates.first();
  for (const qsizetype c : candidates) {
    // The cell straight above or below may have no spots, so the one whose band centre is closest
    // is taken, the earlier one on a tie.
    if (std::abs(cells_[c].band.center().x() - midX) < std::abs(cells_[chosen].band.center().x() - midX)) chosen = c;
  }
  const QList<SpotRange> targetLines = lines(chosen);
  // Going down enters at the cell's first line, going up at its last. Both exist because the
  // candidates all have spots.
  return TableCaretTarget::moveTo(nearestSpotSource(step > 0 ? targetLines.first() : targetLines.last(), goal));
}

QList<TableHitMap::SpotRange> TableHitMap::lines(qsizetype cell) const {
  const platform::Range range = cells_.at(cell).spots;
  QList<SpotRange> result;
  if (range.isEmpty()) return result;
  qsizetype start = range.location;
  for (qsizetype i = range.location + 1; i < range.end(); ++i) {
    // Compares with the first spot of the line, not the previous one, so small shifts add up. The
    // results are half-open index ranges that together cover the cell's spots.
    if (std::abs(spots_[i].y - spots_[start].y) >= 0.75) {
      result.append({start, i});
      start = i;
    }
  }
  result.append({start, range.end()});
  return result;
}

qsizetype TableHitMap::nearestSpotSource(SpotRange range, double x) const {
  qsizetype chosen = range.first;
  for (qsizetype i = range.first + 1; i < range.second; ++i) {
    // A later spot must be closer by more than 0.001, so rounding noise between equal distances
    // keeps the earlier one.
    if (std::abs(spots_[i].x - x) < std::abs(spots_[chosen].x - x) - 0.001) chosen = i;
  }
  return spots_.at(chosen).source;
}

}  // namespace nv
