// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "MarkdownEngine/syntax/model/MarkerRanges.h"

namespace nv {
namespace {

using platform::Range;

constexpr qsizetype kMax32 = std::numeric_limits<int32_t>::max();
constexpr qsizetype kMin32 = std::numeric_limits<int32_t>::min();

// Lists kept in place (up to four ranges of 32 bits) and on the heap (a
// fifth range, a range past 32 bits, "not found") read back as they were
// made, through copies and moves, and compare with a vector of the same.
TEST(MarkerRanges, ReadBackInPlaceAndAtFullWidth) {
  const std::vector<std::vector<Range>> cases = {
      {},
      {Range(0, 2)},
      {Range(3, 1), Range(9, 2), Range(11, 1), Range(14, 3)},
      {Range(kMax32, kMax32), Range(kMin32, 0)},
      {Range(kMax32 + 1, 1)},
      {Range(5, kMax32 + 1)},
      {Range::notFound()},
      {Range(-7, 1), Range(0, 1)},
      {Range(0, 1), Range(1, 1), Range(2, 1), Range(3, 1), Range(4, 1)},
  };
  for (const std::vector<Range>& ranges : cases) {
    SCOPED_TRACE(testing::PrintToString(ranges.size()));
    const MarkerRanges list(ranges);
    EXPECT_EQ(list, ranges);
    EXPECT_EQ(list.toVector(), ranges);
    MarkerRanges pushed;
    for (const Range range : ranges) pushed.push_back(range);
    EXPECT_EQ(pushed, ranges);
    MarkerRanges copy = list;
    EXPECT_EQ(copy, list);
    MarkerRanges moved = std::move(copy);
    EXPECT_EQ(moved, ranges);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a move leaves the list empty
    MarkerRanges assigned{Range(1, 1)};
    assigned = moved;
    EXPECT_EQ(assigned, ranges);
    if (!ranges.empty()) {
      EXPECT_EQ(list.front(), ranges.front());
      EXPECT_EQ(list.back(), ranges.back());
    }
  }
}

// A shift that takes a range past 32 bits keeps it at full width; shifted
// back, the list reads and compares as one made in place.
TEST(MarkerRanges, ShiftsAcrossThirtyTwoBits) {
  const std::vector<Range> near = {Range(0, 2), Range(kMax32 - 4, 2)};
  MarkerRanges list(near);
  list.shift(10);
  EXPECT_EQ(list, (std::vector<Range>{Range(10, 2), Range(kMax32 + 6, 2)}));
  list.shift(-10);
  EXPECT_EQ(list, near);
  EXPECT_EQ(list, MarkerRanges(near));
  list.shift(-kMax32);
  EXPECT_EQ(list, (std::vector<Range>{Range(-kMax32, 2), Range(-4, 2)}));
  list.shift(kMin32);
  EXPECT_EQ(list, (std::vector<Range>{Range(-kMax32 + kMin32, 2), Range(kMin32 - 4, 2)}));
}

}  // namespace
}  // namespace nv
