// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/styling/RestyleScope.h"
#include "tests/support/LayoutTestSupport.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::NotFound;
using platform::Range;

// The order is that of first appearance, not of location: 5 comes before 1. In the second check
// both ranges give 1000004 under the formula below, so telling ranges apart by that number alone
// would lose one of them.
TEST(RestyleScope, UniqueRangesKeepFirstOccurrencesOfRangesWithCharacters) {
  EXPECT_EQ(uniqueRanges({Range(5, 3), Range(0, 0), Range(NotFound, 2), Range(5, 3), Range(1, 2), Range(5, 3)}),
            (std::vector<Range>{Range(5, 3), Range(1, 2)}));
  // Ranges whose location × 1000003 + length agree are still two ranges.
  EXPECT_EQ(uniqueRanges({Range(1, 1), Range(0, 1000004)}), (std::vector<Range>{Range(1, 1), Range(0, 1000004)}));
  EXPECT_TRUE(uniqueRanges({}).empty());
}

TEST(RestyleScope, ScopeBoundsSpanTheRangesWithCharacters) {
  using Span = std::pair<qsizetype, qsizetype>;
  // The answer is a start and an end, not a start and a length: the lowest start is 5 and the
  // highest end is 20 + 2 = 22, whatever the order of the ranges.
  EXPECT_EQ(MarkdownStyler::scopeBounds({Range(20, 2), Range(5, 3)}), Span(5, 22));
  // The empty range at 20 and the one at NotFound are passed over. Counting either would stretch
  // the span beyond 7 to 8.
  EXPECT_EQ(MarkdownStyler::scopeBounds({Range(20, 0), Range(NotFound, 4), Range(7, 1)}), Span(7, 8));
  // With no characters in scope there is no span at all, which a caller must tell apart from a
  // span that starts at 0.
  EXPECT_FALSE(MarkdownStyler::scopeBounds({}));
  EXPECT_FALSE(MarkdownStyler::scopeBounds({Range(3, 0)}));
}

TEST(RestyleScope, TokensOverlappingASpan) {
  const auto token = [](qsizetype start, qsizetype end) {
    return MarkdownToken{
        MarkdownTokenKind::bold(), Range::fromBounds(start, end), Range::fromBounds(start, end), {}, {}};
  };
  // The first number of each entry is deliberately unlike its place in this list (0, 3, 7 against
  // 0, 1, 2), so the checks below show which of the two is returned.
  const std::vector<IndexedToken> tokens{{0, token(0, 4)}, {3, token(6, 9)}, {7, token(12, 15)}};
  using Positions = std::pair<qsizetype, qsizetype>;
  // The pair is a half-open stretch of places in the list. For 5 to 12, the token 6 to 9 is in,
  // while the one starting at 12 only touches the end and stays out, which leaves place 1 alone.
  EXPECT_EQ(tokenIndicesOverlapping(tokens, 5, 12), Positions(1, 2));
  EXPECT_EQ(tokenIndicesOverlapping(tokens, 0, 100), Positions(0, 3));
  // The span 4 to 6 touches the end of the first token and the start of the second without sharing
  // a unit with either, so the stretch is empty and sits between them.
  EXPECT_EQ(tokenIndicesOverlapping(tokens, 4, 6), Positions(1, 1));
  EXPECT_EQ(tokenIndicesOverlapping({}, 0, 10), Positions(0, 0));
}

TEST(RestyleScope, SpellingStateIsWrittenOnlyWhereItIsNotZero) {
  platform::TextStorage storage(platform::AttributedString(QStringLiteral("abcdef")));
  int edits = 0;
  QObject::connect(&storage, &platform::TextStorage::didProcessEditing, [&] { ++edits; });
  // Only the number zero counts as already reset. The string "0" and a null pointer, passed where
  // no value is at hand, both lead to a write, hence three edits from the four calls.
  const QVariant zero(0), one(1), text(QStringLiteral("0"));
  resetSpellingState(&zero, Range(0, 2), storage);
  EXPECT_EQ(edits, 0);
  resetSpellingState(&one, Range(0, 2), storage);
  resetSpellingState(&text, Range(2, 2), storage);
  resetSpellingState(nullptr, Range(4, 2), storage);
  EXPECT_EQ(edits, 3);
  // Every unit reads 0 at the end, also the first two, which were never written: a missing
  // attribute reads as 0 through get<int>.
  for (qsizetype i = 0; i < 6; ++i) EXPECT_EQ(storage.attributesAt(i).get<int>(AttrKey::spellingState), 0);
}

