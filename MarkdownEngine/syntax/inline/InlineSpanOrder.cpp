// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/InlineSpanOrder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "MarkdownEngine/syntax/inline/InlineScratch.h"
#include "MarkdownEngine/syntax/scan/SmallStableSort.h"

namespace nv::inlinescan {

namespace {

// Lists shorter than this, or sparser than a span per this many units, go
// to the comparison sort: the counts take four bytes a unit of the text.
constexpr size_t kCountedFrom = 256;
constexpr qsizetype kUnitsPerSpan = 16;

// In `order`, the index of the span that goes to each place: spans by
// location, in their order where they start together; then each group of
// one location ordered by length, the longer first, keeping the order of
// equal ones. `next` counts the spans before each location; `locations`
// holds each span's, so that only one pass reads the spans themselves.
void assemblyOrder(const std::vector<Span>& spans, std::span<uint32_t> next, std::span<uint32_t> locations,
                   std::span<uint32_t> order) {
  std::fill(next.begin(), next.end(), 0);
  bool shared = false;  // two spans or more start together
  for (size_t k = 0; k < spans.size(); ++k) {
    const auto location = uint32_t(spans[k].range().location);
    locations[k] = location;
    shared |= ++next[location + 1] > 1;
  }
  for (size_t at = 1; at < next.size(); ++at) next[at] += next[at - 1];
  for (size_t k = 0; k < spans.size(); ++k) order[next[locations[k]]++] = uint32_t(k);
  if (!shared) return;
  const auto longer = [&](uint32_t a, uint32_t b) { return spans[a].range().length > spans[b].range().length; };
  for (size_t start = 0; start < order.size();) {
    size_t end = start + 1;
    while (end < order.size() && locations[order[end]] == locations[order[start]]) ++end;
    if (end - start > 1) {
      smallStableSort(order.begin() + std::ptrdiff_t(start), order.begin() + std::ptrdiff_t(end), longer);
    }
    start = end;
  }
}

// Moves the span at order[k] to place k for every k, each span once,
// following the cycles of the permutation.
void permute(std::vector<Span>& spans, std::span<uint32_t> order) {
  for (size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    Span held = std::move(spans[start]);
    size_t place = start;
    while (order[place] != start) {
      const size_t from = order[place];
      spans[place] = std::move(spans[from]);
      order[place] = uint32_t(place);
      place = from;
    }
    spans[place] = std::move(held);
    order[place] = uint32_t(place);
  }
}

}  // namespace

void sortForAssembly(std::vector<Span>& spans, qsizetype textLength, std::vector<uint32_t>& work) {
  // A list found in order (code spans alone, say) is left as it is.
  if (std::is_sorted(spans.begin(), spans.end(), assembledBefore)) return;
  // Locations and indexes are counted in 32 bits.
  constexpr qsizetype countedTo = std::numeric_limits<uint32_t>::max() / 2;
  if (spans.size() < kCountedFrom || qsizetype(spans.size()) * kUnitsPerSpan < textLength || textLength > countedTo ||
      spans.size() > size_t(countedTo)) {
    smallStableSort(spans.begin(), spans.end(), assembledBefore);
    return;
  }
  const size_t counts = size_t(textLength) + 2;
  const size_t size = counts + 2 * spans.size();
  if (size > work.size()) reserveMore(work, size - work.size());
  work.resize(size);
  const std::span<uint32_t> locations(work.data() + counts, spans.size());
  const std::span<uint32_t> order(work.data() + counts + spans.size(), spans.size());
  assemblyOrder(spans, std::span(work.data(), counts), locations, order);
  permute(spans, order);
}

}  // namespace nv::inlinescan
