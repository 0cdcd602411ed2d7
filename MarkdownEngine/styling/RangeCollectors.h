// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ranges the text-searching passes leave alone, read from the block
// nodes of a restyle in document order, and the dimming of unfinished link
// syntax.
#include <QString>
#include <vector>

#include "MarkdownEngine/styling/AttributeRun.h"
#include "Platform/text/Range.h"

namespace nv {
class BlockNode;
}

namespace nv::MarkdownASTStyler {

struct Ctx;

// Code blocks, and inline code spans with their backticks.
std::vector<platform::Range> codeRanges(const std::vector<BlockNode>& ast);
// The "[ ]" boxes of task list items.
std::vector<platform::Range> taskCheckboxRanges(const std::vector<BlockNode>& ast);
// The "[!KIND]" of each block quote whose first line opens a callout.
std::vector<platform::Range> calloutHeaderRanges(const std::vector<BlockNode>& ast, const QString& ns);
// The front matter's range when the first node is a document-start block.
std::vector<platform::Range> frontMatterRanges(const std::vector<BlockNode>& ast, const Ctx& ctx);
// Markdown links and wiki links; an empty "[[]]" is no link yet.
std::vector<platform::Range> linkRanges(const std::vector<BlockNode>& ast);

// Bracketed text that is no link (yet) in the faded incomplete-link colour,
// its brackets and parentheses muted; nothing that meets a code or an
// excluded range. Past its first thousand pieces, the rest of a line's
// unfinished syntax is faded a stretch at a time, brackets included.
void dimIncompleteLinkSyntax(const Ctx& ctx, const std::vector<platform::Range>& codeRanges,
                             const std::vector<platform::Range>& excludedRanges, AttributeRuns& runs);

}  // namespace nv::MarkdownASTStyler
