// SPDX-License-Identifier: GPL-3.0-or-later
// The two process-wide token caches: per block text (first in first out)
// and for the last whole text. Each has its own lock, held only to read or
// write entries and never while tokenizing, so two threads may tokenize the
// same block and the first result inserted stays.
#include <QHash>
#include <QThread>
#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_map>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/runtime/LockedValue.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv::MarkdownTokenizer {

namespace {

// Owns both strings, since an entry outlives the text view it was looked up with.
struct BlockTokenKey {
  QString fingerprint;
  QString text;
  friend bool operator==(const BlockTokenKey&, const BlockTokenKey&) = default;
};

struct BlockTokenKeyHash {
  std::size_t operator()(const BlockTokenKey& key) const {
    return qHashMulti(0, key.fingerprint, key.text.size(), key.text);
  }
};

// `entries` and `ring` change together under one write lock: each stored key sits in exactly one
// slot, so the map never holds more than `blockCacheCapacity` lists.
struct BlockTokenStore {
  std::unordered_map<BlockTokenKey, TokenList, BlockTokenKeyHash> entries;
  // Keys in insertion order; the slot at `position` is the next to evict.
  std::array<std::optional<BlockTokenKey>, blockCacheCapacity> ring;
  qsizetype position = 0;
};

platform::LockedValue<BlockTokenStore>& blockTokenCache() {
  // Built on the first call, which the language makes safe when several threads arrive at once.
  static platform::LockedValue<BlockTokenStore> cache;
  return cache;
}

struct TextTokenEntry {
  std::optional<QString> text;
  std::optional<MarkdownTokens> tokens;
  QString fingerprint;
};

platform::LockedValue<TextTokenEntry>& textTokenCache() {
  static platform::LockedValue<TextTokenEntry> cache;
  return cache;
}

}  // namespace

// Looks up under the read lock, tokenizes with no lock held, then inserts under the write lock.
// The tokens are relative to the block, so an entry serves equal text anywhere in a document.
TokenList cachedBlockTokens(const BlockKind& kind, QStringView text, const ExtensionRegistry& registry) {
  // A long block is seldom met again as it stands (each key changes it), and
  // its copy in the key would cost as much as its tokens: it is not kept.
  constexpr qsizetype longestKept = 64 * 1024;
  if (text.size() > longestKept) return blockTokens(kind, text, registry);
  platform::LockedValue<BlockTokenStore>& cache = blockTokenCache();
  BlockTokenKey key{registry.fingerprint(), text.toString()};
  const std::optional<TokenList> cached = cache.read([&](const BlockTokenStore& store) -> std::optional<TokenList> {
    // The list is returned by value, so it stays usable after the lock is released even if the
    // entry is evicted.
    if (const auto hit = store.entries.find(key); hit != store.entries.end()) return hit->second;
    return std::nullopt;
  });
  if (cached) return *cached;

  TokenList tokens = blockTokens(kind, text, registry);

  cache.write([&](BlockTokenStore& store) {
    // Another thread may have inserted this key since the read above. A second slot for the same
    // key would break the ring: evicting one slot would drop the entry while the other still named
    // it.
    if (store.entries.contains(key)) return;
    auto& slot = store.ring[store.position];
    // Slots are empty until the ring has gone round once. The 4097th distinct key finds position 0
    // taken and evicts the first key; this must come before the slot is overwritten, as the slot
    // is what names the entry to drop.
    if (slot) store.entries.erase(*slot);
    // Copied here because the key itself is moved into the map below.
    slot = key;
    store.position = (store.position + 1) % blockCacheCapacity;
    store.entries.emplace(std::move(key), tokens);
  });
  return tokens;
}

std::vector<ParsedBlock> parsedBlocks(const Blocks& blocks, QStringView text, const ExtensionRegistry& registry,
                                      bool useCache) {
  std::vector<ParsedBlock> parsed;
  parsed.reserve(blocks.size());
  SharedInlineParse* shared = SharedInlineParse::current();
  for (const Block& block : blocks) {
    // Set before the block is tokenized: the inline pass parses at this location and shifts its
    // tokens back by it.
    if (shared) shared->setBlockLocation(block.range.location);
    const QStringView blockText = text.sliced(block.range.location, block.range.length);
    parsed.push_back(
        {block.kind, block.range.length,
         useCache ? cachedBlockTokens(block.kind, blockText, registry) : blockTokens(block.kind, blockText, registry)});
  }
  return parsed;
}

