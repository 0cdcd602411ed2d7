// Incremental tokenizing: after one edit only the blocks around the change
// are tokenized again, widened until no carried-over token crosses their
// edges; the tokens before them are kept and those after them moved.
#include <algorithm>

#include "MarkdownEngine/syntax/BlockMarkers.h"
#include "MarkdownEngine/syntax/MarkdownTokenizer.h"

namespace nv::MarkdownTokenizer {

std::optional<Retokenize> retokenize(QStringView oldText, const MarkdownTokens& oldTokens, QStringView newText,
                                     const Blocks& newBlocks, const TextDifference& edit,
                                     const ExtensionRegistry& registry) {
  const qsizetype n = newBlocks.size();
  if (oldText.isEmpty() || newText.isEmpty() || n == 0) return std::nullopt;
  if (edit.start < 0 || edit.start > edit.oldEnd || edit.start > edit.newEnd || edit.oldEnd > oldText.size() ||
      edit.newEnd > newText.size() || newText.size() - oldText.size() != edit.delta) {
    return std::nullopt;
  }

  // Where the block reparse gives up, the blocks may have changed far away.
  if (editMayReshapeBlocks(oldText, newText, edit, registry)) return std::nullopt;

  // lo: the first block reaching the change's start; hi: the last block
  // starting at or before its new end.
  const auto blockEnd = [&](qsizetype i) { return newBlocks[i].range.end(); };
  const auto blockStart = [&](qsizetype i) { return newBlocks[i].range.location; };
  // The last block starting at or before `offset` (0 when none does).
  const auto blockHolding = [&](qsizetype offset) {
    const auto after = std::upper_bound(newBlocks.begin(), newBlocks.end(), offset,
                                        [](qsizetype o, const Block& b) { return o < b.range.location; });
    return std::max<qsizetype>(after - newBlocks.begin() - 1, 0);
  };
  qsizetype lo = std::lower_bound(newBlocks.begin(), newBlocks.end(), edit.start,
                                  [](const Block& b, qsizetype offset) { return b.range.end() < offset; }) -
                 newBlocks.begin();
  lo = std::min(lo, n - 1);
  qsizetype hi = std::max(blockHolding(edit.newEnd), lo);

  // Widen over old tokens that cross the edges (the end of hi in old coordinates).
  for (bool changed = true; changed;) {
    changed = false;
    for (const MarkdownToken& token : oldTokens) {
      const qsizetype m = token.range.location;
      const qsizetype end = token.range.end();
      if (m < blockStart(lo) && blockStart(lo) < end) {
        lo = blockHolding(m);
        changed = true;
      }
      const qsizetype oldHiEnd = blockEnd(hi) - edit.delta;
      if (hi < n - 1 && m < oldHiEnd && oldHiEnd < end) {
        while (hi < n - 1 && blockEnd(hi) - edit.delta < end) ++hi;
        changed = true;
      }
    }
  }

  const qsizetype loStart = blockStart(lo);
  const qsizetype oldHiEnd = blockEnd(hi) - edit.delta;
  MarkdownTokens result;
  result.reserve(oldTokens.size() + 64);
  for (const MarkdownToken& token : oldTokens) {
    if (token.range.end() <= loStart) result.append(token);
  }
  // Texts of many blocks bypass the per-block cache here too.
  const bool useCache = n <= blockCacheCapacity;
  for (qsizetype i = lo; i <= hi; ++i) {
    const Block& block = newBlocks[i];
    const QStringView blockText = newText.sliced(block.range.location, block.range.length);
    const auto own = useCache ? cachedBlockTokens(block.kind, blockText, registry)
                              : blockTokens(block.kind, blockText, registry);
    for (const MarkdownToken& token : own) result.append(token.shifted(block.range.location));
  }
  for (const MarkdownToken& token : oldTokens) {
    if (token.range.location >= oldHiEnd) result.append(token.shifted(edit.delta));
  }
  return Retokenize{std::move(result), hi - lo + 1};
}

}  // namespace nv::MarkdownTokenizer
