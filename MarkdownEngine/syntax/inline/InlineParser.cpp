// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/InlineParser.h"

#include <algorithm>

#include "MarkdownEngine/syntax/inline/EmphasisPairing.h"
#include "MarkdownEngine/syntax/inline/InlineScratch.h"
#include "MarkdownEngine/syntax/inline/InlineSpanOrder.h"
#include "MarkdownEngine/syntax/inline/InlineSpanScan.h"
#include "Platform/runtime/HugePages.h"

namespace nv {

using inlinescan::append;
using inlinescan::reserveMore;
using inlinescan::Span;
using platform::Range;

namespace {

// Appends the ranges of spans[from, end) to `ranges`.
void appendRanges(const std::vector<Span>& spans, size_t from, std::vector<Range>& ranges) {
  if (from >= spans.size()) return;
  reserveMore(ranges, spans.size() - from);
  for (size_t k = from; k < spans.size(); ++k) ranges.push_back(spans[k].range());
}

// Every pass over one text, its spans sorted for assembly: by location, the
// longer first where two start together. The passes append to one list in
// their order (code, escapes, scanned spans, emphasis), which the stable
// sort keeps among equal keys. `claimed`, `backticks` and `emphasis` are
// lists to work in.
void collectSpans(const InlineText& text, const ExtensionRegistry& registry, std::vector<Span>& spans,
                  std::vector<Range>& claimed, std::vector<inlinescan::BacktickRun>& backticks,
                  inlinescan::EmphasisLists& emphasis, std::vector<uint32_t>& order) {
  spans.clear();
  claimed.clear();
  inlinescan::findCodeSpans(text, spans, backticks);
  appendRanges(spans, 0, claimed);
  const size_t escapesStart = spans.size();
  if (text.count > 1) inlinescan::findEscapes(text, claimed, spans);
  appendRanges(spans, escapesStart, claimed);
  const size_t scannedStart = spans.size();
  inlinescan::scanSpans(text, registry, claimed, spans);
  appendRanges(spans, scannedStart, claimed);
  // Only the scanned spans can reach past the text (the other passes find
  // theirs inside it); they still claim their ranges from emphasis. Left
  // out here rather than after the emphasis pass, so that a long line's
  // spans are not read once more.
  spans.erase(
      std::remove_if(spans.begin() + std::ptrdiff_t(scannedStart), spans.end(),
                     [&](const Span& span) { return span.range().location < 0 || span.range().end() > text.count; }),
      spans.end());
  inlinescan::findEmphasis(text, claimed, spans, emphasis);
  inlinescan::sortForAssembly(spans, text.count, order);
}

}  // namespace

// Builds the node tree of a text with explicit stacks: emphasis nests one
// level per pair and a long line can hold a great many, and the separate
// parses of link texts and extension contents can nest as deeply.
class InlineTreeAssembly {
 public:
  // `result` is empty; with `exact`, its list is made to the size the text
  // needs (the nodes are kept), otherwise its room is used and grown.
  // Returns how many nodes, at any depth, are not plain text.
  static size_t parse(const InlineText& text, const ExtensionRegistry& registry, qsizetype offset,
                      std::vector<InlineNode>& result, bool exact) {
    // A text still to parse, where its nodes go, and how far they move.
    struct Job {
      InlineText text;
      qsizetype shift;
      std::vector<InlineNode>* destination;
      int depth;
    };
    // The jobs after the first; most texts hold no link or extension span
    // and need none.
    std::vector<Job> jobs;
    size_t markupNodes = 0;
    Scratch& scratch = threadScratch();
    for (Job job{text, offset, &result, 0};; job = jobs.back(), jobs.pop_back()) {
      if (job.text.count > 0) {
        std::vector<Range> subTexts;
        collectSpans(job.text, registry, scratch.spans, scratch.claimed, scratch.backticks, scratch.emphasis,
                     scratch.order);
        // Only the outermost list can be one the caller reuses.
        markupNodes += assemble(scratch.spans, job.text.count, job.shift, subTexts, scratch.frames, scratch.waiting,
                                scratch.nested, *job.destination, exact || job.depth > 0);
        // The destination is final now, so its nodes stay where they are
        // while their own children are filled in.
        if (!subTexts.empty()) {
          size_t next = 0;
          forEachPendingNode(*job.destination, [&](InlineNode& node) {
            const Range sub = subTexts[next++];
            if (sub.isNotFound()) return;
            if (job.depth < InlineParser::maxNestedParses) {
              jobs.push_back({job.text.piece(sub), job.shift + sub.location, &node.children_, job.depth + 1});
            } else if (sub.length > 0) {
              node.children_.push_back(InlineNode::text(sub.shifted(job.shift)));
            }
          });
        }
      }
      if (jobs.empty()) break;
    }
    scratch.release();
    return markupNodes;
  }