BlockTokenTable tableConcurrently(const Blocks& blocks, QStringView text, const ExtensionRegistry& registry) {
  // Below this many units a run is not worth a thread's hand-off.
  constexpr qsizetype runLength = 256 * 1024;
  constexpr qsizetype maximumRuns = 8;
  // The smallest bound wins: 1,000,000 units in 2,000 blocks give min(8, threads, 3, 7), so 3 runs
  // on a machine with at least 3 threads.
  const qsizetype runs = std::min<qsizetype>(
      {maximumRuns, qsizetype(QThread::idealThreadCount()), text.size() / runLength, blocks.size() / 256});
  if (runs < 2 || SharedInlineParse::current()) return BlockTokenTable(parsedBlocks(blocks, text, registry, false));
  // Run r holds the blocks starting in [r, r + 1) × text.size() / runs.
  std::vector<qsizetype> firsts(std::size_t(runs) + 1, blocks.size());
  firsts[0] = 0;
  // `b` carries on from run to run, so the blocks are walked once. A block belongs to the run it
  // starts in, however far it reaches; a very long one can leave the next run empty.
  for (qsizetype r = 1, b = 0; r < runs; ++r) {
    const qsizetype from = text.size() / runs * r;
    while (b < blocks.size() && blocks[b].range.location < from) ++b;
    firsts[std::size_t(r)] = b;
  }
  constexpr qsizetype limit = BlockTokenTable::pieceLimit;
  std::vector<std::vector<std::vector<ParsedBlock>>> parts(static_cast<std::size_t>(runs));
  // Each call writes only `parts[r]` and otherwise reads shared data, so no lock is needed. The
  // merge below relies on every run having finished when this returns.
  platform::workqueue::concurrentPerform(std::size_t(runs), [&](std::size_t r) {
    std::vector<std::vector<ParsedBlock>>& pieces = parts[r];
    pieces.reserve(std::size_t((firsts[r + 1] - firsts[r] + limit - 1) / limit));
    for (qsizetype b = firsts[r]; b < firsts[r + 1]; ++b) {
      // Pieces are filled to `limit` within a run, so only a run's last piece may be shorter.
      if (pieces.empty() || qsizetype(pieces.back().size()) == limit) {
        pieces.emplace_back();
        pieces.back().reserve(std::size_t(std::min(limit, firsts[r + 1] - b)));
      }
      const Block& block = blocks[b];
      pieces.back().push_back(
          {block.kind, block.range.length,
           blockTokens(block.kind, text.sliced(block.range.location, block.range.length), registry)});
    }
  });
  std::vector<std::vector<ParsedBlock>> pieces;
  // Joined in run order, which keeps the pieces in text order.
  for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(pieces));
  return BlockTokenTable::fromPieces(std::move(pieces));
}

MarkdownTokens tokens(const Blocks& blocks, QStringView text, const ExtensionRegistry& registry) {
  // Past the capacity, the cache would evict a text's own blocks before they are met again: after
  // 5,000 distinct blocks the first 904 are gone, and a second pass would miss on each block in
  // turn.
  return MarkdownTokens(BlockTokenTable(parsedBlocks(blocks, text, registry, blocks.size() <= blockCacheCapacity)));
}

MarkdownTokens tokens(const QString& text, const ExtensionRegistry& registry) {
  const Blocks blocks = BlockParser::blocks(text, registry);
  std::optional<QString> cachedText;
  std::optional<MarkdownTokens> cachedTokens;
  // Copies are taken under the lock so that comparing and retokenizing run without it. An entry
  // made under another fingerprint is not used.
  textTokenCache().read([&](const TextTokenEntry& entry) {
    if (entry.fingerprint == registry.fingerprint()) {
      cachedText = entry.text;
      cachedTokens = entry.tokens;
    }
  });

  std::optional<MarkdownTokens> result;
  if (cachedText && cachedTokens) {
    // No difference means the texts are equal, and the cached tokens are returned as they are.
    const auto edit = commonPrefixAndSuffix(*cachedText, text);
    if (!edit) {
      result = std::move(cachedTokens);
    } else if (auto updated = retokenize(*cachedText, *cachedTokens, text, blocks, *edit, registry)) {
      result = std::move(updated->tokens);
    }
  }
  // Reached when there was no usable entry or when `retokenize` declined the change.
  if (!result) result = tokens(blocks, text, registry);

  storeTokenCache(text, *result, registry.fingerprint());
  return *result;
}

void storeTokenCache(const QString& chars, const MarkdownTokens& tokens, const QString& fingerprint) {
  // All three fields are replaced in one write, so a reader never pairs one text with another's
  // tokens. When threads race, the last store stays.
  textTokenCache().write([&](TextTokenEntry& entry) {
    entry.text = chars;
    entry.tokens = tokens;
    entry.fingerprint = fingerprint;
  });
}

}  // namespace nv::MarkdownTokenizer
