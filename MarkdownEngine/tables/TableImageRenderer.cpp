// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableImageRenderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/tables/TableCellContent.h"
#include "MarkdownEngine/tables/TableCellLayout.h"
#include "MarkdownEngine/tables/TableSpokenText.h"
#include "Platform/layout/LineFragment.h"
#include "Platform/layout/TextMeasure.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownStyler {

using platform::AttributedString;
using platform::AttrKey;
using platform::Range;

namespace {

// Turns a parsed table into a picture and a matching map of caret positions. renderTableImage
// prepares the cells, gets column widths through the width cache, fits them to the available room
// and stacks the rows into a TableGeometry. That geometry is used twice: at once to collect the
// caret spots, and again in drawTableGrid whenever the picture is drawn. Both uses place a cell
// with the same paddings and offsets and lay it out at the same column width, so a change to one
// must be made in the other, or carets and clicks stop matching the visible text.
constexpr double kTableInitialColumnWidth = 16;

// The width of one unwrapped cell: its widest line.
double naturalCellWidth(const AttributedString& text) {
  TableCellLayout layout(text, TableAlignment::left, TableCellLayout::unwrapped);
  double width = 0;
  layout.forEachLine([&](const platform::LineFragment& line, const QRectF&) {
    width = std::max(width, line.typographicBounds().width());
  });
  return width;
}

bool containsAttachment(const AttributedString& text, Range range) {
  bool found = false;
  text.enumerateAttribute(AttrKey::attachment, range, {}, [&](const QVariant* value, Range, bool& stop) {
    if (value && value->isValid()) found = stop = true;
  });
  return found;
}

// Half of a surrogate pair is no character by itself, so it counts as text and is not looked up in
// the white space set.
bool isBreakingSpace(QChar unit) {
  return !unit.isSurrogate() && platform::charset::isWhitespaceOrNewline(unit.unicode());
}

// Maps an index into the cell's caret list to a source offset. Indices past either end are
// clamped: with 5 carets, index 7 gives the last one. `carets` must not be empty, as the upper
// bound would then be -1; layoutCellSpots returns early in that case.
TableHitMap::Spot spotAt(const QList<qsizetype>& carets, qsizetype caretIndex, double x, double end, double y,
                         double height, qsizetype cell) {
  const qsizetype clamped = std::clamp<qsizetype>(caretIndex, 0, carets.size() - 1);
  return {carets[clamped], x, end, y, std::max(1.0, height), cell};
}

}  // namespace

// Walks the break opportunities in order, each one ending a piece that began at the previous one.
// The result feeds the column minima, so a column at least this wide need not split a word.
double longestUnbreakableWidth(const AttributedString& text) {
  const QString& plain = text.string();
  double longest = 0;
  qsizetype start = 0;
  for (const qsizetype breakAt : platform::textutil::lineBreakOpportunities(plain)) {
    qsizetype end = breakAt;
    while (end > start && isBreakingSpace(plain[end - 1])) --end;
    const Range piece(start, end - start);
    const qsizetype pieceStart = start;
    // Moves on before the check for an empty piece, so a piece made only of white space still
    // advances the start of the next one.
    start = breakAt;
    if (piece.isEmpty()) continue;
    double width = 0;
    if (containsAttachment(text, piece)) {
      width = platform::textmeasure::size(text.substring(piece)).width();
    } else {
      width = platform::textmeasure::typographicWidth(text, piece);
      // Glued to what comes before: measure from the preceding composed
      // character, whose shaping can widen the piece's own start.
      if (pieceStart > 0 && (plain[pieceStart - 1].isSurrogate() || !isBreakingSpace(plain[pieceStart - 1])) &&
          platform::textutil::composedCharacterRange(plain, pieceStart).length < piece.length) {
        const Range before = platform::textutil::composedCharacterRange(plain, pieceStart - 1);
        const Range wider(before.location, piece.end() - before.location);
        // Measuring the piece together with the character before it and taking that character's
        // own width off leaves the piece's width in context. If both measure 50 and the lead alone
        // 8, the piece counts as 42, even when it measured 40 by itself.
        const double full = platform::textmeasure::typographicWidth(text, wider);
        const double lead = platform::textmeasure::typographicWidth(text, Range(before.location, before.length));
        width = std::max(width, full - lead);
      }
    }
    longest = std::max(longest, std::ceil(width));
  }
  return longest;
}

