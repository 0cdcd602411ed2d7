// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The counts of a whole document, as the host shows them: its text without
// the markup its tokens hide. Made on the statistics queue, and beside a long
// note's background parse (ParsePrefetch's companion) so that they are ready
// with its first screen.
#include <cstddef>
#include <memory>
#include <vector>

#include "MarkdownEngine/commands/MarkdownTextStatistics.h"
#include "MarkdownEngine/syntax/model/BlockTokenTable.h"

namespace nv {

class DocumentParseState;
class MarkdownTokens;

namespace parsestatistics {

MarkdownTextStatistics countDocument(const QString& text, const MarkdownTokens& tokens);

// A document's counts block by block, kept so that the next version of its
// text is counted again only in the blocks that changed.
struct DocumentCounts {
  // One block's visible text counted on its own, with what joining it to
  // the text before it needs, and a hash of its source.
  struct Piece {
    MarkdownTextStatistics stats;
    TextStatisticsCounter::Opening opening = TextStatisticsCounter::Opening::none;
    bool endsInWord = false;
    std::size_t sourceHash = 0;
  };
  BlockTokenTable table;  // the blocks counted
  std::vector<Piece> pieces;
  MarkdownTextStatistics total;
};

// The counts countDocument gives, made from `before`'s pieces for the blocks
// the two parses share and by counting the others; null when the tokens'
// blocks do not tile the text.
std::shared_ptr<const DocumentCounts> countDocumentBlocks(const QString& text, const MarkdownTokens& tokens,
                                                          const DocumentCounts* before);

// The counts of a finished parse's text, as a MarkdownTextStatistics; null
// for an invalid state.
std::shared_ptr<const void> countParse(const DocumentParseState& state);

}  // namespace parsestatistics

}  // namespace nv
