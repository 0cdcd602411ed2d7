// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"

#include <algorithm>
#include <vector>

#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

using platform::Range;
using Tag = MarkdownTokenKind::Tag;
namespace textutil = platform::textutil;

// `location` in [start, end], ends included.
bool holds(Range range, qsizetype location) { return range.location <= location && location <= range.end(); }

bool isAny(const MarkdownToken& token, std::initializer_list<Tag> tags) {
  return std::find(tags.begin(), tags.end(), token.kind.tag()) != tags.end();
}

// A non-empty `range` overlaps the token; an empty one is held by it.
bool touches(Range range, const MarkdownToken& token) {
  // Half-open ranges that merely meet do not overlap: a range [3, 5) misses a token [5, 8). An
  // empty range has no extent to overlap with, so it goes through holds, and a caret at 5 touches
  // a token ending at 5 as well as one starting there.
  if (range.length > 0) return range.location < token.range.end() && token.range.location < range.end();
  return holds(token.range, range.location);
}

}  // namespace

bool tokensIntersect(Range range, const MarkdownTokens& tokens) {
  return std::any_of(tokens.begin(), tokens.end(), [&](const MarkdownToken& token) { return touches(range, token); });
}

bool rangeIsInCode(Range range, const QString& text, const ExtensionRegistry& registry) {
  // The whole text is tokenized for this one answer; callers that already hold tokens can use the
  // queries that take a token list.
  const MarkdownTokens tokens = MarkdownTokenizer::tokens(text, registry);
  return std::any_of(tokens.begin(), tokens.end(), [&](const MarkdownToken& token) {
    return isAny(token, {Tag::codeBlock, Tag::inlineCode}) && touches(range, token);
  });
}

bool locationIsInMath(qsizetype location, const QString& text, const ExtensionRegistry& registry) {
  const MarkdownTokens tokens = MarkdownTokenizer::tokens(text, registry);
  return std::any_of(tokens.begin(), tokens.end(), [&](const MarkdownToken& token) {
    return isAny(token, {Tag::blockLatex, Tag::inlineLatex}) && holds(token.range, location);
  });
}

bool tokensContain(qsizetype location, const MarkdownTokens& tokens) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [&](const MarkdownToken& token) { return holds(token.range, location); });
}

// Binary search, so the tokens must be ordered by where they start. Among tokens sharing a start
// the first index is returned, which makes the result usable as either end of a half-open index
// interval.
qsizetype firstTokenIndex(qsizetype location, const MarkdownTokens& tokens) {
  return std::lower_bound(tokens.begin(), tokens.end(), location,
                          [](const MarkdownToken& token, qsizetype l) { return token.range.location < l; }) -
         tokens.begin();
}

namespace {

// Shared by the Blocks and BlockList overloads of tokenWindow. Both searches rely on the blocks
// standing in text order. With blocks [0, 10) and [10, 20), a caret at 10 gives first 0 and
// through 1, so the window holds the tokens of both blocks.
template <typename BlockSequence>
std::pair<qsizetype, qsizetype> tokenWindowIn(Range range, const MarkdownTokens& tokens, const BlockSequence& blocks) {
  // Without blocks there is nothing to narrow by, so the window is every token.
  if (blocks.isEmpty()) return {0, tokens.size()};
  const qsizetype last = blocks.size() - 1;
  // One step back brings in a block that ends exactly where the range starts; its last token may
  // end there too, and the queries that count a token's end as inside would miss it otherwise. At
  // offset 0 there is nothing before, hence the floor.
  const qsizetype before = std::max<qsizetype>(range.location - 1, 0);
  const qsizetype first = std::upper_bound(blocks.begin(), blocks.end(), before,
                                           [](qsizetype offset, const Block& b) { return offset < b.range.end(); }) -
                          blocks.begin();
  // The last block starting at or before the range's end. It is -1 when even the first block
  // starts later, which the clamp below absorbs.
  const qsizetype through =
      std::upper_bound(blocks.begin(), blocks.end(), range.end(),
                       [](qsizetype offset, const Block& b) { return offset < b.range.location; }) -
      blocks.begin() - 1;
  // A start past every block leaves first equal to the block count, so it is pulled back to the
  // last block before indexing.
  const qsizetype from = firstTokenIndex(blocks[std::min(first, last)].range.location, tokens);
  const qsizetype to = firstTokenIndex(blocks[std::clamp<qsizetype>(through, 0, last)].range.end(), tokens);
  // The end never falls below the start, so an empty window is {from, from} and loops over it
  // simply do not run.
  return {from, std::max(from, to)};
}

template <typename BlockSequence>
bool locationIsInCodeOrLinkIn(qsizetype location, const MarkdownTokens& tokens, const BlockSequence& blocks) {
  // Resolves to the tokenWindow overload for the given block type, so only tokens of nearby blocks
  // are examined.
  const auto [from, to] = tokenWindow(Range(location, 0), tokens, blocks);
  for (qsizetype i = from; i < to; ++i) {
    const MarkdownToken& token = tokens[i];
    // The two groups treat the end differently: at location 9 an inline code span [4, 9) still
    // counts, while a link [4, 9) no longer does. The holds test therefore can't be shared between
    // them.
    if (isAny(token, {Tag::codeBlock, Tag::inlineCode, Tag::inlineLatex}) && holds(token.range, location)) return true;
    if (isAny(token, {Tag::link, Tag::wikiLink, Tag::imageEmbed}) && token.range.contains(location)) return true;
  }
  return false;
}

}  // namespace

