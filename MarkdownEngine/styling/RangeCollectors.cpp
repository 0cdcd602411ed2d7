// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/RangeCollectors.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::AttrKey;
using platform::Range;

// Calls `visit` on every inline node of the block's content in document
// order; `visit` answers whether to go into the node's children. Trees may
// nest very deep, so the walk keeps its own stack.
template <typename Visit>
void walkInlines(const std::vector<InlineNode>& roots, Visit&& visit) {
  std::vector<const InlineNode*> stack;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const InlineNode* node = stack.back();
    stack.pop_back();
    if (!visit(*node)) continue;
    const std::vector<InlineNode>& children = node->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&*it);
  }
}

// The inline content of a paragraph, heading, block quote, list (item by
// item) or extension block.
template <typename Visit>
void walkBlockInlines(const BlockNode& block, Visit&& visit) {
  switch (block.tag()) {
    case BlockNode::Tag::paragraph:
    case BlockNode::Tag::heading:
    case BlockNode::Tag::blockquote:
      walkInlines(block.inlines(), visit);
      break;
    case BlockNode::Tag::list:
      for (const ListItem& item : block.items()) walkInlines(item.inlines, visit);
      break;
    case BlockNode::Tag::ext:
      walkInlines(block.extension().inlines, visit);
      break;
    default:
      break;
  }
}

bool isSpanWithChildren(InlineNode::Tag tag) {
  return tag == InlineNode::Tag::emphasis || tag == InlineNode::Tag::link || tag == InlineNode::Tag::ext;
}

// "$" in these patterns is the end of the searched scope, or a line
// terminator (any of them, CR LF included) that ends it.
const std::vector<QRegularExpression>& dimmingPatterns() {
  static const std::vector<QRegularExpression> patterns = [] {
    std::vector<QRegularExpression> compiled;
    for (const char16_t* pattern :
         {u"\\[\\]", u"\\[\\[\\]\\]", u"(*ANY)\\[[^\\]\\r\\n]*$", u"\\[[^\\]\\r\\n]+\\](?!\\()",
          u"(*ANY)\\[[^\\]\\r\\n]+\\]\\([^)\\r\\n]*$", u"\\[[^\\]\\r\\n]+\\]\\(\\)"}) {
      QRegularExpression expression(QString::fromUtf16(pattern));
      if (expression.isValid()) compiled.push_back(std::move(expression));
    }
    return compiled;
  }();
  return patterns;
}

// A line of unfinished link syntax is dimmed piece by piece, each bracket
// and each stretch between them a run of its own, up to this many pieces;
// the rest of the line is dimmed a stretch at a time in the faded colour,
// so that a line of a hundred thousand "[a](" does not become as many runs
// to store, lay out and draw.
constexpr qsizetype piecesPerLine = 1024;
constexpr size_t noStretch = std::numeric_limits<size_t>::max();

bool isBracket(QStringView character) {
  return character.size() == 1 && QStringView(u"[]()").contains(character.front());
}

// Ranges sorted by start, with the furthest end of each prefix: whether a
// range meets any of them is one binary search, so checking every match of
// a long line against every code span stays linear.
class SortedRanges {
 public:
  explicit SortedRanges(const std::vector<Range>& ranges) {
    for (const Range& range : ranges)
      if (range.length > 0) sorted_.push_back(range);
    std::sort(sorted_.begin(), sorted_.end(), [](const Range& a, const Range& b) { return a.location < b.location; });
    furthestEnd_.reserve(sorted_.size());
    for (const Range& range : sorted_)
      furthestEnd_.push_back(furthestEnd_.empty() ? range.end() : std::max(furthestEnd_.back(), range.end()));
  }

  bool meets(Range range) const {
    if (range.length <= 0) return false;
    // The ranges starting before `range` ends; one of them meets it when
    // the furthest end among them lies past its start.
    const auto starting = std::lower_bound(sorted_.begin(), sorted_.end(), range.end(),
                                           [](const Range& r, qsizetype end) { return r.location < end; });
    const size_t count = size_t(starting - sorted_.begin());
    return count > 0 && furthestEnd_[count - 1] > range.location;
  }

 private:
  std::vector<Range> sorted_;
  std::vector<qsizetype> furthestEnd_;
};

}  // namespace

std::vector<Range> codeRanges(const std::vector<BlockNode>& ast) {
  std::vector<Range> ranges;
  for (const BlockNode& block : ast) {
    if (block.tag() == BlockNode::Tag::codeBlock) {
      ranges.push_back(block.range());
      continue;
    }
    walkBlockInlines(block, [&](const InlineNode& node) {
      if (node.tag() == InlineNode::Tag::code) ranges.push_back(node.range());
      return isSpanWithChildren(node.tag());
    });
  }
  return ranges;
}

std::vector<Range> taskCheckboxRanges(const std::vector<BlockNode>& ast) {
  std::vector<Range> ranges;
  for (const BlockNode& block : ast) {
    if (block.tag() != BlockNode::Tag::list) continue;
    for (const ListItem& item : block.items()) {
      if (item.checkbox) ranges.push_back(*item.checkbox);
    }
  }
  return ranges;
}

