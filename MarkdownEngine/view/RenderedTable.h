// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One Markdown table drawn as a picture, as the text view sees it.
#include <QPointF>

#include "MarkdownEngine/styling/TableHitMap.h"
#include "Platform/text/Range.h"

namespace nv {

class WideTableOverlay;

struct RenderedTable {
  // The picture's geometry: caret spots, cells, column count, image size.
  TableHitMapRef map;
  // Where the "TableHitMap" run starts in the table's first line (the picture's character).
  qsizetype anchor = 0;
  // Start of the table's source; every source offset of `map` counts from it.
  qsizetype origin = 0;
  platform::Range range;
  // The picture's character carries a "ScrollableBlockSourceID".
  bool isWide = false;
  // The horizontal overlay registered for it; none are registered yet.
  WideTableOverlay* overlay = nullptr;
  bool operator==(const RenderedTable&) const = default;
};

// A table under a point: its map, anchor, and the point in picture coordinates.
struct TablePointHit {
  TableHitMapRef map;
  qsizetype anchor = 0;
  QPointF point;
};

}  // namespace nv
