// SPDX-License-Identifier: GPL-3.0-or-later
// Display numbers of ordered list items: counting on from the first written
// number, nesting, what breaks a count, and the count picked up from the
// lines above when only part of a list is restyled.
#include <gtest/gtest.h>

#include <algorithm>

#include "MarkdownEngine/styling/OrderedDisplayNumbers.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "tests/support/BuiltInTestSupport.h"

namespace nv {
namespace {

using platform::Range;

// The display numbers in marker order, for the blocks meeting `scope` (the whole text without one).
QList<qint64> shown(const QString& text, std::optional<Range> scope = std::nullopt) {
  std::optional<std::vector<Range>> ranges;
  if (scope) ranges = std::vector{*scope};
  const auto numbers = MarkdownASTStyler::orderedDisplayNumbers(
      buildBlockNodes(text, ranges, std::nullopt, test::builtInRegistry()), text);
  QList<qsizetype> markers = numbers.keys();
  std::sort(markers.begin(), markers.end());
  QList<qint64> result;
  for (qsizetype marker : markers) result.append(numbers.value(marker));
  return result;
}

TEST(OrderedDisplayNumbers, RunsCountOnFromTheirFirstWrittenNumber) {
  const struct {
    const char* text;
    QList<qint64> numbers;
  } cases[] = {
      {"1. a\n1. b\n1. c\n", {1, 2, 3}},
      {"3. a\n7. b\n", {3, 4}},
      {"1. a\n   1. b\n   1. c\n1. d\n", {1, 1, 2, 2}},
      {"1) a\n1) b\n", {1, 2}},
      {"1. a\n- b\n5. c\n", {1, 5}},            // a bullet ends the run at its indent
      {"1. a\n\n1. b\n\n\n1. c\n", {1, 2, 3}},  // blank lines do not
      {"1. a\n\nText between.\n\n4. b\n", {1, 4}},
      {"2. a\n# Heading\n2. b\n", {2, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(QString::fromUtf8(c.text)), c.numbers) << c.text;
}

TEST(OrderedDisplayNumbers, APartialRestyleCountsLikeAFullOne) {
  const QString text = QStringLiteral("Intro\n\n1. a\n   1. nested\n1. b\n\n1. c\n");
  const qsizetype third = text.indexOf(u"1. c");
  EXPECT_EQ(shown(text), (QList<qint64>{1, 1, 2, 3}));
  EXPECT_EQ(shown(text, Range(third + 3, 1)), QList<qint64>{3});
  // The nested run above is closed by the outer item after it.
  EXPECT_EQ(MarkdownASTStyler::numberingContext(third, text), (QHash<qsizetype, qint64>{{0, 3}}));
  // An item at the very start has nothing above it.
  EXPECT_EQ(shown(QStringLiteral("5. x\n"), Range(0, 1)), QList<qint64>{5});
  EXPECT_TRUE(MarkdownASTStyler::numberingContext(0, QStringLiteral("5. x\n")).isEmpty());
}

TEST(OrderedDisplayNumbers, CountsStopAtTheLargestInteger) {
  // Lines above a restyled item that would overflow end the count, so the
  // item shows its written number; one below the largest counts up to it.
  const struct {
    const char* above;
    qint64 number;
  } cases[] = {
      {"9223372036854775807. x\n", 1},
      {"99999999999999999999. x\n", 1},
      {"9223372036854775806. x\n", 9223372036854775807},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.above) + QStringLiteral("1. y\n");
    const qsizetype item = text.indexOf(u"1. y");
    EXPECT_EQ(shown(text, Range(item + 3, 1)), QList<qint64>{c.number}) << c.above;
  }
}

}  // namespace
}  // namespace nv
