// SPDX-License-Identifier: GPL-3.0-or-later
// The editor proxy: neutral answers without an editor, binding and its
// generation, the find-results callback on every bound coordinator, and the
// heading search by title.
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/CoordinatorFixture.h"

namespace nv {
namespace {

using platform::Range;

// Checks what a MarkdownEditorProxy answers with no editor behind it, and then how it hands calls
// to a bound coordinator and that coordinator's text view. The fixture supplies the pair; a test
// binds the proxy first, then changes the view or the coordinator directly and reads the effect
// through the proxy. Results travel back by return value, or through the find-results callback
// that binding places on the coordinator. The unbound case is a plain test outside the fixture,
// because it needs neither view nor coordinator.
class MarkdownEditorProxyTest : public test::CoordinatorViewTest {};

TEST(MarkdownEditorProxyUnboundTest, AnswersNeutralValues) {
  MarkdownEditorProxy proxy;
  EXPECT_EQ(proxy.boundDocumentID(), std::nullopt);
  EXPECT_EQ(proxy.text(), std::nullopt);
  EXPECT_EQ(proxy.window(), nullptr);
  EXPECT_EQ(proxy.selectedText(), std::nullopt);
  EXPECT_FALSE(proxy.hasHeading("Intro"));
  EXPECT_FALSE(proxy.revealHeading("Intro"));
  EXPECT_FALSE(proxy.isShowingSource("", std::nullopt));
  EXPECT_EQ(proxy.find("a", std::nullopt), MarkdownEditorProxy::FindResult{});
  EXPECT_EQ(proxy.findFromLine("a", 3), MarkdownEditorProxy::FindResult{});
  EXPECT_EQ(proxy.replace("a", "b", 0), MarkdownEditorProxy::FindResult{});
  EXPECT_EQ(proxy.replaceAll("a", "b"), 0);
  EXPECT_EQ(proxy.captureNavigationPosition(), std::nullopt);
  EXPECT_EQ(proxy.windowRect(QRectF(0, 0, 10, 10)), std::nullopt);
  proxy.endFind(0, true);
  proxy.toggleCurrentSection();
  EXPECT_EQ(proxy.sourceBindingGeneration(), 0u);
  // Capturing is the one call here that reports a missing editor by throwing. ADD_FAILURE covers a
  // normal return, which would otherwise pass unnoticed.
  try {
    proxy.captureSourceTransaction();
    ADD_FAILURE() << "no transaction without an editor";
  } catch (MarkdownSourceTransactionError error) {
    EXPECT_EQ(error, MarkdownSourceTransactionError::unavailable);
  }
}

TEST_F(MarkdownEditorProxyTest, BindingCountsOnlyNewCoordinatorsAndCarriesTheCallback) {
  MarkdownEditorProxy proxy;
  std::vector<MarkdownEditorProxy::FindResult> heard;
  proxy.setOnFindResultsChange([&](MarkdownEditorProxy::FindResult result) { heard.push_back(result); });
  proxy.bind(&coordinator);
  // Binding the same coordinator again leaves the generation alone: it goes from 0 to 1 with the
  // first call and stays there.
  proxy.bind(&coordinator);
  EXPECT_EQ(proxy.sourceBindingGeneration(), 1u);
  ASSERT_TRUE(coordinator.onFindResultsChange);
  // The coordinator's callback takes two numbers, and the proxy's listener gets them as one
  // FindResult, so (4, 2) is heard as {4, 2}.
  coordinator.onFindResultsChange(4, 2);
  EXPECT_EQ(heard, (std::vector<MarkdownEditorProxy::FindResult>{{4, 2}}));

  QString otherText;
  bool otherLink = false;
  NativeTextViewCoordinator other{Binding<QString>::to(otherText), "Body",  14,
                                  Binding<bool>::to(otherLink),    nullptr, nullptr};
  proxy.bind(&other);
  EXPECT_EQ(proxy.sourceBindingGeneration(), 2u);
  EXPECT_TRUE(other.onFindResultsChange);
  // The previous editor keeps what it was given.
  EXPECT_TRUE(coordinator.onFindResultsChange);
  // Clearing the listener reaches the coordinator bound at that moment without another bind.
  proxy.setOnFindResultsChange(nullptr);
  EXPECT_FALSE(other.onFindResultsChange);
}

TEST_F(MarkdownEditorProxyTest, ForwardsToTheBoundEditor) {
  MarkdownEditorProxy proxy;
  proxy.bind(&coordinator);
  coordinator.setDocumentId(QStringLiteral("doc"));
  view.setString("Café and CAFE, then cafe");
  EXPECT_EQ(proxy.boundDocumentID(), QStringLiteral("doc"));
  // The search ignores case and accents, so "Café", "CAFE" and "cafe" all match. An index of -1
  // wraps round to the last of matches 0 to 2, hence {3, 2}.
  EXPECT_EQ(proxy.find("Cafe", -1), (MarkdownEditorProxy::FindResult{3, 2}));
  EXPECT_EQ(proxy.replaceAll("cafe", "tea"), 3);
  EXPECT_EQ(proxy.text(), QStringLiteral("tea and tea, then tea"));
  view.setSelectedRange(Range(4, 3));
  EXPECT_EQ(proxy.selectedText(), QStringLiteral("and"));
  // A bare caret counts as no selection, so the answer is nullopt and not an empty string.
  view.setSelectedRange(Range(4, 0));
  EXPECT_EQ(proxy.selectedText(), std::nullopt);

  // Three things must hold together: the text equals lastSyncedText, the initial formatting is
  // done, and the document id matches. The checks below break one of them at a time.
  coordinator.lastSyncedText = "abc";
  EXPECT_FALSE(proxy.isShowingSource("abc", QStringLiteral("doc")));
  coordinator.didInitialFormatting = true;
  EXPECT_TRUE(proxy.isShowingSource("abc", QStringLiteral("doc")));
  EXPECT_FALSE(proxy.isShowingSource("abc", std::nullopt));
  EXPECT_FALSE(proxy.isShowingSource("abd", QStringLiteral("doc")));
}

TEST_F(MarkdownEditorProxyTest, HeadingsAreFoundByTrimmedTitleIgnoringCase) {
  MarkdownEditorProxy proxy;
  proxy.bind(&coordinator);
  view.setString("# Intro\ntext\n## Résumé\n");
  // Spaces and tabs round the wanted title are dropped before comparing, but the rest must match
  // as a whole: "Introduction" does not find "Intro".
  EXPECT_TRUE(proxy.hasHeading("  intro\t"));
  EXPECT_FALSE(proxy.hasHeading("Introduction"));
  EXPECT_TRUE(proxy.hasHeading("RÉSUMÉ"));
  // Accents count here, unlike in find, where "Cafe" matches "Café".
  EXPECT_FALSE(proxy.hasHeading("Resume"));
  // Looking does not touch the cached outline; revealing adopts it.
  EXPECT_TRUE(coordinator.outlineEntries.isEmpty());
  EXPECT_TRUE(proxy.revealHeading("résumé"));
  ASSERT_EQ(coordinator.outlineEntries.size(), 2);
  EXPECT_EQ(coordinator.outlineLength, view.string().size());
}

}  // namespace
}  // namespace nv