 private:
  // One level of emphasis being assembled.
  struct Frame {
    qsizetype start;
    qsizetype end;
    qsizetype cursor;
    size_t owner;  // the emphasis span whose children these are
    size_t base;   // where its children start in the waiting list
  };

  // A child of open emphasis: the bounds of a text node, unshifted, or,
  // with a negative start, the next of the level's nodes waiting in the
  // list of nested nodes. Most children of a deep nest are text, which
  // waits in these 16 bytes instead of a node's 160.
  struct Waiting {
    qsizetype start;
    qsizetype end;
  };

  // The span, range and frame lists, kept per thread between parses so that
  // a parse of a short text takes nothing from the heap for them and a
  // long one touches no fresh pages; nothing parses again while they are
  // in use.
  struct Scratch {
    std::vector<Span> spans;
    std::vector<Range> claimed;
    std::vector<inlinescan::BacktickRun> backticks;
    std::vector<Frame> frames;
    std::vector<Waiting> waiting;
    std::vector<InlineNode> nested;
    std::vector<uint32_t> order;
    inlinescan::EmphasisLists emphasis;

    void release() {
      inlinescan::settleScratch(spans);
      inlinescan::settleScratch(claimed);
      inlinescan::settleScratch(backticks);
      inlinescan::settleScratch(frames);
      inlinescan::settleScratch(waiting);
      inlinescan::settleScratch(nested);
      inlinescan::settleScratch(order);
      inlinescan::settleScratch(emphasis);
    }
  };

  // Found once per parse: each access to a thread's variable in a shared
  // library is a call. Never inlined: where the compiler sees the variable
  // itself, it finds its address again at every use inside the loops that
  // work in these lists.
  [[gnu::noinline]] static Scratch& threadScratch() {
    thread_local Scratch scratch;
    return scratch;
  }

  static MarkerRanges shiftedMarkers(const Span& span, qsizetype shift) {
    MarkerRanges markers;
    for (int k = 0; k < span.markerCount(); ++k) markers.push_back(span.marker(k).shifted(shift));
    return markers;
  }

  // The node of a span other than emphasis. Links and extension spans get
  // their children later, from a parse of `subText` (not found: none).
  static InlineNode leafNode(const Span& span, qsizetype shift, Range& subText) {
    const Range range = span.range().shifted(shift);
    const Range first = span.first().shifted(shift);
    const Range second = span.second().shifted(shift);
    subText = Range::notFound();
    switch (span.kind()) {
      case Span::Kind::code:
        return InlineNode::code(range, first);
      case Span::Kind::link:
        subText = span.first();
        return InlineNode::link(range, first, second, shiftedMarkers(span, shift), {});
      case Span::Kind::image:
        return InlineNode::image(range, first, second, shiftedMarkers(span, shift));
      case Span::Kind::wikiLink:
        return InlineNode::wikiLink(range, first,
                                    span.hasId() ? std::optional(span.second().shifted(shift)) : std::nullopt,
                                    shiftedMarkers(span, shift));
      case Span::Kind::imageEmbed:
        return InlineNode::imageEmbed(range, first, shiftedMarkers(span, shift));
      case Span::Kind::inlineLatex:
        return InlineNode::inlineLatex(range, first, shiftedMarkers(span, shift));
      case Span::Kind::escape:
        return InlineNode::escape(range, first, second);
      case Span::Kind::ext:
      case Span::Kind::emphasis:
        break;
    }
    if (span.parsesContent()) subText = span.first();
    return InlineNode::ext(ExtensionInlineNode{span.extensionID(), range, first, shiftedMarkers(span, shift), {}});
  }

