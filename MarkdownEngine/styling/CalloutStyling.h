// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Block quotes and callouts, line by line: indent by depth, fixed line
// height, muted text, markers hidden away from the caret, and the depth and
// callout kind the layout fragment draws bars and tints from; then the
// callout header's bold coloured kind word with its icon in place of "[".
#include <QtGlobal>

#include "MarkdownEngine/styling/AttributeRun.h"
#include "Platform/text/Range.h"

namespace nv::MarkdownASTStyler {

struct Ctx;

// Every line of the block quote over `block`. A first line that opens with a
// single ">" and a callout header makes the whole block that callout.
void styleCallout(platform::Range block, const Ctx& ctx, AttributeRuns& runs);
// The callout header on the line holding `location`, if that line is a
// depth-1 quote line starting with one; nothing otherwise.
void styleCalloutHeader(qsizetype location, const Ctx& ctx, AttributeRuns& runs);

}  // namespace nv::MarkdownASTStyler
