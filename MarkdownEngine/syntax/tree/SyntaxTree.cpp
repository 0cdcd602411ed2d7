// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"

#include <QVarLengthArray>
#include <algorithm>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "MarkdownEngine/syntax/inline/PiecewiseInlineParse.h"
#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

using platform::Range;
using namespace platform::textutil;
namespace charset = platform::charset;

// Non-empty ranges inside a text of `length` units, sorted and merged;
// touching ranges merge.
std::vector<Range> normalized(const std::vector<Range>& ranges, qsizetype length) {
  std::vector<Range> kept;
  for (const Range& r : ranges) {
    // The upper bound is compared by subtraction because adding a huge location and length could
    // overflow. Ranges that stick out of the text are dropped whole, not clipped.
    if (r.length > 0 && r.location >= 0 && !r.isNotFound() && r.location <= length - r.length) kept.push_back(r);
  }
  std::stable_sort(kept.begin(), kept.end(), [](Range a, Range b) {
    return a.location != b.location ? a.location < b.location : a.length < b.length;
  });
  std::vector<Range> merged;
  for (const Range& r : kept) {
    // After sorting, only the last merged range can meet the next one. A range that lies inside it
    // falls through both branches and changes nothing.
    if (merged.empty() || r.location > merged.back().end()) {
      merged.push_back(r);
    } else if (r.end() > merged.back().end()) {
      merged.back().length = r.end() - merged.back().location;
    }
  }
  return merged;
}

// The nodes of `range`, taken from the tokenizer's parse of the same text
// when the thread shares them. For the ranges of a restyle (`within`), a
// long content is parsed in pieces, as the tokenizer parses it, and only the
// pieces those ranges meet; a whole tree (an export's) parses it whole.
std::vector<InlineNode> parseInlines(QStringView text, Range range, const ExtensionRegistry& registry,
                                     const std::vector<Range>* within = nullptr) {
  if (range.length <= 0) return {};
  const QStringView content = text.sliced(range.location, range.length);
  if (SharedInlineParse* shared = SharedInlineParse::current()) {
    // The shared parse is tried first, looked up by content, position and registry. If it has
    // nothing for them, the content is parsed here.
    if (auto nodes = shared->take(content, range.location, registry)) return std::move(*nodes);
  }
  if (within && content.size() > InlineParser::piecewiseFrom) {
    std::vector<Range> relative;
    // The piecewise parser gets ranges counted from the start of the content, while the location
    // passed beside them places the nodes in the document. The ranges are not clipped, so they can
    // start below zero or run past the content.
    for (const Range& r : *within) relative.push_back(r.shifted(-range.location));
    size_t markup = 0;
    return InlineParser::parsePiecewise(content, registry, range.location, markup, &relative);
  }
  return InlineParser::parse(content, registry, range.location);
}

// `end` less trailing carriage returns and line feeds, never before `start`.
qsizetype withoutTrailingBreaks(QStringView text, qsizetype start, qsizetype end) {
  while (end > start && charset::isLineFeedOrCarriageReturn(text[end - 1].unicode())) --end;
  return end;
}

// Splits a heading block into marker and content. For "## Title" the level is 2, the marker covers
// "## " with its spaces, and the content is "Title" without the line break. Indentation before the
// hashes belongs to neither part.
BlockNode heading(QStringView text, Range block, const ExtensionRegistry& registry) {
  const qsizetype end = block.end();
  qsizetype i = block.location;
  while (i < end && charset::isSpaceOrTab(text[i].unicode())) ++i;
  const qsizetype hashes = i;
  while (i < end && text[i] == u'#') ++i;
  const qint64 level = i - hashes;
  while (i < end && text[i] == u' ') ++i;
  const Range content = Range::fromBounds(i, withoutTrailingBreaks(text, i, end));
  return BlockNode::heading(level, block, {Range::fromBounds(hashes, i)}, parseInlines(text, content, registry));
}

