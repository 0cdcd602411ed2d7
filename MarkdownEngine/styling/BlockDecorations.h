// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Block stylers for paragraphs' first lines, fenced code, thematic breaks
// and blank lines.
#include "MarkdownEngine/styling/AttributeRun.h"
#include "Platform/text/Range.h"

namespace nv {
class BlockNode;
}

namespace nv::MarkdownASTStyler {

struct Ctx;

// The configured first-line indent (em of the base font) on the first line
// of an ordinary paragraph inside the scope; nothing in raw source mode.
void styleParagraphIndent(const BlockNode& paragraph, const Ctx& ctx, AttributeRuns& runs);
// Code font, code background and code paragraph style up to the closing
// fence, no spelling marks, the host highlighter's colours on the scoped
// part of the body (not for diagram blocks), and the fences muted while the
// caret is in the block and clear otherwise.
void styleCodeBlock(platform::Range block, const Ctx& ctx, AttributeRuns& runs);
// Hides the break's characters for the drawn rule or configured mark, unless
// the caret is on the line.
void styleThematicBreak(platform::Range block, const Ctx& ctx, AttributeRuns& runs);
// Shrinks a blank line to the configured fraction of a body line.
void styleBlankLine(platform::Range block, const Ctx& ctx, AttributeRuns& runs);

}  // namespace nv::MarkdownASTStyler
