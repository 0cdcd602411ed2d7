// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Directive spans in the inline walker: a directive with a body restyles it;
// one without shows a symbol, a text or a picture in place of its source
// while the caret is away.
#include <QFont>
#include <optional>

#include "MarkdownEngine/styling/AttributeRun.h"
#include "Platform/text/Range.h"

namespace nv {
class InlineNode;
class DirectivePresentation;
}  // namespace nv

namespace nv::MarkdownASTStyler {

struct Ctx;

// Styles an extension span whose id is "directive." and the id of a
// configured directive (the first one with that id); answers the font for
// its children. Nothing for any other span.
std::optional<QFont> styleDirective(const InlineNode& node, const QFont& font, const Ctx& ctx, AttributeRuns& runs);

// Spelling off over `range`; while active the source is muted, otherwise its
// first character carries the picture and takes its width and the rest takes
// no room. A literal presentation, or one that yields no picture, leaves the
// source as typed.
void applyPresentation(const DirectivePresentation& presentation, platform::Range range, const QFont& font,
                       bool isActive, const Ctx& ctx, AttributeRuns& runs);

}  // namespace nv::MarkdownASTStyler
