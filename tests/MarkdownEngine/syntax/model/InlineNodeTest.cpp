// SPDX-License-Identifier: GPL-3.0-or-later
// Inline node trees as values, including trees far deeper than the call stack.
#include <gtest/gtest.h>

#include <QThread>
#include <functional>

#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "tests/support/InlineTestSupport.h"

namespace nv {
namespace {

using platform::Range;

qsizetype emphasisDepth(const std::vector<InlineNode>& nodes) {
  qsizetype depth = 0;
  const std::vector<InlineNode>* level = &nodes;
  while (!level->empty()) {
    const InlineNode* emphasis = nullptr;
    for (const InlineNode& node : *level) {
      if (node.tag() == InlineNode::Tag::emphasis) emphasis = &node;
    }
    if (!emphasis) break;
    ++depth;
    level = &emphasis->children();
  }
  return depth;
}

// Runs `body` on a thread with a small stack, where walking a deep tree by
// recursion would overflow at once.
void onSmallStack(const std::function<void()>& body) {
  std::unique_ptr<QThread> thread(QThread::create(body));
  thread->setStackSize(256 * 1024);
  thread->start();
  thread->wait();
}

TEST(InlineNode, DeeplyNestedEmphasisParsesCopiesComparesShiftsAndFrees) {
  constexpr int pairs = 100000;
  const QString text = QString("*a ").repeated(pairs) + QString(" a*").repeated(pairs);
  onSmallStack([&] {
    const std::vector<InlineNode> nodes = InlineParser::parse(text, ExtensionRegistry::empty());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].range(), Range(0, text.size()));
    EXPECT_EQ(emphasisDepth(nodes), pairs);

    std::vector<InlineNode> copy = nodes;
    EXPECT_EQ(copy, nodes);
    std::vector<InlineNode> moved = shifted(std::move(copy), 7);
    EXPECT_NE(moved, nodes);
    EXPECT_EQ(shifted(moved, -7), nodes);
    moved[0] = moved[0].children()[1];  // assigning a node its own descendant
    EXPECT_EQ(emphasisDepth(moved), pairs - 1);
  });  // every tree above is destroyed on that thread
}

// Bodies nest as deep as the parser parses them; the body at that depth is
// one text node, however much more nesting it holds.
TEST(InlineNode, DeeplyNestedDirectiveBodies) {
  constexpr int levels = 3000;
  const QString text = QString("@box{").repeated(levels) + "x" + QString("}").repeated(levels);
  std::vector<InlineNode> nodes;
  onSmallStack([&] { nodes = InlineParser::parse(text, test::inlineTestRegistry()); });
  const std::vector<InlineNode>* level = &nodes;
  constexpr int parsed = InlineParser::maxNestedParses + 1;
  for (int depth = 0; depth < parsed; ++depth) {
    ASSERT_EQ(level->size(), 1u);
    ASSERT_EQ((*level)[0].tag(), InlineNode::Tag::ext);
    EXPECT_EQ((*level)[0].range(), Range(5 * depth, text.size() - 6 * depth));
    level = &(*level)[0].children();
  }
  EXPECT_EQ(*level, std::vector{InlineNode::text(Range(5 * parsed, text.size() - 6 * parsed))});
}

TEST(InlineNode, ValueSemantics) {
  const InlineNode link =
      InlineNode::link(Range(0, 6), Range(1, 1), Range(4, 1), {Range(0, 1), Range(2, 1), Range(3, 1), Range(5, 1)},
                       {InlineNode::text(Range(1, 1))});
  InlineNode other = InlineNode::text(Range(0, 6));
  EXPECT_NE(other, link);
  other = link;
  EXPECT_EQ(other, link);
  // Same ranges, another case.
  EXPECT_NE(InlineNode::code(Range(0, 3), Range(1, 1)), InlineNode::inlineLatex(Range(0, 3), Range(1, 1), {}));
  // Unused payload slots take no part in a shift.
  EXPECT_EQ(InlineNode::text(Range(1, 2)).shifted(3), InlineNode::text(Range(4, 2)));
  EXPECT_EQ(InlineNode::escape(Range(0, 2), Range(1, 1), Range(0, 1)).shifted(2),
            InlineNode::escape(Range(2, 2), Range(3, 1), Range(2, 1)));

  const ExtensionInlineNode ext{
      "mark", Range(0, 5), Range(2, 1), {Range(0, 2), Range(3, 2)}, {InlineNode::text(Range(2, 1))}};
  const InlineNode node = InlineNode::ext(ext);
  EXPECT_EQ(node.extension(), ext);
  EXPECT_EQ(node.shifted(10).extension(),
            (ExtensionInlineNode{
                "mark", Range(10, 5), Range(12, 1), {Range(10, 2), Range(13, 2)}, {InlineNode::text(Range(12, 1))}}));
}

// Nodes keep their inner ranges in 32 bits from their start; what does not
// fit (a node past 2^31 units, an address far from its link, a fifth
// marker) is kept at full width and reads, moves and compares the same.
TEST(InlineNode, RangesPastThirtyTwoBits) {
  constexpr qsizetype far = qsizetype(1) << 40;
  const InlineNode text = InlineNode::text(Range(3, far));
  EXPECT_EQ(text.range(), Range(3, far));
  EXPECT_EQ(text.shifted(far), InlineNode::text(Range(far + 3, far)));

  const MarkerRanges markers{Range(far, 1), Range(far + 2, 1), Range(far + 3, 1), Range(far + 9, 1)};
  const InlineNode link = InlineNode::link(Range(far, 10), Range(far + 1, 1), Range(2, far), markers,
                                           {InlineNode::text(Range(far + 1, 1))});
  EXPECT_EQ(link.range(), Range(far, 10));
  EXPECT_EQ(link.textRange(), Range(far + 1, 1));
  EXPECT_EQ(link.url(), Range(2, far));
  EXPECT_EQ(link.markers(), markers);
  const InlineNode copy = link;
  EXPECT_EQ(copy, link);
  // Shifted back near the start, the address still lies 2^40 away.
  EXPECT_EQ(link.shifted(-far),
            InlineNode::link(Range(0, 10), Range(1, 1), Range(2 - far, far),
                             {Range(0, 1), Range(2, 1), Range(3, 1), Range(9, 1)}, {InlineNode::text(Range(1, 1))}));
  // The same ranges near the start fit: equal nodes either way.
  EXPECT_EQ(InlineNode::code(Range(far, 4), Range(far + 1, 2)).shifted(-far),
            InlineNode::code(Range(0, 4), Range(1, 2)));

  const ExtensionInlineNode five{
      "mark", Range(0, 9), Range(2, 1), {Range(0, 1), Range(1, 1), Range(3, 2), Range(5, 2), Range(8, 1)}, {}};
  const InlineNode ext = InlineNode::ext(five);
  EXPECT_EQ(ext.extension(), five);
  EXPECT_EQ(ext.shifted(far).shifted(-far), ext);
  EXPECT_NE(ext.shifted(1), ext);
}

}  // namespace
}  // namespace nv
