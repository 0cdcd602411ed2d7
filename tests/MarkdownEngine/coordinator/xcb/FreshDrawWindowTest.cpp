// SPDX-License-Identifier: GPL-3.0-or-later
// A shown editor after real keys (a letter before the first of three fences,
// undo, redo and its deletion) and after a plugin's edit with its undo and
// redo looks on screen as the same text drawn from scratch in a window of
// its own: later code blocks follow the new pairing at once.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include "MarkdownEngine/commands/MarkdownSourceEdit.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EditorViewWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ShownCoordinatorTest.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

using platform::Range;

QImage freshDrawShot(QMainWindow& window) {
  testwait::run(150);
  return window.screen()->grabWindow(window.winId()).toImage();
}

// Pixels that differ between two shots of the same size.
qsizetype freshDrawDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  qsizetype differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

class FreshDrawWindowTest : public test::ShownCoordinatorTest {
 protected:
  void install(const QString& text) {
    coordinator.rebuildDocument(text, stack.view, true, false, std::nullopt, false);
    stack.view->undoManager()->removeAllActions();
    testwait::run(100);
    // A real click gives the window the X server's keyboard focus.
    const QPoint at = stack.view->mapToGlobal(QPoint(stack.view->width() - 20, 10));
    testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                      QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    testwait::run(100);
  }
  bool keys(const QStringList& arguments) {
    window.activateWindow();
    stack.view->setFocus();
    return testing::xdotool(arguments);
  }
  // Both pages from their top: only how the text is drawn may differ.
  static void toTop(NativeTextView& view) {
    view.scrollRangeToVisible(Range(0, 0));
    testwait::run(50);
  }
  // The shown window against the same text and selection drawn from scratch;
  // the caret, which may blink in either, is all that may differ.
  void expectLikeAFreshDraw(const QString& name) {
    ASSERT_TRUE(testwait::until([&] { return !stack.view->hasDeferredTextChange(); }));
    toTop(*stack.view);
    const QImage shown = freshDrawShot(window);
    testshot::save(window, QStringLiteral("fresh-draw-%1-edited.png").arg(name));
    QString freshText;
    bool freshLinkActive = false;
    NativeTextViewCoordinator fresh{Binding<QString>::to(freshText),
                                    QStringLiteral("Body"),
                                    16,
                                    Binding<bool>::to(freshLinkActive),
                                    nullptr,
                                    nullptr};
    test::EditorViewStack freshStack;
    QMainWindow freshWindow;
    freshWindow.move(window.pos());
    test::showInWindow(freshStack, freshWindow, 3);
    ASSERT_FALSE(HasFatalFailure());
    freshStack.view->setDelegate(&fresh);
    fresh.setTextView(freshStack.view);
    fresh.layoutBridge = freshStack.view->layoutBridge.lock();
    fresh.rebuildDocument(stack.view->string(), freshStack.view, true, false, std::nullopt, false);
    freshStack.view->setSelectedRange(stack.view->selectedRange());
    toTop(*freshStack.view);
    const QImage drawn = freshDrawShot(freshWindow);
    testshot::save(freshWindow, QStringLiteral("fresh-draw-%1-fresh.png").arg(name));
    freshStack.view->setDelegate(nullptr);
    const int caretPixels = 3 * stack.view->fontMetrics().height();
    EXPECT_LE(freshDrawDifference(shown, drawn), caretPixels) << name.toStdString();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

TEST_F(FreshDrawWindowTest, BreakingAndMendingTheFirstOfThreeFences) {
  const QString text = QStringLiteral(
      "Intro\n\n```python\nprint(1)\n```\n\nMiddle *text* here\n\n```js\nlet x = 1;\n```\n\nMore\n\n```\nplain\n```\n\n"
      "End\n");
  install(text);
  const qsizetype fence = text.indexOf(QStringLiteral("```python"));
  stack.view->setSelectedRange(Range(fence, 0));
  if (!keys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("X")}))
    GTEST_SKIP() << "xdotool could not type";
  ASSERT_TRUE(testwait::until([&] { return stack.view->string().contains(QStringLiteral("X```python")); }));
  expectLikeAFreshDraw(QStringLiteral("broken"));

  ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
  ASSERT_TRUE(testwait::until([&] { return stack.view->string() == text; }));
  expectLikeAFreshDraw(QStringLiteral("undone"));

  ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("ctrl+shift+z")}));
  ASSERT_TRUE(testwait::until([&] { return stack.view->string().contains(QStringLiteral("X```python")); }));
  expectLikeAFreshDraw(QStringLiteral("redone"));

  stack.view->setSelectedRange(Range(fence + 1, 0));
  ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("BackSpace")}));
  ASSERT_TRUE(testwait::until([&] { return stack.view->string() == text; }));
  expectLikeAFreshDraw(QStringLiteral("mended"));
}

TEST_F(FreshDrawWindowTest, UndoAndRedoOfAPluginEdit) {
  const QString text = QStringLiteral(
      "# Title\n\nFirst paragraph with `code` and a [link](https://example.com).\n\nSecond paragraph.\n\n"
      "```js\nlet a = 1;\n```\n\nLast line\n");
  install(text);
  // A template's Markdown over the heading: a list, a fence and bold text.
  const QString shown = stack.view->string();
  const MarkdownSourceMapping mapping = MarkdownSourceMapping::make(shown, shown, {}, false);
  const QList<MarkdownSourceEdit> edits{
      {Range(0, 7), QStringLiteral("## Meeting\n\n- [ ] item\n\n```\nnotes\n```\n\n**Due** today")},
      {Range(text.indexOf(QStringLiteral("Second")), 6), QStringLiteral("Next")}};
  ASSERT_TRUE(
      coordinator.applySourceEdits(prepareSourceChange(edits, mapping), stack.view, QStringLiteral("Insert Template")));
  const QString edited = stack.view->string();
  expectLikeAFreshDraw(QStringLiteral("plugin-applied"));

  if (!keys({QStringLiteral("key"), QStringLiteral("ctrl+z")})) GTEST_SKIP() << "xdotool could not type";
  ASSERT_TRUE(testwait::until([&] { return stack.view->string() == text; }));
  expectLikeAFreshDraw(QStringLiteral("plugin-undone"));

  ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("ctrl+shift+z")}));
  ASSERT_TRUE(testwait::until([&] { return stack.view->string() == edited; }));
  expectLikeAFreshDraw(QStringLiteral("plugin-redone"));
}

}  // namespace
}  // namespace nv