  // The nodes of [0, n): text between the spans, emphasis holding the nodes
  // between its markers. Spans inside an emitted node that it does not take
  // as children are dropped. A span that starts inside a node and ends after
  // it (interleaved emphasis) becomes that node's next sibling.
  // They go to `nodes`, which is empty. The children of open emphasis wait
  // on `waiting` (their other nodes on `nested`), each level's after its
  // parent's, and are made into a list of their exact size when it closes,
  // so no list grows by copying its nodes. `frames`, `waiting` and `nested`
  // are lists to work in. Returns how many of the nodes are not plain text.
  static size_t assemble(const std::vector<Span>& spans, qsizetype n, qsizetype shift, std::vector<Range>& subTexts,
                         std::vector<Frame>& frames, std::vector<Waiting>& waiting, std::vector<InlineNode>& nested,
                         std::vector<InlineNode>& nodes, bool exact) {
    frames.clear();
    waiting.clear();
    nested.clear();
    frames.push_back(Frame{0, n, 0, 0, 0});
    // Exactly the outermost list's size where it is kept as long as its
    // block's tree: room reserved beyond it would leave the heap of a long
    // text full of partly used blocks, each a size of its own.
    const size_t count = outermostNodeCount(spans, n, exact ? 0 : nodes.capacity());
    if (count > nodes.capacity()) {
      nodes.reserve(count);
      platform::adviseHugePages(nodes.data(), nodes.capacity() * sizeof(InlineNode));
    }
    size_t index = 0;
    size_t markupNodes = 0;

    const auto finishSpan = [&](Frame& frame, const Span& span) {
      const Range range = span.range();
      while (index < spans.size() && range.contains(spans[index].range())) ++index;
      frame.cursor = range.end();
    };

    // A child of the innermost level: straight into `nodes` at the outermost.
    const auto addText = [&](qsizetype start, qsizetype end) {
      if (frames.size() == 1) {
        append(nodes, InlineNode::text(Range::fromBounds(start, end).shifted(shift)));
      } else {
        append(waiting, Waiting{start, end});
      }
    };
    const auto addNode = [&](InlineNode&& node) -> InlineNode& {
      if (frames.size() == 1) {
        append(nodes, std::move(node));
        return nodes.back();
      }
      append(waiting, Waiting{-1, 0});
      append(nested, std::move(node));
      return nested.back();
    };

    for (;;) {
      Frame& frame = frames.back();
      const Range next = index < spans.size() ? spans[index].range() : Range::notFound();
      if (next.location >= frame.start && next.end() <= frame.end) {
        const size_t spanIndex = index++;
        const Span& span = spans[spanIndex];
        if (frame.cursor < next.location) addText(frame.cursor, next.location);
        if (span.kind() == Span::Kind::emphasis) {
          const qsizetype inner = span.marker(0).end();
          append(frames, Frame{inner, span.marker(1).location, inner, spanIndex, waiting.size()});
          continue;
        }
        Range subText;
        const InlineNode& node = addNode(leafNode(span, shift, subText));
        ++markupNodes;
        // One entry per node that forEachPendingNode visits, in its order.
        if (node.tag_ == InlineNode::Tag::link || node.tag_ == InlineNode::Tag::ext) subTexts.push_back(subText);
        finishSpan(frame, span);
        continue;
      }

      if (frame.cursor < frame.end) addText(frame.cursor, frame.end);
      if (frames.size() == 1) {
        Q_ASSERT(!exact || nodes.size() == nodes.capacity());
        frames.clear();
        return markupNodes;
      }
      const Frame done = frame;
      frames.pop_back();
      std::vector<InlineNode> children = takeWaiting(waiting, done.base, nested, shift);
      const Span& span = spans[done.owner];
      addNode(InlineNode::emphasis(span.emphasisKind(), span.range().shifted(shift), shiftedMarkers(span, shift),
                                   std::move(children)));
      ++markupNodes;
      finishSpan(frames.back(), span);
    }
  }

