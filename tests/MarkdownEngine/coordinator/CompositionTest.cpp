// SPDX-License-Identifier: GPL-3.0-or-later
// Input-method composition in the editor's text view driven by its
// coordinator: every preedit update restyles the marked paragraph once, a
// cancel outside a table restyles nothing, the commit is one undo step, and
// work held back during the composition runs once after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTextCharFormat>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::AttributedString;
using platform::AttrKey;
using platform::Range;
using Request = NativeTextViewCoordinator::RestyleRequest;

// Drives a real text view and its coordinator with the events an input method would send, and
// reads back what each of them did. Every test starts from the same three lines, with the caret at
// 22, between "Second" and " one". Events are delivered synchronously, so the results can be
// checked as soon as preedit() or commit() returns; only work meant for a later turn needs
// testwait::turn(). The tests clear restyleRequests or note parseGeneration just before the step
// they measure, since both build up over the life of the coordinator.
class CompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    coordinator = std::make_unique<NativeTextViewCoordinator>(Binding<QString>::to(hostText), QStringLiteral("Body"),
                                                              16, Binding<bool>::to(wikiLinkActive), nullptr, nullptr);
    view.setDelegate(coordinator.get());
    coordinator->setTextView(&view);
    view.setTypingAttributes({{AttrKey::font, platform::testing::testFont()}});
    platform::testing::showFocused(view, view);
    view.setString(QStringLiteral("First paragraph\nSecond one\nThird\n"));
    // Empties the undo stack, so that an undo in a test can only take back what that test did.
    view.undoManager()->removeAllActions();
    view.setSelectedRange(Range(22, 0));  // after "Second"
  }
  // Members are destroyed in reverse order, so the coordinator goes before the view. The view must
  // let go of its delegate while both still exist.
  void TearDown() override { view.setDelegate(nullptr); }

  // Each call replaces the preedit before it. The one format covers the whole text, which is why
  // the drawing is expected to carry an underline from its first character on.
  void preedit(const QString& text) {
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QInputMethodEvent event(text, {{QInputMethodEvent::TextFormat, 0, int(text.size()), underline}});
    QApplication::sendEvent(&view, &event);
  }
  // The event has a commit string and an empty preedit, so it ends a running composition; without
  // one it is a plain insertion at the caret.
  void commit(const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(&view, &event);
  }

  QString hostText;
  bool wikiLinkActive = false;
  NativeTextView view;
  std::unique_ptr<NativeTextViewCoordinator> coordinator;
};

// The three preedits grow as if typed. The counters and flags are reset before each one, so the
// checks see a single update and not the sum of them.
TEST_F(CompositionTest, EveryPreeditRestylesTheMarkedParagraphOnceAndTheCommitIsOneUndoStep) {
  for (const QString& text : {QStringLiteral("n"), QStringLiteral("ni"), QStringLiteral("nihon")}) {
    SCOPED_TRACE(text.toStdString());
    const quint64 generation = coordinator->parseGeneration;
    coordinator->backtickCensusNeedsRescan = false;
    coordinator->restyleRequests.clear();
    preedit(text);
    // The start stays at 22 because each preedit replaces the last one; after "nihon" the range is
    // 22 with length 5.
    EXPECT_EQ(view.markedRange(), Range(22, text.size()));
    // The edit hook's increment and the composition's.
    EXPECT_EQ(coordinator->parseGeneration, generation + 2);
    EXPECT_TRUE(coordinator->backtickCensusNeedsRescan);
    // The paragraph "Second<marked> one\n", with the marked range as the edited range.
    const Request expected{{Range(16, 11 + text.size())}, Range(22, text.size())};
    // Comparing with a list of one also rules out a second request. For "nihon" it is the
    // paragraph at 16 with length 11 + 5 = 16, edited at 22 with length 5.
    EXPECT_EQ(coordinator->restyleRequests, std::vector<Request>{expected});
    ASSERT_TRUE(view.markedTextDrawing);
    EXPECT_EQ(view.markedTextDrawing->string(), text);
    EXPECT_TRUE(view.markedTextDrawing->attributesAt(0).contains(AttrKey::underlineStyle));
  }

  coordinator->restyleRequests.clear();
  commit(QStringLiteral("日本"));
  EXPECT_FALSE(view.hasMarkedText());
  EXPECT_FALSE(view.markedTextDrawing);
  EXPECT_EQ(view.string(), QStringLiteral("First paragraph\nSecond日本 one\nThird\n"));
  // Only the text change restyles the committed text.
  EXPECT_EQ(coordinator->restyleRequests.size(), 1u);
  testwait::turn();
  // One undo must lead straight back to the text from SetUp, with no stop at any of the three
  // preedits.
  view.undo();
  EXPECT_EQ(view.string(), QStringLiteral("First paragraph\nSecond one\nThird\n"));
}

