// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tint over parts of the text view: rectangles in the overlay's own
// coordinates (its frame in view coordinates) filled with one colour. The
// text view paints it after its fragments with multiply blending, so the
// text shows through; it never takes a click.
#include <QList>
#include <QRectF>

#include "Platform/graphics/Color.h"

class QPainter;

namespace nv {

struct TableSelectionView {
  QRectF frame;
  QList<QRectF> rects;
  platform::Color color = platform::Color::clear();
  bool hidden = true;

  // Paints the rectangles (moved by the frame's origin) over what the painter holds.
  void paint(QPainter& painter, platform::Appearance appearance) const;
};

}  // namespace nv
