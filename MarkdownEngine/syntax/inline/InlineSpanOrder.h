// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order in which the spans of one text are assembled into nodes.
#include <cstdint>
#include <vector>

#include "MarkdownEngine/syntax/inline/InlineSpan.h"

namespace nv::inlinescan {

// Whether `a` goes before `b`: by location, the longer first where two
// start together.
inline bool assembledBefore(const Span& a, const Span& b) {
  return a.range().location < b.range().location ||
         (a.range().location == b.range().location && a.range().length > b.range().length);
}

// Sorts `spans`, which lie in [0, textLength], into assembly order, keeping
// the order of equal ones (a stable sort). A long list, which holds at least
// one span per few units of the text, is ordered by counting the spans at
// each location and then moving each span once: the time grows with the
// list and the text, where a merge sort's grows faster and takes a buffer
// half the list's size. `work` is a list to work in.
void sortForAssembly(std::vector<Span>& spans, qsizetype textLength, std::vector<uint32_t>& work);

}  // namespace nv::inlinescan
