// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginTable.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

// Turns plain text cells into a fixed grid of wrapped lines, column widths and row heights, then
// draws from that grid. The constructor does the layout once and in order: natural widths, an
// optional fit to a total width, wrapping at the final widths, then row heights from the line
// counts. Painting only reads the stored results, so both steps must ask for the same fonts or the
// lines would no longer fit their cells.
QFont pluginTableFont(bool isHeader) {
  QFont font = platform::textStyleFont(platform::TextStyle::callout);
  font.setWeight(isHeader ? QFont::DemiBold : QFont::Normal);
  return font;
}

// `text` wrapped within `width`, at most `maxLines` lines, the last elided
// when more would follow.
QStringList pluginTableLines(const QString& text, const QFont& font, double width, int maxLines) {
  // An empty cell still answers one empty line, so each stored cell has at least one entry.
  if (text.isEmpty()) return {QString()};
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // With a limit of 3 this is reached when two lines are stored: the third takes all the
    // remaining text, not just its wrapped part, so that the elision can tell whether anything is
    // cut.
    if (lines.size() == maxLines - 1) {
      const QString rest = text.mid(line.textStart());
      lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
      break;
    }
    lines.append(text.mid(line.textStart(), line.textLength()));
  }
  layout.endLayout();
  return lines;
}

// Caps the widest columns at the one width that brings the total down to
// `maxWidth`, never below `floor`.
void fitPluginTableColumns(std::vector<double>& widths, double maxWidth, double floor) {
  const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
  if (total <= maxWidth || widths.empty()) return;
  std::vector<double> sorted = widths;
  std::sort(sorted.begin(), sorted.end());
  double below = 0;  // the sum of the columns narrower than the cap
  double cap = floor;
  const size_t n = sorted.size();
  // Narrow columns keep their width and the others share what is left. Widths 60, 100 and 150
  // within 250: 250 / 3 is above 60, so 60 stays; (250 - 60) / 2 = 95 is not above 100, so the cap
  // is 95 and the result is 60, 95, 95.
  for (size_t i = 0; i < n; ++i) {
    const double candidate = (maxWidth - below) / double(n - i);
    if (candidate <= sorted[i]) {
      // Rounding down keeps the total within the limit, but the floor wins: three columns within
      // 120 still take 52 each, 156 in all.
      cap = std::max(floor, std::floor(candidate));
      break;
    }
    below += sorted[i];
  }
  for (double& width : widths) width = std::min(width, cap);
}

}  // namespace

PluginTable::PluginTable(QStringList columns, std::vector<QStringList> rows, QColor line,
                         std::optional<double> maxWidth)
    : line_(std::move(line)) {
  const QFont header = pluginTableFont(true);
  const QFont data = pluginTableFont(false);
  const QFontMetricsF headerMetrics(header);
  const QFontMetricsF dataMetrics(data);
  lineHeight_ = std::max(headerMetrics.height(), dataMetrics.height());
  // Read before `columns` is moved from below.
  const size_t columnCount = size_t(columns.size());

  std::vector<QStringList> texts;
  texts.push_back(std::move(columns));
  for (QStringList& row : rows) texts.push_back(std::move(row));
  // The header decides the column count: with 3 columns, a row of 2 gains an empty cell and a row
  // of 5 loses its last two.
  for (QStringList& row : texts) row.resize(qsizetype(columnCount));

  widths_.assign(columnCount, minCellWidth);
  for (size_t r = 0; r < texts.size(); ++r) {
    const QFontMetricsF& metrics = r == 0 ? headerMetrics : dataMetrics;
    for (size_t c = 0; c < columnCount; ++c) {
      const double natural = std::ceil(metrics.horizontalAdvance(texts[r][qsizetype(c)])) + 2 * cellInsetX;
      // A text 20 wide needs 36 with its insets and gets 52; one 200 wide needs 216, gets 150 and
      // wraps.
      widths_[c] = std::clamp(std::max(widths_[c], natural), minCellWidth, maxCellWidth);
    }
  }
  if (maxWidth) fitPluginTableColumns(widths_, *maxWidth, minCellWidth);

  for (size_t r = 0; r < texts.size(); ++r) {
    const QFont& font = r == 0 ? header : data;
    std::vector<QStringList> cells;
    qsizetype lines = 1;
    for (size_t c = 0; c < columnCount; ++c) {
      cells.push_back(pluginTableLines(texts[r][qsizetype(c)], font, widths_[c] - 2 * cellInsetX, maxCellLines));
      lines = std::max(lines, cells.back().size());
    }
    grid_.push_back(std::move(cells));
    // The cell with the most lines sets the row's height: 3 lines of 17.2 plus the insets make
    // 61.6, rounded up to 62.
    heights_.push_back(std::ceil(double(lines) * lineHeight_ + 2 * cellInsetY));
  }
  size_ = QSizeF(std::accumulate(widths_.begin(), widths_.end(), 0.0),
                 std::accumulate(heights_.begin(), heights_.end(), 0.0));
}

void PluginTable::paint(QPainter& painter, const QPointF& origin, const QColor& ink) const {
  const QFont header = pluginTableFont(true);
  const QFont data = pluginTableFont(false);
  const double ascent = QFontMetricsF(header).ascent();
  painter.save();
  double y = origin.y();
  for (size_t r = 0; r < grid_.size(); ++r) {
    painter.setFont(r == 0 ? header : data);
    painter.setPen(ink);
    double x = origin.x();
    for (size_t c = 0; c < widths_.size(); ++c) {
      const QStringList& lines = grid_[r][c];
      for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(x + cellInsetX, y + cellInsetY + double(i) * lineHeight_ + ascent), lines[i]);
      // The rule lies inside the row's height, on its last unit, so it adds nothing to the size.
      painter.fillRect(QRectF(x, y + heights_[r] - 1, widths_[c], 1), line_);
      x += widths_[c];
    }
    y += heights_[r];
  }
  painter.restore();
}

}  // namespace nv
