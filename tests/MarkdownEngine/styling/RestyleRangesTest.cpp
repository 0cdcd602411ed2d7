// SPDX-License-Identifier: GPL-3.0-or-later
// The incremental restyle in a shown text view: what it resets, where it
// writes, and in how many editing batches.
#include <gtest/gtest.h>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::AttributeDict;
using platform::AttrKey;
using platform::Range;

// Puts twenty paragraphs, each followed by an empty line, into a shown text view and marks them
// all with a kern of 5. The same font, style and configuration feed both restyle() and base(), so
// what a test expects is built from the values the restyle was given.
class RestyleRanges : public platform::testing::TextViewTest {
 protected:
  void SetUp() override {
    TextViewTest::SetUp();
    QString text;
    for (int i = 0; i < 20; ++i) text += QStringLiteral("Paragraph %1 with words.\n\n").arg(i);
    setText(text);
    // Something no restyle would write, to see what is left alone.
    view->textStorage().addAttribute(AttrKey::kern, 5.0, Range(0, text.size()));
    // Connected only after the text and the kern are in place, so edits is still 0 when a test
    // body starts.
    QObject::connect(&view->textStorage(), &platform::TextStorage::didProcessEditing, [this] { ++edits; });
    std::tie(font, style) = baseParagraphStyle(u"DejaVu Sans", 15, configuration);
  }

  // Places the caret at 0 with an empty selection. A test that leaves out tokens and blocks leaves
  // the parsing to restyleRanges.
  std::vector<Range> restyle(const std::vector<Range>& ranges, const MarkdownTokens* tokens = nullptr,
                             const BlockList* blocks = nullptr, bool tablesOnly = false) {
    return restyleRanges(*view, nullptr, ranges, font, style, 0, Range(0, 0), {}, {}, tokens, nullptr, blocks,
                         configuration, std::nullopt, tablesOnly);
  }
  AttributeDict base() const { return baseAttributes(font, style, configuration.theme); }

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  QFont font;
  platform::ParagraphStyle style;
  int edits = 0;
};

TEST_F(RestyleRanges, NoRangeWithCharactersOnlyResetsTheTypingAttributes) {
  const auto before = characterAttributes();
  for (const std::vector<Range>& ranges :
       {std::vector<Range>{}, std::vector{Range(3, 0)}, std::vector{Range::notFound(), Range(9, 0)}}) {
    // Cleared on each round, so the base attributes found afterwards can only come from this call
    // and not from an earlier one.
    view->setTypingAttributes({});
    EXPECT_TRUE(restyle(ranges).empty());
    EXPECT_EQ(view->typingAttributes(), base());
  }
  EXPECT_EQ(edits, 0);
  EXPECT_EQ(characterAttributes(), before);
}

TEST_F(RestyleRanges, WritesOnlyInsideTheScopeInOneBatch) {
  const auto before = characterAttributes();
  // A paragraph with a one-digit number takes 25 units with its two line breaks, so the second one
  // starts at 25 and units 30 to 39 lie within its words.
  const Range scope(30, 10);  // inside the second paragraph
  // The repeated range and the empty one at 60 must not add a second batch.
  EXPECT_TRUE(restyle({scope, scope, Range(60, 0)}).empty());
  EXPECT_EQ(edits, 1);
  const auto after = characterAttributes();
  for (qsizetype i = 0; i < qsizetype(after.size()); ++i) {
    if (scope.contains(i))
      EXPECT_EQ(after[size_t(i)], base()) << i;
    else
      EXPECT_EQ(after[size_t(i)], before[size_t(i)]) << i;
  }
}

TEST_F(RestyleRanges, AGivenParseStylesAsParsingAnew) {
  const QString text = view->string();
  const std::vector<Range> scope{Range(0, 5), Range(100, 30)};
  restyle(scope);
  const auto parsed = characterAttributes();

  // Puts the kern back so that the second restyle has the same work to do as the first. Without
  // it, a restyle that ignored the given parse and wrote nothing would pass too.
  view->textStorage().addAttribute(AttrKey::kern, 5.0, Range(0, text.size()));
  const ExtensionRegistry registry(configuration.extensions,
                                   DirectiveRegistry(configuration.directives, configuration.directiveSettings));
  const MarkdownTokens tokens = MarkdownTokenizer::tokens(text, registry);
  const BlockList blocks(tokens.table());
  restyle(scope, &tokens, &blocks);
  EXPECT_EQ(characterAttributes(), parsed);
  EXPECT_EQ(edits, 3);  // two restyles and the kern between them
}

TEST_F(RestyleRanges, TablesOnlyWithoutTablesAnswersNoRanges) {
  // The empty answer does not mean that nothing ran: the call still makes its one editing batch.
  EXPECT_TRUE(restyle({Range(0, view->string().size())}, nullptr, nullptr, true).empty());
  EXPECT_EQ(edits, 1);
}

}  // namespace
}  // namespace nv
