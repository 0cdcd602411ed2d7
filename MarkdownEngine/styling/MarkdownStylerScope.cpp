#include <algorithm>

#include "MarkdownEngine/styling/MarkdownStyler.h"

namespace nv::MarkdownStyler {

using platform::Range;

std::optional<std::pair<qsizetype, qsizetype>> scopeBounds(const std::vector<Range>& ranges) {
  std::optional<std::pair<qsizetype, qsizetype>> bounds;
  for (Range range : ranges) {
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
    ++index;
  }
  return found;
}

std::vector<IndexedToken> StylingContext::indexedCodeBlocks() const {
  return classified ? classified->codeBlock : tokensOfKind(tokens, MarkdownTokenKind::Tag::codeBlock);
}
std::vector<IndexedToken> StylingContext::indexedImageLinks() const {
  return classified ? classified->imageLink : tokensOfKind(tokens, MarkdownTokenKind::Tag::imageLink);
}
std::vector<IndexedToken> StylingContext::indexedImageEmbeds() const {
  return classified ? classified->imageEmbed : tokensOfKind(tokens, MarkdownTokenKind::Tag::imageEmbed);
}
std::vector<IndexedToken> StylingContext::indexedBlockLatex() const {
  return classified ? classified->blockLatex : tokensOfKind(tokens, MarkdownTokenKind::Tag::blockLatex);
}
std::vector<IndexedToken> StylingContext::indexedInlineLatex() const {
  return classified ? classified->inlineLatex : tokensOfKind(tokens, MarkdownTokenKind::Tag::inlineLatex);
}
std::vector<IndexedToken> StylingContext::indexedTables() const {
  return classified ? classified->table : tokensOfKind(tokens, MarkdownTokenKind::Tag::table);
}

}  // namespace nv::MarkdownStyler
