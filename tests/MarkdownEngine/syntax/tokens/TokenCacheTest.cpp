// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-text and per-block token caches and the incremental token update.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/SyntaxFakes.h"
#include "tests/support/TokenTestSupport.h"

namespace nv {
namespace {

using test::describe;
using test::registryNamed;

// These tests compare what MarkdownTokenizer answers from its stores with an uncached full
// tokenization, using describe() to turn both token lists into comparable text. The TokenCache
// tests ask for a text repeatedly, change it, fill the block store past its capacity, and call
// from eight threads at once. The TokenReparse tests go the incremental way: diff two texts, bring
// the blocks up to date, then hand the old tokens, new blocks and edit to retokenize, which may
// also decline. Each cache test builds a registry under its own name.
TEST(TokenCache, SameTextTwiceReturnsTheStoredList) {
  const ExtensionRegistry registry = registryNamed("same-text");
  const QString text = "# Title\n\nSome *text*.\n";
  const MarkdownTokens first = MarkdownTokenizer::tokens(text, registry);
  const MarkdownTokens second = MarkdownTokenizer::tokens(text, registry);
  EXPECT_TRUE(second.isSharedWith(first));
  EXPECT_EQ(describe(first), describe(test::fullTokens(text, registry)));
}

TEST(TokenCache, EditedTextEqualsFullTokenization) {
  const ExtensionRegistry registry = registryNamed("edited-text");
  QString text = "# Title\n\nSome *text* here.\n\n> quote `x`\n";
  MarkdownTokenizer::tokens(text, registry);
  text.insert(text.indexOf("here"), "**new** ");
  EXPECT_EQ(describe(MarkdownTokenizer::tokens(text, registry)), describe(test::fullTokens(text, registry)));
}

// The per-block key ignores the kind, so asking with another kind shows
// whether the first entry is still cached.
TEST(TokenCache, FirstInFirstOutEviction) {
  const ExtensionRegistry registry = registryNamed("eviction");
  const auto cachedAsParagraph = [&] {
    return MarkdownTokenizer::cachedBlockTokens(BlockKind::paragraph(), u"# Hello", registry).size() == 1;
  };
  // Tokenized as a heading this text gives one token, as a paragraph none. A paragraph lookup that
  // returns one token must therefore come from this first entry.
  ASSERT_EQ(MarkdownTokenizer::cachedBlockTokens(BlockKind::heading(), u"# Hello", registry).size(), 1);
  EXPECT_TRUE(cachedAsParagraph());
  // Starting at 1 adds capacity - 1 further texts, so together with "# Hello" the store is exactly
  // full and nothing has had to leave yet.
  for (int i = 1; i < MarkdownTokenizer::blockCacheCapacity; ++i) {
    MarkdownTokenizer::cachedBlockTokens(BlockKind::paragraph(), QString("block %1").arg(i), registry);
  }
  // This hit comes right before the overflowing insertion. It must not renew the entry's place; a
  // store that evicts the least recently used entry would keep "# Hello" and fail the last check.
  EXPECT_TRUE(cachedAsParagraph());
  MarkdownTokenizer::cachedBlockTokens(BlockKind::paragraph(), u"the 4097th text", registry);
  EXPECT_FALSE(cachedAsParagraph());
}

TEST(TokenCache, ConcurrentCallersAgree) {
  const ExtensionRegistry registry = registryNamed("threads");
  std::vector<QString> texts;
  for (int i = 0; i < 40; ++i) texts.push_back(QString("# H%1\n\n*a* `b` [c](d)\n\n> q%2\n").arg(i).arg(i % 7));
  std::vector<std::string> expected;
  for (const QString& text : texts) expected.push_back(describe(test::fullTokens(text, registry)));

  // One slot per thread, so the counts need no lock; they are read only after the joins.
  std::vector<int> faults(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
          // Each thread starts five texts further on, wrapping at 40: thread 7 starts at 35 and
          // reaches text 5 at i = 10. Different texts are thus asked for at the same time.
          const std::size_t k = (i + t * 5) % texts.size();
          if (describe(MarkdownTokenizer::tokens(texts[k], registry)) != expected[k]) ++faults[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
}

TEST(TokenReparse, KeystrokeRetokenizesOnlyNearbyBlocks) {
  const ExtensionRegistry& registry = test::blockRegistry();
  QString oldText;
  for (int i = 0; i < 50; ++i) oldText += QString("Paragraph %1 with *emphasis*.\n\n").arg(i);
  QString newText = oldText;
  // The insertion lands inside the word, giving "Parxagraph 25", so no block marker or blank line
  // is touched.
  const qsizetype at = newText.indexOf("Paragraph 25") + 3;
  newText.insert(at, "x");
  const Blocks oldBlocks = BlockParser::parse(oldText, registry);
  const auto edit = commonPrefixAndSuffix(oldText, newText);
  ASSERT_TRUE(edit);
  const auto blocks = BlockParser::reparse(oldText, oldBlocks, newText, *edit, registry);
  ASSERT_TRUE(blocks);
  const auto result = MarkdownTokenizer::retokenize(oldText, test::fullTokens(oldText, registry), newText,
                                                    blocks->blocks, *edit, registry);
  ASSERT_TRUE(result);
  // With 50 paragraphs in the text, a result that had redone the whole document would exceed this
  // bound.
  EXPECT_LE(result->retokenizedCount, 3);
  EXPECT_EQ(describe(result->tokens), describe(test::fullTokens(newText, registry)));
}

TEST(TokenReparse, GivesUpNearBlockMarkers) {
  const ExtensionRegistry& registry = test::blockRegistry();
  // The third backtick turns a plain line into an opening fence without a closing one, so the
  // later "b" becomes code too. An edit with such reach must be declined.
  const QString oldText = "a\n\n``\n\nb\n";
  const QString newText = "a\n\n```\n\nb\n";
  const auto edit = commonPrefixAndSuffix(oldText, newText);
  EXPECT_FALSE(MarkdownTokenizer::retokenize(oldText, test::fullTokens(oldText, registry), newText,
                                             BlockParser::parse(newText, registry), *edit, registry));
}

}  // namespace
}  // namespace nv
