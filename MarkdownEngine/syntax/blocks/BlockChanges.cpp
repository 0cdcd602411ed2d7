// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/blocks/BlockChanges.h"

#include <algorithm>

namespace nv {

std::optional<platform::Range> changedBlockSpan(const BlockList& before, const BlockList& after,
                                                const TextDifference& edit) {
  const qsizetype oldCount = before.size();
  const qsizetype newCount = after.size();
  if (newCount == 0) return std::nullopt;
  // The first block of the new text ending after the change's start; the
  // one before it too, as a line after a block can change what it is (a
  // delimiter row makes a table of the line above).
  qsizetype low = 0;
  qsizetype high = newCount;
  while (low < high) {
    const qsizetype middle = low + (high - low) / 2;
    if (after.at(middle).range.end() <= edit.start) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  qsizetype first = std::max<qsizetype>(std::min(low, newCount - 1) - 1, 0);
  // Blocks before the change are the same in both texts.
  while (first < std::min(oldCount, newCount) && before.at(first) == after.at(first) &&
         after.at(first).range.end() <= edit.start)
    ++first;
  if (first >= newCount) return std::nullopt;

  // From the end: blocks after the change that were only moved.
  qsizetype oldLast = oldCount - 1;
  qsizetype newLast = newCount - 1;
  while (oldLast >= first && newLast >= first) {
    const Block was = before.at(oldLast);
    const Block is = after.at(newLast);
    if (was.range.location < edit.oldEnd || was.kind != is.kind || was.range.length != is.range.length ||
        was.range.location + edit.delta != is.range.location)
      break;
    --oldLast;
    --newLast;
  }
  if (newLast < first) return std::nullopt;
  return platform::Range::fromBounds(after.at(first).range.location, after.at(newLast).range.end());
}

}  // namespace nv
