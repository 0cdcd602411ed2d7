// SPDX-License-Identifier: GPL-3.0-or-later
// The paragraphs the coordinator restyles after an edit, a selection change
// or a change of a host service.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextUtil.h"

namespace nv {
namespace {

using platform::Range;
using Coordinator = NativeTextViewCoordinator;

// Pins down which paragraphs are handed back for restyling, given a text, its parsed tokens and an
// edit or a set of changed services. Most tests parse a small note through the fixture's
// coordinator and pass the result to the coordinator's static functions, comparing ranges written
// as location and length. A paragraph's range includes its line feed. The last test differs: it
// asks the coordinator itself, with a real text view, and depends on its cached parse and its
// deferred ranges.
class RestyleParagraphsTest : public ::testing::Test {
 protected:
  // The coordinator is bound to this string and the flag below, so both are declared before it:
  // they are built first and destroyed last.
  QString hostText;
  bool wikiLinkActive = false;
  Coordinator coordinator{
      Binding<QString>::to(hostText), QStringLiteral("Body"), 14, Binding<bool>::to(wikiLinkActive), nullptr, nullptr};

  std::shared_ptr<const Coordinator::ParsedDocument> parse(const QString& text) {
    return coordinator.parseDocument(text);
  }
  // Gives -1 when no token has the kind, so callers assert the index before using it.
  static qsizetype firstOfKind(const Coordinator::ParsedDocument& parsed, const MarkdownTokenKind& kind) {
    for (qsizetype i = 0; i < parsed.tokens.size(); ++i)
      if (parsed.tokens[i].kind == kind) return i;
    return -1;
  }
};

TEST_F(RestyleParagraphsTest, ParagraphRangesCoverTheRange) {
  const QString text = QStringLiteral("one\ntwo\nthree");
  struct Case {
    const char* name;
    QString text;
    Range range;
    QList<Range> expected;
  };
  // The paragraphs of `text` are (0, 4), (4, 4) and (8, 5), and its length is 13. Range (2, 7)
  // ends at 9, one character into "three", so it takes all three. Range (4, 4) ends at 8, exactly
  // where "three" starts, and does not take it. A location past the end, such as 40, falls back to
  // the last paragraph.
  const std::vector<Case> cases = {
      {"empty text", QString(), Range(0, 0), {}},
      {"not found", text, Range::notFound(), {}},
      {"caret", text, Range(5, 0), {Range(4, 4)}},
      {"at the end", text, Range(13, 0), {Range(8, 5)}},
      {"past the end", text, Range(40, 3), {Range(8, 5)}},
      {"across paragraphs", text, Range(2, 7), {Range(0, 4), Range(4, 4), Range(8, 5)}},
      {"one whole paragraph", text, Range(4, 4), {Range(4, 4)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Coordinator::paragraphRanges(c.text, c.range), c.expected) << c.name;
}

TEST_F(RestyleParagraphsTest, TableParagraphsNeedTheEditInsideTheTable) {
  const QString text = QStringLiteral("Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nAfter\n");
  const auto parsed = parse(text);
  ASSERT_EQ(parsed->classified.table.size(), 1u);
  const Range table = parsed->classified.table[0].second.range;
  const Range tableParagraphs = platform::textutil::paragraphRange(text, table);

  // A caret right at the table's start still counts as outside, while three characters in it is
  // inside. A range from 0 that covers just the table's first character is enough to bring the
  // whole table, but one over "Intro" alone is not.
  EXPECT_TRUE(Coordinator::tableParagraphs(Range(table.location, 0), *parsed, text).isEmpty());
  EXPECT_EQ(Coordinator::tableParagraphs(Range(table.location + 3, 0), *parsed, text), QList{tableParagraphs});
  EXPECT_EQ(Coordinator::tableParagraphs(Range(0, table.location + 1), *parsed, text), QList{tableParagraphs});
  EXPECT_TRUE(Coordinator::tableParagraphs(Range(0, 5), *parsed, text).isEmpty());
}

TEST_F(RestyleParagraphsTest, CodeBlockKeepsItsParagraphsWhileTheEditStaysInItsBody) {
  const QString text = QStringLiteral("Text\n```\ncode\n```\nEnd\n");
  const auto parsed = parse(text);
  const qsizetype block = firstOfKind(*parsed, MarkdownTokenKind::codeBlock());
  ASSERT_GE(block, 0);
  const MarkdownToken token = parsed->tokens[block];
  const QSet<qsizetype> both{block};

  // The block is active before and after, and one character inside its body changed, so its
  // paragraphs need no restyling.
  EXPECT_TRUE(Coordinator::activeTokenChangeParagraphs(text, parsed->tokens, both, both,
                                                       Range(token.contentRange.location + 1, 1), false)
                  .isEmpty());
  EXPECT_TRUE(Coordinator::activeTokenChangeParagraphs(text, parsed->tokens, both, both, Range(0, 0), true).isEmpty());

  // An edit reaching past the body: the block's paragraphs and its fence lines.
  const QList<Range> past = Coordinator::activeTokenChangeParagraphs(
      text, parsed->tokens, both, both, Range(token.contentRange.location, token.contentRange.length + 4), false);
  // The edit runs four characters beyond the body's end, so the block as a whole and each fence
  // line must be among the results.
  EXPECT_TRUE(past.contains(platform::textutil::paragraphRange(text, token.range)));
  for (const Range& fence : token.markerRanges)
    EXPECT_TRUE(past.contains(platform::textutil::paragraphRange(text, fence)));

  // Revealed only now (or out-of-range indices): taken, ignored.
  EXPECT_FALSE(Coordinator::activeTokenChangeParagraphs(text, parsed->tokens, {}, both, Range(0, 0), true).isEmpty());
  EXPECT_TRUE(Coordinator::activeTokenChangeParagraphs(text, parsed->tokens, {-1}, {999}, Range(0, 0), true).isEmpty());
}

TEST_F(RestyleParagraphsTest, ATokenInATableCellBringsTheWholeTable) {
  const QString text = QStringLiteral("| *a* | b |\n|---|---|\n| 1 | 2 |\n\nAfter\n");
  const auto parsed = parse(text);
  const qsizetype emphasis = firstOfKind(*parsed, MarkdownTokenKind::italic());
  ASSERT_GE(emphasis, 0);
  ASSERT_EQ(parsed->classified.table.size(), 1u);
  const Range table = platform::textutil::paragraphRange(text, parsed->classified.table[0].second.range);
  const QList<Range> result =
      Coordinator::activeTokenChangeParagraphs(text, parsed->tokens, {emphasis}, {}, Range(0, 0), true);
  EXPECT_TRUE(result.contains(table));
  // The token's own paragraph is listed beside the table: the first row has 11 characters and a
  // line feed, hence (0, 12).
  EXPECT_TRUE(result.contains(Range(0, 12)));
}

TEST_F(RestyleParagraphsTest, OnlyTheTableHoldingATokenIsBroughtAlong) {
  const QString text =
      QStringLiteral("Intro *x*\n\n| a | b |\n|---|---|\n| *1* | 2 |\n\n*after*\n\n| c |\n|---|\n| `d` |\n\nEnd *y*\n");
  const auto parsed = parse(text);
  ASSERT_EQ(parsed->classified.table.size(), 2u);
  std::vector<Range> tables;
  for (const IndexedToken& table : parsed->classified.table)
    tables.push_back(platform::textutil::paragraphRange(text, table.second.range));
  for (qsizetype i = 0; i < parsed->tokens.size(); ++i) {
    const MarkdownToken token = parsed->tokens[i];
    // Table tokens are left out because the question is which table the other tokens bring along.
    if (token.kind.tag() == MarkdownTokenKind::Tag::table) continue;
    const QList<Range> result =
        Coordinator::activeTokenChangeParagraphs(text, parsed->tokens, {i}, {}, Range(0, 0), true);
    // Checked both ways for each token: the table that holds it must be present and the other
    // absent. "*after*", between the two tables, must bring neither.
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const bool inside = parsed->classified.table[t].second.range.contains(token.range);
      EXPECT_EQ(result.contains(tables[t]), inside) << "token " << i << " at " << token.range.location;
    }
  }
}

TEST_F(RestyleParagraphsTest, ServiceDependentParagraphsSelectByServiceAndSkipDeferredText) {
  const QString text = QStringLiteral("```mermaid\ngraph\n```\n\n````mermaid\ngraph\n````\n\n![alt](a.png)\n");
  NativeTextView view;
  view.setString(text);

  EXPECT_TRUE(coordinator.serviceDependentParagraphs(false, false, false, &view).isEmpty());
  // Even a call that asks for no service parses the view's text and leaves the result in the
  // cache.
  ASSERT_NE(coordinator.cachedParsedDocument, nullptr);

  // Only the three-backtick fence reads as "mermaid".
  const QList<Range> diagrams = coordinator.serviceDependentParagraphs(false, false, true, &view);
  ASSERT_EQ(diagrams.size(), 1);
  EXPECT_EQ(diagrams[0].location, 0);

  const QList<Range> images = coordinator.serviceDependentParagraphs(true, false, false, &view);
  ASSERT_EQ(images.size(), 1);
  const Range imageParagraph = images[0];
  EXPECT_EQ(text.mid(imageParagraph.location, imageParagraph.length), QStringLiteral("![alt](a.png)\n"));

  // Wholly waiting for deferred styling: left out; partly waiting: kept.
  coordinator.deferredStyle.ranges = {Range(imageParagraph.location - 1, imageParagraph.length + 1)};
  // The deferred range starts one character before the image paragraph and ends where it ends, so
  // it covers all of it. The next one covers just two characters inside, and the paragraph comes
  // back whole.
  EXPECT_TRUE(coordinator.serviceDependentParagraphs(true, false, false, &view).isEmpty());
  coordinator.deferredStyle.ranges = {Range(imageParagraph.location + 1, 2)};
  EXPECT_EQ(coordinator.serviceDependentParagraphs(true, false, false, &view), images);
}

}  // namespace
}  // namespace nv
