// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The syntax-tree passes that style blocks and their inline content.
#include <QFont>
#include <vector>

#include "MarkdownEngine/styling/AttributeRun.h"

namespace nv {
class BlockNode;
class InlineNode;
struct ExtensionBlockNode;
}  // namespace nv

namespace nv::MarkdownASTStyler {

struct Ctx;

// Block-level attributes of `block` (heading fonts and metrics, extension
// blocks), or the styler of its kind; then its inline content in `font`.
void styleBlock(const BlockNode& block, const QFont& font, const Ctx& ctx, AttributeRuns& runs);
// The extension's content attributes over the block without its trailing
// line breaks, fences muted while the caret is in the block and clear
// otherwise (they keep their place), then the inline content.
void styleExtensionBlock(const ExtensionBlockNode& block, const QFont& font, const Ctx& ctx, AttributeRuns& runs);

// The inline walker: faces, backgrounds and marker colours of `inlines`,
// inheriting `font`.
void styleInlines(const std::vector<InlineNode>& inlines, const QFont& font, const Ctx& ctx, AttributeRuns& runs);
// The marker pass over the inline content of `ast`: hides the syntax
// markers of spans the caret is not in.
void styleInlineContent(const std::vector<BlockNode>& ast, const Ctx& ctx, AttributeRuns& runs);

// Hides the markers of `inlines` that are neither in a span holding the
// caret nor, with `forceShow`, inside one; a highlight's colour comment is
// always hidden.
void hideInlineMarkers(const std::vector<InlineNode>& inlines, const Ctx& ctx, bool forceShow, AttributeRuns& runs);

}  // namespace nv::MarkdownASTStyler
