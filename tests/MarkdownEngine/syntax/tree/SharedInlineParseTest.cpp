// SPDX-License-Identifier: GPL-3.0-or-later
// The tree built after the tokens while a thread shares inline parses: the
// same tree as built alone, with the parses of paragraphs and quotes taken.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "tests/support/ApplicationRegistry.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/Corpus.h"

namespace nv {

namespace {

using platform::Range;

// Paragraphs and quotes (shared), front matter, headings and lists (not),
// equal paragraphs twice, nesting that the shift must move whole.
const QString& mixedText() {
  // A function-local static, so callers hold a reference to one QString that outlives each test.
  // The paragraph "same *paragraph*" stands twice on purpose: equal content at two places must
  // give nodes at two different ranges.
  static const QString text = QStringLiteral(
      "---\ntitle: x\n---\n\n"
      "# Heading *one*\n\n"
      "A **bold _and [link *x*](u) here_** and `code` \\* $m$ [[Page|id]] ![alt](p.png) ![[embed]]\n\n"
      "same *paragraph*\n\n"
      "> quoted ==mark== and ~~struck~~\n> again\n\n"
      "- item *one*\n- item [two](v)\n\n"
      "same *paragraph*\n\n"
      "@color(red){coloured **text**} and a footnote[^1]\n\n"
      "[^1]: the note\n");
  return text;
}

// What one build inside a sharing scope gave. The two counts bracket the tree build, so
// keptAfterTokens minus keptAfterTree is the number of parses the tree took out of the scope.
struct Built {
  std::vector<ParsedBlock> tokens;
  std::vector<BlockNode> tree;
  qsizetype keptAfterTokens = 0;
  qsizetype keptAfterTree = 0;
};

Built buildShared(const QString& text, const ExtensionRegistry& registry,
                  const std::optional<std::vector<Range>>& ranges = std::nullopt) {
  // Must be open before the tokenizer runs, since the tokenizer leaves its parses here, and stay
  // open until the tree is built and both counts are read. It closes on return, so a later
  // buildAlone finds nothing to take.
  const SharedInlineParse sharing(text);
  const Blocks blocks = BlockParser::parse(text, registry);
  // Past the per-block token cache, which would leave nothing to share.
  Built built{MarkdownTokenizer::parsedBlocks(blocks, text, registry, false), {}, 0, 0};
  built.keptAfterTokens = sharing.keptCount();
  built.tree = buildBlockNodes(text, ranges, blocks, registry);
  built.keptAfterTree = sharing.keptCount();
  return built;
}

// The reference result: it opens no scope of its own and tokenizes nothing first, so outside a
// scope every inline parse is made by the tree build itself.
std::vector<BlockNode> buildAlone(const QString& text, const ExtensionRegistry& registry,
                                  const std::optional<std::vector<Range>>& ranges = std::nullopt) {
  return buildBlockNodes(text, ranges, BlockParser::parse(text, registry), registry);
}

// Counts the blocks whose parse the tree is expected to take, from a block parse of its own. The
// tests use it as a lower bound for the number taken.
qsizetype sharedBlockCount(const QString& text, const ExtensionRegistry& registry) {
  qsizetype count = 0;
  for (const Block& block : BlockParser::parse(text, registry)) {
    const BlockKind::Tag tag = block.kind.tag();
    // The comparison yields a bool, which adds 1 for a paragraph or quote and 0 for any other
    // block.
    count += tag == BlockKind::Tag::paragraph || tag == BlockKind::Tag::blockquote;
  }
  return count;
}

}  // namespace

TEST(SharedInlineParseTest, TreeAndTokensAreThoseBuiltAloneAndParagraphParsesAreTaken) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  const QString& text = mixedText();
  const Built built = buildShared(text, registry);
  EXPECT_EQ(built.tree, buildAlone(text, registry));
  EXPECT_EQ(built.tokens, MarkdownTokenizer::parsedBlocks(BlockParser::parse(text, registry), text, registry, false));
  // At least, not exactly: each paragraph and quote must account for one parse taken, while parses
  // of other block kinds may be taken as well without failing the test.
  EXPECT_GE(built.keptAfterTokens - built.keptAfterTree, sharedBlockCount(text, registry));
}

