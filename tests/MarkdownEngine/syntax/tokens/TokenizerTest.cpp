// SPDX-License-Identifier: GPL-3.0-or-later
// Block-level scanners, the mapping of inline nodes to tokens, and the token
// order of whole texts.
#include <gtest/gtest.h>

#include <QThread>
#include <memory>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/PiecewiseInlineParse.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/ApplicationRegistry.h"
#include "tests/support/Corpus.h"
#include "tests/support/SyntaxFakes.h"
#include "tests/support/TokenTestSupport.h"

namespace nv {
namespace {

using test::describe;

// Front matter "---", a ":::" container and a "==" inline span.
const ExtensionRegistry& tokenRegistry() {
  // Function-local static, so each test of this file that asks for it tokenizes with the same
  // registry object.
  static const ExtensionRegistry registry(
      {test::blockExtension("meta", "---", true), test::blockExtension("box", ":::"),
       test::inlineExtension("mark", "==", "==")},
      DirectiveRegistry::empty());
  return registry;
}

// The expected text has one line per token: kind, start+length, content after c=, markers in m=[],
// and a link's destination after d=. "# Hello" gives "heading 0+7 c=2+5 m=[0+1,1+1]": seven units,
// content from 2, and the "#" and the space as separate markers. An empty string expects no
// tokens.
struct Case {
  const char* name;
  QString text;
  std::string expected;
};

class TokenizerCases : public testing::TestWithParam<Case> {};

TEST_P(TokenizerCases, TokensOfWholeText) {
  const Case& c = GetParam();
  // The case name goes into the failure message because the generated test names carry only a
  // number.
  EXPECT_EQ(describe(test::fullTokens(c.text, tokenRegistry())), c.expected) << c.name;
}

// Instances are named by index, since the descriptive names contain spaces, which GoogleTest does
// not accept; inserting a case renumbers those after it. Offsets show what each token leaves out:
// with "y" after the closing fence, the code block ends at 13, right after the backticks. An
// opening fence marker includes its line terminator, hence 0+5 for "```x" and its line feed. In
// the last case both quotes precede the italic at 2, so the list is not sorted by position.
INSTANTIATE_TEST_SUITE_P(
    Tokenizer, TokenizerCases,
    testing::Values(Case{"heading", "# Hello", "heading 0+7 c=2+5 m=[0+1,1+1]"},
                    Case{"heading ended by a line separator", QString("# a\u2028b"), "heading 0+3 c=2+1 m=[0+1,1+1]"},
                    Case{"heading with spaces and CR LF", "  ##   x\r\n", "heading 2+6 c=7+1 m=[2+2,4+1]"},
                    Case{"closing fence with text after it", "```x\ncode\n```y\n", "codeBlock 0+13 c=5+5 m=[0+5,10+3]"},
                    Case{"fence lines split by line separators", QString("```\u2028code\u2028```"),
                         "codeBlock 0+12 c=4+5 m=[0+4,9+3]"},
                    Case{"fence lines split by CR", "```\rx\r```\r", "codeBlock 0+9 c=4+2 m=[0+4,6+3]"},
                    Case{"nested quote markers", "> > x", "blockquote 0+5 c=4+1 m=[0+4]"},
                    Case{"quote lines one by one", "> a\n>b\u2028> c",
                         "blockquote 0+3 c=2+1 m=[0+2]\nblockquote 4+2 c=5+1 m=[4+1]\nblockquote 7+3 c=9+1 m=[7+2]"},
                    Case{"empty display math", "$$$$", ""},
                    Case{"display math on one line", "$$x$$", "blockLatex 0+5 c=2+1 m=[0+2,3+2]"},
                    Case{"display math over lines", "$$\nx\n$$\n", "blockLatex 0+7 c=2+3 m=[0+2,5+2]"},
                    Case{"front matter keeps no inlines", "---\ntitle: *x*\n---\nbody",
                         "extensionBlock(meta) 0+19 c=4+11 m=[0+4,15+3]"},
                    Case{"container then its inlines", ":::\n*a*\n:::\n",
                         "extensionBlock(box) 0+12 c=4+4 m=[0+4,8+3]\nitalic 4+3 c=5+1 m=[4+1,6+1]"},
                    Case{"unclosed container", ":::\nb", "extensionBlock(box) 0+5 c=4+1 m=[0+4]"},
                    Case{"table then cell inlines", "| a |\n|---|\n| *b* |\n",
                         "table 0+19 c=0+19 m=[]\nitalic 14+3 c=15+1 m=[14+1,16+1]"},
                    Case{"table rows ending in no-break spaces", QString("|a|\u00a0\n|-|\u00a0\n"),
                         "table 0+9 c=0+9 m=[]"},
                    Case{"row opened by a combined bar", QString("|\u0301a|\n|-|\n"), ""},
                    Case{"bold inside a link", "[**b**](u)",
                         "link 0+10 c=1+5 m=[0+1,6+1,7+1,9+1] d=8+1\nbold 1+5 c=3+1 m=[1+2,4+2]"},
                    Case{"code span", "`a`", "inlineCode 0+3 c=1+1 m=[0+1,2+1]"},
                    Case{"escape", "\\*", "backslashEscape 0+2 c=1+1 m=[0+1]"},
                    Case{"extension span", "==x==", "extensionSpan(mark) 0+5 c=2+1 m=[0+2,3+2]"},
                    Case{"no inlines in code", "```\n*a*\n```", "codeBlock 0+11 c=4+4 m=[0+4,8+3]"},
                    Case{"block tokens come before inline tokens", "> *a*\n> `b`",
                         "blockquote 0+5 c=2+3 m=[0+2]\nblockquote 6+5 c=8+3 m=[6+2]\nitalic 2+3 c=3+1 m=[2+1,4+1]\n"
                         "inlineCode 8+3 c=9+1 m=[8+1,10+1]"}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(Tokenizer, BlockTokensAreRelativeToTheBlock) {
  // The same block text in two places gives the same block tokens, moved.
  const QString text = "para\n\n# H\n";
  const MarkdownTokens tokens = test::fullTokens(text, tokenRegistry());
  ASSERT_EQ(tokens.size(), 1);
  // The heading starts after "para" and two line feeds, at 6, and its range leaves out the final
  // line feed. Tokenized alone, the same block starts at 0.
  EXPECT_EQ(tokens[0].range, platform::Range(6, 3));
  EXPECT_EQ(MarkdownTokenizer::blockTokens(BlockKind::heading(), u"# H\n", tokenRegistry())[0].range,
            platform::Range(0, 3));
}

// A long text's table made by runs on pool threads holds the blocks and
// tokens of the one-thread parse, whatever the runs' cuts.
TEST(Tokenizer, ALongTextTokenizedSideBySideEqualsTheOneThreadParse) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  QString text;
  for (const auto& [name, document] : test::corpusDocuments()) text += document + u'\n';
  // Without a corpus the text is generated. It must not stay empty, because the doubling loop
  // below would then never reach its target size.
  if (text.isEmpty()) {
    for (int i = 0; i < 20000; ++i)
      text +=
          QStringLiteral("# Part %1\n\nSome *text* with `code` and [a link](x).\n\n- one\n- two\n\n```\nfence\n```\n\n")
              .arg(i);
  }
  while (text.size() < 1'200'000) text += text;
  // Both tables are built from this one block list, so a difference can come only from how the
  // tables were made.
  const Blocks blocks = BlockParser::parse(text, registry);
  const BlockTokenTable side = MarkdownTokenizer::tableConcurrently(blocks, text, registry);
  const BlockTokenTable one(MarkdownTokenizer::parsedBlocks(blocks, text, registry, false));
  // A different block count ends the test here, before the two full lists are compared.
  ASSERT_EQ(side.blockCount(), one.blockCount());
  // The blocks of the table together account for every unit of the text.
  EXPECT_EQ(side.length(), text.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing two lists that cover more than a
  // million characters.
  EXPECT_TRUE(side.blocks() == one.blocks());
  EXPECT_TRUE(side.tokens() == one.tokens());
}

// Emphasis nested far deeper than a small stack allows to recurse, in a
// paragraph short enough to be parsed whole.
TEST(Tokenizer, DeepTreesGiveTokensInPreOrderOnASmallStack) {
  constexpr int pairs = 10000;
  // Each pair adds three units on either side, so the text has 6 * pairs units, here 60000.
  // Raising pairs past the limit would switch to piecewise parsing and no longer test one deep
  // tree.
  static_assert(6 * pairs <= InlineParser::piecewiseFrom);
  const QString text = QString("*a ").repeated(pairs) + QString(" a*").repeated(pairs);
  MarkdownTokens tokens;
  // QThread::create hands ownership to the caller, so the pointer deletes the thread at the end of
  // the test.
  std::unique_ptr<QThread> thread(QThread::create(
      [&] { tokens = MarkdownTokenizer::blockTokens(BlockKind::paragraph(), text, ExtensionRegistry::empty()); }));
  // The stack size takes effect only if set before start(). The wait() is needed before tokens is
  // read, and because the lambda refers to locals of this function.
  thread->setStackSize(256 * 1024);
  thread->start();
  thread->wait();
  ASSERT_EQ(tokens.size(), pairs);
  // Outermost, second and innermost are checked. Each level moves in by three units at both ends:
  // i = 1 gives 3+59994, and i = 9999 gives 29997+6, the inner "*a  a*".
  for (qsizetype i : {qsizetype(0), qsizetype(1), qsizetype(pairs - 1)}) {
    EXPECT_EQ(tokens[i].kind, MarkdownTokenKind::italic());
    EXPECT_EQ(tokens[i].range, platform::Range(3 * i, text.size() - 6 * i)) << i;
  }
}

}  // namespace
}  // namespace nv
