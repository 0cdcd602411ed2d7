// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An SVG drawing rendered into a square pixmap for the screen.
#include <QColor>
#include <QPixmap>
#include <optional>

class QSvgRenderer;

namespace nv::platform {

// `renderer`'s drawing `points` wide and high at `devicePixelRatio`; with a
// tint, the drawing's coverage in that one colour. Null for an invalid drawing.
QPixmap squareSvgPixmap(QSvgRenderer& renderer, int points, qreal devicePixelRatio,
                        std::optional<QColor> tint = std::nullopt);

}  // namespace nv::platform
