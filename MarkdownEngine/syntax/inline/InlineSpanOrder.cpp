// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/InlineSpanOrder.h"

#include <algorithm>
#include <cstdint>

#include "MarkdownEngine/syntax/scan/SmallStableSort.h"

namespace nv::inlinescan {

namespace {

// Lists shorter than this, or sparser than a span per this many units, go
// to the comparison sort: the counts take four bytes a unit of the text.
constexpr size_t kCountedFrom = 256;
constexpr qsizetype kUnitsPerSpan = 16;

// The index of the span that goes to each place: spans by location, in
// their order where they start together; then each group of one location
// ordered by length, the longer first, keeping the order of equal ones.
std::vector<uint32_t> assemblyOrder(const std::vector<Span>& spans, qsizetype textLength) {
  std::vector<uint32_t> next(size_t(textLength) + 2, 0);
  for (const Span& span : spans) ++next[size_t(span.range.location) + 1];
  for (size_t at = 1; at < next.size(); ++at) next[at] += next[at - 1];
  std::vector<uint32_t> order(spans.size());
  for (size_t k = 0; k < spans.size(); ++k) order[next[size_t(spans[k].range.location)]++] = uint32_t(k);
  const auto longer = [&](uint32_t a, uint32_t b) { return spans[a].range.length > spans[b].range.length; };
  for (size_t start = 0; start < order.size();) {
    size_t end = start + 1;
    while (end < order.size() && spans[order[end]].range.location == spans[order[start]].range.location) ++end;
    if (end - start > 1)
      smallStableSort(order.begin() + std::ptrdiff_t(start), order.begin() + std::ptrdiff_t(end), longer);
    start = end;
  }
  return order;
}

// Moves the span at order[k] to place k for every k, each span once,
// following the cycles of the permutation.
void permute(std::vector<Span>& spans, std::vector<uint32_t>& order) {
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

void sortForAssembly(std::vector<Span>& spans, qsizetype textLength) {
  // A list found in order (code spans alone, say) is left as it is.
  if (std::is_sorted(spans.begin(), spans.end(), assembledBefore)) return;
  if (spans.size() < kCountedFrom || qsizetype(spans.size()) * kUnitsPerSpan < textLength) {
    smallStableSort(spans.begin(), spans.end(), assembledBefore);
    return;
  }
  std::vector<uint32_t> order = assemblyOrder(spans, textLength);
  permute(spans, order);
}

}  // namespace nv::inlinescan
