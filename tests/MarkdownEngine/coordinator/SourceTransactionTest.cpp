// SPDX-License-Identifier: GPL-3.0-or-later
// Source transactions and rewrite runs on an editor built through the
// wrapper: edits land as one named undo step that restores the exact
// stored and shown text, identifiers and selection; refusals leave
// everything untouched; a rewrite run's result reaches the host in its
// stored form.
#include <gtest/gtest.h>

#include <QTest>

#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Stored and shown offsets differ by the five units of "|id-1" after the link's name: "outro"
// starts at 22 in the stored text and at 17 in the shown one. Transactions take stored ranges, the
// view takes shown ones.
class SourceTransactionTest : public ::testing::Test {
 protected:
  // Stored "Intro [[Target|id-1]] outro\n" shows "Intro [[Target]] outro\n".
  SourceTransactionTest() : host(QStringLiteral("Intro [[Target|id-1]] outro\n")) { host.wrapper.editorProxy = proxy; }
  // Builds the editor from the host's present text, so a test that wants another text sets
  // hostText before calling this.
  void makeAndShow() {
    host.make();
    ASSERT_TRUE(host.show());
    host.view().setFocus();
    host.update();
    testwait::turn();
  }
  platform::UndoManager& undo() { return *host.view().undoManager(); }
  // The identifier is not part of the shown text but an attribute on it; the tests read it at the
  // link name's first character, which is 8 in the default text.
  QVariant linkID(qsizetype at) { return host.view().textStorage().attribute(attr::wikiLinkID(), at); }
  // Gives the error thrown, or nullopt when the call returns normally. A result of the call is
  // dropped, and an exception of another type passes through and fails the test.
  template <typename F>
  std::optional<MarkdownSourceTransactionError> errorOf(F&& call) {
    try {
      call();
    } catch (MarkdownSourceTransactionError error) {
      return error;
    }
    return std::nullopt;
  }

  std::shared_ptr<MarkdownEditorProxy> proxy = std::make_shared<MarkdownEditorProxy>();
  test::WrapperHost host;
};

TEST_F(SourceTransactionTest, AppliedEditsAreOneNamedStepThatUndoesAndRedoesExactly) {
  makeAndShow();
  NativeTextView& view = host.view();
  const QString shownBefore = view.string();
  view.setSelectedRange(Range(17, 3));  // "out"
  const auto transaction = proxy->captureSourceTransaction();
  EXPECT_EQ(transaction->source(), QStringLiteral("Intro [[Target|id-1]] outro\n"));
  // The shown selection at 17 is reported in stored offsets: 17 + 5 = 22.
  EXPECT_EQ(transaction->selection(), Range(22, 3));

  // Both ranges refer to the captured source, whatever their order in the list. Replacing "Intro"
  // does not move the range at 22, which still means "outro".
  ASSERT_TRUE(transaction->apply({{Range(22, 5), QStringLiteral("ending")}, {Range(0, 5), QStringLiteral("First")}},
                                 QStringLiteral("Plugin Edit")));
  EXPECT_EQ(view.string(), QStringLiteral("First [[Target]] ending\n"));
  EXPECT_EQ(linkID(8), QStringLiteral("id-1"));
  EXPECT_EQ(view.selectedRange(), Range(17, 6));  // the replacement of the selection
  // The host gets the stored form when the event loop runs, not inside apply, so its text is
  // compared after a turn.
  testwait::turn();
  EXPECT_EQ(host.hostText, QStringLiteral("First [[Target|id-1]] ending\n"));

  EXPECT_EQ(undo().undoActionName(), QStringLiteral("Plugin Edit"));
  undo().undo();
  EXPECT_EQ(view.string(), shownBefore);
  EXPECT_EQ(linkID(8), QStringLiteral("id-1"));
  // Undo brings back the three selected units, not the six that the replacement had left selected.
  EXPECT_EQ(view.selectedRange(), Range(17, 3));
  testwait::turn();
  EXPECT_EQ(host.hostText, QStringLiteral("Intro [[Target|id-1]] outro\n"));
  undo().redo();
  EXPECT_EQ(view.string(), QStringLiteral("First [[Target]] ending\n"));
  EXPECT_EQ(view.selectedRange(), Range(17, 6));
}