TEST(RestyleScope, ClearingSpellingMarksOverManyRunsResetsEachOfThem) {
  // Runs with and without a mark alternate, so that each reset splits the runs being walked.
  QString text;
  for (int i = 0; i < 200; ++i) text += QStringLiteral("word ");
  platform::TextStorage storage{platform::AttributedString(text)};
  // The text has 1000 units in words of five, and every second word gets a mark: 0 to 5, 10 to 15
  // and so on.
  for (qsizetype at = 0; at < text.size(); at += 10) storage.addAttribute(AttrKey::spellingState, 1, Range(at, 5));
  // The font covers 3 to 403, so it begins and ends inside marked words. That cuts the marks at 0
  // and at 400 into two runs each, and both parts must be reset.
  storage.addAttribute(AttrKey::font, QVariant::fromValue(QFont(QStringLiteral("Mono"))), Range(3, 400));
  clearSpellingMarksInStorage({Range(0, text.size())}, storage);
  for (qsizetype i = 0; i < text.size(); ++i)
    ASSERT_EQ(storage.attributesAt(i).get<int>(AttrKey::spellingState), 0) << i;
}

TEST(LayoutBridge, ConvertsRangesInsideTheTextAndMeasuresTheirSegments) {
  // The text has 11 + 12 = 23 units, line breaks included, so 23 is the last valid location and
  // the second line starts at 11.
  platform::test::Stack stack(QStringLiteral("first line\nsecond line\n"));
  const LayoutBridge bridge(&stack.manager);
  EXPECT_EQ(bridge.textRange(Range(3, 4)), Range(3, 4));
  // An empty range at the very end is still inside the text, while 20 + 4 = 24 reaches one unit
  // too far and is refused whole instead of being cut.
  EXPECT_EQ(bridge.textRange(Range(23, 0)), Range(23, 0));
  EXPECT_FALSE(bridge.textRange(Range(20, 4)));
  EXPECT_FALSE(bridge.textRange(Range(-1, 2)));
  EXPECT_EQ(bridge.boundingRect(Range(20, 10)), QRectF());

  // Nothing laid out yet: no segment, the zero rectangle.
  EXPECT_EQ(bridge.boundingRect(Range(0, 5)), QRectF());
  // Segments exist only for text that has been laid out, so this has to come before any rectangle
  // is measured.
  stack.manager.ensureLayout(Range(0, 23));
  const QRectF first = bridge.boundingRect(Range(0, 5));
  const QRectF both = bridge.boundingRect(Range(3, 12));
  EXPECT_GT(first.width(), 0);
  EXPECT_EQ(both.top(), first.top());
  EXPECT_GT(both.bottom(), first.bottom() + 5);  // the union of the two lines' segments
  // The range 3 to 15 is cut at 11, where the second line starts. The rectangle of the whole must
  // be the union of those of its two parts.
  EXPECT_EQ(both, bridge.boundingRect(Range(3, 8)).united(bridge.boundingRect(Range(11, 4))));

  // Without a storage every range answers nothing.
  stack.manager.setTextStorage(nullptr);
  // The bridge keeps pointing at the manager, so it must notice on each call that the storage has
  // gone.
  EXPECT_FALSE(bridge.textRange(Range(0, 1)));
  EXPECT_EQ(bridge.boundingRect(Range(0, 1)), QRectF());
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

TEST(StylingContextAccessors, FindTokensOfTheirKindUnlessClassified) {
  const auto token = [](MarkdownTokenKind kind, qsizetype at) {
    return MarkdownToken{kind, Range(at, 2), Range(at, 2), {}, {}};
  };
  MarkdownStyler::StylingContext context;
  context.tokens =
      MarkdownTokens(TokenList{token(MarkdownTokenKind::codeBlock(), 0), token(MarkdownTokenKind::table(), 3),
                               token(MarkdownTokenKind::bold(), 6), token(MarkdownTokenKind::table(), 9)});
  const auto tables = context.indexedTables();
  ASSERT_EQ(tables.size(), 2u);
  // The number beside each token is its place in the full token list, not among the tables, so the
  // two tables come back as 1 and 3.
  EXPECT_EQ(tables[0].first, 1);
  EXPECT_EQ(tables[1].first, 3);
  EXPECT_EQ(tables[1].second.range, Range(9, 2));
  EXPECT_EQ(context.indexedCodeBlocks().size(), 1u);
  EXPECT_TRUE(context.indexedInlineLatex().empty());

  // The classified table carries a place and a range that the token list does not have, so the
  // answer shows which source was used.
  MarkdownStyler::ClassifiedStyleTokens classified;
  classified.table = {{7, token(MarkdownTokenKind::table(), 40)}};
  // The context holds only a pointer, so the classified tokens must stay alive for as long as the
  // accessors are called.
  context.classified = &classified;
  EXPECT_EQ(context.indexedTables(), classified.table);
  // Classified lists replace the token list entirely: the code block in the tokens is no longer
  // found, because the classified list for that kind is empty.
  EXPECT_TRUE(context.indexedCodeBlocks().empty());
}

}  // namespace
}  // namespace nv
