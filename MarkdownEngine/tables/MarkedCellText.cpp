// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/MarkedCellText.h"

#include <algorithm>

namespace nv::MarkdownStyler {

// Lays the attributes of composed text over a cell string, unit by unit. A unit's start position
// picks a caret, the caret gives an offset from the table start, and that offset less `location`
// picks the composed unit to copy from: with location 10, a unit whose caret is 12 takes the
// attributes of composed unit 2. Units that lead nowhere in the marked range keep their own
// attributes, and the text itself does not change.
platform::AttributedString overlayMarkedAttributes(qsizetype location, qsizetype length,
                                                   const platform::AttributedString& marked,
                                                   const platform::AttributedString& cell,
                                                   const std::vector<CellDisplayUnits::Pair>& units,
                                                   const QList<qsizetype>& carets) {
  if (carets.isEmpty()) return cell;
  const platform::Range markedRange(location, length);
  if (!markedRange.intersects(platform::Range::fromBounds(carets.first(), carets.last()))) return cell;
  platform::AttributedString overlaid = cell;
  const qsizetype count = std::min<qsizetype>(qsizetype(units.size()), cell.length());
  for (qsizetype i = 0; i < count; ++i) {
    const qsizetype start = units[size_t(i)].start;
    // A start without a caret has no known source, so the unit is passed over.
    if (start < 0 || start >= carets.size()) continue;
    const qsizetype source = carets[start];
    // The marked string may be shorter than the range it replaced.
    if (!markedRange.contains(source) || source - location >= marked.length()) continue;
    overlaid.addAttributes(marked.attributesAt(source - location), platform::Range(i, 1));
  }
  return overlaid;
}

}  // namespace nv::MarkdownStyler
