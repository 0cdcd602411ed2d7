// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/TableSelectionView.h"

#include <QPainter>

namespace nv {

void TableSelectionView::paint(QPainter& painter, platform::Appearance appearance) const {
  if (hidden || rects.isEmpty()) return;
  const QColor tint = color.resolved(appearance);
  // Saving and restoring the painter keeps the multiply mode from leaking into whatever is painted
  // next; an empty or hidden overlay leaves the painter untouched.
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  for (const QRectF& rect : rects) painter.fillRect(rect.translated(frame.topLeft()), tint);
  painter.restore();
}

}  // namespace nv
