// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include "MarkdownEngine/syntax/blocks/BlockChanges.h"
#include "MarkdownEngine/syntax/blocks/BlockMarkers.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/runtime/Releaser.h"

namespace nv::MarkdownTokenizer {

namespace {

// Texts from this length on are let go of on a background thread.
constexpr qsizetype deferredReleaseLength = 1 << 20;

// The change an edit describes, when it fits the old and the new length.
std::optional<TextDifference> differenceFromEdit(const TextEdit& edit, qsizetype oldLength, qsizetype newLength) {
  const qsizetype location = edit.editedRange.location;
  const qsizetype length = edit.editedRange.length;
  const qsizetype change = edit.changeInLength;
  if (location < 0 || length < 0 || edit.editedRange.isNotFound()) return std::nullopt;
  if (location > newLength - length || length - change < 0 || oldLength != newLength - change) return std::nullopt;
  return TextDifference{location, location + length - change, location + length, change};
}

}  // namespace

MarkdownTokens update(DocumentParseState& state, const QString& text, std::optional<TextEdit> edit,
                      const ExtensionRegistry& registry, UpdateChange* change) {
  DocumentParseState::Snapshot old = state.snapshot();
  const bool usable = old.valid && old.fingerprint == registry.fingerprint();

  std::optional<TextDifference> difference;
  if (usable && edit) difference = differenceFromEdit(*edit, old.chars.size(), text.size());
  if (usable && !difference) {
    difference = commonPrefixAndSuffix(old.chars, text);
    if (!difference) return old.tokens;
  }

  std::optional<BlockTokenTable> table;
  // The incremental path needs the blocks and tokens of one table.
  if (usable && difference && old.tokens.table().isSharedWith(old.blocks.table())) {
    if (auto result = updateTable(old.chars, old.tokens.table(), text, *difference, registry)) {
      table = std::move(result->table);
    }
  }
  if (!table) {
    const Blocks blocks = BlockParser::parse(text, registry, true);
    table = blocks.size() <= blockCacheCapacity ? BlockTokenTable(parsedBlocks(blocks, text, registry, true))
                                                : tableConcurrently(blocks, text, registry);
  }

  const BlockList blocks(*table);
  const MarkdownTokens tokens(*table);
  if (change) {
    change->difference = difference;
    change->reshapedBlocks.reset();
    if (difference && editMayReshapeBlocks(old.chars, text, *difference, registry))
      change->reshapedBlocks = changedBlockSpan(old.blocks, blocks, *difference);
  }
  state.store({text, blocks, tokens, true, registry.fingerprint()});
  BlockParser::storeCache(text, blocks, registry.fingerprint());
  storeTokenCache(text, tokens, registry.fingerprint());
  // The previous parse may hold the last reference to the previous text;
  // freeing a large text returns its pages to the system, which is left to
  // a background thread rather than to the keystroke.
  if (old.chars.size() >= deferredReleaseLength) {
    platform::releaser::release(std::move(old));
  }
  return tokens;
}

}  // namespace nv::MarkdownTokenizer
