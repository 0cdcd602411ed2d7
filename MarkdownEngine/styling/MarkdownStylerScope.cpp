// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "MarkdownEngine/styling/MarkdownStyler.h"

namespace nv::MarkdownStyler {

using platform::Range;

// Finds tokens by kind and joins ranges into the span they cover. The accessors all go through
// indexedOfKind, which reads the parse's ready lists when present and otherwise scans the tokens
// once per kind and remembers the result. Joined spans include the gaps: 5 to 10 and 20 to 30 give
// 5 to 30.
std::optional<std::pair<qsizetype, qsizetype>> scopeBounds(const std::vector<Range>& ranges) {
  std::optional<std::pair<qsizetype, qsizetype>> bounds;
  for (Range range : ranges) {
    // Skipped first, so that a not-found or empty range cannot stretch the bounds.
    if (range.isNotFound() || range.length <= 0) continue;
    if (!bounds)
      bounds = std::pair(range.location, range.end());
    else
      bounds = std::pair(std::min(bounds->first, range.location), std::max(bounds->second, range.end()));
  }
  return bounds;
}

std::vector<IndexedToken> tokensOfKind(const MarkdownTokens& tokens, MarkdownTokenKind::Tag tag) {
  std::vector<IndexedToken> found;
  qsizetype index = 0;
  for (const MarkdownToken& token : tokens) {
    if (token.kind.tag() == tag) found.emplace_back(index, token);
    // Counts tokens of other kinds too, because the index must be the position in the full list,
    // which is what activeTokenIndices is tested with.
    ++index;
  }
  return found;
}

const std::vector<IndexedToken>& StylingContext::indexedOfKind(std::vector<IndexedToken> ClassifiedStyleTokens::*list,
                                                               MarkdownTokenKind::Tag tag) const {
  // `tokens` is not consulted on this path, so the classified lists must come from the same parse
  // or the indices would not fit the context.
  if (classified) return classified->*list;
  const auto found = foundByKind_.find(tag);
  if (found != foundByKind_.end()) return found->second;
  // A std::map leaves its entries in place when others are added, so a reference returned for one
  // kind stays valid when another is looked up. An empty result is stored too and is not searched
  // for again.
  return foundByKind_.emplace(tag, tokensOfKind(tokens, tag)).first->second;
}

using ScopeKindTag = MarkdownTokenKind::Tag;
const std::vector<IndexedToken>& StylingContext::indexedCodeBlocks() const {
  return indexedOfKind(&ClassifiedStyleTokens::codeBlock, ScopeKindTag::codeBlock);
}
const std::vector<IndexedToken>& StylingContext::indexedImageLinks() const {
  return indexedOfKind(&ClassifiedStyleTokens::imageLink, ScopeKindTag::imageLink);
}
const std::vector<IndexedToken>& StylingContext::indexedImageEmbeds() const {
  return indexedOfKind(&ClassifiedStyleTokens::imageEmbed, ScopeKindTag::imageEmbed);
}
const std::vector<IndexedToken>& StylingContext::indexedBlockLatex() const {
  return indexedOfKind(&ClassifiedStyleTokens::blockLatex, ScopeKindTag::blockLatex);
}
const std::vector<IndexedToken>& StylingContext::indexedInlineLatex() const {
  return indexedOfKind(&ClassifiedStyleTokens::inlineLatex, ScopeKindTag::inlineLatex);
}
const std::vector<IndexedToken>& StylingContext::indexedTables() const {
  return indexedOfKind(&ClassifiedStyleTokens::table, ScopeKindTag::table);
}

}  // namespace nv::MarkdownStyler
