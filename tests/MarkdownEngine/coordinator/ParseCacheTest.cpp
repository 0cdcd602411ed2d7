// SPDX-License-Identifier: GPL-3.0-or-later
// The parse cache: one parse per text state (a moved generation with the
// same length compares the content), the token lists by kind, and the memo
// of active token indices.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"

namespace nv {
namespace {

using platform::Range;

// These tests drive one coordinator through `parseDocument` and look at what it keeps between
// calls. A result is a shared pointer, so comparing two results tells a cache hit (the same
// object) from a new parse, and the version counter tells how many parses ran. Some tests move
// `parseGeneration` by hand to stand for an edit. The filing test instead plants tokens in the
// parse state first, so that kinds, order and positions are exact and do not depend on the
// tokenizer. The memo test builds on a parsed document, whose version is part of the memo's key.
class ParseCacheTest : public ::testing::Test {
 protected:
  // Declared before the coordinator, which is bound to both values: members are destroyed in
  // reverse order, so the bindings stay valid until it is gone.
  QString hostText;
  bool wikiLinkActive = false;
  NativeTextViewCoordinator coordinator{
      Binding<QString>::to(hostText), QStringLiteral("Body"), 14, Binding<bool>::to(wikiLinkActive), nullptr, nullptr};

  // Makes the parse state hold `tokens` for `text`, as if the tokenizer had produced them.
  void seedTokens(const QString& text, const TokenList& tokens) {
    // The fingerprint has to be that of the coordinator's own registry, so that the stored state
    // counts as made with the extensions it parses with.
    coordinator.parseState->store(
        {text, BlockList(), MarkdownTokens(tokens), true, coordinator.cachedExtensionRegistry.fingerprint()});
  }
};

// Both ranges get the same span, as the tests look only at kind, position and order.
MarkdownToken parseCacheToken(MarkdownTokenKind kind, qsizetype location, qsizetype length) {
  return {std::move(kind), Range(location, length), Range(location, length), {}, std::nullopt};
}

TEST_F(ParseCacheTest, EmptyTextParsesToEmptyListsAndIsAHitTheSecondTime) {
  const auto first = coordinator.parseDocument(QString(), std::nullopt);
  EXPECT_TRUE(first->tokens.isEmpty());
  EXPECT_TRUE(first->codeTokens.isEmpty());
  EXPECT_TRUE(first->highlightTokens.isEmpty());
  EXPECT_TRUE(first->classified.table.empty());
  // The occurrences object exists even when the text has no table, so readers need no null check.
  ASSERT_NE(first->classified.tableOccurrences, nullptr);
  EXPECT_EQ(first->version, coordinator.parsedDocumentVersion);
  EXPECT_EQ(coordinator.parseDocument(QString(), std::nullopt), first);
  EXPECT_EQ(coordinator.parsedDocumentVersion, first->version);
}

TEST_F(ParseCacheTest, ReusesTheParseUntilTheContentChanges) {
  const QString text = QStringLiteral("# Title\n\nSome *text*.\n");
  const auto first = coordinator.parseDocument(text);
  // Copied now, so that the last check can tell whether later parses wrote into the first result.
  const quint64 firstVersion = first->version;
  EXPECT_FALSE(first->tokens.isEmpty());
  EXPECT_EQ(coordinator.cachedParsedLength, text.size());

  // A hit never reaches the tokenizer: an emptied parse state stays empty.
  coordinator.parseState->invalidate();
  EXPECT_EQ(coordinator.parseDocument(text), first);
  EXPECT_FALSE(coordinator.parseState->snapshot().valid);

  // A moved generation over the same content (a fresh copy of it) is a hit too.
  ++coordinator.parseGeneration;
  // The copy has its own buffer, so this hit rests on equal characters and not on shared string
  // data.
  EXPECT_EQ(coordinator.parseDocument(QString(text.data(), text.size()), std::nullopt), first);
  // The hit brings the cached generation up to date.
  EXPECT_EQ(coordinator.cachedParseGeneration, coordinator.parseGeneration);

  // Same length, one unit replaced, generation moved: parsed again.
  QString replaced = text;
  // Index 2 is the "T" of "# Title". The length stays at 22, so only a comparison of the content
  // can notice the change.
  replaced[2] = u'X';
  ++coordinator.parseGeneration;
  const auto second = coordinator.parseDocument(replaced);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->version, first->version + 1);
  EXPECT_EQ(coordinator.cachedParsedText, replaced);

