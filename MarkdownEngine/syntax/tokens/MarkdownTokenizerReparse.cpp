// SPDX-License-Identifier: GPL-3.0-or-later
// Incremental tokenizing. Tokens are kept per block, relative to the block,
// and a block's tokens depend on nothing but its kind and text; so after an
// edit only the blocks that are new need tokens, and the blocks the edit left
// as they were keep theirs whatever moved around them.
#include <algorithm>

#include "MarkdownEngine/syntax/blocks/BlockMarkers.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"

namespace nv::MarkdownTokenizer {

namespace {

using platform::Range;

bool fitsTexts(QStringView oldText, QStringView newText, const TextDifference& edit) {
  return edit.start >= 0 && edit.start <= edit.oldEnd && edit.start <= edit.newEnd && edit.oldEnd <= oldText.size() &&
         edit.newEnd <= newText.size() && newText.size() - oldText.size() == edit.delta;
}

// The tokens of a block after an edit of [start, oldEnd) (relative to the
// block) that lies inside the content of the tokens holding it and away
// from every marker: those tokens stretch by `delta`, what follows moves.
// Absent when the edit meets a marker or a token's edge.
std::optional<TokenList> stretchedTokens(const TokenList& tokens, qsizetype start, qsizetype oldEnd, qsizetype delta) {
  if (tokens.isEmpty()) return std::nullopt;
  TokenList result;
  result.reserve(tokens.size());
  const auto moved = [&](Range range) { return range.location >= oldEnd ? range.shifted(delta) : range; };
  for (const MarkdownToken& token : tokens) {
    if (token.range.end() <= start) {
      result.append(token);
      continue;
    }
    if (token.range.location >= oldEnd) {
      result.append(token.shifted(delta));
      continue;
    }
    const Range content = token.contentRange;
    if (content.location > start || content.end() < oldEnd) return std::nullopt;
    MarkdownToken stretched = token;
    stretched.range.length += delta;
    stretched.contentRange.length += delta;
    MarkerRanges markers;
    for (const Range marker : token.markerRanges) {
      if (marker.end() > start && marker.location < oldEnd) return std::nullopt;
      markers.push_back(moved(marker));
    }
    stretched.markerRanges = std::move(markers);
    if (token.linkDestinationRange) return std::nullopt;
    result.append(std::move(stretched));
  }
  return result;
}

// An edit inside the body of a code block, away from every fence and math
// marker, moves no block boundary: that block grows or shrinks by the change
// and its one token stretches; nothing else changes. (Other blocks, display
// math included, hold inline tokens that the edit may change.)
std::optional<BlockTokenTable> stretchedBody(QStringView oldText, const BlockTokenTable& oldTable, QStringView newText,
                                             const TextDifference& edit, const ExtensionRegistry& registry) {
  if (oldTable.blockCount() == 0) return std::nullopt;
  const qsizetype index = oldTable.blockHolding(edit.start);
  const Block block = oldTable.block(index);
  if (block.kind.tag() != BlockKind::Tag::fencedCode) return std::nullopt;
  if (edit.start <= block.range.location || edit.oldEnd >= block.range.end()) return std::nullopt;
  if (editMayReshapeBlocks(oldText, newText, edit, registry)) return std::nullopt;
  const ParsedBlock& stored = oldTable.parsedBlock(index);
  auto tokens =
      stretchedTokens(stored.tokens, edit.start - block.range.location, edit.oldEnd - block.range.location, edit.delta);
  if (!tokens) return std::nullopt;
  std::vector<ParsedBlock> replaced;
  replaced.push_back({block.kind, block.range.length + edit.delta, std::move(*tokens)});
  return oldTable.replacing(index, 1, std::move(replaced));
}

}  // namespace

std::optional<Retokenize> retokenize(QStringView oldText, const MarkdownTokens& oldTokens, QStringView newText,
                                     const Blocks& newBlocks, const TextDifference& edit,
                                     const ExtensionRegistry& registry) {
  const BlockTokenTable& old = oldTokens.table();
  const qsizetype n = newBlocks.size();
  const qsizetype k = old.blockCount();
  if (oldText.isEmpty() || newText.isEmpty() || n == 0 || !fitsTexts(oldText, newText, edit)) return std::nullopt;
  // Where the block reparse gives up, the blocks may have changed far away.
  if (editMayReshapeBlocks(oldText, newText, edit, registry)) return std::nullopt;

  // Blocks before the change that kept their kind and range, and blocks
  // after it that kept their kind and length, hold the same text as before.
  const auto same = [](const ParsedBlock& a, const Block& b) { return a.length == b.range.length && a.kind == b.kind; };
  qsizetype prefix = 0;
  for (auto it = BlockTokenTable::BlockIterator(old, 0); prefix < std::min(n, k); ++it, ++prefix) {
    const Block block = *it;
    if (block.range.end() > edit.start || block.range != newBlocks[prefix].range ||
        !same(old.parsedBlock(prefix), newBlocks[prefix])) {
      break;
    }
  }
  qsizetype suffix = 0;
  while (suffix < std::min(n, k) - prefix) {
    const Block& block = newBlocks[n - 1 - suffix];
    const Block oldBlock = old.block(k - 1 - suffix);
    if (block.range.location < edit.newEnd || oldBlock.range.location < edit.oldEnd ||
        oldBlock.range.location + edit.delta != block.range.location || !same(old.parsedBlock(k - 1 - suffix), block)) {
      break;
    }
    ++suffix;
  }

  const Blocks fresh = newBlocks.sliced(prefix, n - suffix - prefix);
  const BlockTokenTable table =
      old.replacing(prefix, k - suffix - prefix, parsedBlocks(fresh, newText, registry, n <= blockCacheCapacity));
  if (table.blockCount() != n || table.length() != newText.size()) return std::nullopt;
  return Retokenize{MarkdownTokens(table), fresh.size()};
}

std::optional<TableUpdate> updateTable(QStringView oldText, const BlockTokenTable& oldTable, QStringView newText,
                                       const TextDifference& edit, const ExtensionRegistry& registry) {
  if (oldTable.length() != oldText.size() || !fitsTexts(oldText, newText, edit)) return std::nullopt;
  if (auto table = stretchedBody(oldText, oldTable, newText, edit, registry)) return TableUpdate{std::move(*table), 0};
  const BlockParser::OldBlocks oldBlocks{oldTable.blockCount(), [&](qsizetype i) { return oldTable.block(i); },
                                         [&](qsizetype offset) { return oldTable.blockHolding(offset); }};
  const auto window = BlockParser::widenedReparseWindow(oldText, oldBlocks, newText, edit, registry);
  if (!window) return std::nullopt;

  // The window's blocks must tile exactly the text they replace.
  qsizetype length = 0;
  for (const Block& block : window->blocks) {
    if (block.range.length <= 0) return std::nullopt;
    length += block.range.length;
  }
  const BlockTokenTable::Position from = oldTable.position(window->first);
  const BlockTokenTable::Position to = oldTable.position(window->first + window->count);
  if (length != to.start - from.start + edit.delta) return std::nullopt;

  // A window block that lies wholly before or after the change and matches
  // an old block in kind and place holds the same text: its tokens carry
  // over. The others are tokenized.
  const qsizetype blockCount = oldTable.blockCount() - window->count + window->blocks.size();
  const bool useCache = blockCount <= blockCacheCapacity;
  std::vector<ParsedBlock> parsed;
  parsed.reserve(window->blocks.size());
  qsizetype tokenized = 0;
  for (const Block& block : window->blocks) {
    const bool before = block.range.end() <= edit.start;
    const bool after = block.range.location >= edit.newEnd;
    if (before || after) {
      const qsizetype oldStart = after ? block.range.location - edit.delta : block.range.location;
      const qsizetype index = oldTable.blockHolding(oldStart);
      const Block old = oldTable.block(index);
      if (old.range.location == oldStart && old.range.length == block.range.length && old.kind == block.kind) {
        parsed.push_back(oldTable.parsedBlock(index));
        continue;
      }
    }
    const QStringView blockText = newText.sliced(block.range.location, block.range.length);
    parsed.push_back(
        {block.kind, block.range.length,
         useCache ? cachedBlockTokens(block.kind, blockText, registry) : blockTokens(block.kind, blockText, registry)});
    ++tokenized;
  }

  BlockTokenTable table = oldTable.replacing(window->first, window->count, std::move(parsed));
  if (table.length() != newText.size()) return std::nullopt;
  return TableUpdate{std::move(table), tokenized};
}

}  // namespace nv::MarkdownTokenizer