TEST(SharedInlineParseTest, TreeForRangesTakesOnlyWhatItBuilds) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  const QString& text = mixedText();
  // The first range lies inside the long paragraph; the second, found with lastIndexOf, lies in
  // the later of the two equal paragraphs, so a parse taken from the earlier one unshifted would
  // show in the tree.
  const qsizetype bold = text.indexOf(u"**bold");
  const std::vector<Range> ranges{Range(bold, 4), Range(text.lastIndexOf(u"same"), 2)};
  const Built built = buildShared(text, registry, ranges);
  EXPECT_EQ(built.tree, buildAlone(text, registry, ranges));
  // Two ranges touch two paragraphs, so exactly two parses go; those of the blocks left out stay
  // in the scope.
  EXPECT_EQ(built.keptAfterTokens - built.keptAfterTree, 2);
}

TEST(SharedInlineParseTest, AnotherRegistryParsesAgain) {
  const QString text = QStringLiteral("a ==mark== and ~~struck~~ *x*\n");
  const ExtensionRegistry& application = test::applicationRegistry();
  const ExtensionRegistry& builtIn = test::builtInRegistry();
  // With equal fingerprints the test would prove nothing, so it stops here.
  ASSERT_NE(application.fingerprint(), builtIn.fingerprint());
  const SharedInlineParse sharing(text);
  MarkdownTokenizer::parsedBlocks(BlockParser::parse(text, application), text, application, false);
  ASSERT_EQ(sharing.keptCount(), 1);
  EXPECT_EQ(buildBlockNodes(text, std::nullopt, BlockParser::parse(text, builtIn), builtIn), buildAlone(text, builtIn));
  // Still the one parse from the tokenizer: building with the other registry neither took it nor
  // left a parse of its own.
  EXPECT_EQ(sharing.keptCount(), 1);
}

TEST(SharedInlineParseTest, AnotherTextIsNotKept) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  const QString text = QStringLiteral("*a* b\n");
  const QString other(text.constData(), text.size());  // equal, in a buffer of its own
  const SharedInlineParse sharing(text);
  MarkdownTokenizer::parsedBlocks(BlockParser::parse(other, registry), other, registry, false);
  // The scope was opened on another buffer, so equal characters are not enough for a parse to be
  // kept.
  EXPECT_EQ(sharing.keptCount(), 0);
}

// A nested scope does not replace the active one while it lives, and its end does not clear the
// outer one either.
TEST(SharedInlineParseTest, OnlyTheOutermostScopeIsActive) {
  const SharedInlineParse outer(QStringLiteral("a"));
  {
    const SharedInlineParse inner(QStringLiteral("b"));
    EXPECT_EQ(SharedInlineParse::current(), &outer);
  }
  EXPECT_EQ(SharedInlineParse::current(), &outer);
}

TEST(SharedInlineParseTest, CorpusTreesAreThoseBuiltAlone) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  for (const auto& [name, text] : test::corpusDocuments()) {
    const Built built = buildShared(text, registry);
    // EXPECT_TRUE over == instead of EXPECT_EQ, so that a failure prints the document's name and
    // not two whole trees.
    EXPECT_TRUE(built.tree == buildAlone(text, registry)) << name.toStdString();
    EXPECT_GE(built.keptAfterTokens - built.keptAfterTree, sharedBlockCount(text, registry)) << name.toStdString();
  }
}

// A long text's tree lives as long as its document: no list of items or of
// a block's outermost nodes holds room for more than it has (shared parses,
// and those of headings and list items, which the tree makes itself).
TEST(SharedInlineParseTest, CorpusTreesHoldNoSpareRoom) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  for (const auto& [name, text] : test::corpusDocuments()) {
    qsizetype spare = 0;
    // Takes the vector by reference: a copy may have another capacity than the vector in the tree,
    // which is the one to measure.
    const auto count = [&](const std::vector<InlineNode>& nodes) {
      spare += qsizetype(nodes.capacity() - nodes.size());
    };
    // The loop ranges over a member of the returned temporary, which keeps the whole Built alive
    // until the loop ends. A function returning a reference to that member would not do so in
    // every language version.
    for (const BlockNode& node : buildShared(text, registry).tree) {
      // A list is measured twice over: the room of its item vector, then that of each item's
      // inlines. Blocks of kinds not named here add nothing to the sum.
      if (node.tag() == BlockNode::Tag::list) {
        spare += qsizetype(node.items().capacity() - node.items().size());
        for (const ListItem& item : node.items()) count(item.inlines);
      } else if (node.tag() == BlockNode::Tag::paragraph || node.tag() == BlockNode::Tag::heading ||
                 node.tag() == BlockNode::Tag::blockquote) {
        count(node.inlines());
      }
    }
    EXPECT_EQ(spare, 0) << name.toStdString();
  }
}

}  // namespace nv
