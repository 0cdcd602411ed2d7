// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's update path against full tokenization under many random
// edits: after every edit the state must hold exactly the blocks and tokens
// of a fresh parse of the new text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <random>

#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/Corpus.h"
#include "tests/support/EditGenerators.h"
#include "tests/support/SyntaxFakes.h"
#include "tests/support/TokenTestSupport.h"

namespace nv {
namespace {

using test::describe;
using test::excerpt;

// The block registry with an inline "==" span.
const ExtensionRegistry& updateRegistry() {
  static const ExtensionRegistry registry(
      {test::blockExtension("meta", "---", true), test::blockExtension("box", ":::"),
       test::inlineExtension("mark", "==", "==")},
      DirectiveRegistry::empty());
  return registry;
}

// Lines rich in inline constructs, some spanning lines.
const std::vector<QString>& inlinePieces() {
  static const std::vector<QString> pieces = {
      "Some **bold** and *it* and ***both***.\n",
      "A `code` span, \\* escape, ==mark== here.\n",
      "[a link](dest) and ![img](src) and [[Wiki|id]] and ![[embed.png]]\n",
      "Math $x^2$ inline.\n",
      "> quoted *emphasis* line\n",
      "- item with `code`\n",
      "| *a* | [b](c) |\n|---|---|\n| `d` | $e$ |\n",
      "[link across\nlines](x)\n",
      "`code across\nlines`\n",
      "unpaired ** and ` and [ here\n",
  };
  return pieces;
}

// Most entries are one half of a delimiter pair, so a single insertion can open, close or break a
// construct that reaches well beyond the edit. The line feed, "| " and "> " can change the block
// structure as well.
const std::vector<QString>& inlineInsertions() {
  static const std::vector<QString> texts = {"*",  "**", "_",  "`",  "[", "]", "](", ")",  "$", "\\",
                                             "==", "[[", "]]", "![", "x", " ", "\n", "| ", "> "};
  return texts;
}

QString randomTokenDocument(std::mt19937& rng) {
  QString text = test::randomDocument(rng);
  const int count = std::uniform_int_distribution<int>(2, 10)(rng);
  const auto& pieces = inlinePieces();
  for (int i = 0; i < count; ++i) {
    // The size is read anew each round, so a later piece can land inside an earlier one that spans
    // lines and split it. The walk back puts the piece at a line start: in "ab\ncd", offset 5
    // becomes 3.
    qsizetype at = std::uniform_int_distribution<qsizetype>(0, text.size())(rng);
    while (at > 0 && !platform::textutil::isLineTerminator(text[at - 1].unicode())) --at;
    text.insert(at, pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)]);
  }
  return text;
}

// Half of the edits come from the general generator, the other half aim at inline delimiters.
QString randomTokenEdit(const QString& text, std::mt19937& rng) {
  if (std::bernoulli_distribution(0.5)(rng)) return test::randomEdit(text, rng);
  QString edited = text;
  const qsizetype at = std::uniform_int_distribution<qsizetype>(0, text.size())(rng);
  // QString::remove stops at the end of the text, and removing from at onward leaves at a valid
  // insertion point: in "abcd" with at = 3, a removal of 3 takes only the "d".
  if (std::bernoulli_distribution(0.3)(rng)) edited.remove(at, std::uniform_int_distribution<qsizetype>(1, 3)(rng));
  const auto& texts = inlineInsertions();
  edited.insert(at, texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(rng)]);
  return edited;
}

// Tallies shared by all sessions of a test. An edit that leaves the text unchanged counts in
// neither.
struct Outcome {
  int retokenized = 0;
  int gaveUp = 0;
};

// The incremental token path alone, from the true blocks: when it answers it
// must equal the full tokenization.
bool retokenizeAgrees(const QString& oldText, const MarkdownTokens& oldTokens, const QString& newText,
                      const MarkdownTokens& full, Outcome& outcome) {
  const auto difference = commonPrefixAndSuffix(oldText, newText);
  if (!difference) return true;
  // The blocks come from a fresh parse, so a difference found here cannot stem from incremental
  // block parsing.
  const auto result = MarkdownTokenizer::retokenize(
      oldText, oldTokens, newText, BlockParser::parse(newText, updateRegistry()), *difference, updateRegistry());
  // Declining is a permitted answer, so it is counted rather than failed. The tests check the
  // tallies at the end.
  if (!result) {
    ++outcome.gaveUp;
    return true;
  }
  ++outcome.retokenized;
  return result->tokens == full;
}

