// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"

#include <algorithm>

namespace nv {

namespace {

// Builds the token and block lists over a `BlockTokenTable` from plain lists, and compares them.
// Both constructors turn their input into `ParsedBlock`s and hand these to the table. Equality
// asks first whether two lists share a table, and compares sizes and elements only when they
// don't.
template <typename Sequence, typename Other>
bool sameElements(const Sequence& a, const Other& b) {
  if (a.size() != b.size()) return false;
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

// A plain list becomes one block, starting at 0, holding every token.
MarkdownTokens::MarkdownTokens(TokenList tokens) {
  if (tokens.isEmpty()) return;
  qsizetype end = 0;
  // The last token need not reach furthest: ranges 0 to 10 and 2 to 5 give 10.
  for (const MarkdownToken& token : tokens) end = std::max(end, token.range.end());
  std::vector<ParsedBlock> blocks;
  blocks.push_back({BlockKind::blank(), end, std::move(tokens)});
  table_ = BlockTokenTable(std::move(blocks));
}

bool operator==(const MarkdownTokens& a, const MarkdownTokens& b) { return a.isSharedWith(b) || sameElements(a, b); }

BlockList::BlockList(const Blocks& blocks) {
  std::vector<ParsedBlock> parsed;
  parsed.reserve(blocks.size());
  // Only kind and length are passed on; `block.range.location` is dropped.
  for (const Block& block : blocks) parsed.push_back({block.kind, block.range.length, {}});
  table_ = BlockTokenTable(std::move(parsed));
}

bool operator==(const BlockList& a, const BlockList& b) { return a.isSharedWith(b) || sameElements(a, b); }

bool operator==(const BlockList& a, const Blocks& b) { return sameElements(a, b); }

}  // namespace nv
