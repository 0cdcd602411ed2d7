// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/LayoutBridge.h"

namespace nv {

using platform::Range;

// Checks a character range against the text currently in the layout manager and measures it there.
// boundingRect goes through textRange first, and a range that passes also proves that the manager
// still exists.
std::optional<Range> LayoutBridge::textRange(Range range) const {
  const platform::LayoutManager* manager = textLayoutManager();
  const platform::TextStorage* storage = manager ? manager->textStorage() : nullptr;
  if (!storage || range.isNotFound()) return std::nullopt;
  const qsizetype length = storage->length();
  if (range.location < 0 || range.location > length) return std::nullopt;
  // Subtracting avoids the overflow that adding location and length could cause. A zero-length
  // range at the very end passes.
  if (range.length < 0 || range.length > length - range.location) return std::nullopt;
  return range;
}

QRectF LayoutBridge::boundingRect(Range range) const {
  const auto converted = textRange(range);
  if (!converted) return QRectF();
  QRectF bounds;
  bool found = false;
  textLayoutManager()->enumerateSegments(*converted, platform::LayoutManager::SegmentType::standard, {},
                                         [&](Range, QRectF frame, qreal) {
                                           // The flag, not an empty rectangle, marks the first
                                           // segment, so its frame is taken exactly as it is.
                                           bounds = found ? bounds.united(frame) : frame;
                                           found = true;
                                           return true;
                                         });
  return found ? bounds : QRectF();
}

}  // namespace nv
