// SPDX-License-Identifier: GPL-3.0-or-later
// Several documents shown one after another in one editor: each keeps its
// scroll offset, selection and undo history; documents the host stops
// retaining are forgotten; and steps typed in one document never run on
// another's text through a host's shared undo manager.
#include <gtest/gtest.h>

#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// The same arguments give the same text, so a test can rebuild a document's original content and
// compare against it after an undo. Alpha starts with "# Alpha" and a blank line, which puts its
// first paragraph at unit 9.
QString documentStateText(const QString& name, int paragraphs) {
  QString text = QStringLiteral("# %1\n\n").arg(name);
  for (int i = 0; i < paragraphs; ++i) text += QStringLiteral("%1 paragraph %2 with some words.\n\n").arg(name).arg(i);
  return text;
}

// The host's documents map stands for the application's store: switching by id reads the text from
// it, and edits come back into it. Tests set further wrapper fields before makeAndShow() where the
// first build has to see them.
class DocumentViewStateTest : public ::testing::Test {
 protected:
  DocumentViewStateTest() : host(QString()) {
    // A and B need enough text to scroll to offsets such as 400 and 150. C is short, since it only
    // serves as somewhere else to go.
    host.documents = {{QStringLiteral("A"), documentStateText(QStringLiteral("Alpha"), 200)},
                      {QStringLiteral("B"), documentStateText(QStringLiteral("Beta"), 200)},
                      {QStringLiteral("C"), documentStateText(QStringLiteral("Gamma"), 10)}};
    host.wrapper.onPersistScrollOffset = [this](const QString& id, double y) { persisted.append({id, y}); };
    host.bindDocument(QStringLiteral("A"));
  }
  // ASSERT_TRUE returns from the enclosing function, so this helper has to be void, and a failure
  // here ends the helper but not the test that called it.
  void makeAndShow() {
    host.make();
    ASSERT_TRUE(host.show());
    host.view().setFocus();
    host.update();
    testwait::turn();
  }
  // At the very top this is minus the top content inset, not 0, because the clip starts above the
  // text by that much.
  double scrollY() const { return host.scroll->clipBounds().top(); }
  void scrollTo(double y) const {
    host.scroll->scrollToPoint(QPointF(0, y));
    host.scroll->reflectScrolledClipView();
  }

  test::WrapperHost host;
  // One entry per report in the order of arrival, so a test can check both the last report and
  // that there were no extra ones.
  QList<std::pair<QString, double>> persisted;
};

TEST_F(DocumentViewStateTest, ADocumentShownAgainGetsItsOffsetSelectionAndHistoryBack) {
  makeAndShow();
  NativeTextView& view = host.view();
  // Just behind "# ", so the typing turns the heading into "# typed Alpha".
  view.setSelectedRange(Range(2, 0));
  QTest::keyClicks(&view, QStringLiteral("typed "));
  testwait::turn();
  const QString typedA = view.string();
  scrollTo(400);
  // Differs from where the typing left the caret, so the later check can't pass on a leftover
  // caret position.
  view.setSelectedRange(Range(20, 5));

  host.showDocument(QStringLiteral("B"));
  EXPECT_EQ(view.string(), host.documents.value(QStringLiteral("B")));
  EXPECT_EQ(host.documents.value(QStringLiteral("A")), typedA);
  // Comparing the whole list shows that leaving A reports once and that showing B reports nothing.
  EXPECT_EQ(persisted, (QList<std::pair<QString, double>>{{QStringLiteral("A"), 400.0}}));
  EXPECT_EQ(scrollY(), -host.scroll->contentInsets().top);
  // A's typing step exists at this point, so an empty history means the view now answers with B's
  // own manager.
  EXPECT_FALSE(view.undoManager()->canUndo());
  scrollTo(150);

  host.showDocument(QStringLiteral("A"));
  EXPECT_EQ(view.string(), typedA);
  EXPECT_EQ(persisted.last(), std::make_pair(QStringLiteral("B"), 150.0));
  EXPECT_NEAR(scrollY(), 400, 1);
  EXPECT_EQ(view.selectedRange(), Range(20, 5));
  ASSERT_TRUE(view.undoManager()->canUndo());
  // A single undo takes back all six typed characters, since the run of typing forms one step.
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), documentStateText(QStringLiteral("Alpha"), 200));
}

