// SPDX-License-Identifier: GPL-3.0-or-later
// The parse-state update around code fences and display math, and on a text
// of many blocks: it stays incremental where it can and always equals a
// fresh parse.
#include <gtest/gtest.h>

#include <random>

#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/EditGenerators.h"
#include "tests/support/SyntaxFakes.h"
#include "tests/support/TokenTestSupport.h"

namespace nv {
namespace {

using test::describe;

const ExtensionRegistry& stateRegistry() { return test::blockRegistry(); }

QString paragraphs(int count, const QString& word) {
  QString text;
  for (int i = 0; i < count; ++i) text += QString("%1 %2 with *emphasis* and `code`.\n\n").arg(word).arg(i);
  return text;
}

QString codeBlock(int lines) {
  QString text = "```js\n";
  for (int i = 0; i < lines; ++i) text += QString("let value%1 = compute(%1);\n").arg(i);
  return text + "```\n\n";
}

struct EditOutcome {
  // The incremental table update answered (no full parse needed).
  bool incremental = false;
  qsizetype tokenized = -1;
  // Empty when the state equals a fresh parse.
  std::string fault;
};

// Brings `state` from `oldText` to `newText` and compares it with a fresh parse.
EditOutcome edit(DocumentParseState& state, const QString& oldText, const QString& newText) {
  EditOutcome outcome;
  const auto difference = commonPrefixAndSuffix(oldText, newText);
  if (!difference) return outcome;
  const auto direct =
      MarkdownTokenizer::updateTable(oldText, state.snapshot().tokens.table(), newText, *difference, stateRegistry());
  outcome.incremental = direct.has_value();
  if (direct) outcome.tokenized = direct->tokenizedCount;

  const TextEdit reported{platform::Range::fromBounds(difference->start, difference->newEnd), difference->delta};
  const MarkdownTokens tokens = MarkdownTokenizer::update(state, newText, reported, stateRegistry());
  const MarkdownTokens full = test::fullTokens(newText, stateRegistry());
  const auto snapshot = state.snapshot();
  if (snapshot.blocks != BlockParser::parse(newText, stateRegistry())) outcome.fault = "blocks differ";
  if (tokens != full || snapshot.tokens != full)
    outcome.fault = "tokens differ:\n" + describe(full) + "\nupdate:\n" + describe(tokens);
  if (direct && !(MarkdownTokens(direct->table) == full)) outcome.fault = "the table update differs";
  return outcome;
}

void parse(DocumentParseState& state, const QString& text) {
  MarkdownTokenizer::update(state, text, std::nullopt, stateRegistry());
}

TEST(ParseStateUpdate, EditInsideACodeBodyStretchesTheBlock) {
  const QString text = paragraphs(5, "Before") + codeBlock(30) + paragraphs(5, "After");
  DocumentParseState state;
  parse(state, text);
  QString edited = text;
  edited.insert(text.indexOf("compute(15)") + 3, "XYZ\nmore");
  const EditOutcome outcome = edit(state, text, edited);
  EXPECT_EQ(outcome.fault, "");
  EXPECT_TRUE(outcome.incremental);
  EXPECT_EQ(outcome.tokenized, 0);
}

// Fences and math markers near the edit re-pair what follows; the update
// follows them for as far as they reach.
TEST(ParseStateUpdate, EditsNearFencesAndMathEqualAFreshParse) {
  const QString text = paragraphs(20, "Intro") + codeBlock(3) + paragraphs(3, "Middle") + codeBlock(4) +
                       "$$\nx^2\n$$\n\n" + paragraphs(3, "Between") + codeBlock(2) + paragraphs(20, "Outro");
  struct Case {
    const char* what;
    QString before;
    QString after;
    int occurrence;  // which occurrence of `before` changes
    bool incremental;
  };
  const std::vector<Case> cases = {
      {"breaking the first opening fence flips every later block", "```js\n", "``js\n", 0, true},
      {"breaking a closing fence", "```\n\nMiddle 0", "``\n\nMiddle 0", 0, true},
      {"typing next to an info string", "```js\nlet value0", "```jsx\nlet value0", 1, true},
      {"a math opener loses a dollar", "$$\nx^2", "$\nx^2", 0, true},
      {"a paragraph before a code block grows", "Middle 2 with", "Middle 2 grows with", 0, true},
  };
  for (const Case& c : cases) {
    DocumentParseState state;
    parse(state, text);
    QString edited = text;
    qsizetype at = -1;
    for (int i = 0; i <= c.occurrence; ++i) at = edited.indexOf(c.before, at + 1);
    ASSERT_GE(at, 0) << c.what;
    edited.replace(at, c.before.size(), c.after);
    const EditOutcome outcome = edit(state, text, edited);
    EXPECT_EQ(outcome.fault, "") << c.what;
    EXPECT_EQ(outcome.incremental, c.incremental) << c.what;
    // And back again.
    EXPECT_EQ(edit(state, edited, text).fault, "") << c.what << " (undone)";
  }
}

// The text's last fence line has no partner and stays in its paragraph; a
// fence typed far below gives it one, which only a full parse can see.
TEST(ParseStateUpdate, NewFenceBelowAnUnpartneredOneNeedsAFullParse) {
  const QString text = "Intro\n```\nloose fence above\n\n" + paragraphs(40, "Body");
  DocumentParseState state;
  parse(state, text);
  QString edited = text;
  edited.insert(text.indexOf("Body 30"), "```\n");
  const EditOutcome outcome = edit(state, text, edited);
  EXPECT_EQ(outcome.fault, "");
  EXPECT_FALSE(outcome.incremental);

  // The same with display math: "$$" below closes the opener above.
  const QString math = "Intro\n$$\nloose math above\n\n" + paragraphs(40, "Body");
  DocumentParseState mathState;
  parse(mathState, math);
  QString closed = math;
  closed.insert(math.indexOf("Body 30"), "$$\n");
  EXPECT_EQ(edit(mathState, math, closed).fault, "");
}

// Thousands of blocks, so the table spreads over many chunks and groups.
TEST(ParseStateUpdate, LargeDocumentUnderRandomEdits) {
  std::mt19937 rng(4242);
  QString text;
  while (text.size() < 300000) text += test::randomDocument(rng) + paragraphs(3, "Filler") + codeBlock(2);
  DocumentParseState state;
  parse(state, text);
  ASSERT_GT(state.snapshot().blocks.size(), 5000);
  int incremental = 0;
  for (int step = 0; step < 40; ++step) {
    const QString edited = test::randomEdit(text, rng);
    const EditOutcome outcome = edit(state, text, edited);
    ASSERT_EQ(outcome.fault, "") << "step " << step;
    incremental += outcome.incremental ? 1 : 0;
    text = edited;
  }
  EXPECT_GT(incremental, 20);
}

}  // namespace
}  // namespace nv
