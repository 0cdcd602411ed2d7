// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsChip.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "App/appearance/WindowStyle.h"
#include "App/chrome/BarColor.h"

namespace nv {

// Gives the measures and the painting of a button's plate, holding no state: the caller passes in
// the style and the tint's strength. The radius has a floor, so a style radius of 10 gives 6 while
// one of 6 gives 5, not 3.6.
double SettingsChip::cornerRadius(const WindowStyle& style) { return std::max(0.6 * style.radius, 5.0); }

double SettingsChip::overlayOpacity(bool pressed, bool hovered, bool enabled) {
  // Pressed comes first, so it outranks both hover and the enabled state.
  if (pressed) return 0.1;
  return hovered && enabled ? 0.05 : 0.0;
}

double SettingsChip::opacity(bool enabled) { return enabled ? 1.0 : 0.45; }

void SettingsChip::paint(QPainter& painter, const QRectF& rect, const WindowStyle& style, const QWidget* view,
                         double overlay) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  const double radius = cornerRadius(style);
  shape.addRoundedRect(rect, radius, radius);
  // The plate goes down first; the tint is a second fill of the same shape over it.
  painter.fillPath(shape, barColor(style.control, view));
  if (overlay > 0) {
    QColor tint = barColor(style.text, view);
    // Multiplies the colour's own alpha instead of replacing it, so a translucent text colour
    // stays in proportion: 0.8 at an overlay of 0.05 gives 0.04.
    tint.setAlphaF(tint.alphaF() * overlay);
    painter.fillPath(shape, tint);
  }
  painter.restore();
}

}  // namespace nv
