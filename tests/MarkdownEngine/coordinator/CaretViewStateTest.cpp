// SPDX-License-Identifier: GPL-3.0-or-later
// View state that follows the caret: spelling switches at code, math and
// links, the caret's colour inside coloured spans, code block reports sent
// once per key, and focus-mode paragraph tracking.
#include <gtest/gtest.h>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "tests/support/CoordinatorFixture.h"

namespace nv {
namespace {

using platform::Range;

// Puts a coordinator and its view into a known state, calls one coordinator method at a time and
// reads back what it decided, wrote or reported. The extension here is a minimal span type whose
// colour may be absent, which lets the colour test nest coloured and uncoloured spans. Several of
// the methods remember their last decision or key between calls and skip work when it is
// unchanged, so the order of calls within a test matters.
class CaretColourExtension : public MarkdownExtension {
 public:
  CaretColourExtension(QString id, std::optional<platform::Color> color) : id_(std::move(id)), color_(color) {}
  QString id() const override { return id_; }
  // Without a colour the dictionary stays empty, which makes a span that has nothing to say about
  // the caret's colour.
  platform::AttributeDict contentAttributes(const MarkdownEditorTheme&) const override {
    if (!color_) return {};
    return {{platform::AttrKey::foregroundColor, QVariant::fromValue(*color_)}};
  }
  QString html(const QString& children) const override { return children; }

