// SPDX-License-Identifier: GPL-3.0-or-later
// The one-entry process-wide cache of the last block parse.
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
#include "Platform/runtime/LockedValue.h"

namespace nv::BlockParser {

namespace {

// Locked only to read or write the entry, never while parsing.
struct BlockCacheEntry {
  std::optional<QString> text;
  // The blocks as a plain list, or only as a parse state's table (made
  // into a list on the first read).
  std::optional<Blocks> blocks;
  std::optional<BlockList> table;
  QString fingerprint;
};

platform::LockedValue<BlockCacheEntry>& blockCache() {
  static platform::LockedValue<BlockCacheEntry> cache;
  return cache;
}

}  // namespace

Blocks blocks(const QString& text, const ExtensionRegistry& registry) {
  platform::LockedValue<BlockCacheEntry>& cache = blockCache();
  std::optional<QString> cachedText;
  std::optional<Blocks> cachedBlocks;
  std::optional<BlockList> cachedTable;
  cache.read([&](const BlockCacheEntry& entry) {
    if (entry.fingerprint == registry.fingerprint()) {
      cachedText = entry.text;
      cachedBlocks = entry.blocks;
      cachedTable = entry.table;
    }
  });
  if (cachedText && !cachedBlocks && cachedTable) {
    cachedBlocks = cachedTable->toList();
    cache.write([&](BlockCacheEntry& entry) {
      if (entry.table && entry.table->isSharedWith(*cachedTable)) entry.blocks = cachedBlocks;
    });
  }

  std::optional<Blocks> result;
  if (cachedText && cachedBlocks) {
    const auto edit = commonPrefixAndSuffix(*cachedText, text);
    if (!edit) return *cachedBlocks;
    if (auto reparsed = reparse(*cachedText, *cachedBlocks, text, *edit, registry))
      result = std::move(reparsed->blocks);
  }
  if (!result) result = parse(text, registry, true);

  storeCache(text, *result, registry.fingerprint());
  return *result;
}

void storeCache(const QString& chars, const Blocks& blocks, const QString& fingerprint) {
  blockCache().write([&](BlockCacheEntry& entry) {
    entry.text = chars;
    entry.blocks = blocks;
    entry.table.reset();
    entry.fingerprint = fingerprint;
  });
}

void storeCache(const QString& chars, const BlockList& blocks, const QString& fingerprint) {
  blockCache().write([&](BlockCacheEntry& entry) {
    entry.text = chars;
    entry.blocks.reset();
    entry.table = blocks;
    entry.fingerprint = fingerprint;
  });
}

}  // namespace nv::BlockParser
