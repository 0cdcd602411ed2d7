// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The link steps of the inline walker: Markdown links and wiki links.
#include <QStringView>
#include <QUrl>
#include <optional>

#include "MarkdownEngine/styling/AttributeRun.h"

namespace nv {
class InlineNode;
}

namespace nv::MarkdownASTStyler {

struct Ctx;

// The address a link destination stands for: as written when it holds "://"
// or starts with a scheme (a letter, then letters, digits, "+", "-" or ".",
// then ":" not followed by a digit), else behind "https://", or the relative
// reference itself when it makes no host there ("../a.md"). Nothing when
// that is no valid URL (a space, for one). A destination in angle brackets
// stands for the text inside with its spaces and the like escaped.
std::optional<QUrl> linkURL(QStringView destination);

// A Markdown link: away from the caret its text is a link in the link
// colour, underlined; with the caret in it the text is plain, faded link
// colour and the destination is muted. Its markers are muted either way.
// The walker then walks the children.
void styleLink(const InlineNode& node, const Ctx& ctx, AttributeRuns& runs);

// A wiki link of the display text: its stored identifier as "NodeLinkID" on
// the target, and away from the caret a link to the resolved target, or the
// disabled colour when the resolver finds none. Brackets are muted.
void styleWikiLink(const InlineNode& node, const Ctx& ctx, AttributeRuns& runs);

}  // namespace nv::MarkdownASTStyler