// The edit as the text storage would report it; now and then a wrong one or none.
std::optional<TextEdit> reportedEdit(const QString& oldText, const QString& newText, std::mt19937& rng) {
  const auto difference = commonPrefixAndSuffix(oldText, newText);
  if (!difference) return std::nullopt;
  // The range is in offsets of the new text and the delta is the change in length: "ab" to "axb"
  // gives range 1+1 and delta 1.
  TextEdit edit{platform::Range::fromBounds(difference->start, difference->newEnd), difference->delta};
  // One edit in ten goes unreported, one has a wrong delta and one a range too long for the new
  // text; the other seven are true. The update must give the right result for all of them.
  const int choice = std::uniform_int_distribution<int>(0, 9)(rng);
  if (choice == 0) return std::nullopt;
  if (choice == 1) edit.changeInLength += 1;  // lies about the lengths
  if (choice == 2) edit.editedRange.length = newText.size() + 1;
  return edit;
}

// Runs a chain of edits over one state, so whatever an update leaves behind is the start of the
// next. Returns an empty string on success and otherwise a description of the first difference.
std::string editSession(QString text, int edits, std::mt19937& rng, Outcome& outcome) {
  DocumentParseState state;
  MarkdownTokenizer::update(state, text, std::nullopt, updateRegistry());
  for (int i = 0; i < edits; ++i) {
    const QString edited = randomTokenEdit(text, rng);
    // The tokens must be taken before the update replaces them, because retokenizeAgrees needs the
    // list that belongs to the old text.
    const MarkdownTokens oldTokens = state.snapshot().tokens;
    const MarkdownTokens tokens =
        MarkdownTokenizer::update(state, edited, reportedEdit(text, edited, rng), updateRegistry());
    const MarkdownTokens full = test::fullTokens(edited, updateRegistry());
    const auto snapshot = state.snapshot();
    // Both the returned list and the stored state are checked. The retokenize comparison comes
    // last and is skipped once an earlier check fails, so the tallies cover only steps that passed
    // those.
    if (tokens != full || snapshot.tokens != full || snapshot.blocks != BlockParser::parse(edited, updateRegistry()) ||
        !retokenizeAgrees(text, oldTokens, edited, full, outcome)) {
      const auto difference = commonPrefixAndSuffix(text, edited);
      const qsizetype at = difference ? difference->start : 0;
      // If the two lists printed here are equal, the difference lies in the stored tokens or
      // blocks, or in the direct retokenize call.
      return "update differs from full tokenization\n old: \"" + excerpt(text, at).toStdString() + "\"\n new: \"" +
             excerpt(edited, at).toStdString() + "\"\n full:\n" + describe(full) + "\n update:\n" + describe(tokens);
    }
    text = edited;
  }
  return {};
}

TEST(TokenUpdateDifferential, SyntheticDocuments) {
  // The fixed seed makes a failing run repeatable. All documents draw from this one generator, so
  // adding or removing a draw anywhere changes every later document and edit.
  std::mt19937 rng(1213);
  Outcome outcome;
  for (int document = 0; document < 200; ++document) {
    const auto fault = editSession(randomTokenDocument(rng), 50, rng, outcome);
    // The session ends at its first difference and the assertion ends the test, so the message
    // describes the earliest failure of the 200 times 50 edits.
    ASSERT_EQ(fault, "") << "document " << document;
  }
  // Most edits stay incremental; a run that always gave up would prove nothing.
  EXPECT_GT(outcome.retokenized, outcome.gaveUp / 4)
      << outcome.retokenized << " retokenized, " << outcome.gaveUp << " gave up";
}

TEST(TokenUpdateDifferential, CorpusDocuments) {
  const auto documents = test::corpusDocuments();
  if (documents.empty()) GTEST_SKIP() << "no corpus";

  std::mt19937 rng(409);
  Outcome outcome;
  for (const auto& [name, text] : documents) {
    // The session takes the text by value, so its edits never reach the corpus entry.
    const auto fault = editSession(text, 30, rng, outcome);
    ASSERT_EQ(fault, "") << name.toStdString();
  }
  // Without this check the test would also pass if every incremental attempt were declined.
  EXPECT_GT(outcome.retokenized, 0);
}

}  // namespace
}  // namespace nv
