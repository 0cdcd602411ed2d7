// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing attribute runs into text: into a text storage over the ranges
// being restyled (the one writer of styling), or flattened into pieces for a
// string built anew.
#include <vector>

#include "MarkdownEngine/styling/AttributeRun.h"

namespace nv::platform {
class TextStorage;
}

namespace nv {

// Brings every range of `ranges` back to `base` and lays `runs` over it,
// later runs winning per key; a link stays only where a run sets one.
// Nothing outside the ranges changes. Ranges are clipped to the storage's
// text first (a range of a caller working from an older text); a range that
// clips to nothing writes nothing. Ranges from 1024 to 400000 units, when
// there are at most 32 ranges, are compared against a scratch copy and only
// the pieces that differ are written; the others are reset and rewritten.
// From `indexThreshold` ranges on, the runs meeting each range are found
// with one sorted sweep instead of a scan of all runs per range. With no
// storage nothing is written.
void applyRunsByDiff(const AttributeRuns& runs, const std::vector<platform::Range>& ranges,
                     const platform::AttributeDict& base, platform::TextStorage* storage, qsizetype indexThreshold);

// The same result as non-overlapping runs in ascending order, each with
// `base` under it, covering exactly the characters some run covers. A run
// with no characters, or reaching before 0 or past `textLength`, is left out
// whole.
AttributeRuns flattenRuns(const AttributeRuns& runs, const platform::AttributeDict& base, qsizetype textLength);

}  // namespace nv