TableIntrinsicWidthCache::Widths measureColumnWidths(qsizetype columnCount, const QList<AttributedString>& header,
                                                     const QList<QList<AttributedString>>& rows, double initialWidth) {
  // Both lists start at `initialWidth`, so a column whose cells are all empty or absent keeps that
  // width. Cells beyond `columnCount` are ignored, and rows may be shorter.
  TableIntrinsicWidthCache::Widths widths{QList<double>(columnCount, initialWidth),
                                          QList<double>(columnCount, initialWidth)};
  const auto measureRow = [&](const QList<AttributedString>& row) {
    for (qsizetype c = 0; c < std::min(columnCount, row.size()); ++c) {
      widths.maxWidths[c] = std::max(widths.maxWidths[c], std::ceil(naturalCellWidth(row[c])));
      widths.minWidths[c] = std::max(widths.minWidths[c], longestUnbreakableWidth(row[c]));
    }
  };
  measureRow(header);
  for (const QList<AttributedString>& row : rows) measureRow(row);
  return widths;
}

QList<double> fitColumnWidths(const TableIntrinsicWidthCache::Widths& widths, double fontSize, double availableWidth,
                              double horizontalPadding) {
  const qsizetype n = widths.maxWidths.size();
  QList<double> minima(n);
  double sumMin = 0, sumMax = 0;
  for (qsizetype c = 0; c < n; ++c) {
    // A column with long text keeps room for about four font sizes even if its words are short,
    // but is not raised above its natural width for that.
    minima[c] = std::max(widths.minWidths[c], std::min(4 * fontSize, widths.maxWidths[c]));
    sumMin += minima[c];
    sumMax += widths.maxWidths[c];
  }
  // Takes off the padding on both sides of each column and the n + 1 rules, each one point wide.
  // Two columns with a padding of 8 in a width of 235 leave 235 - (32 + 3) = 200.
  const double room = availableWidth - (2 * double(n) * horizontalPadding + double(n + 1));
  // Without any positive room there is nothing to fit to, so the natural widths are kept.
  if (!(room > 0) || sumMax <= room) return widths.maxWidths;
  if (sumMin >= room) return minima;
  QList<double> fitted(n);
  // Each column gets its minimum plus the same share of its way to the maximum, so the widths add
  // up to `room`. Minima 60 and 60, maxima 100 and 180 and a room of 200 give a share of 80 / 160,
  // hence 80 and 120. The early returns leave sumMin < room < sumMax here, which keeps the divisor
  // above zero.
  for (qsizetype c = 0; c < n; ++c)
    fitted[c] = minima[c] + (widths.maxWidths[c] - minima[c]) * (room - sumMin) / (sumMax - sumMin);
  return fitted;
}

