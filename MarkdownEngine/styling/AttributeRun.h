// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a styling pass produces: attributes for a range of the document text.
// Lists of runs keep pass order; where two runs set one key on the same
// characters, the later run's value wins.
#include <vector>

#include "Platform/text/AttributeDict.h"
#include "Platform/text/Range.h"

namespace nv {

struct AttributeRun {
  platform::Range range;
  platform::AttributeDict attributes;
  friend bool operator==(const AttributeRun&, const AttributeRun&) = default;
};

using AttributeRuns = std::vector<AttributeRun>;

}  // namespace nv
