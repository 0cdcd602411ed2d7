// The counts of a whole document: those of the text the reader sees.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/FindText.h"
#include "MarkdownEngine/coordinator/ParseStatistics.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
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

}  // namespace
}  // namespace nv
