// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ranges claimed by earlier passes of the inline parser, sorted by
// location (equal locations keep their order), with a forward-only index so
// that a walk in text order tests positions in amortised constant time. The
// cursor sorts the caller's list in place and reads it there; the list must
// outlive the cursor.
#include <algorithm>
#include <vector>

#include "MarkdownEngine/syntax/scan/SmallStableSort.h"
#include "Platform/text/Range.h"

namespace nv::inlinescan {

class RangeCursor {
 public:
  explicit RangeCursor(std::vector<platform::Range>& ranges) : ranges_(ranges) {
    smallStableSort(ranges.begin(), ranges.end(),
                    [](platform::Range a, platform::Range b) { return a.location < b.location; });
  }

  // Moves past every range that ends at or before `p`.
  void advance(qsizetype p) {
    while (index_ < ranges_.size() && ranges_[index_].end() <= p) ++index_;
  }
  // Advances to `p`; true when the range at the index holds `p`.
  bool isOccupied(qsizetype p) {
    advance(p);
    return index_ < ranges_.size() && ranges_[index_].contains(p);
  }
  // The ranges from the index on.
  auto remaining() const { return std::vector<platform::Range>::const_iterator(ranges_.begin() + index_); }
  auto end() const { return ranges_.end(); }

 private:
  const std::vector<platform::Range>& ranges_;
  size_t index_ = 0;
};

}  // namespace nv::inlinescan