QList<TableHitMap::Spot> layoutCellSpots(const AttributedString& string,
                                         const std::vector<CellDisplayUnits::Pair>& units,
                                         const QList<qsizetype>& carets, qsizetype cell, TableAlignment alignment,
                                         const QRectF& rect) {
  QList<TableHitMap::Spot> spots;
  // A cell without carets gets no spots, which gives it an empty range in the hit map.
  if (carets.isEmpty()) return spots;
  // With carets but nothing laid out, one spot of zero width at the left edge still lets the caret
  // enter the cell.
  if (string.length() == 0 || units.empty()) {
    spots.append(spotAt(carets, 0, rect.x(), rect.x(), rect.y(), rect.height(), cell));
    return spots;
  }
  const TableCellLayout layout(string, alignment, rect.width());
  const std::vector<std::optional<Edge>> edges = layout.characterEdges();
  const qsizetype count = std::min<qsizetype>(qsizetype(units.size()), string.length());
  for (qsizetype i = 0; i < count; ++i) {
    const std::optional<Edge>& edge = edges[size_t(i)];
    if (!edge) continue;
    const double y = rect.y() + edge->y;
    spots.append(
        spotAt(carets, units[size_t(i)].start, rect.x() + edge->before, rect.x() + edge->after, y, edge->height, cell));
    // Each unit gives the spot before it, so the last one adds another for the position after the
    // text. Two units with carets (0, 1) and (1, 2) give three spots, for carets 0, 1 and 2.
    if (i == count - 1) {
      const double x = rect.x() + edge->after;
      spots.append(spotAt(carets, units[size_t(i)].end, x, x, y, edge->height, cell));
    }
  }
  return spots;
}

