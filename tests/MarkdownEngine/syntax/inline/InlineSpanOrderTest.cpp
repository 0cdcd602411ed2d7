// SPDX-License-Identifier: GPL-3.0-or-later
// Long span lists are ordered by counting the spans at each location; the
// order must be the stable sort's, ties and all.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "MarkdownEngine/syntax/inline/InlineSpanOrder.h"

namespace nv::inlinescan {
namespace {

using platform::Range;

// `count` spans of distinct ids (kept in `second`) in a text of
// `textLength` units, starting at most `locations` apart from each other's
// starts, of lengths up to `lengths`.
std::vector<Span> randomSpans(std::mt19937& random, size_t count, qsizetype textLength, qsizetype locations,
                              qsizetype lengths) {
  std::vector<Span> spans;
  for (size_t k = 0; k < count; ++k) {
    const qsizetype location =
        std::uniform_int_distribution<qsizetype>(0, locations - 1)(random) * textLength / locations;
    const qsizetype length =
        std::min(textLength - location, std::uniform_int_distribution<qsizetype>(0, lengths)(random));
    spans.emplace_back(Span::Kind::emphasis, Range(location, length), Range(), Range(qsizetype(k), 0));
  }
  return spans;
}

std::vector<qsizetype> ids(const std::vector<Span>& spans) {
  std::vector<qsizetype> result;
  for (const Span& span : spans) result.push_back(span.second().location);
  return result;
}

TEST(InlineSpanOrder, SameOrderAsAStableSort) {
  struct Case {
    const char* name;
    size_t count;
    qsizetype textLength;
    qsizetype locations;  // distinct starts: few make many ties
    qsizetype lengths;
  };
  const Case cases[] = {
      {"short list", 20, 100, 10, 5},
      {"dense, many ties", 5000, 6000, 300, 3},
      {"dense, one span a unit", 4000, 4000, 4000, 40},
      {"every span at one place", 600, 600, 1, 2},
      {"zero lengths at the end", 1000, 1000, 1000, 0},
      {"sparse", 300, 100000, 300, 50},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    std::vector<Span> spans = randomSpans(random, c.count, c.textLength, c.locations, c.lengths);
    std::vector<Span> expected = spans;
    std::stable_sort(expected.begin(), expected.end(), assembledBefore);
    std::vector<uint32_t> work;
    sortForAssembly(spans, c.textLength, work);
    EXPECT_EQ(ids(spans), ids(expected)) << c.name;
  }
}

TEST(InlineSpanOrder, NestedSpansInReverseComeOutOutermostFirst) {
  // Emphasis pairs are found innermost first: span k covers [k, 2n - k).
  constexpr qsizetype n = 1000;
  std::vector<Span> spans;
  for (qsizetype k = n - 1; k >= 0; --k) spans.emplace_back(Span::Kind::emphasis, Range::fromBounds(k, 2 * n - k));
  std::vector<uint32_t> work{7, 7, 7};  // left over from an earlier sort
  sortForAssembly(spans, 2 * n, work);
  for (qsizetype k = 0; k < n; ++k) ASSERT_EQ(spans[size_t(k)].range(), Range::fromBounds(k, 2 * n - k)) << k;
}

}  // namespace
}  // namespace nv::inlinescan