  // Another length is parsed again even when the generation did not move.
  const auto third = coordinator.parseDocument(replaced + u'!');
  EXPECT_EQ(third->version, second->version + 1);
  // Callers may keep a replaced parse.
  EXPECT_EQ(first->version, firstVersion);
}

TEST_F(ParseCacheTest, FilesTokensByKindAndSortsHighlights) {
  // Plain x's hold no markup, so the ten tokens found below can only be the planted ones.
  const QString text(40, u'x');
  seedTokens(text, {
                       parseCacheToken(MarkdownTokenKind::extensionSpan(QStringLiteral("highlight.red")), 20, 4),
                       parseCacheToken(MarkdownTokenKind::extensionSpan(QStringLiteral("highlight")), 2, 4),
                       parseCacheToken(MarkdownTokenKind::extensionSpan(QStringLiteral("highlight.pink")), 8, 4),
                       parseCacheToken(MarkdownTokenKind::extensionSpan(QStringLiteral("highlighter")), 12, 2),
                       parseCacheToken(MarkdownTokenKind::imageLink(), 14, 2),
                       parseCacheToken(MarkdownTokenKind::inlineCode(), 16, 2),
                       parseCacheToken(MarkdownTokenKind::codeBlock(), 24, 4),
                       parseCacheToken(MarkdownTokenKind::table(), 28, 4),
                       parseCacheToken(MarkdownTokenKind::inlineLatex(), 32, 2),
                       parseCacheToken(MarkdownTokenKind::wikiLink(), 36, 2),
                   });
  const auto parsed = coordinator.parseDocument(text);
  ASSERT_EQ(parsed->tokens.size(), 10);

  // Of the four extension spans only "highlight" and "highlight.red" are filed: sharing the
  // prefix, as "highlight.pink" and "highlighter" do, is not enough.
  ASSERT_EQ(parsed->highlightTokens.size(), 2);
  // The token at 20 was planted before the one at 2, so the list is ordered by location and not by
  // token order.
  EXPECT_EQ(parsed->highlightTokens[0].range.location, 2);
  EXPECT_EQ(parsed->highlightTokens[1].range.location, 20);

  ASSERT_EQ(parsed->classified.imageLink.size(), 1u);
  // `first` is the index in `parsed->tokens`: the image link was planted fifth, hence 4.
  EXPECT_EQ(parsed->classified.imageLink[0].first, 4);
  EXPECT_TRUE(parsed->imageEmbedTokens.isEmpty());

  // Inline code and code blocks share this list, while the block lists below hold the code block
  // alone, with its index 6.
  ASSERT_EQ(parsed->codeTokens.size(), 2);
  EXPECT_EQ(parsed->codeTokens[0].kind, MarkdownTokenKind::inlineCode());
  ASSERT_EQ(parsed->codeBlockTokensWithIndices.size(), 1);
  EXPECT_EQ(parsed->codeBlockTokensWithIndices.indexAt(0), 6);
  EXPECT_EQ(parsed->classified.code, parsed->codeTokens);
  ASSERT_EQ(parsed->classified.codeBlock.size(), 1u);
  EXPECT_EQ(parsed->classified.codeBlock[0].first, 6);
  EXPECT_EQ(parsed->classified.codeBlock[0].second, parsed->codeBlockTokensWithIndices[0]);

  ASSERT_EQ(parsed->classified.table.size(), 1u);
  EXPECT_EQ(parsed->classified.table[0].first, 7);
  EXPECT_EQ(parsed->tableTokens.size(), 1);
  ASSERT_EQ(parsed->classified.inlineLatex.size(), 1u);
  EXPECT_EQ(parsed->classified.inlineLatex[0].first, 8);
  EXPECT_EQ(parsed->latexTokens.size(), 1);
  EXPECT_EQ(parsed->wikiLinkTokens.size(), 1);
}

TEST_F(ParseCacheTest, ActiveTokenMemoIsKeyedByVersionSelectionAndSuppression) {
  const QString text = QStringLiteral("Some **bold** words\n");
  const auto parsed = coordinator.parseDocument(text);
  const Range caret(8, 0);
  // The caret at 8 stands between "b" and "o" of the bold word. The expected set comes straight
  // from the tokenizer, without the memo.
  const std::set<qsizetype> expected =
      MarkdownTokenizer::activeTokenIndices(caret, parsed->tokens, parsed->blocks, text, false);
  // With an empty set here, the empty results below would prove nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(coordinator.memoizedActiveTokenIndices(*parsed, caret, text, false), expected);
  EXPECT_EQ(coordinator.activeTokenMemo->version, parsed->version);

  // Only the suppressed flag changes (the view became read-only): computed again.
  EXPECT_TRUE(coordinator.memoizedActiveTokenIndices(*parsed, caret, text, true).empty());
  EXPECT_TRUE(coordinator.activeTokenMemo->suppressed);
  EXPECT_TRUE(coordinator.memoizedActiveTokenIndices(*parsed, Range(0, 0), text, false).empty());
  // Back to the first key after two empty answers: a memo that ignored the flag or the selection
  // would return the empty set.
  EXPECT_EQ(coordinator.memoizedActiveTokenIndices(*parsed, caret, text, false), expected);
}

}  // namespace
}  // namespace nv
