// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
using platform::Range;

namespace {

using TokenLookupTest = nv::test::FormatCoordinatorTest;

std::optional<Range> tokenLookupRange(const std::optional<MarkdownToken>& token) {
  if (!token) return std::nullopt;
  return token->range;
}

}  // namespace

TEST_F(TokenLookupTest, EmphasisTokenHoldingTheRange) {
  struct Case {
    QString text;
    Range range;
    std::optional<Range> bold;
    std::optional<Range> italic;
  };
  const Case cases[] = {
      {"a **bold** b", Range(5, 2), Range(2, 8), std::nullopt},
      {"a **bold** b", Range(2, 0), Range(2, 8), std::nullopt},   // at the opening marker
      {"a **bold** b", Range(10, 0), Range(2, 8), std::nullopt},  // at the token's end
      {"a **bold** b", Range(5, 6), std::nullopt, std::nullopt},  // reaches past it
      {"a **bold** b", Range(1, 0), std::nullopt, std::nullopt},
      {"a ***both*** b", Range(6, 0), Range(2, 10), Range(2, 10)},
      {"*it **in** it*", Range(6, 0), Range(4, 6), Range(0, 14)},  // the inner bold, the outer italic
      {"*one* and *two*", Range(12, 1), std::nullopt, Range(10, 5)},
  };
  for (const Case& c : cases) {
    show(c.text);
    EXPECT_EQ(tokenLookupRange(coordinator.boldToken(c.text, c.range)), c.bold) << c.text.toStdString();
    EXPECT_EQ(tokenLookupRange(coordinator.italicToken(c.text, c.range)), c.italic) << c.text.toStdString();
  }
}

TEST_F(TokenLookupTest, HighlightTokenIsTheLastStartingBeforeTheRange) {
  const QString red = QStringLiteral("x ==red") + HighlightExtension::closingMarker(MarkdownHighlightColor::red);
  struct Case {
    QString text;
    Range range;
    std::optional<Range> highlight;
  };
  const Case cases[] = {
      {"==one== ==two==", Range(10, 2), Range(8, 7)}, {"==one== ==two==", Range(3, 0), Range(0, 7)},
      {"==one== ==two==", Range(7, 0), Range(0, 7)},   // the first one's end
      {"==one== ==two==", Range(3, 8), std::nullopt},  // spans both
      {"a ==one== b", Range(10, 0), std::nullopt},     // after it: the candidate does not hold it
      {"a ==one== b", Range(0, 1), std::nullopt},      // before every highlight
      {red, Range(4, 1), Range(2, red.size() - 2)},    // a coloured one reaches to its comment's end
      {"plain", Range(1, 0), std::nullopt},
  };
  for (const Case& c : cases) {
    show(c.text);
    EXPECT_EQ(tokenLookupRange(coordinator.highlightToken(c.text, c.range)), c.highlight) << c.text.toStdString();
  }
}

}  // namespace nv
