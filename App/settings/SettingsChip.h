// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look of a settings push button: a rounded plate in the theme's control
// colour with a tint of its text colour while pressed or hovered, faded
// while disabled.
#include <QRectF>

class QPainter;
class QWidget;

namespace nv {

struct WindowStyle;

struct SettingsChip {
  static constexpr double height = 24;
  static constexpr double padding = 10;
  static constexpr double labelPixels = 12;
  static constexpr int hoverMilliseconds = 120;

  // 0.6 × the style's radius, at least 5.
  static double cornerRadius(const WindowStyle& style);
  // The opacity of the text-coloured tint: 0.1 pressed, 0.05 hovered and
  // enabled, else 0.
  static double overlayOpacity(bool pressed, bool hovered, bool enabled);
  // The whole chip's opacity.
  static double opacity(bool enabled);

  // The plate in `rect` with the tint at `overlay` (the painter's opacity
  // set by the caller).
  static void paint(QPainter& painter, const QRectF& rect, const WindowStyle& style, const QWidget* view,
                    double overlay);
};

}  // namespace nv
