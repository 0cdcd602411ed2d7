// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/WorkspaceRowView.h"

#include <QPainter>
#include <QPainterPath>

namespace nv {

// Paints the selection of a row in two steps: the band comes from the row's bounds first, and
// nothing is painted when it comes out empty; the marker then decides between a square band and a
// rounded one.
QRectF WorkspaceRowView::selectionRect(const QRectF& bounds) {
  const QRectF band = bounds.adjusted(8, 1, -8, -1);
  // A row 12 wide would give -4, so an empty rectangle stands in.
  return band.width() > 0 && band.height() > 0 ? band : QRectF();
}

void WorkspaceRowView::drawSelection(QPainter& painter, const QRectF& bounds, const QColor& selection,
                                     const std::optional<QColor>& marker, double radius) {
  const QRectF band = selectionRect(bounds);
  if (band.isEmpty()) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  if (marker) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(band, selection);
    painter.fillRect(QRectF(band.left(), band.top(), 2, band.height()), *marker);
  } else {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(selection);
    const double corner = 0.8 * radius;
    painter.drawRoundedRect(band, corner, corner);
  }
  painter.restore();
}

}  // namespace nv
