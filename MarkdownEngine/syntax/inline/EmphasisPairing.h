#pragma once
// The emphasis pass of an inline parse: runs of "*" or "_" outside claimed
// text, classified by the units around them, paired within one line.
#include <vector>

#include "MarkdownEngine/syntax/inline/InlineSpan.h"
#include "MarkdownEngine/syntax/scan/InlineText.h"

namespace nv::inlinescan {

// `claimed`: the ranges of every span found by the earlier passes.
std::vector<Span> findEmphasis(const InlineText& text, std::vector<platform::Range> claimed);

}  // namespace nv::inlinescan
