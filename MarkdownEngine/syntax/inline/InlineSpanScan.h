// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first three passes of an inline parse: code spans, then backslash
// escapes outside them, then links, images, wiki links, image embeds, inline
// math, directives and extension spans in the text the first two left free.
#include <vector>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/inline/InlineSpan.h"
#include "MarkdownEngine/syntax/scan/InlineText.h"

namespace nv::inlinescan {

// A run of backticks, and the next run of the same length (the number of
// runs when none): the code-span pass's work list.
struct BacktickRun {
  qsizetype start;
  qsizetype length;
  size_t next;
};

// Each pass appends what it finds to `into`; `claimed` lists are sorted in
// place. `runs` is a list to work in.
void findCodeSpans(const InlineText& text, std::vector<Span>& into, std::vector<BacktickRun>& runs);
// `codeRanges`: the ranges of the code spans.
void findEscapes(const InlineText& text, std::vector<platform::Range>& codeRanges, std::vector<Span>& into);
// `claimed`: the ranges of the code spans and escapes. The spans found never
// overlap one another.
void scanSpans(const InlineText& text, const ExtensionRegistry& registry, std::vector<platform::Range>& claimed,
               std::vector<Span>& into);

}  // namespace nv::inlinescan
