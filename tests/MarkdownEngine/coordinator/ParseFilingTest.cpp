// SPDX-License-Identifier: GPL-3.0-or-later
// The token lists by kind of a parse that followed an edit, carried over
// from the previous parse, are those a parse from scratch files.
#include <gtest/gtest.h>

#include <random>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/Corpus.h"

namespace nv {
namespace {

using platform::Range;

// The highlights, plain and coloured, on.
void parseFilingConfigure(NativeTextViewCoordinator& coordinator) {
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  // The configuration holds its extensions by shared pointer, so each highlight is copied into an
  // object of its own.
  for (const HighlightExtension& highlight : HighlightExtension::all())
    configuration.extensions.push_back(std::make_shared<HighlightExtension>(highlight));
  coordinator.setConfiguration(configuration);
}

// Compares two ways to the same result: the fixture's coordinator lives through all edits of a
// test and can carry lists over, while `parseFresh` starts from a coordinator that has seen no
// text before.
class ParseFilingTest : public ::testing::Test {
 protected:
  QString hostText;
  bool wikiLinkActive = false;
  NativeTextViewCoordinator coordinator{
      Binding<QString>::to(hostText), QStringLiteral("Body"), 14, Binding<bool>::to(wikiLinkActive), nullptr, nullptr};

  // Both coordinators need the same extensions, or their tokens would differ for reasons other
  // than the edit.
  void SetUp() override { parseFilingConfigure(coordinator); }

  std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> parseFresh(const QString& text) {
    // Declared before `fresh` so that they outlive it. The returned parse is shared and stays
    // valid after all three are gone.
    QString freshHost;
    bool freshActive = false;
    NativeTextViewCoordinator fresh(Binding<QString>::to(freshHost), QStringLiteral("Body"), 14,
                                    Binding<bool>::to(freshActive), nullptr, nullptr);
    parseFilingConfigure(fresh);
    return fresh.parseDocument(text);
  }

