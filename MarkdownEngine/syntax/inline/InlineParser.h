// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parses inline Markdown (the content of one paragraph, heading, list item,
// table cell or extension block) into nodes that tile the text in order.
// Pure and reentrant: any thread may parse at any time, each call with its
// own registry value.
#include <QStringView>
#include <vector>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"
#include "MarkdownEngine/syntax/scan/InlineText.h"

namespace nv::InlineParser {

// How many links and extension spans may nest, each inside the one before,
// with their contents parsed: each level parses its content again, so the
// depth is bounded (as other Markdown parsers bound theirs). The content of
// a span nested deeper is one text node.
inline constexpr int maxNestedParses = 32;

// Node ranges are relative to the start of `text`, plus `offset` (the
// text's place in a document, so that no shifted copy is needed); an empty
// text gives none.
std::vector<InlineNode> parse(QStringView text, const ExtensionRegistry& registry, qsizetype offset = 0);
// The same, and in `markupNodes` how many of the nodes, at any depth, are
// not plain text: the number of tokens they give.
std::vector<InlineNode> parse(QStringView text, const ExtensionRegistry& registry, qsizetype offset,
                              size_t& markupNodes);
// The same over a buffer the caller has filled, without a second copy.
std::vector<InlineNode> parse(const InlineText& text, const ExtensionRegistry& registry, qsizetype offset = 0);
// The same into `nodes`, emptied first, whose room is kept and grown as
// needed: for callers that read the nodes at once and parse again, so that
// each parse takes no new list from the heap. Returns how many of the
// nodes, at any depth, are not plain text.
size_t parseInto(QStringView text, const ExtensionRegistry& registry, qsizetype offset, std::vector<InlineNode>& nodes);

}  // namespace nv::InlineParser
