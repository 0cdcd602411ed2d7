// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds the syntax tree of a text, whole or only where given ranges touch
// it, and tells which paragraphs are ordinary body paragraphs.
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
#include "Platform/text/Range.h"

namespace nv {

// One node per block, in block order. Without `blocks` the cached block
// parse of `text` is used. With `ranges`, only blocks that a non-empty range
// inside the text meets get a node, and a list node holds items only for the
// lines the ranges meet.
std::vector<BlockNode> buildBlockNodes(const QString& text, const std::optional<std::vector<platform::Range>>& ranges,
                                       const std::optional<Blocks>& blocks, const ExtensionRegistry& registry);

// The same over a parse state's blocks: the blocks the ranges meet are found
// by bisection, so the cost follows the ranges, not the document.
std::vector<BlockNode> buildBlockNodes(const QString& text, const std::vector<platform::Range>& ranges,
                                       const BlockList& blocks, const ExtensionRegistry& registry);

// The node of one block as `buildBlockNodes` gives it without ranges; none
// for a block that reaches past the text.
std::optional<BlockNode> buildBlockNode(QStringView text, const Block& block, const ExtensionRegistry& registry);

// Whether `node` is a paragraph that gets the body-paragraph treatment: not
// right after a quote or list, not starting with whitespace, not a footnote
// definition, and not opening with a line that holds only an image, an
// image embed or a formula.
bool isOrdinaryParagraph(const BlockNode& node, QStringView text, const Blocks& blocks);
bool isOrdinaryParagraph(const BlockNode& node, QStringView text, const BlockList& blocks);

}  // namespace nv
