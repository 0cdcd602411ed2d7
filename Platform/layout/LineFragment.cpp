// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/layout/LineFragment.h"

#include <algorithm>

namespace nv::platform {

// Converts between character indices of the paragraph and points relative to one typeset line: the
// typographic origin is subtracted on the way out, and its x is added back before Qt is asked for
// a cursor position.
QPointF LineFragment::locationForCharacterAtIndex(qsizetype index) const {
  const TypesetLine& l = line();
  return QPointF(paragraph_->xForIndex(l, index) - l.typographicBounds.x(), l.baseline - l.typographicBounds.y());
}

qsizetype LineFragment::characterIndexForPoint(QPointF point) const {
  const TypesetLine& l = line();
  if (l.layoutLine < 0) return l.characterRange.location;
  const QTextLine qline = paragraph_->layout(l.piece).lineAt(l.layoutLine);
  const qsizetype index = paragraph_->pieces[size_t(l.piece)].start +
                          qline.xToCursor(point.x() + l.typographicBounds.x(), QTextLine::CursorBetweenCharacters);
  // Leaving out the terminator can put the end before the line's start, so the upper bound is
  // raised to the start; std::clamp needs ordered bounds.
  const qsizetype end = std::min(l.characterRange.end(), paragraph_->contentsLength);
  return std::clamp(index, l.characterRange.location, std::max(end, l.characterRange.location));
}

QTextLine LineFragment::textLine() const {
  const TypesetLine& l = line();
  return l.layoutLine < 0 ? QTextLine() : paragraph_->layout(l.piece).lineAt(l.layoutLine);
}

}  // namespace nv::platform
