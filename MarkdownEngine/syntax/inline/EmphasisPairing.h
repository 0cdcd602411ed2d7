#pragma once
// The emphasis pass of an inline parse: runs of "*" or "_" outside claimed
// text, classified by the units around them, paired within one line.
#include <vector>

#include "MarkdownEngine/syntax/inline/InlineSpan.h"
#include "MarkdownEngine/syntax/scan/InlineText.h"

namespace nv::inlinescan {

// Appends the emphasis spans to `into`. `claimed`: the ranges of every span
// found by the earlier passes, sorted here in place.
void findEmphasis(const InlineText& text, std::vector<platform::Range>& claimed, std::vector<Span>& into);

}  // namespace nv::inlinescan