// A line of a list block and where its terminator starts.
struct ListLine {
  Range range;
  qsizetype contentsEnd;
};

// Reads one line from left to right with a single cursor, so the steps must keep their order:
// indent, marker, one separator, checkbox, one separator, content. In "- [x] done" the marker is
// [0, 1), the checkbox [2, 5) and the content [6, 10).
ListItem listItem(QStringView text, ListLine listLine, const ExtensionRegistry& registry) {
  const Range line = listLine.range;
  const qsizetype e = line.end();
  // Markers, boxes and separators never reach into the line terminator.
  const qsizetype contentsEnd = std::min(e, listLine.contentsEnd);
  ListItem item;
  item.range = line;
  qsizetype i = line.location;
  while (i < contentsEnd && charset::isSpaceOrTab(text[i].unicode())) ++i;
  // Counts characters, not columns, so a tab adds one just as a space does.
  item.indent = i - line.location;

  if (i < contentsEnd && (text[i] == u'-' || text[i] == u'*' || text[i] == u'+')) {
    item.marker = Range(i, 1);
    ++i;
  } else {
    // Whatever does not open with a bullet character is read as an ordered item. Without any
    // digits its number stays 0.
    item.ordered = true;
    const qsizetype digits = i;
    qint64 number = 0;
    // Nine digits at most keep the number below one billion. For "12. x" the loop stops at the dot
    // with 12, and the marker then covers the three units of "12.".
    while (i < contentsEnd && i - digits < 9 && charset::isAsciiDigit(text[i].unicode())) {
      number = number * 10 + (text[i].unicode() - u'0');
      ++i;
    }
    item.number = number;
    // The delimiter, whatever it is; a surrogate pair is taken whole.
    if (i < contentsEnd) {
      const bool pair = text[i].isHighSurrogate() && i + 1 < contentsEnd && text[i + 1].isLowSurrogate();
      i += pair ? 2 : 1;
    }
    item.marker = Range::fromBounds(digits, i);
  }
  // Just one space or tab is taken as the separator, so further ones stay in front of the checkbox
  // test and end up in the content.
  if (i < contentsEnd && charset::isSpaceOrTab(text[i].unicode())) ++i;

  // The length test comes first, so the two reads ahead stay within the line. A bracket pair
  // around another character is left as ordinary content.
  if (contentsEnd - i >= 3 && text[i] == u'[' && text[i + 2] == u']') {
    const QChar mark = text[i + 1];
    if (mark == u' ' || mark == u'x' || mark == u'X') {
      item.checkbox = Range(i, 3);
      item.checked = mark != u' ';
      i += 3;
      if (i < contentsEnd && charset::isSpaceOrTab(text[i].unicode())) ++i;
    }
  }

  item.contentRange = Range::fromBounds(i, std::max(i, withoutTrailingBreaks(text, i, e)));
  item.inlines = parseInlines(text, item.contentRange, registry);
  return item;
}

// The lines of a list block: all of them, or those the ranges touch, each once.
// Most lists have a few items: their lines are found without an allocation.
using ListLines = QVarLengthArray<ListLine, 16>;

// Each line is clipped to the block, so an item never covers text of a neighbouring block. With
// ranges given, each is first widened to whole lines, since an item can only be parsed from its
// full line.
ListLines listLines(QStringView text, Range block, const std::vector<Range>* ranges) {
  ListLines lines;
  const auto addLinesIn = [&](qsizetype start, qsizetype end) {
    for (qsizetype at = start; at < end;) {
      const LineBounds bounds = lineStartEndContentsEnd(text, Range(at, 0));
      const Range line = Range::fromBounds(bounds.start, bounds.end).intersection(block);
      // An empty line range would not move the position forward, so stopping here keeps the loop
      // from running forever.
      if (line.length <= 0) break;
      // Two ranges can touch the same line. Comparing with the last line added is enough because
      // the ranges arrive sorted and merged.
      if (lines.empty() || lines.back().range != line) lines.push_back({line, bounds.contentsEnd});
      at = line.end();
    }
  };
  if (!ranges) {
    addLinesIn(block.location, block.end());
    return lines;
  }
  for (const Range& r : *ranges) {
    const Range touched = lineRange(text, r.intersection(block)).intersection(block);
    addLinesIn(touched.location, touched.end());
  }
  return lines;
}

