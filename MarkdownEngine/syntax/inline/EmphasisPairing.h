// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emphasis pass of an inline parse: runs of "*" or "_" outside claimed
// text, classified by the units around them, paired within one line.
#include <array>
#include <vector>

#include "MarkdownEngine/syntax/inline/InlineSpan.h"
#include "MarkdownEngine/syntax/scan/InlineText.h"

namespace nv::inlinescan {

// One run of "*" or "_". Closing uses its units from the left, opening from
// the right; what is left lies between leftEdge and rightEdge.
// 40 bytes: the flags share a word with the unit.
struct DelimRun {
  char16_t unit;
  bool canOpen;
  bool canClose;
  qsizetype originalLength;
  qsizetype leftEdge;
  qsizetype rightEdge;
  qsizetype lineIdx;  // line feeds before the run

  qsizetype remaining() const { return rightEdge - leftEdge; }
};

// The lists the pass works in, kept by the caller between parses (most
// texts are short, and their lists would otherwise be taken from the heap
// and given back on every parse); settleScratch once a parse is done.
// Openers waiting for a closer, by class: length modulo 3 times two, plus
// one for a run that can also close; each list in text order.
inline constexpr size_t kOpenerClassCount = 6;
using OpenerClasses = std::array<std::vector<size_t>, kOpenerClassCount>;

struct EmphasisLists {
  std::vector<DelimRun> runs;
  std::array<OpenerClasses, 2> openers;  // of "*", of "_"
};

// Appends the emphasis spans to `into`. `claimed`: the ranges of every span
// found by the earlier passes, sorted here in place.
void findEmphasis(const InlineText& text, std::vector<platform::Range>& claimed, std::vector<Span>& into,
                  EmphasisLists& lists);
// Settles each of the lists (InlineScratch.h).
void settleScratch(EmphasisLists& lists);

}  // namespace nv::inlinescan