platform::PictureRef renderTableImage(const QStringList& header, const QList<TableAlignment>& alignments,
                                      const QList<QStringList>& rows, const QString& source, const QFont& baseFont,
                                      double availableWidth, const MarkdownEditorTheme& theme,
                                      const platform::Color& codeBackground, LatexRenderer& latex,
                                      platform::Appearance appearance, const TableStyle& style,
                                      const std::vector<MarkdownExtensionRef>& extensions, qsizetype tableLocation,
                                      const TokenList& activeTokens, const std::optional<TableMarkedText>& markedText,
                                      const QFont& codeFont) {
  const qsizetype n = header.size();
  const double h = style.cellHorizontalPadding;
  const double v = style.cellVerticalPadding;
  const QFontMetricsF metrics(baseFont);

  // Cells, header first.
  const TableCarets carets = tableCaretOffsets(source);
  const Range markedRange = markedText ? Range(markedText->offset, markedText->length) : Range::notFound();
  const std::optional<AttributedString> markedString =
      markedText ? std::optional<AttributedString>(markedText->text) : std::nullopt;
  const auto prepare = [&](const QStringList& cells, const QList<QList<qsizetype>>& rowCarets, bool isHeader) {
    return prepareCells(cells, rowCarets, isHeader, baseFont, theme, codeBackground, latex, extensions, tableLocation,
                        activeTokens, codeFont, markedRange, markedString);
  };
  QList<std::vector<PreparedCell>> prepared;
  prepared.append(prepare(header, carets.header, true));
  for (qsizetype r = 0; r < rows.size(); ++r)
    prepared.append(prepare(rows[r], r < carets.rows.size() ? carets.rows[r] : RowCarets(), false));

  QList<QList<AttributedString>> strings;
  for (const std::vector<PreparedCell>& row : prepared) {
    QList<AttributedString> rowStrings;
    for (const PreparedCell& cell : row) rowStrings.append(cell.string);
    strings.append(rowStrings);
  }

  // Column widths.
  const TableIntrinsicWidthCache::Widths widths = TableIntrinsicWidthCache::shared().widths(
      source, n, strings, false,
      [&] { return measureColumnWidths(n, strings.first(), strings.mid(1), kTableInitialColumnWidth); });
  TableGeometry geometry;
  geometry.columnWidths = fitColumnWidths(widths, baseFont.pointSizeF(), availableWidth, h);
  const auto alignmentOf = [&](qsizetype c) { return c < alignments.size() ? alignments[c] : TableAlignment::left; };

  // Row heights, with first baselines lined up in rows that hold attachments.
  const double lineHeight = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
  for (const QList<AttributedString>& row : strings) {
    const qsizetype cellCount = std::min(n, row.size());
    QList<double> offsets(n, 0);
    bool hasAttachment = false;
    for (qsizetype c = 0; c < cellCount; ++c) hasAttachment |= containsAttachment(row[c], Range(0, row[c].length()));
    if (hasAttachment) {
      // Each cell moves down to the deepest first baseline of its row. Baselines at 30 and 12 give
      // offsets 0 and 18. Empty cells have no baseline, so they neither push the others nor move.
      QList<std::optional<double>> baselines(cellCount);
      double largest = 0;
      for (qsizetype c = 0; c < cellCount; ++c) {
        if (row[c].length() == 0) continue;
        baselines[c] = TableCellLayout(row[c], alignmentOf(c), geometry.columnWidths[c]).firstBaseline();
        if (baselines[c]) largest = std::max(largest, *baselines[c]);
      }
      for (qsizetype c = 0; c < cellCount; ++c) {
        if (baselines[c]) offsets[c] = largest - *baselines[c];
      }
    }
    double height = lineHeight;
    for (qsizetype c = 0; c < cellCount; ++c) {
      const double textHeight = TableCellLayout(row[c], alignmentOf(c), geometry.columnWidths[c]).boundingHeight();
      // The shift counts towards the height, or a lowered cell would run out of its row: text 20.4
      // high with an offset of 18 needs 21 + 18 = 39.
      height = std::max(height, std::ceil(std::ceil(textHeight) + offsets[c]));
    }
    geometry.rowHeights.append(height);
    geometry.cellOffsets.append(offsets);
  }

  // Edges.
  geometry.xs.append(1);
  for (qsizetype c = 0; c < n; ++c) geometry.xs.append(geometry.xs[c] + geometry.columnWidths[c] + 2 * h + 1);
  geometry.ys.append(1);
  for (qsizetype r = 0; r < geometry.rowHeights.size(); ++r)
    geometry.ys.append(geometry.ys[r] + geometry.rowHeights[r] + 2 * v + 1);
  geometry.size = QSizeF(geometry.xs.last(), geometry.ys.last());

  // Spots and cells.
  QList<TableHitMap::Spot> spots;
  QList<TableHitMap::Cell> cells;
  for (qsizetype r = 0; r < prepared.size(); ++r) {
    const std::vector<PreparedCell>& row = prepared[r];
    for (qsizetype c = 0; c < std::min(n, qsizetype(row.size())); ++c) {
      const PreparedCell& cell = row[size_t(c)];
      const double offset = geometry.cellOffsets[r][c];
      const double x = geometry.xs[c] + h;
      // The width comes out as the column's fitted width, the one drawTableGrid lays the text out
      // with. The height loses the offset, so the bottom stays where it was.
      const QRectF content(x, geometry.ys[r] + v + offset, std::max(0.0, geometry.xs[c + 1] - 1 - h - x),
                           geometry.rowHeights[r] - offset);
      const qsizetype first = spots.size();
      // `cells.size()` is the index this cell is about to get, so the spots must be added before
      // the cell is. This order also keeps the spots of successive cells without gaps, as
      // TableHitMap requires.
      spots.append(layoutCellSpots(cell.string, cell.units, cell.carets, cells.size(), alignmentOf(c), content));
      // The band reaches to the next column's and row's edge, rule included, so neighbouring bands
      // meet without a gap.
      const QRectF band(geometry.xs[c], geometry.ys[r], geometry.xs[c + 1] - geometry.xs[c],
                        geometry.ys[r + 1] - geometry.ys[r]);
      cells.append({r, c, band, Range(first, spots.size() - first), spokenText(cell.string)});
    }
  }

  TableDrawing drawing;
  drawing.style = style;
  drawing.ruleColor = mutedTableColor(theme, appearance, style.ruleAlpha);
  drawing.headerFillColor = mutedTableColor(theme, appearance, style.headerFillAlpha);
  // Left unset, the line below the header is drawn in the ordinary rule colour together with the
  // other row rules.
  if (style.headerRuleAlpha) drawing.headerRuleColor = mutedTableColor(theme, appearance, *style.headerRuleAlpha);
  drawing.appearance = appearance;
  drawing.alignments = alignments;
  drawing.geometry = geometry;
  drawing.cells = strings;

  auto hitMap = std::make_shared<const TableHitMap>(spots, cells, n, geometry.size);
  // The closure holds its own copy of the drawing, as it can run long after this function has
  // returned.
  return platform::Picture::fromDrawing(
      geometry.size,
      [drawing](QPainter& painter, const QRectF& target) {
        painter.save();
        painter.translate(target.topLeft());
        const QSizeF size = drawing.geometry.size;
        // Stretches the picture's points onto the target: 235 points drawn into a width of 470
        // scale by 2. An empty size is left unscaled to avoid dividing by zero.
        if (size.width() > 0 && size.height() > 0)
          painter.scale(target.width() / size.width(), target.height() / size.height());
        drawTableGrid(painter, drawing);
        painter.restore();
      },
      platform::Picture::attach<TableHitMap>(hitMap));
}