// The node keeps the range of the whole block even when only some lines become items, so the item
// list must not be taken as the complete list.
BlockNode list(QStringView text, Range block, const std::vector<Range>* ranges, const ExtensionRegistry& registry) {
  const ListLines lines = listLines(text, block, ranges);
  std::vector<ListItem> items;
  items.reserve(lines.size());
  for (const ListLine& line : lines) items.push_back(listItem(text, line, registry));
  return BlockNode::list(block, std::move(items));
}

// Splits an extension block into opening line, content and closing line. With a fence of three
// colons and the lines ":::", "abc" and ":::", each ended by LF, the opening line is [0, 4), the
// content [4, 8) and the closing line [8, 12).
BlockNode extensionBlock(QStringView text, Range block, const QString& id, const ExtensionRegistry& registry) {
  const auto entry = registry.blockEntry(id);
  // An id the registry does not know gives an empty fence, so no closing line is looked for and
  // everything after the first line is content.
  const QString fence = entry ? entry->fence : QString();
  ExtensionBlockNode node;
  node.extensionID = id;
  node.range = block;
  node.openFence = lineRange(text, Range(block.location, 0)).intersection(block);
  const qsizetype firstLineEnd = node.openFence.end();
  qsizetype contentEnd = block.end();
  if (firstLineEnd < block.end() && !fence.isEmpty()) {
    // The last unit of the block is used to find its last line, because the end itself may already
    // belong to the next line. A block of one line never gets here, so its opening line is not
    // taken as the closing one too.
    const Range last = lineRange(text, Range(block.end() - 1, 0)).intersection(block);
    // When the last line does not start with the fence, as in a block still being typed, it stays
    // part of the content.
    if (text.sliced(last.location, last.length).startsWith(fence)) {
      node.closeFence = last;
      contentEnd = last.location;
    }
  }
  node.contentRange = Range::fromBounds(firstLineEnd, std::max(firstLineEnd, contentEnd));
  // A block that may only stand at the document start keeps its content range but gets no inline
  // nodes.
  if (!(entry && entry->documentStartOnly)) node.inlines = parseInlines(text, node.contentRange, registry);
  return BlockNode::ext(std::move(node));
}

// Blocks of another text that reach past this one are left out.
bool fits(const Block& block, QStringView text) {
  const Range r = block.range;
  return r.location >= 0 && r.length >= 0 && r.location <= text.size() - r.length;
}

// Only paragraphs, quotes and lists make use of the ranges. Headings and extension blocks are
// parsed whole even if a range meets one character of them, and code, formula and table nodes
// carry just their range.
BlockNode blockNode(QStringView text, const Block& block, const std::vector<Range>* ranges,
                    const ExtensionRegistry& registry) {
  const Range r = block.range;
  switch (block.kind.tag()) {
    case BlockKind::Tag::paragraph:
      return BlockNode::paragraph(r, parseInlines(text, r, registry, ranges));
    case BlockKind::Tag::blockquote:
      return BlockNode::blockquote(r, parseInlines(text, r, registry, ranges));
    case BlockKind::Tag::heading:
      return heading(text, r, registry);
    case BlockKind::Tag::list:
      return list(text, r, ranges, registry);
    case BlockKind::Tag::fencedCode:
      return BlockNode::codeBlock(r);
    case BlockKind::Tag::blockLatex:
      return BlockNode::blockLatex(r);
    case BlockKind::Tag::table:
      return BlockNode::table(r);
    case BlockKind::Tag::thematicBreak:
      return BlockNode::thematicBreak(r);
    case BlockKind::Tag::blank:
      return BlockNode::blank(r);
    case BlockKind::Tag::ext:
      return extensionBlock(text, r, block.kind.extensionID(), registry);
  }
  return BlockNode::blank(r);
}

