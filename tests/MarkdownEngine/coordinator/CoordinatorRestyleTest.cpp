// SPDX-License-Identifier: GPL-3.0-or-later
// Full and incremental restyles through the coordinator: the shared parse,
// the active tokens, the deferred ranges they take away, and no storage
// write when nothing changed.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/CoordinatorFixture.h"

namespace nv {
namespace {

using platform::Range;

class CoordinatorRestyleTest : public test::CoordinatorViewTest {
 protected:
  void SetUp() override {
    view.setString(text);
    CoordinatorViewTest::SetUp();
  }

  // Long enough that a restyle compares with the storage (1024 units and more).
  const QString text = QStringLiteral("# Title\n\nSome **bold** text\n\n") +
                       QStringLiteral("Another *paragraph* with `code`\n\n").repeated(40) +
                       QStringLiteral("Last line\n");
};

TEST_F(CoordinatorRestyleTest, FullRestyleWritesOnceThenNothingAndShrinksTheDeferredRanges) {
  const Range middle(9, 1100);
  coordinator.deferredStyle.ranges = {Range(0, text.size())};
  coordinator.restyleDocument({middle}, std::nullopt);
  EXPECT_GT(writes, 0);
  EXPECT_EQ(coordinator.deferredStyle.ranges, (QList{Range(0, 9), Range::fromBounds(middle.end(), text.size())}));

  // Unchanged and already styled: comparing with the storage finds nothing to write.
  writes = 0;
  coordinator.restyleDocument({middle}, std::nullopt);
  EXPECT_EQ(writes, 0);
}

TEST_F(CoordinatorRestyleTest, NothingToStyleStillUpdatesActiveTokensAndTypingAttributes) {
  view.setSelectedRange(Range(16, 0));  // inside "**bold**"
  coordinator.deferredStyle.ranges = {Range(0, 5)};
  coordinator.restyleDocument({Range(3, 0), Range::notFound()}, std::nullopt);
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(coordinator.activeTokenIndices.isEmpty());
  EXPECT_EQ(coordinator.deferredStyle.ranges, QList{Range(0, 5)});
  const auto [font, style] =
      baseParagraphStyle(coordinator.fontName, coordinator.fontSize, coordinator.configuration());
  EXPECT_EQ(view.typingAttributes(), baseAttributes(font, style, coordinator.configuration().theme));
}

TEST_F(CoordinatorRestyleTest, RawSourceModeOnlyUpdatesActiveTokens) {
  MarkdownEditorConfiguration raw = MarkdownEditorConfiguration::defaults();
  raw.rawSourceMode = true;
  coordinator.setConfiguration(raw);
  view.setSelectedRange(Range(16, 0));
  coordinator.restyleDocument({Range(0, text.size())}, std::nullopt);
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(coordinator.activeTokenIndices.isEmpty());
  EXPECT_TRUE(
      coordinator.restyleIncrementally(view, {Range(0, text.size())}, nullptr, nullptr, nullptr, std::nullopt, false)
          .empty());
  EXPECT_EQ(writes, 0);
}

TEST_F(CoordinatorRestyleTest, IncrementalRestyleUsesTheParseAndShrinksTheDeferredRanges) {
  const auto parsed = coordinator.parseDocument(text);
  coordinator.deferredStyle.ranges = {Range(0, text.size())};
  coordinator.restyleIncrementally(view, {Range(0, 1100)}, &parsed->tokens, &parsed->classified, &parsed->blocks,
                                   std::nullopt, false);
  EXPECT_GT(writes, 0);
  EXPECT_EQ(coordinator.deferredStyle.ranges, QList{Range::fromBounds(1100, text.size())});
  // Styles as the full restyle does: after a full restyle, the range restyle writes nothing.
  coordinator.restyleDocument({Range(0, text.size())}, std::nullopt);
  writes = 0;
  coordinator.restyleIncrementally(view, {Range(0, 1100)}, &parsed->tokens, &parsed->classified, &parsed->blocks,
                                   std::nullopt, false);
  EXPECT_EQ(writes, 0);
}

}  // namespace
}  // namespace nv
