// SPDX-License-Identifier: GPL-3.0-or-later
// The syntax tree built whole and for ranges, list items, extension blocks,
// and the ordinary-paragraph test.
#include <gtest/gtest.h>

#include <QThread>
#include <functional>
#include <memory>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/InlineTestSupport.h"

namespace nv {
using nv::platform::Range;

namespace {

using BlockTag = BlockNode::Tag;
using Ranges = std::optional<std::vector<Range>>;

// Parses the blocks from the same text it builds nodes for, so the two match. Without ranges the
// whole text is built; an empty vector of ranges is something else and builds nothing.
std::vector<BlockNode> build(const QString& text, Ranges ranges = std::nullopt) {
  const ExtensionRegistry& registry = test::builtInRegistry();
  return buildBlockNodes(text, ranges, BlockParser::parse(text, registry), registry);
}

// Reduces nodes to their kinds. Tests assert on this list first, which also fixes the number of
// nodes before they index into them.
std::vector<BlockTag> tags(const std::vector<BlockNode>& nodes) {
  std::vector<BlockTag> result;
  for (const BlockNode& node : nodes) result.push_back(node.tag());
  return result;
}

QString cut(const QString& text, Range range) { return text.mid(range.location, range.length); }

// Writes nodes as text, plain runs in quotes and emphasis as i[...], in a std::string that gtest
// prints readably when a comparison fails.
std::string describe(const std::vector<InlineNode>& nodes, const QString& text) {
  return test::describe(nodes, text).toStdString();
}

}  // namespace

TEST(SyntaxTree, ParagraphBlankAndHeading) {
  const QString text = "Intro *here*\n\n## Title ##\n";
  const auto nodes = build(text);
  ASSERT_EQ(tags(nodes), (std::vector{BlockTag::paragraph, BlockTag::blank, BlockTag::heading}));
  // The blocks tile the text with no gap: "Intro *here*" is 12 units and its newline makes 13, the
  // blank line is unit 13, and the heading takes the 12 units from 14 on.
  EXPECT_EQ(nodes[0].range(), Range(0, 13));
  EXPECT_EQ(describe(nodes[0].inlines(), text), "\"Intro \" i[\"here\"] \"\n\"");
  EXPECT_EQ(nodes[1].range(), Range(13, 1));
  const BlockNode& heading = nodes[2];
  EXPECT_EQ(heading.range(), Range(14, 12));
  EXPECT_EQ(heading.level(), 2);
  ASSERT_EQ(heading.markers().size(), 1u);
  EXPECT_EQ(cut(text, heading.markers()[0]), "## ");
  // The closing "##" stays in the heading's text and is no second marker. The line break is left
  // out, though the paragraph above keeps its own.
  EXPECT_EQ(describe(heading.inlines(), text), R"("Title ##")");
}

TEST(SyntaxTree, ParagraphAndQuoteInlinesCoverEveryLine) {
  const QString paragraph = "one\r\ntwo\n";
  const auto nodes = build(paragraph);
  ASSERT_EQ(nodes.size(), 1u);
  // Both lines and both kinds of line break, 3 + 2 + 3 + 1 = 9 units, lie in a single text node.
  EXPECT_EQ(nodes[0], BlockNode::paragraph(Range(0, 9), {InlineNode::text(Range(0, 9))}));

  const QString quote = "> quoted *text*\n> more";
  const auto quoteNodes = build(quote);
  ASSERT_EQ(tags(quoteNodes), std::vector{BlockTag::blockquote});
  // The "> " of each line is part of the inline text, so the nodes cover the quote from its first
  // unit to its last.
  EXPECT_EQ(describe(quoteNodes[0].inlines(), quote), "\"> quoted \" i[\"text\"] \"\n> more\"");
}

TEST(SyntaxTree, ListItems) {
  // One list line and what its item must hold. The marker, checkbox and content are compared as
  // the text their ranges cut out; number is empty for bullets, and an ordered item always carries
  // one.
  struct Case {
    QString line;
    QString marker;
    bool ordered;
    std::optional<qint64> number;
    QString checkbox;  // empty: none
    bool checked;
    qint64 indent;
    QString content;
  };
  // The indent counts characters, not columns: "\t " gives 2, as two spaces do. A checkbox needs
  // no space after it, as in "[ ]task", but any letter other than x or X leaves the brackets in
  // the content. The content ends before the line break, be it "\n" or "\r\n".
  const Case cases[] = {
      {"- [x] done", "-", false, std::nullopt, "[x]", true, 0, "done"},
      {"- [ ]task", "-", false, std::nullopt, "[ ]", false, 0, "task"},
      {"- [y] a", "-", false, std::nullopt, "", false, 0, "[y] a"},
      {"\t * [X] Up\r\n", "*", false, std::nullopt, "[X]", true, 2, "Up"},
      {"+ [x]", "+", false, std::nullopt, "[x]", true, 0, ""},
      {"  12) twelve", "12)", true, 12, "", false, 2, "twelve"},
      {"1.\t[ ] *first*\n", "1.", true, 1, "[ ]", false, 0, "*first*"},
      {"123456789. big", "123456789.", true, 123456789, "", false, 0, "big"},
      // Digits other than ASCII count as no digits: the marker is the first
      // character and the content starts at the delimiter.
      {QString::fromUtf8("٣. three"), QString::fromUtf8("٣"), true, 0, "", false, 0, ". three"},
      {QString::fromUtf8("𝟑. three"), QString::fromUtf8("𝟑"), true, 0, "", false, 0, ". three"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    const auto nodes = build(c.line);
    ASSERT_EQ(tags(nodes), std::vector{BlockTag::list});
    ASSERT_EQ(nodes[0].items().size(), 1u);
    const ListItem& item = nodes[0].items()[0];
    // The item's range is the whole line, with its indent and line break, while contentRange below
    // leaves both out.
    EXPECT_EQ(item.range, Range(0, c.line.size()));
    EXPECT_EQ(cut(c.line, item.marker), c.marker);
    EXPECT_EQ(item.ordered, c.ordered);
    EXPECT_EQ(item.number, c.number);
    EXPECT_EQ(item.checkbox ? cut(c.line, *item.checkbox) : QString(), c.checkbox);
    EXPECT_EQ(item.checked, c.checked);
    EXPECT_EQ(item.indent, c.indent);
    EXPECT_EQ(cut(c.line, item.contentRange), c.content);
    // The content is parsed alone, with offsets from 0, then moved to its place in the line. In
    // "1.\t[ ] *first*\n" the content starts at 7, so the emphasis that begins at 0 in the lone
    // parse must begin at 7 in the item.
    const std::vector<InlineNode> expected =
        shifted(InlineParser::parse(c.content, test::builtInRegistry()), item.contentRange.location);
    EXPECT_EQ(item.inlines, expected);
  }
}

TEST(SyntaxTree, RangesSelectBlocksAndListLines) {
  const QString list = "- a\n- b\n- c\n";
  const auto whole = build(list);
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_EQ(whole[0].items().size(), 3u);

  // Each line has 4 units, so unit 5 lies in the second line, which covers 4 to 7.
  const auto second = build(list, std::vector{Range(5, 1)});
  ASSERT_EQ(second.size(), 1u);
  // The list node keeps the range of the whole list even when it holds only the chosen items, so
  // its range does not tell which lines were built.
  EXPECT_EQ(second[0].range(), Range(0, 12));
  EXPECT_EQ(second[0].items(), std::vector{whole[0].items()[1]});

  // Unsorted, overlapping and touching ranges: each touched line once, in order.
  const auto firstAndLast = build(list, std::vector{Range(9, 2), Range(0, 1), Range(1, 2), Range(8, 1)});
  ASSERT_EQ(firstAndLast.size(), 1u);
  // Units 8 to 10 lie in the third line and 0 to 2 in the first. Nothing touches 4 to 7, so the
  // middle item is missing and each of the others appears once.
  EXPECT_EQ(firstAndLast[0].items(), (std::vector{whole[0].items()[0], whole[0].items()[2]}));

  // A range over two blocks builds both, as the whole build does.
  const QString text = "para\n- a\n\n# H\n";
  const auto all = build(text);
  ASSERT_EQ(tags(all), (std::vector{BlockTag::paragraph, BlockTag::list, BlockTag::blank, BlockTag::heading}));
  // Units 3 to 6 reach from "para\n" (0 to 4) into "- a\n" (5 to 8); the blank line at 9 is not
  // touched.
  EXPECT_EQ(build(text, std::vector{Range(3, 4)}), (std::vector{all[0], all[1]}));
  EXPECT_EQ(build(text, std::vector{Range(0, text.size())}), all);
  // The heading covers 10 to 13, and a single unit inside it is enough to build it whole.
  EXPECT_EQ(build(text, std::vector{Range(12, 1)}), std::vector{all[3]});

  // Empty, negative, not-found and out-of-text ranges are dropped.
  for (const Range& dropped : {Range(2, 0), Range(-1, 3), Range::notFound(), Range(10, 5), Range(15, 1)}) {
    // The text has 14 units. Range(10, 5) starts inside the heading but would end at 15, so it is
    // dropped whole, not cut to fit.
    EXPECT_TRUE(build(text, std::vector{dropped}).empty()) << dropped.location << "+" << dropped.length;
  }
  // An empty vector asks for no blocks; only a missing one asks for all of them.
  EXPECT_TRUE(build(text, std::vector<Range>{}).empty());
}

TEST(SyntaxTree, WithoutBlocksUsesTheCachedParse) {
  const QString text = "# A\n\n- [ ] b\n> c\n";
  const ExtensionRegistry& registry = test::builtInRegistry();
  // With no blocks passed, buildBlockNodes has to find them itself, and the nodes must equal those
  // built from blocks passed in, for the whole text and for a range.
  EXPECT_EQ(buildBlockNodes(text, std::nullopt, std::nullopt, registry), build(text));
  EXPECT_EQ(buildBlockNodes(text, std::vector{Range(6, 1)}, std::nullopt, registry),
            build(text, std::vector{Range(6, 1)}));
}

TEST(SyntaxTree, BlocksOfALongerTextAreLeftOut) {
  const QString longer = "one\n\ntwo\n";
  const Blocks blocks = BlockParser::parse(longer, test::builtInRegistry());
  const QString text = "one\n";
  const auto nodes = buildBlockNodes(text, std::nullopt, blocks, test::builtInRegistry());
  // The blocks of the longer text are (0, 4), (4, 1) and (5, 4). Only the first fits in the 4
  // units of the shorter one; the blank line starts right at its end and gives no node.
  EXPECT_EQ(nodes, std::vector{BlockNode::paragraph(Range(0, 4), {InlineNode::text(Range(0, 4))})});
}

TEST(SyntaxTree, ExtensionBlocks) {
  const QString closed = "::: note\nbody *x*\n:::\nafter\n";
  const auto nodes = build(closed);
  ASSERT_EQ(tags(nodes), (std::vector{BlockTag::ext, BlockTag::paragraph}));
  const ExtensionBlockNode& box = nodes[0].extension();
  EXPECT_EQ(box.extensionID, "container");
  // The open fence has 9 units, the body 9 and the close fence 4, so the block's 22 units include
  // both fences and their line breaks.
  EXPECT_EQ(box.range, Range(0, 22));
  EXPECT_EQ(nodes[0].range(), box.range);
  EXPECT_EQ(cut(closed, box.openFence), "::: note\n");
  ASSERT_TRUE(box.closeFence);
  EXPECT_EQ(cut(closed, *box.closeFence), ":::\n");
  EXPECT_EQ(cut(closed, box.contentRange), "body *x*\n");
  EXPECT_EQ(describe(box.inlines, closed), "\"body \" i[\"x\"] \"\n\"");

  const QString open = "::: note\nbody\n";
  const auto unclosed = build(open);
  ASSERT_EQ(tags(unclosed), std::vector{BlockTag::ext});
  // A container that is never closed still gives a node: it has no close fence, and its content
  // runs to the end of the block.
  EXPECT_EQ(unclosed[0].extension().closeFence, std::nullopt);
  EXPECT_EQ(cut(open, unclosed[0].extension().contentRange), "body\n");

  const QString oneLine = "::: note";
  const auto single = build(oneLine);
  ASSERT_EQ(tags(single), std::vector{BlockTag::ext});
  EXPECT_EQ(single[0].extension().openFence, Range(0, 8));
  // With nothing after the open fence the content is an empty range at the fence's end, still a
  // valid place in the text and not notFound.
  EXPECT_EQ(single[0].extension().contentRange, Range(8, 0));
  EXPECT_TRUE(single[0].extension().inlines.empty());

  const QString front = "---\ntitle: *x*\n---\nBody";
  const auto frontNodes = build(front);
  ASSERT_EQ(tags(frontNodes), (std::vector{BlockTag::ext, BlockTag::paragraph}));
  const ExtensionBlockNode& meta = frontNodes[0].extension();
  EXPECT_EQ(meta.extensionID, "frontMatter");
  EXPECT_EQ(cut(front, meta.contentRange), "title: *x*\n");
  // "---\n" and "title: *x*\n" take 4 + 11 = 15 units, so the close fence starts at 15.
  EXPECT_EQ(meta.closeFence, Range(15, 4));
  // Front matter content is not parsed for inlines, so "*x*" gives no emphasis here, unlike in the
  // container above.
  EXPECT_TRUE(meta.inlines.empty());
}

TEST(SyntaxTree, ExtensionBlockMissingFromTheRegistryHasNoCloseFenceButParsedContent) {
  const QString text = "::: a\nb *c*\n:::\n";
  const Blocks blocks = BlockParser::parse(text, test::builtInRegistry());
  const auto nodes = buildBlockNodes(text, std::nullopt, blocks, ExtensionRegistry::empty());
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].extension().closeFence, std::nullopt);
  // The blocks come from the built-in registry but the nodes are built with an empty one. No
  // extension is there to tell where the close fence is, so ":::" counts as content up to the
  // block's end.
  EXPECT_EQ(cut(text, nodes[0].extension().contentRange), "b *c*\n:::\n");
  EXPECT_FALSE(nodes[0].extension().inlines.empty());
}

TEST(SyntaxTree, CodeMathTablesBreaksAndBlanksCarryOnlyTheirRange) {
  const QString text = "```\ncode *x*\n```\n\n$$\nx\n$$\n| a | b |\n|---|---|\n***\n";
  const Blocks blocks = BlockParser::parse(text, test::builtInRegistry());
  const auto nodes = build(text);
  // Besides checking the kinds, this makes sure of five nodes; build parses the same text with the
  // same registry, so blocks[0] to blocks[4] exist below.
  ASSERT_EQ(tags(nodes), (std::vector{BlockTag::codeBlock, BlockTag::blank, BlockTag::blockLatex, BlockTag::table,
                                      BlockTag::thematicBreak}));
  const std::vector<BlockNode> expected{BlockNode::codeBlock(blocks[0].range), BlockNode::blank(blocks[1].range),
                                        BlockNode::blockLatex(blocks[2].range), BlockNode::table(blocks[3].range),
                                        BlockNode::thematicBreak(blocks[4].range)};
  EXPECT_EQ(nodes, expected);
  // Equality looks at the kind as well as the range; without this the comparison above could pass
  // for nodes of the wrong kind.
  EXPECT_NE(BlockNode::table(Range(0, 1)), BlockNode::codeBlock(Range(0, 1)));
}

TEST(SyntaxTree, OrdinaryParagraphs) {
  struct Case {
    const char* text;
    bool ordinary;  // of the last paragraph
  };
  // What stands directly before matters for a list or a quote but not for a heading, and a blank
  // line between lifts it. An image, embed or formula counts when it fills the first line alone:
  // text beside it, or an image on a later line, leaves the paragraph ordinary. "[^]:" has no
  // label and so is no footnote.
  const Case cases[] = {
      {"Plain text\nsecond line", true},
      {"- item\n\nafter a blank", true},
      {"- item\nafter a list", false},
      {"> quote\nafter a quote", false},
      {"# Heading\nafter a heading", true},
      {" leading space", false},
      {"[^1]: note", false},
      {"[^]: not a definition", true},
      {"![a](p.png)", false},
      {"  ![a](p.png)", false},
      {"![a](p.png)  \nthen text", false},
      {"$x$", false},
      {"![[pic.png]]", false},
      {"![a](p.png) and text", true},
      {"text\n![a](p.png)", true},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const Blocks blocks = BlockParser::parse(text, test::builtInRegistry());
    const auto nodes = build(text);
    ASSERT_FALSE(nodes.empty());
    // The expected value is about the last paragraph, so a text whose last block is of another
    // kind would test the wrong node.
    ASSERT_EQ(nodes.back().tag(), BlockTag::paragraph) << c.text;
    EXPECT_EQ(isOrdinaryParagraph(nodes.back(), text, blocks), c.ordinary) << c.text;
  }
  const QString heading = "# H";
  EXPECT_FALSE(isOrdinaryParagraph(build(heading)[0], heading, BlockParser::parse(heading, test::builtInRegistry())));
  // An empty paragraph with no text and no blocks must give false without looking up a first
  // character or a block before it.
  EXPECT_FALSE(isOrdinaryParagraph(BlockNode::paragraph(Range(0, 0), {}), u"", Blocks{}));
}

namespace {

// Runs `body` on a thread with a small stack, where walking a deep tree by
// recursion would overflow at once.
void onSmallStack(const std::function<void()>& body) {
  std::unique_ptr<QThread> thread(QThread::create(body));
  // The size takes effect only when set before start().
  thread->setStackSize(256 * 1024);
  thread->start();
  // Waiting keeps the caller's frame alive while body uses what it captured by reference, and lets
  // the thread finish before unique_ptr deletes it, as a QThread must not be destroyed while
  // running.
  thread->wait();
}

}  // namespace

TEST(SyntaxTree, DeepInlineNestingBuildsCopiesComparesAndFreesOnASmallStack) {
  constexpr int pairs = 20000;
  // Opens 20000 emphases before closing any, giving 60000 + 60000 units nested 20000 deep.
  const QString deep = QString("*a ").repeated(pairs) + QString(" a*").repeated(pairs);
  // The same nesting once as a list item, once as a quote and once as a paragraph, so each way a
  // block holds inlines is covered.
  const QString text = "- " + deep + "\n> " + deep + "\n\n" + deep;
  onSmallStack([&] {
    const auto nodes = build(text);
    // A failed ASSERT returns from this lambda only, which ends the thread's work; the failure
    // still counts for the test.
    ASSERT_EQ(tags(nodes), (std::vector{BlockTag::list, BlockTag::blockquote, BlockTag::blank, BlockTag::paragraph}));
    const auto restricted = build(text, std::vector{Range(0, 1)});
    ASSERT_EQ(restricted.size(), 1u);
    EXPECT_EQ(restricted[0], nodes[0]);
    // The copy, the comparison and the release of both vectors at the lambda's end all happen on
    // the small stack. Moving any of them outside would no longer test it.
    const std::vector<BlockNode> copy = nodes;
    EXPECT_EQ(copy, nodes);
  });
}

TEST(SyntaxTree, ParseStateBlocksGiveTheSameNodesAndParagraphTests) {
  const QString text = QStringLiteral(
      "# Title\n\npara one\n\n> quote\ntail\n\n- item\n- item two\n\nafter list\n\n```\ncode\n```\n\n  "
      "indented\n\nlast");
  const ExtensionRegistry& registry = test::builtInRegistry();
  const Blocks blocks = BlockParser::parse(text, registry);
  // The same blocks in the other form that buildBlockNodes and isOrdinaryParagraph accept. Both
  // overloads must agree, so the result from Blocks serves as the expected one.
  const BlockList list(blocks);
  // In turn: no ranges at all, one unit, an empty and a not-found range, unsorted with a
  // duplicate, one running past the end, the whole text, and a range lying inside a later one (45
  // within 10 to 49).
  const std::vector<std::vector<Range>> cases{
      {},
      {Range(0, 1)},
      {Range(20, 0), Range(platform::NotFound, 3)},
      {Range(30, 5), Range(0, 3), Range(30, 5)},
      {Range(text.size() - 2, 10)},
      {Range(0, text.size())},
      {Range(45, 1), Range(10, 40)},
  };
  for (const auto& ranges : cases) {
    const auto expected = buildBlockNodes(text, ranges, blocks, registry);
    EXPECT_EQ(buildBlockNodes(text, ranges, list, registry), expected) << ranges.size();
  }
  // Runs over every node, not just paragraphs, so the two forms must also agree where the answer
  // is false because of the kind.
  for (const BlockNode& node : buildBlockNodes(text, std::nullopt, blocks, registry))
    EXPECT_EQ(isOrdinaryParagraph(node, text, list), isOrdinaryParagraph(node, text, blocks)) << node.range().location;
}

}  // namespace nv