TEST_F(SourceTransactionTest, TypingAfterATransactionUndoesFirstThenTheTransaction) {
  makeAndShow();
  NativeTextView& view = host.view();
  const QString shownBefore = view.string();
  ASSERT_TRUE(proxy->captureSourceTransaction()->apply({{Range(0, 0), QStringLiteral("New ")}}, QStringLiteral("Add")));
  testwait::turn();
  // The end is 27, behind the final newline, so the typed letter stands on a line of its own.
  view.setSelectedRange(Range(view.string().size(), 0));
  QTest::keyClicks(&view, QStringLiteral("x"));
  testwait::turn();
  ASSERT_EQ(view.string(), QStringLiteral("New Intro [[Target]] outro\nx"));
  // The keystroke must not merge into the transaction's step: the first undo takes away the letter
  // alone, the second the inserted "New ".
  undo().undo();
  EXPECT_EQ(view.string(), QStringLiteral("New Intro [[Target]] outro\n"));
  testwait::turn();
  undo().undo();
  EXPECT_EQ(view.string(), shownBefore);
  EXPECT_EQ(linkID(8), QStringLiteral("id-1"));
}

TEST_F(SourceTransactionTest, AStepDoesNothingOnceTheTextChangedUnderIt) {
  makeAndShow();
  NativeTextView& view = host.view();
  ASSERT_TRUE(proxy->captureSourceTransaction()->apply({{Range(0, 0), QStringLiteral("New ")}}, QStringLiteral("Add")));
  // Lets the edit's own write reach hostText first; coming later, it could overwrite the
  // replacement set below.
  testwait::turn();
  // The host replaces the text; the editor's coordinator takes it over.
  host.hostText = QStringLiteral("Replaced [[Target|id-1]]\n");
  host.update();
  testwait::turn();
  const QString shown = view.string();
  while (undo().canUndo()) undo().undo();
  // A step made for the earlier text must not touch the new one, however many steps were left to
  // undo. Having done nothing, it leaves nothing to redo either.
  EXPECT_EQ(view.string(), shown);
  EXPECT_FALSE(undo().canRedo());
}

TEST_F(SourceTransactionTest, RefusalsLeaveTextSelectionAndUndoUntouched) {
  using E = MarkdownSourceTransactionError;
  makeAndShow();
  NativeTextView& view = host.view();
  view.setSelectedRange(Range(2, 1));
  const QString shown = view.string();

  // Two captures of the same state: one is cancelled below, the other is kept until a keystroke
  // has changed the text.
  auto typed = proxy->captureSourceTransaction();
  auto restyled = proxy->captureSourceTransaction();
  host.coordinator->restyleDocument({Range(0, shown.size())}, std::nullopt);
  // Restyling changes attributes and not the source, so a capture made before it stays valid.
  EXPECT_EQ(errorOf([&] { restyled->validate(); }), std::nullopt);
  restyled->cancel();
  EXPECT_EQ(errorOf([&] { restyled->validate(); }), E::consumed);

  auto disabled = proxy->captureSourceTransaction();
  undo().disableUndoRegistration();
  EXPECT_EQ(errorOf([&] { disabled->apply({{Range(0, 0), "x"}}, "X"); }), E::undoUnavailable);
  undo().enableUndoRegistration();
  // The refused apply used the transaction up. Registration is on again, yet a second try reports
  // consumed, so a caller has to capture anew.
  EXPECT_EQ(errorOf([&] { disabled->apply({{Range(0, 0), "x"}}, "X"); }), E::consumed);
  EXPECT_EQ(view.string(), shown);
  EXPECT_EQ(view.selectedRange(), Range(2, 1));
  EXPECT_FALSE(undo().canUndo());

  host.coordinator->writingToolsWillBegin(&view);
  // During a run the capture itself throws, so no transaction comes into being.
  EXPECT_EQ(errorOf([&] { proxy->captureSourceTransaction(); }), E::unavailable);
  host.coordinator->writingToolsDidEnd(&view);

  auto closed = proxy->captureSourceTransaction();
  QTest::keyClicks(&view, QStringLiteral("y"));
  // The keystroke changed the source after this capture. Unlike a refused apply, the expired state
  // stays: validate and apply both report it.
  EXPECT_EQ(errorOf([&] { typed->validate(); }), E::expired);
  EXPECT_EQ(errorOf([&] { typed->apply({{Range(0, 0), "x"}}, "X"); }), E::expired);
  host.window.close();
  EXPECT_EQ(errorOf([&] { closed->validate(); }), E::expired);
}

