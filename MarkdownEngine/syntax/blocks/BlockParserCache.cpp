// The one-entry process-wide cache of the last block parse.
#include <mutex>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"

namespace nv::BlockParser {

namespace {

struct BlockCache {
  // Held only to read or write the entry, never while parsing.
  std::mutex lock;
  std::optional<QString> text;
  // The blocks as a plain list, or only as a parse state's table (made
  // into a list on the first read).
  std::optional<Blocks> blocks;
  std::optional<BlockList> table;
  QString fingerprint;
};

BlockCache& blockCache() {
  static BlockCache cache;
  return cache;
}

}  // namespace

Blocks blocks(const QString& text, const ExtensionRegistry& registry) {
  BlockCache& cache = blockCache();
  std::optional<QString> cachedText;
  std::optional<Blocks> cachedBlocks;
  std::optional<BlockList> cachedTable;
  {
    std::lock_guard guard(cache.lock);
    if (cache.fingerprint == registry.fingerprint()) {
      cachedText = cache.text;
      cachedBlocks = cache.blocks;
      cachedTable = cache.table;
    }
  }
  if (cachedText && !cachedBlocks && cachedTable) {
    cachedBlocks = cachedTable->toList();
    std::lock_guard guard(cache.lock);
    if (cache.table && cache.table->isSharedWith(*cachedTable)) cache.blocks = cachedBlocks;
  }

  std::optional<Blocks> result;
  if (cachedText && cachedBlocks) {
    const auto edit = commonPrefixAndSuffix(*cachedText, text);
    if (!edit) return *cachedBlocks;
    if (auto reparsed = reparse(*cachedText, *cachedBlocks, text, *edit, registry)) result = std::move(reparsed->blocks);
  }
  if (!result) result = parse(text, registry, true);

  storeCache(text, *result, registry.fingerprint());
  return *result;
}

void storeCache(const QString& chars, const Blocks& blocks, const QString& fingerprint) {
  BlockCache& cache = blockCache();
  std::lock_guard guard(cache.lock);
  cache.text = chars;
  cache.blocks = blocks;
  cache.table.reset();
  cache.fingerprint = fingerprint;
}

void storeCache(const QString& chars, const BlockList& blocks, const QString& fingerprint) {
  BlockCache& cache = blockCache();
  std::lock_guard guard(cache.lock);
  cache.text = chars;
  cache.blocks.reset();
  cache.table = blocks;
  cache.fingerprint = fingerprint;
}

}  // namespace nv::BlockParser
