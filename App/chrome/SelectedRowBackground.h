// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The background of a selected row in the Open Quickly and "[[" lists:
// nothing unless selected; with a theme that has a selection marker colour a
// plain fill in the selection colour with a 2 pt marker bar along the
// leading edge; otherwise a selection fill with rounded corners. Main
// thread only.
#include <QRectF>

#include "App/appearance/WindowStyle.h"

class QPainter;
class QWidget;

namespace nv {

struct SelectedRowBackground {
  static constexpr double markerWidth = 2;

  // The corner radius of the rounded fill: 0.7 of the theme's radius, at least 4.
  static double cornerRadius(const WindowStyle& style);
  // Paints into `row` of `view` (whose appearance and layout direction count).
  static void paint(QPainter& painter, const QRectF& row, bool isSelected, const WindowStyle& style,
                    const QWidget& view);
};

}  // namespace nv
