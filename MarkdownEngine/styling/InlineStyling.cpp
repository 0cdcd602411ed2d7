#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/SyntaxTreePasses.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"

namespace nv::MarkdownASTStyler {

// Inline content keeps the block's attributes for now.
void styleInlines(const std::vector<InlineNode>&, const QFont&, const Ctx&, AttributeRuns&) {}
void styleInlineContent(const std::vector<BlockNode>&, const Ctx&, AttributeRuns&) {}

}  // namespace nv::MarkdownASTStyler