std::vector<Range> calloutHeaderRanges(const std::vector<BlockNode>& ast, const QString& ns) {
  std::vector<Range> ranges;
  for (const BlockNode& block : ast) {
    if (block.tag() != BlockNode::Tag::blockquote || block.range().location >= ns.size()) continue;
    const Range line = platform::textutil::lineRange(ns, Range(block.range().location, 0));
    qsizetype i = line.location;
    while (i < line.end() && (ns[i] == u' ' || ns[i] == u'\t')) ++i;
    if (i >= line.end() || ns[i] != u'>') continue;
    qsizetype start = i + 1;
    if (start < line.end() && ns[start] == u' ') ++start;
    qsizetype end = line.end();
    while (end > start && (ns[end - 1] == u'\n' || ns[end - 1] == u'\r')) --end;
    const QStringView header = QStringView(ns).mid(start, end - start);
    if (!calloutHeader(header)) continue;
    ranges.emplace_back(start, header.indexOf(u']') + 1);
  }
  return ranges;
}

std::vector<Range> frontMatterRanges(const std::vector<BlockNode>& ast, const Ctx& ctx) {
  if (ast.empty() || ast.front().tag() != BlockNode::Tag::ext) return {};
  const auto extension = ctx.extensionsByID.constFind(ast.front().extension().extensionID);
  if (extension == ctx.extensionsByID.constEnd() || !*extension) return {};
  const std::optional<BlockSyntax> block = (*extension)->block();
  if (!block || !block->documentStartOnly) return {};
  return {ast.front().range()};
}

std::vector<Range> linkRanges(const std::vector<BlockNode>& ast) {
  std::vector<Range> ranges;
  for (const BlockNode& block : ast) {
    walkBlockInlines(block, [&](const InlineNode& node) {
      // "[[]]" names nothing yet: it stays unfinished syntax.
      const bool emptyWikiLink = node.tag() == InlineNode::Tag::wikiLink && node.name().length == 0 && !node.id();
      if (node.tag() == InlineNode::Tag::link || (node.tag() == InlineNode::Tag::wikiLink && !emptyWikiLink))
        ranges.push_back(node.range());
      return isSpanWithChildren(node.tag());
    });
  }
  return ranges;
}

void dimIncompleteLinkSyntax(const Ctx& ctx, const std::vector<Range>& codeRanges,
                             const std::vector<Range>& excludedRanges, AttributeRuns& runs) {
  const QStringView text(ctx.ns);
  const std::vector<Range> all{Range(0, text.size())};
  std::vector<Range> scopes;
  for (const Range& scope : ctx.scopedRanges.value_or(all)) {
    const Range clipped = scope.intersection(all.front());
    if (text.mid(clipped.location, clipped.length).contains(u'[')) scopes.push_back(clipped);
  }
  if (scopes.empty()) return;

  const SortedRanges code(codeRanges);
  const SortedRanges excluded(excludedRanges);
  const platform::AttributeDict muted{{AttrKey::foregroundColor, QVariant::fromValue(ctx.config.theme.mutedText)}};
  const platform::AttributeDict faded{
      {AttrKey::foregroundColor,
       QVariant::fromValue(ctx.config.theme.incompleteLink.withAlphaComponent(ctx.config.link.incompleteLinkAlpha))}};
  for (const Range& scope : scopes) {
    // The pieces each line of the scope has left before its unfinished
    // syntax is dimmed a stretch at a time.
    std::vector<qsizetype> lineEnds;
    for (qsizetype i = scope.location; i < scope.end(); ++i)
      if (text[i] == u'\n' || text[i] == u'\r') lineEnds.push_back(i);
    std::vector<qsizetype> piecesLeft(lineEnds.size() + 1, piecesPerLine);
    for (const QRegularExpression& pattern : dimmingPatterns()) {
      QRegularExpressionMatchIterator matches = pattern.globalMatch(text.mid(scope.location, scope.length));
      // The position of the stretch this pattern dimmed last, if any.
      size_t stretch = noStretch;
      while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const Range range(scope.location + match.capturedStart(), match.capturedLength());
        if (code.meets(range) || excluded.meets(range)) continue;
        qsizetype& left =
            piecesLeft[size_t(std::upper_bound(lineEnds.begin(), lineEnds.end(), range.location) - lineEnds.begin())];
        qsizetype pieceStart = 0;
        if (left > 0) {
          // Pieces of brackets and of other characters, whole characters each.
          const QStringView matched = text.mid(range.location, range.length);
          const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(matched);
          for (size_t b = 1; b < bounds.size() && left > 0; ++b) {
            const bool bracket = isBracket(matched.mid(bounds[b - 1], bounds[b] - bounds[b - 1]));
            const bool last = b + 1 == bounds.size();
            if (!last && bracket == isBracket(matched.mid(bounds[b], bounds[b + 1] - bounds[b]))) continue;
            runs.push_back({Range(range.location + pieceStart, bounds[b] - pieceStart), bracket ? muted : faded});
            pieceStart = bounds[b];
            --left;
          }
          stretch = noStretch;
        }
        if (pieceStart == range.length) continue;
        // The rest in the faded colour, joined to the stretch before it
        // across blanks, which look the same in any colour.
        const Range rest(range.location + pieceStart, range.length - pieceStart);
        if (stretch != noStretch && stretch + 1 == runs.size()) {
          const Range before = runs.back().range;
          const QStringView gap = text.mid(before.end(), std::max<qsizetype>(rest.location - before.end(), 0));
          if (std::all_of(gap.begin(), gap.end(), [](QChar c) { return c == u' ' || c == u'\t'; })) {
            runs.back().range = before.unionWith(rest);
            continue;
          }
        }
        runs.push_back({rest, faded});
        stretch = runs.size() - 1;
      }
    }
  }
}

}  // namespace nv::MarkdownASTStyler
