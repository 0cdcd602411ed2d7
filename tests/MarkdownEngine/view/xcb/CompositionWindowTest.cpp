// SPDX-License-Identifier: GPL-3.0-or-later
// Input-method composition in the editor shown in a real window on an X
// server: typed keys and the input method's events reach the focused text
// view, each preedit update restyles the marked paragraph once through the
// coordinator, and the commit leaves "日本" as one undo step with the caret
// after it. Asserts on text and state, not on pixels: which CJK font draws
// the text depends on the machine.
#include <QApplication>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QTest>
#include <QTextCharFormat>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::Range;

class CompositionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    coordinator = std::make_unique<NativeTextViewCoordinator>(Binding<QString>::to(hostText), QStringLiteral("Body"),
                                                              16, Binding<bool>::to(wikiLinkActive), nullptr, nullptr);
    test::showInWindow(stack, window, 300);
    if (HasFatalFailure()) return;
    stack.view->setDelegate(coordinator.get());
    coordinator->setTextView(stack.view);
    stack.view->undoManager()->removeAllActions();
  }
  void TearDown() override {
    if (stack.view) stack.view->setDelegate(nullptr);
  }

  void sendToFocus(QInputMethodEvent& event) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, stack.view);
    QApplication::sendEvent(focus, &event);
  }

  QString hostText;
  bool wikiLinkActive = false;
  std::unique_ptr<NativeTextViewCoordinator> coordinator;
  test::EditorViewStack stack;
  QMainWindow window;
};

TEST_F(CompositionWindowTest, ComposingInAShownEditorRestylesEachUpdateOnceAndCommitsOneUndoStep) {
  NativeTextView& view = *stack.view;
  ASSERT_TRUE(view.isInKeyWindow());
  // The caret at the end of the second paragraph's line; real keys first.
  const qsizetype lineEnd = view.string().indexOf(u'\n', view.string().indexOf(u'\n') + 1);
  view.setSelectedRange(Range(lineEnd, 0));
  QTest::keyClicks(&view, QStringLiteral(" go"));
  testwait::turn();
  const qsizetype start = lineEnd + 3;
  ASSERT_EQ(view.selectedRange(), Range(start, 0));
  const QString typed = view.string();
  view.undoManager()->removeAllActions();
  const Range paragraph = platform::textutil::paragraphRange(typed, Range(start, 0));

  int refreshes = 0;
  view.pendingTypographyRefresh = [&] { ++refreshes; };
  QTextCharFormat underline;
  underline.setFontUnderline(true);
  for (const QString& preedit : {QStringLiteral("n"), QStringLiteral("ni"), QStringLiteral("nihon")}) {
    SCOPED_TRACE(preedit.toStdString());
    const quint64 generation = coordinator->parseGeneration;
    coordinator->backtickCensusNeedsRescan = false;
    coordinator->restyleRequests.clear();
    QInputMethodEvent event(preedit, {{QInputMethodEvent::TextFormat, 0, int(preedit.size()), underline},
                                      {QInputMethodEvent::Cursor, int(preedit.size()), 1, {}}});
    sendToFocus(event);
    const Range marked(start, preedit.size());
    EXPECT_EQ(view.markedRange(), marked);
    // The edit hook's increment and the composition's.
    EXPECT_EQ(coordinator->parseGeneration, generation + 2);
    EXPECT_TRUE(coordinator->backtickCensusNeedsRescan);
    const NativeTextViewCoordinator::RestyleRequest expected{
        {Range(paragraph.location, paragraph.length + preedit.size())}, marked};
    EXPECT_EQ(coordinator->restyleRequests, std::vector<NativeTextViewCoordinator::RestyleRequest>{expected});
    view.schedulePendingTypographyRefresh();
    testwait::turn();
    EXPECT_EQ(refreshes, 0);
  }
  testshot::save(window, QStringLiteral("composition-preedit.png"));

  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("日本"));
  sendToFocus(commit);
  EXPECT_FALSE(view.hasMarkedText());
  EXPECT_FALSE(view.markedTextDrawing);
  EXPECT_EQ(view.string().mid(start, 2), QStringLiteral("日本"));
  EXPECT_EQ(view.selectedRange(), Range(start + 2, 0));
  EXPECT_EQ(refreshes, 0);
  testwait::turn();
  EXPECT_EQ(refreshes, 1);
  testwait::run(50);
  EXPECT_EQ(refreshes, 1);
  const platform::CaretIndicator* caret = view.insertionIndicators().front();
  EXPECT_FALSE(caret->isHidden());
  EXPECT_TRUE(view.visibleRect().contains(caret->frame()));
  testshot::save(window, QStringLiteral("composition-committed.png"));

  // One undo takes the committed text away, and only it.
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(view.string(), typed);
}

}  // namespace
}  // namespace nv