TEST_F(SourceTransactionTest, ARewriteRunHandsItsStoredFormToTheHostAtItsEnd) {
  QString words;
  while (words.size() < 220) words += QStringLiteral("teh quick fox ");
  // The words start at 16 in the stored text but at 11 in the shown one, where the identifier is
  // left out.
  host.hostText = QStringLiteral("[[Target|id-1]] ") + words + QStringLiteral("\n");
  makeAndShow();
  NativeTextView& view = host.view();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  const QString before = host.hostText;
  view.setSelectedRange(Range(11, 200));
  coordinator.writingToolsWillBegin(&view);
  view.setSelectedRange(Range(11, 3));
  QTest::keyClicks(&view, QStringLiteral("the"));
  // One repetition is 14 units long and "the" is as long as "teh", so the second misspelling is
  // still at 11 + 14 = 25.
  view.setSelectedRange(Range(25, 3));
  QTest::keyClicks(&view, QStringLiteral("the"));
  testwait::turn();
  // Two corrections of three units within 200 selected ones count as proofreading; the last test
  // has the opposite case, where one edit replaces the selection.
  EXPECT_EQ(coordinator.wtDetectedMode, NativeTextViewCoordinator::WTMode::proofread);
  EXPECT_EQ(host.hostText, before);  // nothing written during the run
  coordinator.writingToolsDidEnd(&view);
  EXPECT_FALSE(coordinator.isWritingToolsActive());
  // Typed before the event loop has turned, at the caret behind the second "the". The host must
  // end up with both the run's corrections and this letter, and with the identifier back in the
  // link.
  QTest::keyClicks(&view, QStringLiteral("!"));  // a keystroke right after the run
  testwait::turn();
  EXPECT_TRUE(host.hostText.startsWith(QStringLiteral("[[Target|id-1]] the quick fox the! quick")))
      << host.hostText.left(60).toStdString();
}

TEST_F(SourceTransactionTest, AnUndoDuringARunRebuildsFromTheTextAfterIt) {
  makeAndShow();
  NativeTextView& view = host.view();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  view.setSelectedRange(Range(0, 0));
  coordinator.writingToolsWillBegin(&view);
  QTest::keyClicks(&view, QStringLiteral("Well "));
  testwait::turn();
  undo().undo();
  const QString afterUndo = view.string();
  coordinator.writingToolsDidEnd(&view);
  // The undo leaves the run without a class, although a single typed letter is enough for a
  // rewrite in the next test.
  EXPECT_EQ(coordinator.wtDetectedMode, NativeTextViewCoordinator::WTMode::unknown);
  EXPECT_EQ(view.string(), afterUndo);
  EXPECT_EQ(linkID(8), QStringLiteral("id-1"));
  testwait::turn();
  // Nothing of "Well " is left, and the link has kept its identifier in the stored form.
  EXPECT_EQ(host.hostText, QStringLiteral("Intro [[Target|id-1]] outro\n"));
}

TEST_F(SourceTransactionTest, RunsAreClassifiedAndLeaveCodeAndLinksAlone) {
  host.hostText = QStringLiteral("Some `code` and **bold** *it* [[Link]] end\n");
  makeAndShow();
  NativeTextView& view = host.view();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  // The range asked about runs from 6 to 34. The code span covers 5 to 11 and loses its first
  // unit; the link covers 30 to 38 and keeps its first four. Bold and italic text is not in the
  // list, so a run may change it.
  const QList<Range> expected{Range(6, 5), Range(30, 4)};  // "ode`" clipped; "[[Li" clipped
  EXPECT_EQ(coordinator.writingToolsIgnoredRanges(&view, Range(6, 28)), expected);

  view.setSelectedRange(Range(16, 12));
  coordinator.writingToolsWillBegin(&view);
  view.insertText(platform::AttributedString(QStringLiteral("0123456789")));  // one edit of 10 units
  // The class is known as soon as the edit lands, before the run ends: ten units took the place of
  // all twelve selected.
  EXPECT_EQ(coordinator.wtDetectedMode, NativeTextViewCoordinator::WTMode::rewrite);
  coordinator.writingToolsDidEnd(&view);

  view.setSelectedRange(Range(0, 0));
  coordinator.writingToolsWillBegin(&view);
  QTest::keyClicks(&view, QStringLiteral("a"));
  // With nothing selected at the start, even one typed letter makes the run a rewrite.
  EXPECT_EQ(coordinator.wtDetectedMode, NativeTextViewCoordinator::WTMode::rewrite);
  // Another document before the end: nothing is written to it.
  host.documents = {{QStringLiteral("B"), QStringLiteral("Bee\n")}};
  host.showDocument(QStringLiteral("B"));
  // The run began in the first document but ends while B is shown, so its result must not be
  // written under B's name.
  coordinator.writingToolsDidEnd(&view);
  testwait::turn();
  EXPECT_EQ(host.documents.value(QStringLiteral("B")), QStringLiteral("Bee\n"));
}

}  // namespace
}  // namespace nv