  // The children waiting from `base` on, made into a list of their number;
  // they leave `waiting` and `nested`.
  static std::vector<InlineNode> takeWaiting(std::vector<Waiting>& waiting, size_t base,
                                             std::vector<InlineNode>& nested, qsizetype shift) {
    size_t fromNested = 0;
    for (size_t k = base; k < waiting.size(); ++k) fromNested += waiting[k].start < 0 ? 1 : 0;
    const size_t firstNested = nested.size() - fromNested;
    std::vector<InlineNode> children;
    children.reserve(waiting.size() - base);
    size_t next = firstNested;
    for (size_t k = base; k < waiting.size(); ++k) {
      const Waiting child = waiting[k];
      if (child.start < 0) {
        children.push_back(std::move(nested[next++]));
      } else {
        children.push_back(InlineNode::text(Range::fromBounds(child.start, child.end).shifted(shift)));
      }
    }
    nested.erase(nested.begin() + std::ptrdiff_t(firstNested), nested.end());
    waiting.resize(base);
    return children;
  }

  // How many nodes assemble puts in the outermost list: a span there takes
  // every span after it that it contains (its children, or dropped), and
  // text goes before each such span that leaves a gap and after the last.
  // Not counted when it cannot be more than `room`, two nodes a span and one.
  static size_t outermostNodeCount(const std::vector<Span>& spans, qsizetype n, size_t room) {
    if (2 * spans.size() + 1 <= room) return 0;
    size_t count = 0;
    qsizetype cursor = 0;
    for (size_t index = 0; index < spans.size();) {
      const Range range = spans[index].range();
      if (cursor < range.location) ++count;
      ++count;
      for (++index; index < spans.size() && range.contains(spans[index].range());) ++index;
      cursor = range.end();
    }
    return count + (cursor < n ? 1 : 0);
  }

  // Calls `visit` on each link and extension node of a freshly assembled
  // list, in the order they were emitted (depth first, through emphasis).
  template <typename Visit>
  static void forEachPendingNode(std::vector<InlineNode>& nodes, Visit visit) {
    std::vector<InlineNode*> pending;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) pending.push_back(&*it);
    while (!pending.empty()) {
      InlineNode* node = pending.back();
      pending.pop_back();
      if (node->tag_ == InlineNode::Tag::emphasis) {
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it) pending.push_back(&*it);
      } else if (node->tag_ == InlineNode::Tag::link || node->tag_ == InlineNode::Tag::ext) {
        visit(*node);
      }
    }
  }
};

namespace InlineParser {

std::vector<InlineNode> parse(const InlineText& text, const ExtensionRegistry& registry, qsizetype offset) {
  std::vector<InlineNode> nodes;
  if (text.count > 0) InlineTreeAssembly::parse(text, registry, offset, nodes, true);
  return nodes;
}

size_t parseInto(QStringView text, const ExtensionRegistry& registry, qsizetype offset,
                 std::vector<InlineNode>& nodes) {
  nodes.clear();
  if (text.isEmpty()) return 0;
  return InlineTreeAssembly::parse(InlineText{reinterpret_cast<const char16_t*>(text.utf16()), text.size(), text, 0},
                                   registry, offset, nodes, false);
}

std::vector<InlineNode> parse(QStringView text, const ExtensionRegistry& registry, qsizetype offset,
                              size_t& markupNodes) {
  std::vector<InlineNode> nodes;
  markupNodes = 0;
  const qsizetype n = text.size();
  if (n <= 0) return nodes;
  // Read in place: nothing changes the string while the parse runs.
  markupNodes = InlineTreeAssembly::parse(InlineText{reinterpret_cast<const char16_t*>(text.utf16()), n, text, 0},
                                          registry, offset, nodes, true);
  return nodes;
}

std::vector<InlineNode> parse(QStringView text, const ExtensionRegistry& registry, qsizetype offset) {
  size_t markupNodes = 0;
  return parse(text, registry, offset, markupNodes);
}

}  // namespace InlineParser

}  // namespace nv
