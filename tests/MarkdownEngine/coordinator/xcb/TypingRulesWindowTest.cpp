// SPDX-License-Identifier: GPL-3.0-or-later
// The typing rules with real keys in a shown editor: Return continues and
// ends task items (each its own undo step), closes fences and keeps CR LF;
// Tab and Shift-Tab indent and outdent; Tab expands a completion.
#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ShownCoordinatorTest.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Fixture for the tests that drive the coordinator and its text view directly; the task item test
// below builds its own wrapper host instead.
class TypingRulesWindowTest : public test::ShownCoordinatorTest {
 protected:
  NativeTextView& view() { return *stack.view; }
  // Loads `stored` as the document and puts the caret at UTF-16 offset `caret`. The caret is set
  // after the rebuild because the offset refers to the new text, and the closing turn lets queued
  // work finish before the first key.
  void install(const QString& stored, qsizetype caret) {
    coordinator.rebuildDocument(stored, &view(), true, false, std::nullopt, false);
    // Empties the undo stack, so that a later undo can only take back what the test itself typed.
    view().undoManager()->removeAllActions();
    view().setSelectedRange(Range(caret, 0));
    testwait::turn();
  }
};

// Built through the wrapper, the way a host builds its editor.
TEST(TypingRulesWrapperWindowTest, ReturnContinuesAndEndsATaskItemInUndoSteps) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  test::WrapperHost host(QStringLiteral("- [x] done"));
  host.make();
  ASSERT_TRUE(host.showActive(QSize(600, 300)));
  NativeTextView& view = host.view();
  view.setFocus();
  // Offset 10 is the end of "- [x] done", so Return splits nothing off the item.
  view.setSelectedRange(Range(10, 0));
  testwait::turn();
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(view.string(), QStringLiteral("- [x] done\n- [ ] "));
  // The 10 old characters plus a line break and the six of "- [ ] " put the caret at 17; the new
  // item starts unchecked although the one above is checked.
  EXPECT_EQ(view.selectedRange(), Range(17, 0));
  testwait::turn();
  testshot::save(host.window, QStringLiteral("typing-rules-task-continued.png"));
  // Return on the still empty item removes its marker and adds no further line, which leaves the
  // caret at 11, just after the first line break.
  QTest::keyClick(&view, Qt::Key_Return);
  testwait::turn();
  EXPECT_EQ(view.string(), QStringLiteral("- [x] done\n"));
  EXPECT_EQ(view.selectedRange(), Range(11, 0));
  EXPECT_EQ(host.hostText, QStringLiteral("- [x] done\n"));
  // Each undo takes back one Return: the first restores the empty item, the second the original
  // line.
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("- [x] done\n- [ ] "));
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("- [x] done"));
}

TEST_F(TypingRulesWindowTest, ReturnClosesAFenceAndKeepsCrLf) {
  install(QStringLiteral("Intro\r\n```swift"), 15);
  QTest::keyClick(&view(), Qt::Key_Return);
  EXPECT_EQ(view().string(), QStringLiteral("Intro\r\n```swift\r\n\r\n```"));
  // 15 characters plus one CR LF give 17, the empty line between the opening fence and the added
  // closing one.
  EXPECT_EQ(view().selectedRange(), Range(17, 0));
  QTest::keyClicks(&view(), QStringLiteral("let x = 1"));
  // Inside the fence, Return adds just a CR LF and no second closing fence.
  QTest::keyClick(&view(), Qt::Key_Return);
  EXPECT_EQ(view().string(), QStringLiteral("Intro\r\n```swift\r\nlet x = 1\r\n\r\n```"));
  testwait::turn();
  testshot::save(window, QStringLiteral("typing-rules-fence.png"));
}

TEST_F(TypingRulesWindowTest, TabAndShiftTabIndentListLinesAndExpandCompletions) {
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  configuration.completions.insert(QStringLiteral(";date"), {QStringLiteral("14 December"), QStringLiteral("Date")});
  coordinator.setConfiguration(configuration);
  view().setConfiguration(configuration);

  install(QStringLiteral("- item\n  - sub\nplain text"), 3);
  QTest::keyClick(&view(), Qt::Key_Tab);
  EXPECT_EQ(view().string(), QStringLiteral("\t- item\n  - sub\nplain text"));
  // The tab goes in at the line start, not at the caret, so the caret moves from 3 to 4.
  EXPECT_EQ(view().selectedRange(), Range(4, 0));
  // The second line starts at 8, so 12 lies just before "sub"; Shift-Tab, which Qt reports as
  // Key_Backtab, takes away both leading spaces.
  view().setSelectedRange(Range(12, 0));
  QTest::keyClick(&view(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(view().string(), QStringLiteral("\t- item\n- sub\nplain text"));
  // Outside a list, Tab inserts a plain tab character at the caret.
  view().setSelectedRange(Range(view().string().size(), 0));
  QTest::keyClick(&view(), Qt::Key_Tab);
  EXPECT_EQ(view().string(), QStringLiteral("\t- item\n- sub\nplain text\t"));

  QTest::keyClicks(&view(), QStringLiteral(" on ;date"));
  testwait::turn();
  QTest::keyClick(&view(), Qt::Key_Tab);
  EXPECT_EQ(view().string(), QStringLiteral("\t- item\n- sub\nplain text\t on 14 December"));
  testwait::turn();
  // The second string of the completion entry names the undo step; undoing it brings back ";date"
  // and keeps the " on " typed before it.
  EXPECT_EQ(view().undoManager()->undoActionName(), QStringLiteral("Date"));
  testshot::save(window, QStringLiteral("typing-rules-tab.png"));
  view().undoManager()->undo();
  EXPECT_EQ(view().string(), QStringLiteral("\t- item\n- sub\nplain text\t on ;date"));
}

}  // namespace
}  // namespace nv