// Paints from back to front: the header fill must come before the rules and the text, or it would
// cover them.
void drawTableGrid(QPainter& painter, const TableDrawing& drawing) {
  const TableGeometry& g = drawing.geometry;
  const TableStyle& style = drawing.style;
  const double width = g.size.width();
  const double height = g.size.height();
  const double v = style.cellVerticalPadding;
  const double h = style.cellHorizontalPadding;
  const qsizetype n = g.columnWidths.size();
  const qsizetype bodyRows = g.rowHeights.size() - 1;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const auto pen = [](const platform::Color& color) {
    QPen line(color.toQColor(), 1);
    line.setCapStyle(Qt::FlatCap);
    return line;
  };

  // Fills the space between the rules: it starts at 1 and ends at ys[1] - 1, where the header's
  // lower rule begins.
  if (style.headerFillAlpha > 0 && !g.rowHeights.isEmpty())
    painter.fillRect(QRectF(1, 1, width - 2, g.rowHeights[0] + 2 * v), drawing.headerFillColor.toQColor());
  if (style.showsOuterBorder) {
    painter.setPen(pen(drawing.ruleColor));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
  }
  QPainterPath rules;
  if (style.showsColumnRules) {
    for (qsizetype c = 1; c < n; ++c) {
      // Half a point before the edge is the middle of the one-point rule: with an edge at 98 the
      // line runs at 97.5 and covers 97 to 98.
      rules.moveTo(g.xs[c] - 0.5, 0);
      rules.lineTo(g.xs[c] - 0.5, height);
    }
  }
  if (bodyRows >= 1) {
    // ys[r] is the top of row r, so rule 1 lies below the header. It is left out here when it has
    // a colour of its own and is stroked separately afterwards. The bottom edge of the last row
    // belongs to the outer border.
    for (qsizetype r = drawing.headerRuleColor ? 2 : 1; r <= bodyRows; ++r) {
      rules.moveTo(0, g.ys[r] - 0.5);
      rules.lineTo(width, g.ys[r] - 0.5);
    }
  }
  painter.strokePath(rules, pen(drawing.ruleColor));
  if (bodyRows >= 1 && drawing.headerRuleColor) {
    QPainterPath headerRule;
    headerRule.moveTo(0, g.ys[1] - 0.5);
    headerRule.lineTo(width, g.ys[1] - 0.5);
    painter.strokePath(headerRule, pen(*drawing.headerRuleColor));
  }

  for (qsizetype r = 0; r < drawing.cells.size() && r < g.rowHeights.size(); ++r) {
    const QList<AttributedString>& row = drawing.cells[r];
    for (qsizetype c = 0; c < std::min(n, row.size()); ++c) {
      const double offset = g.cellOffsets[r][c];
      const double x = g.xs[c] + h;
      const QRectF content(x, g.ys[r] + v + offset, std::max(0.0, g.xs[c + 1] - 1 - h - x), g.rowHeights[r] - offset);
      const TableAlignment alignment = c < drawing.alignments.size() ? drawing.alignments[c] : TableAlignment::left;
      TableCellLayout(row[c], alignment, g.columnWidths[c], drawing.appearance).draw(painter, content.topLeft());
    }
  }
  painter.restore();
}

}  // namespace nv::MarkdownStyler
