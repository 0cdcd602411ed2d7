// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/ApplicationRegistry.h"

namespace nv::fuzz {

namespace {

// Subtracts the length instead of adding it to the location, so huge values cannot overflow. In a
// text of 10 units, location 8 with length 3 fails, as 8 > 7; an empty range at 10 passes.
bool inside(platform::Range range, QStringView text) {
  return range.location >= 0 && range.length >= 0 && range.location <= text.size() - range.length;
}

}  // namespace

const ExtensionRegistry& registry() { return test::applicationRegistry(); }
const std::vector<MarkdownExtensionRef>& extensions() { return test::applicationExtensions(); }
const std::vector<MarkdownDirectiveRef>& directives() { return test::applicationDirectives(); }

void report(const char* what, QStringView text) {
  // The encoding keeps line breaks and control characters on one output line, while the listed
  // Markdown characters stay readable. The size printed is that of the whole text, even when the
  // text is cut. Lone surrogates do not survive the conversion to UTF-8.
  std::fprintf(stderr, "%s (%lld units): %s\n", what, static_cast<long long>(text.size()),
               text.left(2000).toUtf8().toPercentEncoding(" #*_`[]()!$=~:|>-").constData());
}

void require(bool condition, const char* what, QStringView text) {
  if (condition) return;
  report(what, text);
  std::abort();
}

void requireTiling(const Blocks& blocks, QStringView text) {
  // Where the next block must start. Blocks at 0 with length 4 and at 4 with length 3 tile a text
  // of 7 units. An empty text must have no blocks, since empty blocks are refused.
  qsizetype end = 0;
  for (const Block& block : blocks) {
    require(block.range.location == end && block.range.length > 0, "blocks leave a gap or overlap", text);
    end = block.range.location + block.range.length;
  }
  require(end == text.size(), "blocks do not reach the end of the text", text);
}

void requireInside(const MarkdownTokens& tokens, QStringView text) {
  for (const MarkdownToken& token : tokens) {
    require(inside(token.range, text) && inside(token.contentRange, text), "a token reaches outside the text", text);
    for (const platform::Range& marker : token.markerRanges) require(inside(marker, text), "a marker outside", text);
    if (token.linkDestinationRange) require(inside(*token.linkDestinationRange, text), "a destination outside", text);
  }
}

MarkdownTokens uncachedTokens(const Blocks& blocks, QStringView text) {
  // One plain list in text coordinates, independent of how the tokenizer
  // stores a text's tokens.
  TokenList result;
  for (const Block& block : blocks) {
    // Slicing needs the block to lie inside the text, so check the blocks with `requireTiling`
    // first.
    const QStringView blockText = text.sliced(block.range.location, block.range.length);
    for (const MarkdownToken& token : MarkdownTokenizer::blockTokens(block.kind, blockText, registry())) {
      // The tokenizer counts from the start of the block: a token at 2 in a block at 40 moves to
      // 42.
      result.append(token.shifted(block.range.location));
    }
  }
  return result;
}

}  // namespace nv::fuzz
