// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/SelectedRowBackground.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "App/chrome/BarColor.h"

namespace nv {

// Paints one row and leaves the painter's state as it found it. A style with a marker colour gets
// a square fill with the bar painted over it, on the right in a right-to-left view; otherwise the
// corners are rounded, with the radius capped at half the row's shorter side. A style radius of 10
// gives 7, but a row 12 high gets 6.
double SelectedRowBackground::cornerRadius(const WindowStyle& style) { return std::max(0.7 * style.radius, 4.0); }

void SelectedRowBackground::paint(QPainter& painter, const QRectF& row, bool isSelected, const WindowStyle& style,
                                  const QWidget& view) {
  if (!isSelected) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  const QColor fill = barColor(style.selection, &view);
  if (style.selectionMarker) {
    painter.fillRect(row, fill);
    const bool leadingIsLeft = view.layoutDirection() == Qt::LeftToRight;
    const QRectF bar(leadingIsLeft ? row.left() : row.right() - markerWidth, row.top(), markerWidth, row.height());
    painter.fillRect(bar, barColor(*style.selectionMarker, &view));
  } else {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    const double radius = std::min(cornerRadius(style), std::min(row.width(), row.height()) / 2);
    painter.drawRoundedRect(row, radius, radius);
  }
  painter.restore();
}

}  // namespace nv