// The marked text is set directly, because the test needs different attributes on single
// characters. Font and link cover all four and must be gone from the drawing.
TEST_F(CompositionTest, TheDrawingKeepsOnlyTheInputMethodsColoursAndUnderlines) {
  AttributedString marked(QStringLiteral("kana"));
  marked.addAttribute(AttrKey::font, platform::testing::testFont(), Range(0, 4));
  marked.addAttribute(AttrKey::link, QStringLiteral("https://example.com"), Range(0, 4));
  marked.addAttribute(AttrKey::underlineStyle, 1, Range(0, 2));
  marked.addAttribute(AttrKey::underlineColor, QVariant::fromValue(platform::Color::srgb(1, 0, 0)), Range(0, 2));
  marked.addAttribute(AttrKey::backgroundColor, QVariant::fromValue(platform::Color::srgb(0, 0, 1)), Range(2, 2));
  marked.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(platform::Color::srgb(0, 1, 0)), Range(3, 1));
  // The view's own marked text attributes must not reach the drawing either; the size check below
  // would count a strikethrough.
  view.setMarkedTextAttributes({{AttrKey::strikethroughStyle, 1}});
  view.setMarkedText(marked, Range(4, 0), Range::notFound());

  ASSERT_TRUE(view.markedTextDrawing);
  const AttributedString& drawing = *view.markedTextDrawing;
  EXPECT_EQ(drawing.string(), QStringLiteral("kana"));
  // One row per character: 0 and 1 have the underline and its colour, 2 the background, and 3 the
  // background and the foreground, as those two ranges overlap there.
  const std::vector<std::vector<AttrKey>> expected{{AttrKey::underlineStyle, AttrKey::underlineColor},
                                                   {AttrKey::underlineStyle, AttrKey::underlineColor},
                                                   {AttrKey::backgroundColor},
                                                   {AttrKey::backgroundColor, AttrKey::foregroundColor}};
  for (qsizetype i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const platform::AttributeDict attributes = drawing.attributesAt(i);
    EXPECT_EQ(attributes.size(), expected[size_t(i)].size());
    for (AttrKey key : expected[size_t(i)]) EXPECT_TRUE(attributes.contains(key));
  }
}

TEST_F(CompositionTest, ACancelOutsideATableLeavesTheRestyleToTheTextChange) {
  preedit(QStringLiteral("ka"));
  coordinator->restyleRequests.clear();
  const quint64 generation = coordinator->parseGeneration;
  // With neither preedit nor commit text, the event ends the composition and "ka" is taken out
  // again.
  QInputMethodEvent cancel;
  QApplication::sendEvent(&view, &cancel);
  EXPECT_FALSE(view.hasMarkedText());
  EXPECT_FALSE(view.markedTextDrawing);
  EXPECT_EQ(view.string(), QStringLiteral("First paragraph\nSecond one\nThird\n"));
  // The composition restyles nothing; the text change that restores the text does, once.
  EXPECT_EQ(coordinator->restyleRequests.size(), 1u);
  EXPECT_EQ(coordinator->parseGeneration, generation + 2);
}

// The turns between the preedits give a wrongly scheduled refresh the chance to run, so the zero
// below means that it was really held back.
TEST_F(CompositionTest, ATypographyRefreshWaitsForTheCompositionAndRunsOnce) {
  int runs = 0;
  preedit(QStringLiteral("n"));
  view.pendingTypographyRefresh = [&] { ++runs; };
  view.schedulePendingTypographyRefresh();
  testwait::turn();
  preedit(QStringLiteral("ni"));
  testwait::turn();
  EXPECT_EQ(runs, 0);

  commit(QStringLiteral("に"));
  EXPECT_EQ(runs, 0);  // on a later turn, not inside the commit
  testwait::turn();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(view.pendingTypographyRefresh);
  // Nothing is pending any more, so neither this call nor the next insertion may run the old
  // refresh again.
  view.schedulePendingTypographyRefresh();
  commit(QStringLiteral("x"));
  testwait::turn();
  EXPECT_EQ(runs, 1);
}

TEST_F(CompositionTest, ATypographyRefreshStaysPendingWhileARebuildOrWritingToolsHoldIt) {
  // Each entry switches one hold on or off, so both go through the same steps.
  const std::pair<const char*, std::function<void(bool)>> blockers[] = {
      {"rebuild", [&](bool on) { coordinator->setRebuildingDocument(on); }},
      {"writing tools", [&](bool on) { coordinator->setWritingToolsActive(on); }},
  };
  for (const auto& [name, block] : blockers) {
    SCOPED_TRACE(name);
    int runs = 0;
    // Set without scheduling it, so that the insertions below are what sets it off.
    view.pendingTypographyRefresh = [&] { ++runs; };
    block(true);
    commit(QStringLiteral("a"));
    testwait::turn();
    EXPECT_EQ(runs, 0);
    // Held back, not dropped: the function must still be there for the insertion after the hold.
    EXPECT_TRUE(view.pendingTypographyRefresh);
    // The next insertion after the block ends runs it.
    block(false);
    commit(QStringLiteral("b"));
    testwait::turn();
    EXPECT_EQ(runs, 1);
  }
}

TEST_F(CompositionTest, ARevealAskedDuringAnUpdateRunsOnceAfterIt) {
  int asked = 0;
  QObject::connect(&view, &platform::TextView::textDidChange, &view, [&] {
    // A plain insertion changes the text too, but outside an update; the return keeps it from
    // deferring a reveal.
    if (!view.isUpdatingComposition) return;
    view.deferredCompositionReveal = Range(3, 0);
    ++asked;
  });
  // An unforced reveal consumes this flag: it shows that the reveal ran, and how often.
  view.suppressAutoRevealOnce = true;
  preedit(QStringLiteral("k"));
  EXPECT_EQ(asked, 1);
  // The deferred range is already used and cleared when the event returns, without a further turn.
  EXPECT_FALSE(view.deferredCompositionReveal);
  EXPECT_FALSE(view.suppressAutoRevealOnce);

  view.suppressAutoRevealOnce = true;
  commit(QStringLiteral("か"));  // no update: nothing deferred, nothing revealed
  EXPECT_TRUE(view.suppressAutoRevealOnce);
}

}  // namespace
}  // namespace nv
