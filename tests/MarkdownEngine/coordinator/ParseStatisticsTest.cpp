// SPDX-License-Identifier: GPL-3.0-or-later
// The counts of a whole document: those of the text the reader sees.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/FindText.h"
#include "MarkdownEngine/coordinator/ParseStatistics.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/ApplicationRegistry.h"
#include "tests/support/Corpus.h"

namespace nv {
namespace {

// Counted block by block, a document gives what counting the visible text
// made whole gives: markup between two pieces of a word keeps one word.
TEST(ParseStatistics, ADocumentCountsAsItsVisibleText) {
  std::vector<QString> texts = {
      QStringLiteral("**bold**text and *more*\n\n# Title\n\n> quoted `code`\n"),
      QStringLiteral("a**b**c\n\n| x | y |\n| - | - |\n| 1 | 2 |\n\n```js\nlet a = 1;\n```\n"),
      QStringLiteral("[link](http://x) ![image](y.png) $x^2$\n\n$$\ny\n$$\n"),
      QString(),
  };
  for (const auto& [name, document] : test::corpusDocuments()) texts.push_back(document);
  const ExtensionRegistry& registry = test::applicationRegistry();
  for (const QString& text : texts) {
    const MarkdownTokens tokens = MarkdownTokenizer::tokens(text, registry);
    const QString visible = NativeTextViewCoordinator::FindText::make(text, hiddenMarkupRanges(tokens)).text;
    EXPECT_EQ(parsestatistics::countDocument(text, tokens),
              countTextStatistics(visible, {platform::Range(0, visible.size())}, false))
        << text.left(80).toStdString();
  }
}

// Counted again after an edit, a document takes the counts of the blocks
// the edit left alone from the count before (a mark put on one far block
// stays) and counts the others, a same-length change included.
TEST(ParseStatistics, AnEditedDocumentIsCountedAgainInTheChangedBlocksOnly) {
  struct Case {
    const char* name;
    QString find;  // the edit's place: the first occurrence
    qsizetype removed;
    QString inserted;
  };
  const Case cases[] = {
      {"a word typed", QStringLiteral("Paragraph 300 "), 0, QStringLiteral("new ")},
      {"a letter made a space", QStringLiteral("graph 200 "), 1, QStringLiteral(" ")},
      {"two paragraphs joined", QStringLiteral(".\n\nParagraph 101 "), 3, QString()},
      {"an emphasis typed", QStringLiteral("Paragraph 250 "), 0, QStringLiteral("*x* ")},
      {"typed at the end", QStringLiteral("Paragraph 599 with **bold** words.\n\n"), 0, QStringLiteral("end")},
  };
  const ExtensionRegistry& registry = test::applicationRegistry();
  QString original;
  for (int i = 0; i < 600; ++i) original += QStringLiteral("Paragraph %1 with **bold** words.\n\n").arg(i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentParseState state;
    const MarkdownTokens tokens = MarkdownTokenizer::update(state, original, std::nullopt, registry);
    const auto counts = parsestatistics::countDocumentBlocks(original, tokens, nullptr);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->total, parsestatistics::countDocument(original, tokens));
    auto marked = std::make_shared<parsestatistics::DocumentCounts>(*counts);
    marked->pieces.front().stats.characters += 1000;

    ASSERT_GE(original.indexOf(c.find), 0);
    const qsizetype at = original.indexOf(c.find) + (c.removed > 0 ? 0 : c.find.size());
    QString edited = original;
    edited.replace(at, c.removed, c.inserted);
    const TextEdit edit{platform::Range(at, c.inserted.size()), c.inserted.size() - c.removed};
    const MarkdownTokens editedTokens = MarkdownTokenizer::update(state, edited, edit, registry);
    const auto again = parsestatistics::countDocumentBlocks(edited, editedTokens, marked.get());
    ASSERT_TRUE(again);
    const MarkdownTextStatistics whole = parsestatistics::countDocument(edited, editedTokens);
    EXPECT_NE(whole, counts->total);
    EXPECT_EQ(again->total.words, whole.words);
    EXPECT_EQ(again->total.characters, whole.characters + 1000);
  }
}

}  // namespace
}  // namespace nv
