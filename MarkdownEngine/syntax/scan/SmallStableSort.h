// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stable sort that allocates nothing for the short lists an inline parse
// sorts (std::stable_sort takes a buffer from the heap every time); longer
// lists go to std::stable_sort unless they are sorted already.
#include <algorithm>
#include <iterator>
#include <utility>

namespace nv {

template <typename Iterator, typename Less>
void smallStableSort(Iterator first, Iterator last, Less less) {
  constexpr std::ptrdiff_t insertionLimit = 32;
  if (last - first > insertionLimit) {
    // A list found in order (as most are) is left as it is: a merge sort
    // of it would still take n log n steps and a buffer of half its size.
    if (!std::is_sorted(first, last, less)) std::stable_sort(first, last, less);
    return;
  }
  // Insertion: an element moves only past strictly greater ones, so equal
  // ones keep their order; a sorted list is passed over once.
  for (Iterator next = first; next != last; ++next) {
    if (next == first || !less(*next, *std::prev(next))) continue;
    auto value = std::move(*next);
    Iterator hole = next;
    do {
      *hole = std::move(*std::prev(hole));
      --hole;
    } while (hole != first && less(value, *std::prev(hole)));
    *hole = std::move(value);
  }
}

}  // namespace nv