  // Applies `replacement` over `range` and parses with the edit.
  std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> edit(QString& text, Range range,
                                                                        const QString& replacement) {
    // Changes the caller's string, so `text` is the current document for the next edit and for the
    // fresh parse compared with it.
    text.replace(range.location, range.length, replacement);
    // Marks the text as changed, since an edit may keep the length.
    ++coordinator.parseGeneration;
    // The range is given in the new text, with the change in length beside it: replacing 3 units
    // at 10 by "==" gives Range(10, 2) and -1.
    return coordinator.parseDocument(
        text, TextEdit{Range(range.location, replacement.size()), replacement.size() - range.length});
  }
};

void expectSameFiling(const NativeTextViewCoordinator::ParsedDocument& carried,
                      const NativeTextViewCoordinator::ParsedDocument& fresh, const QString& context) {
  SCOPED_TRACE(context.toStdString());
  // Checked first and fatally: the lists are filed from these tokens, so comparing them after a
  // mismatch would only add noise.
  ASSERT_EQ(carried.tokens.toList(), fresh.tokens.toList());
  EXPECT_EQ(carried.codeTokens, fresh.codeTokens);
  EXPECT_EQ(carried.latexTokens, fresh.latexTokens);
  EXPECT_EQ(carried.blockLatexTokens, fresh.blockLatexTokens);
  EXPECT_EQ(carried.wikiLinkTokens, fresh.wikiLinkTokens);
  EXPECT_EQ(carried.imageEmbedTokens, fresh.imageEmbedTokens);
  EXPECT_EQ(carried.tableTokens, fresh.tableTokens);
  EXPECT_EQ(carried.highlightTokens, fresh.highlightTokens);
  EXPECT_EQ(carried.codeBlockTokensWithIndices, fresh.codeBlockTokensWithIndices);
  // The classified lists pair tokens with their index in the whole token list, so an index not
  // moved along with an edit shows here even when the token itself is right.
  EXPECT_EQ(carried.classified.inlineLatex, fresh.classified.inlineLatex);
  EXPECT_EQ(carried.classified.blockLatex, fresh.classified.blockLatex);
  EXPECT_EQ(carried.classified.imageEmbed, fresh.classified.imageEmbed);
  EXPECT_EQ(carried.classified.imageLink, fresh.classified.imageLink);
  EXPECT_EQ(carried.classified.table, fresh.classified.table);
  EXPECT_EQ(carried.classified.code, fresh.classified.code);
  EXPECT_EQ(carried.classified.codeBlock, fresh.classified.codeBlock);
}

// Typed units that open, close or break the constructs filed by kind.
const QStringList& parseFilingInsertions() {
  // Halves such as "[[" or "$$" can pair with text far from the edit and change tokens there,
  // while "x" may do no more than shift what follows.
  static const QStringList insertions{"x",
                                      "`",
                                      "```\n",
                                      "\n",
                                      "\n\n",
                                      "$",
                                      "$$\n",
                                      "==",
                                      "==mark==",
                                      "[[",
                                      "]]",
                                      "|",
                                      "[[Page]]",
                                      "![[pic.png]]",
                                      "![alt](a.png)",
                                      "| a | b |\n| - | - |\n",
                                      "    ",
                                      "# "};
  return insertions;
}

TEST_F(ParseFilingTest, ListsAfterEditsMatchAFreshParse) {
  // Every kind filed, next to constructs that edits join and split.
  QString text = QStringLiteral(
                     "# Title\n\nSome `code` and $x$ and ==marked== text, [[Link]] and ![[embed.png]].\n\n"
                     "```js\nlet a = 1;\n```\n\n$$\ny = x^2\n$$\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n"
                     "![image](i.png) ==red") +
                 HighlightExtension::closingMarker(MarkdownHighlightColor::red) +
                 QStringLiteral(" ==one== ==two==\n\n- item `c`\n- item $z$\n");
  // Gives the first edit a previous parse to carry from.
  const auto first = coordinator.parseDocument(text);
  ASSERT_FALSE(first->codeTokens.isEmpty());
  // An empty list would match trivially, so the start text has to fill them.
  for (const TokenList* list : {&first->latexTokens, &first->blockLatexTokens, &first->wikiLinkTokens,
                                &first->imageEmbedTokens, &first->tableTokens, &first->highlightTokens})
    ASSERT_FALSE(list->isEmpty());
  ASSERT_FALSE(first->classified.imageLink.empty());
  // The fixed seed repeats the same edits on each run, so a step named in a failure can be reached
  // again.
  std::mt19937 random(7);
  const QStringList& insertions = parseFilingInsertions();
  for (int step = 0; step < 300; ++step) {
    // Both bounds are included, so an edit may also fall at the very end of the text.
    const qsizetype at = std::uniform_int_distribution<qsizetype>(0, text.size())(random);
    // Every third step only deletes, the others only insert. The count is cut to what is left: at
    // 97 of 100 units, a drawn 5 becomes 3.
    const qsizetype removed =
        step % 3 == 0 ? std::min<qsizetype>(text.size() - at, std::uniform_int_distribution<int>(1, 6)(random)) : 0;
    const QString inserted =
        step % 3 == 0 ? QString()
                      : insertions[std::uniform_int_distribution<qsizetype>(0, insertions.size() - 1)(random)];
    // The lists build on those of the step before, so a small slip in carrying would persist into
    // later steps.
    const auto carried = edit(text, Range(at, removed), inserted);
    expectSameFiling(*carried, *parseFresh(text), QStringLiteral("step %1 at %2").arg(step).arg(at));
    // A fatal check leaves only the helper, so the loop itself has to stop at the first step that
    // differs.
    if (HasFatalFailure() || HasFailure()) return;
  }
}

TEST_F(ParseFilingTest, AParseStillHeldKeepsItsListsWhenTheNextIsFiled) {
  QString text = QStringLiteral("Some `code` and $x$.\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nMore `code`.\n");
  coordinator.parseDocument(text);
  const QString before = text;
  // Keeps this result alive while the next parse is made from it.
  const auto held = edit(text, Range(5, 0), QStringLiteral("x"));
  // A code span at the front moves the later tokens by 4 units and raises their indices, so lists
  // shared with `held` and shifted in place would spoil it.
  const auto next = edit(text, Range(0, 0), QStringLiteral("`a` "));
  // `text` has taken both edits by now, so the text `held` was parsed from is built again with the
  // first edit alone.
  QString heldText = before;
  heldText.insert(5, u'x');
  expectSameFiling(*held, *parseFresh(heldText), QStringLiteral("held"));
  expectSameFiling(*next, *parseFresh(text), QStringLiteral("next"));
}

TEST_F(ParseFilingTest, CorpusEditsMatchAFreshParse) {
  std::mt19937 random(11);
  const QStringList& insertions = parseFilingInsertions();
  // Taken by value, since the edits below change the text.
  for (auto [name, text] : test::corpusDocuments()) {
    // Parsed without an edit, so the steps start from this document and not from the one before
    // it.
    coordinator.parseDocument(text);
    for (int step = 0; step < 12; ++step) {
      const qsizetype at = std::uniform_int_distribution<qsizetype>(0, text.size())(random);
      const QString inserted = insertions[std::uniform_int_distribution<qsizetype>(0, insertions.size() - 1)(random)];
      // Unlike the test above, steps 0, 4 and 8 delete up to 3 units and insert in the same edit.
      const qsizetype removed = step % 4 == 0 ? std::min<qsizetype>(text.size() - at, 3) : 0;
      const auto carried = edit(text, Range(at, removed), inserted);
      expectSameFiling(*carried, *parseFresh(text), name + QStringLiteral(" step %1").arg(step));
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace nv