TEST_F(DocumentViewStateTest, ACaretAtTheVeryStartIsNotRemembered) {
  makeAndShow();
  // Planted by hand so that the switch has an entry to remove. Without it the test would also pass
  // if a caret at 0 merely went unsaved and an older selection stayed behind.
  host.coordinator->documentSelections.insert(QStringLiteral("A"),
                                              {host.view().string(), {Range(9, 1)}, platform::Affinity::downstream});
  host.view().setSelectedRange(Range(0, 0));
  host.showDocument(QStringLiteral("B"));
  EXPECT_FALSE(host.coordinator->documentSelections.contains(QStringLiteral("A")));
  host.showDocument(QStringLiteral("A"));
  EXPECT_EQ(host.view().selectedRange(), Range(0, 0));
}

TEST_F(DocumentViewStateTest, ADocumentNoLongerRetainedIsForgottenButItsOffsetStillReported) {
  host.wrapper.retainedScrollDocumentIds = QSet<QString>{QStringLiteral("A")};
  makeAndShow();
  host.showDocument(QStringLiteral("B"));
  // Typing gives B an undo manager, which the assertion below needs: otherwise its absence after
  // the switch would prove nothing.
  QTest::keyClicks(&host.view(), QStringLiteral("b"));
  testwait::turn();
  scrollTo(120);
  host.view().setSelectedRange(Range(4, 2));
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  ASSERT_TRUE(coordinator.undoManagers.contains(QStringLiteral("B")));

  // B is shown: never stale, whatever the host retains.
  host.update();
  EXPECT_TRUE(coordinator.undoManagers.contains(QStringLiteral("B")));

  // Leaving B makes it stale, as only A is in the retained set. Its offset of 120 has to be
  // reported before the entry is dropped.
  host.showDocument(QStringLiteral("C"));
  EXPECT_EQ(persisted.last(), std::make_pair(QStringLiteral("B"), 120.0));
  EXPECT_FALSE(coordinator.scrollOffsets.contains(QStringLiteral("B")));
  EXPECT_FALSE(coordinator.documentSelections.contains(QStringLiteral("B")));
  EXPECT_FALSE(coordinator.undoManagers.contains(QStringLiteral("B")));
  EXPECT_FALSE(coordinator.undoContentSnapshots.contains(QStringLiteral("B")));
  EXPECT_TRUE(coordinator.scrollOffsets.contains(QStringLiteral("A")));
  EXPECT_TRUE(coordinator.undoContentSnapshots.contains(QStringLiteral("A")));
}

TEST_F(DocumentViewStateTest, WritingToolsHoldBackALookChangeButNotASwitch) {
  makeAndShow();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  host.view().setSelectedRange(Range(12, 4));
  scrollTo(90);
  coordinator.setWritingToolsActive(true);
  // Changed in the middle of the run: the update keeps size 14 and only marks the view as owing a
  // refresh. The switch to B then applies 20.
  host.wrapper.fontSize = 20;
  host.update();
  EXPECT_EQ(coordinator.fontSize, 14);
  EXPECT_TRUE(host.view().pendingTypographyRefresh);

  // The run does not follow the text into B; A keeps its offset and
  // snapshot, not the selection the run was working on.
  host.showDocument(QStringLiteral("B"));
  EXPECT_FALSE(coordinator.isWritingToolsActive());
  EXPECT_FALSE(host.view().pendingTypographyRefresh);
  EXPECT_EQ(coordinator.fontSize, 20);
  EXPECT_FALSE(coordinator.documentSelections.contains(QStringLiteral("A")));
  EXPECT_EQ(coordinator.scrollOffsets.value(QStringLiteral("A")), 90);
  EXPECT_TRUE(coordinator.undoContentSnapshots.contains(QStringLiteral("A")));
}

