// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Markdown table drawn as one picture: column widths fitted to the room,
// row heights, rule and cell positions, and the hit map that ties points of
// the picture to caret positions in the table's source. The picture draws
// its grid and cells whenever it is drawn, at the destination's resolution.
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "MarkdownEngine/syntax/model/MarkdownToken.h"
#include "MarkdownEngine/syntax/theme/ElementStyles.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "MarkdownEngine/tables/PreparedCell.h"
#include "MarkdownEngine/tables/TableDisplayModel.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/tables/TableIntrinsicWidthCache.h"
#include "Platform/graphics/Color.h"
#include "Platform/graphics/Picture.h"
#include "Platform/text/AttributedString.h"

class QPainter;

namespace nv {
class LatexRenderer;
}

namespace nv::MarkdownStyler {

// Text an input method is composing inside a table: `offset` counts from
// the table's start.
struct TableMarkedText {
  qsizetype offset = 0;
  qsizetype length = 0;
  platform::AttributedString text;
};

// The picture of one parsed table, sized to `availableWidth` where the
// columns can shrink that far, carrying its TableHitMap.
platform::PictureRef renderTableImage(const QStringList& header, const QList<TableAlignment>& alignments,
                                      const QList<QStringList>& rows, const QString& source, const QFont& baseFont,
                                      double availableWidth, const MarkdownEditorTheme& theme,
                                      const platform::Color& codeBackground, LatexRenderer& latex,
                                      platform::Appearance appearance, const TableStyle& style,
                                      const std::vector<MarkdownExtensionRef>& extensions, qsizetype tableLocation,
                                      const TokenList& activeTokens, const std::optional<TableMarkedText>& markedText,
                                      const QFont& codeFont);

// Every column's minimum (its longest unbreakable piece) and maximum (its
// widest cell on one line), each at least `initialWidth`.
TableIntrinsicWidthCache::Widths measureColumnWidths(qsizetype columnCount,
                                                     const QList<platform::AttributedString>& header,
                                                     const QList<QList<platform::AttributedString>>& rows,
                                                     double initialWidth);
// The widest piece of `text` between two line-break opportunities, trailing
// white space left out, rounded up.
double longestUnbreakableWidth(const platform::AttributedString& text);
// The content width of each column: the maxima when they fit the room left
// by `availableWidth` after paddings and rules, else shrunk towards minima
// raised to min(4 × `fontSize`, maximum), never below them.
QList<double> fitColumnWidths(const TableIntrinsicWidthCache::Widths& widths, double fontSize, double availableWidth,
                              double horizontalPadding);

// The caret spots of one cell laid out in `rect`; `cell` is its index in the
// hit map.
QList<TableHitMap::Spot> layoutCellSpots(const platform::AttributedString& string,
                                         const std::vector<CellDisplayUnits::Pair>& units,
                                         const QList<qsizetype>& carets, qsizetype cell, TableAlignment alignment,
                                         const QRectF& rect);

// Where rules and cells lie, in picture points (y downwards).
struct TableGeometry {
  QList<double> columnWidths;
  QList<double> rowHeights;          // header first
  QList<QList<double>> cellOffsets;  // per row and column: the downward shift of its content
  QList<double> xs;                  // column edges: just right of the rule to the left
  QList<double> ys;                  // row edges
  QSizeF size;
};

// What the picture draws, copied when it is made.
struct TableDrawing {
  TableStyle style;
  platform::Color ruleColor;
  platform::Color headerFillColor;
  std::optional<platform::Color> headerRuleColor;
  platform::Appearance appearance = platform::Appearance::light;
  QList<TableAlignment> alignments;
  TableGeometry geometry;
  QList<QList<platform::AttributedString>> cells;  // header row first
};

// Header band, outer border, column and row rules, then the cells' text.
void drawTableGrid(QPainter& painter, const TableDrawing& drawing);

}  // namespace nv::MarkdownStyler
