// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns a Markdown text into its tokens, block by block: each block gives
// its block-level tokens, then the tokens of its inline content in
// pre-order. A whole text's tokens are kept per block (MarkdownTokens).
// Per-block results are cached by block text (at most 4096, first in first
// out) and the whole-text result for the last text, each cache under its
// own lock held only to read or write. Callable from any thread.
#include <QString>
#include <QStringView>
#include <optional>
#include <set>
#include <vector>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"
#include "MarkdownEngine/syntax/model/MarkdownToken.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
#include "MarkdownEngine/syntax/scan/TextDifference.h"
#include "Platform/text/Range.h"

namespace nv {

class DocumentParseState;

// An edit as the text storage reports it: the edited range of the new text
// and the new length minus the old.
struct TextEdit {
  platform::Range editedRange;
  qsizetype changeInLength = 0;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

namespace MarkdownTokenizer {

// The per-block cache holds this many entries; texts of more blocks bypass it.
inline constexpr qsizetype blockCacheCapacity = 4096;

// The tokens of a whole text, through the whole-text cache.
MarkdownTokens tokens(const QString& text, const ExtensionRegistry& registry);
// The tokens of all `blocks` of `text`, in text coordinates.
MarkdownTokens tokens(const Blocks& blocks, QStringView text, const ExtensionRegistry& registry);

// The tokens of one block from its kind and text, relative to the block.
TokenList blockTokens(const BlockKind& kind, QStringView text, const ExtensionRegistry& registry);
// The same through the per-block cache, keyed by the registry's fingerprint
// and the block text only: equal texts share an entry whatever their kind.
TokenList cachedBlockTokens(const BlockKind& kind, QStringView text, const ExtensionRegistry& registry);

// Each block with its tokens, relative to the block; the per-block cache is
// used when `useCache` is set.
std::vector<ParsedBlock> parsedBlocks(const Blocks& blocks, QStringView text, const ExtensionRegistry& registry,
                                      bool useCache);
// The table of all `blocks` of `text`, without the cache: a long text's
// blocks are split into runs of about equal length that pool threads
// tokenize side by side, each into pieces the table keeps as they are. The
// blocks and tokens are those of `parsedBlocks`. A thread that shares its
// inline parses with a tree, or a short text, takes the one-thread path.
BlockTokenTable tableConcurrently(const Blocks& blocks, QStringView text, const ExtensionRegistry& registry);

// The block-level tokens of one block (no inline tokens).
TokenList blockLevelTokens(const BlockKind& kind, QStringView text, const ExtensionRegistry& registry);
// The tokens of inline nodes, each node's own before its children's.
// `count`, how many nodes give one (those that are not plain text, at any
// depth), comes from the parse, so the nodes are walked once and a long
// line's list is made once.
void appendTokens(const std::vector<InlineNode>& nodes, TokenList& tokens, size_t count);

struct Retokenize {
  // The new text's tokens.
  MarkdownTokens tokens;
  // How many blocks were tokenized afresh.
  qsizetype retokenizedCount = 0;
  friend bool operator==(const Retokenize&, const Retokenize&) = default;
};

// The tokens of `newText` (whose blocks are `newBlocks`), tokenizing only the
// blocks around the change from `oldText` and carrying over the tokens of
// the blocks on either side that the change left as they were. Absent when
// the change is near a fence or math marker or does not fit the texts.
std::optional<Retokenize> retokenize(QStringView oldText, const MarkdownTokens& oldTokens, QStringView newText,
                                     const Blocks& newBlocks, const TextDifference& edit,
                                     const ExtensionRegistry& registry);

// The blocks and tokens of `newText` from those of `oldText` (`oldTable`):
// the blocks around the change are scanned again (a widening window, see
// BlockParser::widenedReparseWindow) and the changed ones tokenized; all
// other blocks and their tokens are carried over, at a cost that does not
// grow with the text. Absent whenever a full parse is needed.
struct TableUpdate {
  BlockTokenTable table;
  // How many blocks were tokenized afresh.
  qsizetype tokenizedCount = 0;
};
std::optional<TableUpdate> updateTable(QStringView oldText, const BlockTokenTable& oldTable, QStringView newText,
                                       const TextDifference& edit, const ExtensionRegistry& registry);

// Replaces the whole-text cache entry.
void storeTokenCache(const QString& chars, const MarkdownTokens& tokens, const QString& fingerprint);

// What an update changed, for those who restyle after it.
struct UpdateChange {
  // The change from the stored text; absent when there was no usable parse.
  std::optional<TextDifference> difference;
  // For a change near a fence, a math marker or the front matter, the
  // stretch of the new text whose blocks are not the old ones carried over:
  // markers re-paired after it may reshape blocks far from the change.
  std::optional<platform::Range> reshapedBlocks;
};

// Brings `state` up to `text` (incrementally when it can), seeds the shared
// block and token caches, and returns the new tokens. An unchanged text
// returns the stored tokens and touches nothing. An edit that does not fit
// the stored text is ignored and the change found by comparing texts.
// `change`, when given, receives what changed.
MarkdownTokens update(DocumentParseState& state, const QString& text, std::optional<TextEdit> edit,
                      const ExtensionRegistry& registry, UpdateChange* change = nullptr);

// The indices of the tokens that show their markers for a selection at
// `selection`: those the caret or the selection's start is in (or right
// after, on the same line), math the selection overlaps, and inside a table
// the inline tokens the selection meets (never the table's own). Empty when
// `suppressed`.
std::set<qsizetype> activeTokenIndices(platform::Range selection, const MarkdownTokens& tokens, const Blocks& blocks,
                                       QStringView text, bool suppressed);
std::set<qsizetype> activeTokenIndices(platform::Range selection, const MarkdownTokens& tokens, const BlockList& blocks,
                                       QStringView text, bool suppressed);

}  // namespace MarkdownTokenizer

}  // namespace nv