TEST_F(DocumentViewStateTest, TheDefaultUndoKeySurvivesPruning) {
  makeAndShow();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  // With no document id the manager is filed under defaultUndoKey, a key that no host would list
  // among its retained ids.
  coordinator.setDocumentId(std::nullopt);
  platform::UndoManager* fallback = coordinator.undoManager(&host.view());
  coordinator.setDocumentId(QStringLiteral("A"));
  // An empty set retains nothing, unlike an unset one, so this is the strictest pruning a host can
  // ask for.
  host.wrapper.retainedScrollDocumentIds = QSet<QString>();
  host.update();
  EXPECT_EQ(coordinator.undoManagers.value(NativeTextViewCoordinator::defaultUndoKey.toString()), fallback);
}

TEST_F(DocumentViewStateTest, AnOffsetFromTheHostIsRestoredOnceTheTextArrives) {
  // L is empty at first, so there is nothing to scroll through and the offset of 300 has to wait.
  host.documents.insert(QStringLiteral("L"), QString());
  host.wrapper.restoreScrollOffset = [](const QString& id) -> std::optional<double> {
    if (id == QLatin1String("L")) return 300;
    return std::nullopt;
  };
  makeAndShow();
  NativeTextViewCoordinator& coordinator = *host.coordinator;
  host.showDocument(QStringLiteral("L"));
  EXPECT_EQ(coordinator.pendingScrollRestoreDocumentId, QStringLiteral("L"));
  // Showing the empty text leaves the full count of attempts for when the content comes.
  EXPECT_EQ(coordinator.pendingScrollRestoreAttempts, 3);

  host.documents.insert(QStringLiteral("L"), documentStateText(QStringLiteral("Late"), 200));
  host.update();
  EXPECT_FALSE(coordinator.pendingScrollRestoreDocumentId);
  EXPECT_NEAR(scrollY(), 300, 1);
}

TEST_F(DocumentViewStateTest, ARestoreBeforeTheViewHasAHeightGoesToTheScrollView) {
  host.wrapper.restoreScrollOffset = [](const QString&) -> std::optional<double> { return 250; };
  host.make();
  host.scroll->viewport()->resize(400, 0);  // not laid out yet: the clip has no height
  host.update();
  // Nothing stays pending in the coordinator, because the scroll view has taken over the offset
  // and holds it in pendingRestoreY.
  EXPECT_FALSE(host.coordinator->pendingScrollRestoreDocumentId);
  EXPECT_EQ(host.scroll->pendingRestoreY, 250);
}

// The editor's typing steps on a host's manager end at a switch; the host's
// own steps there stay. Without a host manager each document keeps its own.
TEST_F(DocumentViewStateTest, StepsTypedInOneDocumentNeverRunOnAnothersText) {
  platform::UndoManager hostUndo;
  QObject hostTarget;
  int hostUndone = 0;
  host.wrapper.undoManager = &hostUndo;
  makeAndShow();
  // The host's own step has a target other than the editor, which lets the switch tell it from the
  // typing steps. The turn of the event loop keeps it apart from the typing that follows.
  hostUndo.registerUndo(&hostTarget, [&] { ++hostUndone; });
  testwait::turn();
  NativeTextView& view = host.view();
  ASSERT_EQ(view.undoManager(), &hostUndo);
  view.setSelectedRange(Range(2, 0));
  QTest::keyClicks(&view, QStringLiteral("zz "));
  testwait::turn();

  host.showDocument(QStringLiteral("B"));
  // Taken before the undo loop, so a step of A's that ran on B would show as a difference in both
  // the view and the host's copy.
  const QString textB = view.string();
  while (hostUndo.canUndo()) hostUndo.undo();
  testwait::turn();
  EXPECT_EQ(view.string(), textB);
  EXPECT_EQ(host.documents.value(QStringLiteral("B")), textB);
  // Exactly one: the host's step outlived the switch and ran once while the loop emptied the
  // manager.
  EXPECT_EQ(hostUndone, 1);
}

}  // namespace
}  // namespace nv
