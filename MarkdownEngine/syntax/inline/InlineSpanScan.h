#pragma once
// The first three passes of an inline parse: code spans, then backslash
// escapes outside them, then links, images, wiki links, image embeds, inline
// math, directives and extension spans in the text the first two left free.
#include <vector>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/inline/InlineSpan.h"
#include "MarkdownEngine/syntax/scan/InlineText.h"

namespace nv::inlinescan {

std::vector<Span> findCodeSpans(const InlineText& text);
// `codeRanges`: the ranges of the code spans.
std::vector<Span> findEscapes(const InlineText& text, std::vector<platform::Range> codeRanges);
// `claimed`: the ranges of the code spans and escapes. The spans found never
// overlap one another.
std::vector<Span> scanSpans(const InlineText& text, const ExtensionRegistry& registry,
                            std::vector<platform::Range> claimed);

}  // namespace nv::inlinescan