 private:
  QString id_;
  std::optional<platform::Color> color_;
};

using CaretViewStateTest = test::CoordinatorViewTest;

// The edges differ by kind. Caret 10 stands right behind the closing backtick at 9 and still
// counts as code, while the position right behind the link's closing parenthesis is prose again.
TEST_F(CaretViewStateTest, CheckingStepsOutOfCodeMathAndLinksAndComesBackAsTheUserSetIt) {
  const QString text = QStringLiteral("Use `code` and [link](http://x.org) and $x^2$ here\n");
  view.setString(text);
  coordinator.userPrefersGrammarChecking = false;  // the user's own choice comes back as it was
  const auto parsed = coordinator.parseDocument(text);
  struct Case {
    const char* name;
    qsizetype caret;
    bool off;
  };
  const qsizetype linkEnd = text.indexOf(u')') + 1;
  const std::vector<Case> cases{
      {"prose", 1, false},
      {"inside inline code", 6, true},
      {"just after inline code", 10, true},
      {"inside a link", 17, true},
      {"just after a link", linkEnd, false},
      {"inside math", text.indexOf(u'^'), true},
      {"back in prose", text.size() - 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The policy can be given a finished parse or only the caret. Both ways must reach the same
    // decision, so each case runs through each of them.
    for (bool withTokens : {true, false}) {
      // Forgets the last decision; otherwise a case deciding the same as the one before would
      // write no switches and prove nothing.
      coordinator.cachedSpellingDisabled.reset();
      view.setAutomaticQuoteSubstitutionEnabled(!c.off);
      if (withTokens) {
        coordinator.applyTextCheckingPolicy(c.caret, &parsed->tokens, &parsed->blocks);
      } else {
        coordinator.applyTextCheckingPolicy(c.caret);
      }
      EXPECT_EQ(coordinator.cachedSpellingDisabled, c.off);
      EXPECT_EQ(view.isContinuousSpellCheckingEnabled(), !c.off);
      EXPECT_EQ(view.isAutomaticSpellingCorrectionEnabled(), !c.off);
      EXPECT_EQ(view.isAutomaticQuoteSubstitutionEnabled(), !c.off);
      // Stays off even in prose, because the user's preference was set to false above.
      EXPECT_FALSE(view.isGrammarCheckingEnabled());
      EXPECT_FALSE(view.isAutomaticDashSubstitutionEnabled());
    }
  }
  // Only a change of decision writes the switches.
  view.setContinuousSpellCheckingEnabled(false);
  // Caret 1 is prose, as in the last case, so the decision is unchanged and the switch turned off
  // by hand just above must stay off.
  coordinator.applyTextCheckingPolicy(1);
  EXPECT_FALSE(view.isContinuousSpellCheckingEnabled());

  // Units 16 to 19 lie in the link's label and the first three in plain prose. An empty range
  // right at the link's end does not touch it.
  EXPECT_TRUE(coordinator.rangeTouchesLinkLikeToken(Range(16, 3), text));
  EXPECT_FALSE(coordinator.rangeTouchesLinkLikeToken(Range(0, 3), text));
  EXPECT_FALSE(coordinator.rangeTouchesLinkLikeToken(Range(linkEnd, 0), text));
}

// Caret 13 lies in all three spans. The innermost, 12 to 14, has no colour, so the search goes on
// outwards to the blue span and does not fall back to the body colour.
TEST_F(CaretViewStateTest, TheCaretTakesTheInnermostColouredSpan) {
  const platform::Color outer = platform::Color::srgb(1, 0, 0);
  const platform::Color inner = platform::Color::srgb(0, 0, 1);
  MarkdownEditorConfiguration configuration = coordinator.configuration();
  configuration.cursorFollowsSpanInk = true;
  configuration.extensions = {std::make_shared<CaretColourExtension>(QStringLiteral("red"), outer),
                              std::make_shared<CaretColourExtension>(QStringLiteral("blue"), inner),
                              std::make_shared<CaretColourExtension>(QStringLiteral("plain"), std::nullopt)};
  coordinator.setConfiguration(configuration);
  // Builds a token with a marker of one unit on either side: a span from 10 to 20 has its content
  // from 11 to 19.
  const auto span = [](const char* id, qsizetype start, qsizetype end) {
    return MarkdownToken{MarkdownTokenKind::extensionSpan(QString::fromLatin1(id)),
                         Range::fromBounds(start, end),
                         Range::fromBounds(start + 1, end - 1),
                         {},
                         std::nullopt};
  };
  const MarkdownTokens tokens{span("red", 0, 40), span("blue", 10, 20), span("plain", 12, 14)};
  // Holds indices into the token list, not text positions; passing {0} later leaves only the red
  // span in play.
  const QSet<qsizetype> all{0, 1, 2};
  const platform::Color body = configuration.theme.bodyText;
  EXPECT_EQ(coordinator.caretColor(13, tokens, all), inner);
  EXPECT_EQ(coordinator.caretColor(20, tokens, all), inner);  // the end is inside
  EXPECT_EQ(coordinator.caretColor(25, tokens, all), outer);
  EXPECT_EQ(coordinator.caretColor(13, tokens, {0}), outer);  // only shown spans count
  EXPECT_EQ(coordinator.caretColor(45, tokens, all), body);

  // With the option off, the same caret inside the same spans gets the body text colour.
  configuration.cursorFollowsSpanInk = false;
  coordinator.setConfiguration(configuration);
  EXPECT_EQ(coordinator.caretColor(13, tokens, all), body);
}

TEST_F(CaretViewStateTest, ACodeBlockReportWithAnUnchangedKeyIsNotSentAgain) {
  const QString text = QStringLiteral("Text\n\n```swift\nlet x = 1\n```\n");
  view.setString(text);
  int reports = 0;
  coordinator.onCodeBlockSelectionChange = [&](const QList<CodeBlockSelection>&) { ++reports; };
  const auto parsed = coordinator.parseDocument(text);
  coordinator.reportCodeBlockSelections(&view, parsed.get());
  // The same parse with the same active tokens gives the same key, so this second call must stay
  // silent.
  coordinator.reportCodeBlockSelections(&view, parsed.get());
  EXPECT_EQ(reports, 1);
  ASSERT_EQ(coordinator.cachedCodeBlockTokens.size(), 1);
  // The caret entering the block changes the key.
  coordinator.activeTokenIndices = {coordinator.cachedCodeBlockTokens.indexAt(0)};
  // The parse is still the same one; only the active token indices differ, and that alone is
  // enough for a new report.
  coordinator.reportCodeBlockSelections(&view, parsed.get());
  EXPECT_EQ(reports, 2);
  // Without a parse the cached blocks are always reported.
  coordinator.reportCodeBlockSelections(&view, nullptr);
  // Repeated on purpose: two calls without a parse raise the count from 2 to 4, so neither was
  // held back by an unchanged key.
  coordinator.reportCodeBlockSelections(&view, nullptr);
  EXPECT_EQ(reports, 4);
}

// What is remembered is where the first and the last touched paragraph start. The paragraphs begin
// at 0, 4 and 12, so a caret at 5 gives the pair 4 and 4.
TEST_F(CaretViewStateTest, FocusModeRemembersTheParagraphsOfTheSelection) {
  view.setString(QStringLiteral("One\nTwo two\nThree\n"));
  view.setSelectedRange(Range(5, 0));
  coordinator.refreshFocusParagraphs(&view, false);
  EXPECT_FALSE(coordinator.lastFocusParagraphs);  // focus mode is off

  MarkdownEditorConfiguration configuration = coordinator.configuration();
  configuration.focusMode = true;
  coordinator.setConfiguration(configuration);
  coordinator.refreshFocusParagraphs(&view, false);
  EXPECT_EQ(coordinator.lastFocusParagraphs, (std::pair<qsizetype, qsizetype>{4, 4}));
  // The selection runs from 2 to 12. Its end is exactly the start of the third paragraph, which
  // counts as touched although none of its characters are selected, so the pair is 0 and 12.
  view.setSelectedRange(Range(2, 10));
  coordinator.refreshFocusParagraphs(&view, false);
  EXPECT_EQ(coordinator.lastFocusParagraphs, (std::pair<qsizetype, qsizetype>{0, 12}));
}

}  // namespace
}  // namespace nv
