// SPDX-License-Identifier: GPL-3.0-or-later
// Inline tokens: each inline node maps to at most one token, emitted before
// the tokens of its children. Trees may nest very deeply, so the walk keeps
// its own stack.
#include <algorithm>
#include <utility>

#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "MarkdownEngine/syntax/inline/PiecewiseInlineParse.h"
#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/runtime/HugePages.h"

namespace nv::MarkdownTokenizer {

namespace {

using platform::Range;
using NodeTag = InlineNode::Tag;

void append(TokenList& tokens, MarkdownTokenKind kind, const InlineNode& node, Range content) {
  tokens.append(MarkdownToken{std::move(kind), node.range(), content, node.markers(), std::nullopt});
}

void append(TokenList& tokens, MarkdownTokenKind kind, const InlineNode& node, Range content, MarkerRanges&& markers) {
  tokens.append(MarkdownToken{std::move(kind), node.range(), content, std::move(markers), std::nullopt});
}

// Appends the token of `node`, made in its place in the list; plain text
// has none.
void appendTokenOf(const InlineNode& node, TokenList& tokens) {
  switch (node.tag()) {
    case NodeTag::text:
      return;
    case NodeTag::code: {
      const Range range = node.range();
      const Range content = node.content();
      tokens.append(MarkdownToken{MarkdownTokenKind::inlineCode(), range, content,
                                  MarkerRanges{Range::fromBounds(range.location, content.location),
                                               Range::fromBounds(content.end(), range.end())},
                                  std::nullopt});
      return;
    }
    case NodeTag::emphasis: {
      MarkerRanges markers = node.markers();
      const Range content =
          markers.size() >= 2 ? Range::fromBounds(markers[0].end(), markers[1].location) : node.range();
      switch (node.kind()) {
        case EmphasisKind::italic:
          return append(tokens, MarkdownTokenKind::italic(), node, content, std::move(markers));
        case EmphasisKind::bold:
          return append(tokens, MarkdownTokenKind::bold(), node, content, std::move(markers));
        case EmphasisKind::boldItalic:
          return append(tokens, MarkdownTokenKind::boldItalic(), node, content, std::move(markers));
      }
      return;
    }
    case NodeTag::link:
      tokens.append(
          MarkdownToken{MarkdownTokenKind::link(), node.range(), node.textRange(), node.markers(), node.url()});
      return;
    case NodeTag::image:
      return append(tokens, MarkdownTokenKind::imageLink(), node, node.alt());
    case NodeTag::wikiLink:
      return append(tokens, MarkdownTokenKind::wikiLink(), node, node.name());
    case NodeTag::imageEmbed:
      return append(tokens, MarkdownTokenKind::imageEmbed(), node, node.target());
    case NodeTag::inlineLatex:
      return append(tokens, MarkdownTokenKind::inlineLatex(), node, node.content());
    case NodeTag::escape:
      tokens.append(MarkdownToken{MarkdownTokenKind::backslashEscape(), node.range(), node.character(),
                                  MarkerRanges{node.marker()}, std::nullopt});
      return;
    case NodeTag::ext:
      return append(tokens, MarkdownTokenKind::extensionSpan(node.extensionID()), node, node.contentRange());
  }
}

using NodeRanges = std::vector<std::pair<const InlineNode*, const InlineNode*>>;

// Pending sibling ranges, innermost last; kept per thread between calls.
// Found once per call, as each access to a thread's variable in a shared
// library is a call; never inlined, or the compiler finds the variable's
// address again at every use inside the walk's loops.
[[gnu::noinline]] NodeRanges& threadStack() {
  thread_local NodeRanges stack;
  return stack;
}

// The nodes of the last text tokenized without keeping them, whose list is
// used again by the next; found as the stack is.
[[gnu::noinline]] std::vector<InlineNode>& threadNodes() {
  thread_local std::vector<InlineNode> nodes;
  return nodes;
}

// The inline tokens of `text`, moved by `offset`. With `shareable` (the
// syntax tree parses the same text) the nodes are kept for the tree when
// the thread shares inline parses.
void appendInlineTokens(QStringView text, qsizetype offset, const ExtensionRegistry& registry, TokenList& tokens,
                        bool shareable) {
  if (text.isEmpty()) return;
  SharedInlineParse* shared = shareable ? SharedInlineParse::current() : nullptr;
  const bool piecewise = text.size() > InlineParser::piecewiseFrom;
  if (!shared && piecewise) {
    size_t count = 0;
    const std::vector<InlineNode> nodes = InlineParser::parsePiecewise(text, registry, offset, count);
    appendTokens(nodes, tokens, count);
    return;
  }
  if (!shared) {
    std::vector<InlineNode>& nodes = threadNodes();
    const size_t count = InlineParser::parseInto(text, registry, offset, nodes);
    appendTokens(nodes, tokens, count);
    nodes.clear();
    if (nodes.capacity() > 1024) std::vector<InlineNode>().swap(nodes);
    return;
  }
  // Parsed where the tree parses it, the tokens moved back to the block.
  const qsizetype block = shared->blockLocation();
  size_t count = 0;
  std::vector<InlineNode> nodes = piecewise ? InlineParser::parsePiecewise(text, registry, block + offset, count)
                                            : InlineParser::parse(text, registry, block + offset, count);
  const qsizetype first = tokens.size();
  appendTokens(nodes, tokens, count);
  if (block != 0) {
    for (qsizetype i = first; i < tokens.size(); ++i) tokens[i].shift(-block);
  }
  shared->keep(text, block + offset, registry, std::move(nodes));
}

}  // namespace

void appendTokens(const std::vector<InlineNode>& nodes, TokenList& tokens, size_t count) {
  auto& stack = threadStack();
  stack.clear();
  [[maybe_unused]] const qsizetype before = tokens.size();
  // Room for every token at once, so that a long line's list is made once
  // rather than copied on each doubling.
  if (tokens.size() + qsizetype(count) > tokens.capacity()) {
    tokens.reserve(std::max(tokens.size() + qsizetype(count), 2 * tokens.capacity()));
    platform::adviseHugePages(tokens.constData(), std::size_t(tokens.capacity()) * sizeof(MarkdownToken));
  }
  if (!nodes.empty()) stack.emplace_back(nodes.data(), nodes.data() + nodes.size());
  while (!stack.empty()) {
    auto& [next, end] = stack.back();
    if (next == end) {
      stack.pop_back();
      continue;
    }
    const InlineNode& node = *next++;
    appendTokenOf(node, tokens);
    const auto& children = node.children();
    if (!children.empty()) stack.emplace_back(children.data(), children.data() + children.size());
  }
  Q_ASSERT(tokens.size() - before == qsizetype(count));
  if (stack.capacity() > 4096) NodeRanges().swap(stack);
}

TokenList blockTokens(const BlockKind& kind, QStringView text, const ExtensionRegistry& registry) {
  TokenList tokens = blockLevelTokens(kind, text, registry);
  switch (kind.tag()) {
    case BlockKind::Tag::fencedCode:
      break;
    case BlockKind::Tag::ext: {
      const auto entry = registry.blockEntry(kind.extensionID());
      if (entry && entry->documentStartOnly) break;
      if (tokens.isEmpty()) {
        appendInlineTokens(text, 0, registry, tokens, true);
      } else {
        const Range content = tokens.first().contentRange;
        appendInlineTokens(text.sliced(content.location, content.length), content.location, registry, tokens, true);
      }
      break;
    }
    case BlockKind::Tag::paragraph:
    case BlockKind::Tag::blockquote:
      appendInlineTokens(text, 0, registry, tokens, true);
      break;
    default:  // headings and lists: the tree parses their lines' contents, not the whole block
      appendInlineTokens(text, 0, registry, tokens, false);
      break;
  }
  return tokens;
}

}  // namespace nv::MarkdownTokenizer