std::pair<qsizetype, qsizetype> tokenWindow(Range range, const MarkdownTokens& tokens, const Blocks& blocks) {
  return tokenWindowIn(range, tokens, blocks);
}

std::pair<qsizetype, qsizetype> tokenWindow(Range range, const MarkdownTokens& tokens, const BlockList& blocks) {
  return tokenWindowIn(range, tokens, blocks);
}

bool locationIsInCodeOrLink(qsizetype location, const MarkdownTokens& tokens, const Blocks& blocks) {
  return locationIsInCodeOrLinkIn(location, tokens, blocks);
}

bool locationIsInCodeOrLink(qsizetype location, const MarkdownTokens& tokens, const BlockList& blocks) {
  return locationIsInCodeOrLinkIn(location, tokens, blocks);
}

qsizetype countCodeFences(QStringView text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i + 3 <= text.size();) {
    if (text[i] == u'`' && text[i + 1] == u'`' && text[i + 2] == u'`') {
      ++count;
      // Skipping the whole fence keeps counts from overlapping: six backticks are two fences, five
      // are one. Stepping by one would count four in a run of six.
      i += 3;
    } else {
      ++i;
    }
  }
  return count;
}

qsizetype countCodeFencesAround(Range range, QStringView text) {
  // A range outside the text counts no fences; the check also keeps the indexing below within
  // bounds.
  if (range.location < 0 || range.length < 0 || range.end() > text.size()) return 0;
  // Widening both ends lets a fence cut by the range count in full: a range over only the middle
  // backtick of "```" grows to all three and yields 1.
  qsizetype start = range.location;
  while (start > 0 && text[start - 1] == u'`') --start;
  qsizetype end = range.end();
  while (end < text.size() && text[end] == u'`') ++end;
  qsizetype count = 0;
  for (qsizetype i = start; i < end;) {
    if (text[i] != u'`') {
      ++i;
      continue;
    }
    qsizetype run = i;
    while (run < end && text[run] == u'`') ++run;
    // Integer division gives the same count per run as scanning for "```" from the left: a run of
    // seven holds 2, a run of two holds 0.
    count += (run - i) / 3;
    i = run;
  }
  return count;
}

// The paragraph is split into what precedes and what follows the token, and both must be blank.
// "see ![[a]]" fails because "see " stands before the embed; surrounding spaces or a line break do
// not matter. A token that does not fit the text gives nothing.
std::optional<Range> standaloneParagraphRange(const MarkdownToken& token, QStringView text) {
  const Range range = token.range;
  if (range.location < 0 || range.length < 0 || range.end() > text.size()) return std::nullopt;
  const Range paragraph = textutil::paragraphRange(text, range);
  const QStringView before = text.sliced(paragraph.location, range.location - paragraph.location);
  const QStringView after = text.sliced(range.end(), paragraph.end() - range.end());
  if (!textutil::consistsOfWhitespaceAndNewlines(before) || !textutil::consistsOfWhitespaceAndNewlines(after)) {
    return std::nullopt;
  }
  return paragraph;
}

std::optional<QString> codeBlockInfoString(const MarkdownToken& token, QStringView text) {
  if (token.kind.tag() != Tag::codeBlock || token.markerRanges.empty()) return std::nullopt;
  const Range opening = token.markerRanges.front();
  // Three leading characters and one trailing character are cut from the opening marker below, so
  // a marker of four or fewer has no room for an info string.
  if (opening.length <= 4 || opening.location < 0 || opening.end() > text.size()) return std::nullopt;
  // For an opening marker "```cpp" plus its line break, length 7, this takes 3 characters from
  // offset 3: "cpp".
  const QStringView info =
      textutil::trimmedWhitespaceAndNewlines(text.sliced(opening.location + 3, opening.length - 4));
  if (info.isEmpty()) return std::nullopt;
  // Copied out, so the result does not depend on the viewed text staying alive.
  return info.toString();
}

}  // namespace nv
