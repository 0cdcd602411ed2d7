// SPDX-License-Identifier: GPL-3.0-or-later
// The parse state of one document: updates, invalidation and adoption.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/SyntaxFakes.h"
#include "tests/support/TokenTestSupport.h"

namespace nv {
namespace {

using test::describe;
using test::registryNamed;

// Passing std::nullopt means that no edit is reported, so update has to find out for itself what
// changed. The first call fills the state; the second finds the same text and registry and keeps
// what is there.
TEST(DocumentParseState, UpdateFillsTheStateAndSameTextLeavesItAlone) {
  const ExtensionRegistry registry = registryNamed("state-fill");
  DocumentParseState state;
  EXPECT_FALSE(state.snapshot().valid);
  const QString text = "# A\n\n==b== *c*\n";
  const MarkdownTokens first = MarkdownTokenizer::update(state, text, std::nullopt, registry);
  const auto filled = state.snapshot();
  EXPECT_TRUE(filled.valid);
  EXPECT_EQ(filled.fingerprint, registry.fingerprint());
  EXPECT_EQ(filled.blocks, BlockParser::parse(text, registry));
  EXPECT_EQ(describe(first), describe(test::fullTokens(text, registry)));

  const MarkdownTokens second = MarkdownTokenizer::update(state, text, std::nullopt, registry);
  // Sharing is checked instead of equality: a second parse would give equal tokens in a new list
  // and would pass a plain comparison.
  EXPECT_TRUE(second.isSharedWith(filled.tokens));
  EXPECT_TRUE(state.snapshot().tokens.isSharedWith(filled.tokens));
}

TEST(DocumentParseState, EditsThatDoNotFitFallBackToComparingTexts) {
  const ExtensionRegistry registry = registryNamed("state-edit");
  const QString oldText = "Para *one*.\n\nPara two.\n";
  QString newText = oldText;
  newText.insert(18, "**x**");  // inside "two"
  // A reported edit is a hint, given as a range in the new text and the change in length. The
  // insertion turns 23 units into 28, so (18, 5) with change 5 fits, while a change of 4 does not
  // add up and 18 + 50 runs past the end. Whatever the hint, the result must equal a fresh parse.
  const std::vector<TextEdit> edits = {
      {platform::Range(18, 5), 5},   // true
      {platform::Range(18, 5), 4},   // wrong change in length
      {platform::Range(18, 50), 5},  // beyond the text
      {platform::Range(-1, 5), 5},  {platform::Range::notFound(), 5},
  };
  for (const TextEdit& edit : edits) {
    // A new state for each edit, filled from the old text, keeps one case from handing its result
    // to the next.
    DocumentParseState state;
    MarkdownTokenizer::update(state, oldText, std::nullopt, registry);
    const MarkdownTokens tokens = MarkdownTokenizer::update(state, newText, edit, registry);
    EXPECT_EQ(describe(tokens), describe(test::fullTokens(newText, registry)))
        << edit.editedRange.location << "+" << edit.editedRange.length << " change " << edit.changeInLength;
    EXPECT_EQ(state.snapshot().blocks, BlockParser::parse(newText, registry));
  }
}

// The text stays the same and only the registry differs, so the shortcut for unchanged text must
// not apply. The fingerprint tells the two registries apart: "~~" is an extension span only under
// the second.
TEST(DocumentParseState, RegistryChangeParsesAfresh) {
  const ExtensionRegistry plain = registryNamed("state-plain");
  const ExtensionRegistry marked({test::inlineExtension("hl", "~~", "~~")}, DirectiveRegistry::empty());
  DocumentParseState state;
  const QString text = "a ~~b~~ c\n";
  MarkdownTokenizer::update(state, text, std::nullopt, plain);
  const MarkdownTokens tokens = MarkdownTokenizer::update(state, text, std::nullopt, marked);
  ASSERT_EQ(tokens.size(), 1);
  EXPECT_EQ(tokens[0].kind, MarkdownTokenKind::extensionSpan("hl"));
  EXPECT_EQ(state.snapshot().fingerprint, marked.fingerprint());
}

TEST(DocumentParseState, InvalidateEmptiesButKeepsTheFingerprint) {
  const ExtensionRegistry registry = registryNamed("state-invalidate");
  DocumentParseState state;
  MarkdownTokenizer::update(state, "*a*", std::nullopt, registry);
  state.invalidate();
  const auto snapshot = state.snapshot();
  EXPECT_FALSE(snapshot.valid);
  EXPECT_TRUE(snapshot.chars.isEmpty() && snapshot.blocks.isEmpty() && snapshot.tokens.isEmpty());
  EXPECT_EQ(snapshot.fingerprint, registry.fingerprint());
  // Text and fingerprint match the earlier call, yet the state must parse again; taking the
  // matching fingerprint as proof of a current parse would return the emptied token list.
  EXPECT_EQ(MarkdownTokenizer::update(state, "*a*", std::nullopt, registry).size(), 1);
}

TEST(DocumentParseState, AdoptTakesTheParseAndSeedsTheCaches) {
  const ExtensionRegistry registry = registryNamed("state-adopt");
  const QString text = "# Pre-parsed\n\n`code`\n";
  DocumentParseState background;
  MarkdownTokenizer::update(background, text, std::nullopt, registry);
  // Without this call the whole-text cache could still hold the list from the background update,
  // and the sharing check below would pass even if adopt did not seed the cache.
  MarkdownTokenizer::tokens(QString("something else"), registry);  // replaces the whole-text entry

  DocumentParseState editor;
  editor.adopt(background);
  EXPECT_EQ(editor.snapshot(), background.snapshot());
  // The whole-text cache now answers with the adopted list itself.
  EXPECT_TRUE(MarkdownTokenizer::tokens(text, registry).isSharedWith(background.snapshot().tokens));

  DocumentParseState empty;
  // Adopting a state that was never filled replaces the earlier parse as well, so the editor ends
  // up invalid instead of keeping stale tokens.
  editor.adopt(empty);
  EXPECT_FALSE(editor.snapshot().valid);
}

// A reader never sees the blocks or tokens of one text with another text.
TEST(DocumentParseState, ReadersSeeOneParseWhileAWorkerUpdates) {
  const ExtensionRegistry registry = registryNamed("state-threads");
  const QString a = "# One\n\n*a* text\n";
  const QString b = "# One\n\n**b** text and `c`\n\n> q\n";
  // The reference parses are made before the worker starts, so the loop below only compares.
  const Blocks blocksA = BlockParser::parse(a, registry);
  const Blocks blocksB = BlockParser::parse(b, registry);
  const MarkdownTokens tokensA = test::fullTokens(a, registry);
  const MarkdownTokens tokensB = test::fullTokens(b, registry);

  DocumentParseState state;
  // Filling the state before the thread starts matters: an empty snapshot would not match text a,
  // would be compared with the parse of b and would count as a mismatch.
  MarkdownTokenizer::update(state, a, std::nullopt, registry);
  std::atomic<bool> done = false;
  std::thread worker([&] {
    // The state starts with a, and i = 0 writes b, so every round changes the text and none ends
    // in the shortcut for unchanged text.
    for (int i = 0; i < 2000; ++i) MarkdownTokenizer::update(state, i % 2 ? a : b, std::nullopt, registry);
    done = true;
  });
  int mismatches = 0;
  while (!done) {
    // Text, blocks and tokens must come from one snapshot() call. With separate calls an update
    // could fall between them and pair the text of a with the blocks of b.
    const auto snapshot = state.snapshot();
    const bool isA = snapshot.chars == a;
    if (snapshot.blocks != (isA ? blocksA : blocksB) || snapshot.tokens != (isA ? tokensA : tokensB)) ++mismatches;
  }
  // The thread has to be joined before it goes out of scope, since destroying a joinable
  // std::thread ends the program.
  worker.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace nv
