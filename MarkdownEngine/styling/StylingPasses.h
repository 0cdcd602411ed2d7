// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The styling passes in their fixed order: the syntax-tree passes over the
// block nodes being restyled, then the token passes. Incremental and full
// restyles both run this one sequence, so they style alike.
#include <vector>

#include "MarkdownEngine/styling/AttributeRun.h"

namespace nv {
class BlockNode;
namespace MarkdownASTStyler {
struct Ctx;
}
namespace MarkdownStyler {
struct StylingContext;

// The table pass lives with the tables, above this layer; they install it.
using TablePass = AttributeRuns (*)(const StylingContext& context);
void installTablePass(TablePass pass);
}  // namespace MarkdownStyler

// The runs of every pass, in pass order: block styling of the nodes that
// meet a scope range (every node when `ctx` has no scope), inline content,
// bare URLs, incomplete-link dimming, then block and inline math, image
// embeds, image links, tables and code blocks. With `tablesOnly` only the
// table pass runs.
AttributeRuns runStylingPasses(const std::vector<BlockNode>& ast, const MarkdownASTStyler::Ctx& ctx,
                               const MarkdownStyler::StylingContext& context, bool tablesOnly = false);

}  // namespace nv
