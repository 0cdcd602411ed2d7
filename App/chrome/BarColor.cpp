// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/BarColor.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

// Supplies two drawing helpers for the bars: one settles a theme colour for the appearance of the
// widget that shows it, the other paints a filled rounded panel with its border on top. The panel
// helper leaves its pen, brush and antialiasing set on the caller's painter.
QColor barColor(const platform::Color& color, const QWidget* view) {
  return color.resolved(platform::EffectiveAppearance::instance().of(view));
}

void paintOutlinedPanel(QPainter& painter, const QRectF& shape, double radius, const QColor& fill, const QColor& line) {
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath area;
  area.addRoundedRect(shape, radius, radius);
  painter.fillPath(area, fill);
  QPen pen(line, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double inner = std::max(radius - 0.5, 0.0);
  // A pen 1 wide is centred on its path, so moving the path in by 0.5 keeps the line inside the
  // shape. For a shape from 0 to 100 the path runs from 0.5 to 99.5, and a radius of 8 becomes
  // 7.5.
  painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
}

}  // namespace nv
