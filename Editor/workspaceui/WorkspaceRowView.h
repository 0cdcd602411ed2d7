// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The selection of a styled sidebar row: a band inset 8 left and right and 1
// top and bottom, square with a 2-point marker bar at its left edge when
// there is a marker colour, else rounded with 0.8 times the style's radius.
// The outline view draws it under the selected row's cell.
#include <QColor>
#include <QRectF>
#include <optional>

class QPainter;

namespace nv {

struct WorkspaceRowView {
  // The band within a row's bounds; empty for rows narrower than 16 or lower than 2.
  static QRectF selectionRect(const QRectF& bounds);
  static void drawSelection(QPainter& painter, const QRectF& bounds, const QColor& selection,
                            const std::optional<QColor>& marker, double radius);
};

}  // namespace nv
