// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Web addresses typed as plain text become links: the restyled text is cut
// into chunks at line breaks, code and existing links are blanked out, and
// the link detector searches the chunks, in parallel for long texts.
#include <QStringView>
#include <vector>

#include "MarkdownEngine/styling/AttributeRun.h"
#include "Platform/text/Range.h"

namespace nv::MarkdownASTStyler {

struct Ctx;

// Chunks of at most this many units, unless a line is longer.
inline constexpr qsizetype bareURLChunkLength = 16384;
// Texts whose chunks are longer than this in all are searched in parallel.
inline constexpr qsizetype bareURLParallelLength = 65536;

// `scope` cut into chunks in order: each ends right after a line break or
// at the scope's end; one longer than the chunk length holds a single line.
std::vector<platform::Range> bareURLChunks(QStringView text, platform::Range scope);

// A link run over each address found in the scopes of `ctx` outside code
// and link ranges, in text order. Nothing else is written.
void styleBareURLs(const Ctx& ctx, const std::vector<platform::Range>& codeRanges,
                   const std::vector<platform::Range>& linkRanges, AttributeRuns& runs);

}  // namespace nv::MarkdownASTStyler