// "[^label]:" at the start of a trimmed line.
bool isFootnoteDefinition(QStringView line) {
  if (!line.startsWith(u"[^")) return false;
  // The search starts behind "[^", and the label must not be empty: in "[^1]:" the bracket is at 3
  // and the colon at 4, while "[^]:" has its bracket at 2 and is refused.
  const qsizetype close = line.indexOf(u']', 2);
  return close > 2 && close + 1 < line.size() && line[close + 1] == u':';
}

}  // namespace

std::vector<BlockNode> buildBlockNodes(const QString& text, const std::optional<std::vector<Range>>& ranges,
                                       const std::optional<Blocks>& blocks, const ExtensionRegistry& registry) {
  const Blocks all = blocks ? *blocks : BlockParser::blocks(text, registry);
  std::vector<BlockNode> nodes;
  if (!ranges) {
    nodes.reserve(size_t(all.size()));
    for (const Block& block : all) {
      if (fits(block, text)) nodes.push_back(blockNode(text, block, nullptr, registry));
    }
    return nodes;
  }

  // Sorting and merging lets one cursor walk the ranges alongside the blocks, which must be in
  // document order themselves. Ranges behind the current block are passed for good.
  const std::vector<Range> merged = normalized(*ranges, text.size());
  size_t next = 0;
  std::vector<Range> touching;
  for (const Block& block : all) {
    while (next < merged.size() && merged[next].end() <= block.range.location) ++next;
    // No range is left for this block or a later one, so the rest of the document is skipped.
    if (next == merged.size()) break;
    touching.clear();
    // A separate index is used because one range can meet several blocks. The range [5, 25) over
    // blocks of ten units must still be there for the second and third block after the first has
    // used it.
    for (size_t k = next; k < merged.size() && merged[k].location < block.range.end(); ++k) {
      touching.push_back(merged[k]);
    }
    if (!touching.empty() && fits(block, text)) nodes.push_back(blockNode(text, block, &touching, registry));
  }
  return nodes;
}

std::optional<BlockNode> buildBlockNode(QStringView text, const Block& block, const ExtensionRegistry& registry) {
  if (!fits(block, text)) return std::nullopt;
  return blockNode(text, block, nullptr, registry);
}

