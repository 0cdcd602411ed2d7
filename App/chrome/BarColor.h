// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A theme colour as the given widget draws it, in its window's appearance,
// and the outlined rounded panel the floating bars and their fields share.
#include <QColor>
#include <QRectF>

#include "Platform/graphics/Color.h"

class QPainter;
class QWidget;

namespace nv {

QColor barColor(const platform::Color& color, const QWidget* view);

// Fills `shape` rounded by `radius` and draws a 1 pt border in `line` just
// inside its edge.
void paintOutlinedPanel(QPainter& painter, const QRectF& shape, double radius, const QColor& fill, const QColor& line);

}  // namespace nv
