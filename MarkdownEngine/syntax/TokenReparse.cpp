// Incremental tokenizing. Tokens are kept per block, relative to the block,
// and a block's tokens depend on nothing but its kind and text; so after an
// edit only the blocks that are new need tokens, and the blocks the edit left
// as they were keep theirs whatever moved around them.
#include <algorithm>

#include "MarkdownEngine/syntax/BlockMarkers.h"
#include "MarkdownEngine/syntax/BlockParser.h"
#include "MarkdownEngine/syntax/MarkdownTokenizer.h"

namespace nv::MarkdownTokenizer {

namespace {

bool fitsTexts(QStringView oldText, QStringView newText, const TextDifference& edit) {
  return edit.start >= 0 && edit.start <= edit.oldEnd && edit.start <= edit.newEnd && edit.oldEnd <= oldText.size() &&
         edit.newEnd <= newText.size() && newText.size() - oldText.size() == edit.delta;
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
  const auto same = [](const ParsedBlock& a, const Block& b) {
    return a.length == b.range.length && a.kind == b.kind;
  };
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
        oldBlock.range.location + edit.delta != block.range.location ||
        !same(old.parsedBlock(k - 1 - suffix), block)) {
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
    parsed.push_back({block.kind, block.range.length,
                      useCache ? cachedBlockTokens(block.kind, blockText, registry)
                               : blockTokens(block.kind, blockText, registry)});
    ++tokenized;
  }

  BlockTokenTable table = oldTable.replacing(window->first, window->count, std::move(parsed));
  if (table.length() != newText.size()) return std::nullopt;
  return TableUpdate{std::move(table), tokenized};
}

}  // namespace nv::MarkdownTokenizer