namespace {

// Index of the first block starting at or after `location`.
qsizetype firstBlockStartingAt(const BlockList& blocks, qsizetype location) {
  // Blocks before low start before the location, and blocks from high on start at or after it. The
  // result equals the size when no block qualifies.
  qsizetype low = 0, high = blocks.size();
  while (low < high) {
    const qsizetype mid = low + (high - low) / 2;
    if (blocks.at(mid).range.location < location)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

// `before`: the kind of the last block starting before the paragraph.
bool isOrdinaryParagraphAfter(const BlockNode& node, QStringView text, std::optional<BlockKind::Tag> before) {
  // Shared by both isOrdinaryParagraph overloads, which have already checked that the node is a
  // non-empty paragraph and differ only in how they find the block before it.
  const Range range = node.range();
  if (before && (*before == BlockKind::Tag::blockquote || *before == BlockKind::Tag::list)) return false;

  // The node may come from a parse of another text, so its start is checked before the line is
  // read.
  if (range.location < 0 || range.location >= text.size()) return false;
  const Range firstLine = lineRange(text, Range(range.location, 0));
  const QStringView line = text.sliced(firstLine.location, firstLine.length);
  const QStringView content = trimmedWhitespaceAndNewlines(line);
  if (content.isEmpty()) return false;
  // Reading the first character is fine here, because a line with non-empty trimmed content has at
  // least one.
  if (isWhitespaceOrNewline(line[0].unicode())) return false;
  if (isFootnoteDefinition(content)) return false;

  for (const InlineNode& inlineNode : node.inlines()) {
    const InlineNode::Tag tag = inlineNode.tag();
    if (tag != InlineNode::Tag::image && tag != InlineNode::Tag::imageEmbed && tag != InlineNode::Tag::inlineLatex) {
      continue;
    }
    const Range r = inlineNode.range();
    // A node that runs on past the first line cannot be the only thing on that line.
    if (!firstLine.contains(r)) continue;
    // Only the text on both sides of the node decides. "![a](b)" alone on its line rules the
    // paragraph out, while "![a](b) and more" leaves it ordinary.
    if (consistsOfWhitespaceAndNewlines(text.sliced(firstLine.location, r.location - firstLine.location)) &&
        consistsOfWhitespaceAndNewlines(text.sliced(r.end(), firstLine.end() - r.end()))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<BlockNode> buildBlockNodes(const QString& text, const std::vector<Range>& ranges, const BlockList& blocks,
                                       const ExtensionRegistry& registry) {
  // Indices of the blocks the ranges meet, each once, in block order.
  std::vector<qsizetype> meeting;
  for (const Range& range : ranges) {
    if (range.location == platform::NotFound || range.length <= 0) continue;
    qsizetype low = 0, high = blocks.size();
    while (low < high) {  // first block ending after the range's start
      const qsizetype mid = low + (high - low) / 2;
      if (blocks.at(mid).range.end() <= range.location)
        low = mid + 1;
      else
        high = mid;
    }
    // The ranges are taken as they come, so overlapping or unsorted ones can add the same block
    // twice or out of order.
    for (qsizetype i = low; i < blocks.size() && blocks.at(i).range.location < range.end(); ++i) meeting.push_back(i);
  }
  // The overload called below walks the blocks once from front to back, so they must be sorted and
  // free of duplicates. With blocks of ten units, the ranges [12, 14) and [3, 15) collect 1, 0, 1,
  // which becomes 0, 1.
  std::sort(meeting.begin(), meeting.end());
  meeting.erase(std::unique(meeting.begin(), meeting.end()), meeting.end());
  Blocks subset;
  subset.reserve(qsizetype(meeting.size()));
  for (qsizetype i : meeting) subset.append(blocks.at(i));
  // The original ranges are passed on, since that overload normalizes them and drops those that
  // stick out of the text.
  return buildBlockNodes(text, ranges, subset, registry);
}

bool isOrdinaryParagraph(const BlockNode& node, QStringView text, const Blocks& blocks) {
  if (node.tag() != BlockNode::Tag::paragraph || node.range().length <= 0) return false;
  // Finds the paragraph's own block, or the place where it would stand, so the one before it is
  // the neighbour that counts. Blocks must be sorted by start. A blank block between a list and
  // the paragraph is that neighbour, and the paragraph is then ordinary.
  const auto after = std::lower_bound(blocks.begin(), blocks.end(), node.range().location,
                                      [](const Block& b, qsizetype start) { return b.range.location < start; });
  std::optional<BlockKind::Tag> before;
  if (after != blocks.begin()) before = std::prev(after)->kind.tag();
  return isOrdinaryParagraphAfter(node, text, before);
}

// Gives the same answer as the overload above, with the bisection done by index through the block
// list.
bool isOrdinaryParagraph(const BlockNode& node, QStringView text, const BlockList& blocks) {
  if (node.tag() != BlockNode::Tag::paragraph || node.range().length <= 0) return false;
  const qsizetype after = firstBlockStartingAt(blocks, node.range().location);
  std::optional<BlockKind::Tag> before;
  if (after > 0) before = blocks.at(after - 1).kind.tag();
  return isOrdinaryParagraphAfter(node, text, before);
}

}  // namespace nv
