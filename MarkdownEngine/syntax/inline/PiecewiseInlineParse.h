// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inline content of a very long block (a note of one long line) is
// parsed in pieces of about `piecewiseLength` units, each cut after a space
// where one is near, and each piece on its own: a span never crosses a cut.
// The cuts follow from the text alone, so a parse is the same whoever makes
// it; each piece's nodes are kept by its text, so that after a key only the
// pieces it changed are parsed again, and the editor's tokens and syntax
// tree of such a block cost what the edit touched, not the line.
#include <QStringView>
#include <vector>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"
#include "Platform/text/Range.h"

namespace nv::InlineParser {

// Content longer than this is parsed in pieces.
inline constexpr qsizetype piecewiseFrom = 65536;
inline constexpr qsizetype piecewiseLength = 8192;

// The pieces of `text` in order, tiling it: one for a text up to
// `piecewiseFrom`.
std::vector<platform::Range> inlinePieces(QStringView text);

// The nodes of `text` parsed piece by piece, at `offset` as `parse` gives
// them, and in `markupNodes` how many are not plain text. With `within`
// (ranges in `text`), only the pieces they meet (and the first) are parsed;
// each other piece is one text node.
std::vector<InlineNode> parsePiecewise(QStringView text, const ExtensionRegistry& registry, qsizetype offset,
                                       size_t& markupNodes, const std::vector<platform::Range>* within = nullptr);

}  // namespace nv::InlineParser
