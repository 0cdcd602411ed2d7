// The one-entry process-wide cache of the last block parse.
#include <mutex>

#include "MarkdownEngine/syntax/BlockParser.h"

namespace nv::BlockParser {

namespace {

// The optionals and the fingerprint describe one parse and are replaced together under the lock,
// so a reader gets a matching set.
struct BlockCache {
  // Held only to read or write the entry, never while parsing.
  std::mutex lock;
  std::optional<QString> text;
  std::optional<Blocks> blocks;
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
  {
    std::lock_guard guard(cache.lock);
    if (cache.fingerprint == registry.fingerprint()) {
      cachedText = cache.text;
      cachedBlocks = cache.blocks;
    }
  }

  std::optional<Blocks> result;
  // Both are absent when the registry's fingerprint differs from the stored one or nothing has
  // been stored yet; the text is then parsed in full.
  if (cachedText && cachedBlocks) {
    const auto edit = commonPrefixAndSuffix(*cachedText, text);
    if (!edit) return *cachedBlocks;
    if (auto reparsed = reparse(*cachedText, *cachedBlocks, text, *edit, registry)) result = std::move(reparsed->blocks);
  }
  if (!result) result = parse(text, registry, true);

  // As the lock is free during parsing, two callers may parse at once. The later store wins, and
  // the entry still comes whole from one of them.
  storeCache(text, *result, registry.fingerprint());
  return *result;
}

void storeCache(const QString& chars, const Blocks& blocks, const QString& fingerprint) {
  BlockCache& cache = blockCache();
  std::lock_guard guard(cache.lock);
  cache.text = chars;
  cache.blocks = blocks;
  cache.fingerprint = fingerprint;
}

}  // namespace nv::BlockParser
