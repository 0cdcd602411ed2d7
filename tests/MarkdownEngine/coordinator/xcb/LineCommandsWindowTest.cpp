// SPDX-License-Identifier: GPL-3.0-or-later
// Line and block commands sent to a shown editor built through its wrapper,
// with the lines chosen by real keys: headings over two lines, numbers that
// skip a blank line, a table splitting a line, a line moved down with its
// selection, and a footnote at the end; each is undone by one Ctrl+Z. In a
// CR LF document every break the commands write is CR LF.
#include <QApplication>
#include <QTest>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Focuses the shown editor, clicking into its text.
bool lineCommandsWindowReady(test::WrapperHost& host) {
  host.make();
  // Reports failure as a value so that the caller's ASSERT_TRUE ends the test itself, not just
  // this helper.
  if (!host.showActive(QSize(600, 360))) return false;
  NativeTextView& view = host.view();
  host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));
  testwait::turn();
  // Empties the history, so that canUndo() being false at the end of a test means each command's
  // step was taken back and nothing else was recorded.
  view.undoManager()->removeAllActions();
  return true;
}

// Ctrl+Home, then `down` lines down and `right` characters right.
void lineCommandsCaretTo(NativeTextView& view, int down, int right) {
  // Starting from the top makes the result independent of where the caret was. The second Home
  // sets the column to 0 after the vertical moves, so `right` counts from the start of the line.
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < down; ++i) QTest::keyClick(&view, Qt::Key_Down);
  QTest::keyClick(&view, Qt::Key_Home);
  for (int i = 0; i < right; ++i) QTest::keyClick(&view, Qt::Key_Right);
}

// Shift+Down `lines` times, then Shift+End.
void lineCommandsSelectDown(NativeTextView& view, int lines) {
  // Extends from the present caret, so place it first. With `lines` at 0 it selects the rest of
  // the current line, such as "first" from its start.
  for (int i = 0; i < lines; ++i) QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
}

void lineCommandsUndo(NativeTextView& view) {
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  testwait::turn();
}

TEST(LineCommandsWindowTest, CommandsOnChosenLinesUndoOneByOne) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  // Lines as counted by the caret helper, from 0: "- a", "b", blank, "one", blank, "two", "abcd",
  // "first", "second", "Text". Every command is undone back to this text, so these numbers hold
  // for the whole test.
  const QString stored = QStringLiteral("- a\nb\n\none\n\ntwo\nabcd\nfirst\nsecond\nText");
  test::WrapperHost host(stored);
  ASSERT_TRUE(lineCommandsWindowReady(host));
  NativeTextView& view = host.view();
  testshot::save(host.window, QStringLiteral("line-commands-before.png"));

  lineCommandsCaretTo(view, 0, 0);
  lineCommandsSelectDown(view, 1);
  // "- a", its break and "b" make 5 characters; the break after "b" is not selected.
  ASSERT_EQ(view.selectedRange(), Range(0, 5));
  ASSERT_TRUE(MarkdownFormatRequest::send(MarkdownFormatCommand::heading(2)));
  // The list marker of the first line is replaced by the heading marker, not kept behind it.
  EXPECT_TRUE(view.string().startsWith(QStringLiteral("## a\n## b\n\n")));
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("line-commands-heading.png"));
  lineCommandsUndo(view);
  EXPECT_EQ(view.string(), stored);

  // Selects from "one" to "two" with the blank line between them, which must get no number and
  // must not restart the count.
  lineCommandsCaretTo(view, 3, 0);
  lineCommandsSelectDown(view, 2);
  ASSERT_TRUE(MarkdownFormatRequest::send(MarkdownFormatCommand::orderedList()));
  EXPECT_EQ(view.string(), QStringLiteral("- a\nb\n\n1. one\n\n2. two\nabcd\nfirst\nsecond\nText"));
  lineCommandsUndo(view);
  EXPECT_EQ(view.string(), stored);

  lineCommandsCaretTo(view, 6, 2);
  ASSERT_EQ(view.selectedRange(), Range(stored.indexOf(u"cd"), 0));
  ASSERT_TRUE(MarkdownFormatRequest::send(MarkdownFormatCommand::table()));
  const QString table = QStringLiteral("ab\n\n|  |  |\n| --- | --- |\n|  |  |\ncd\n");
  const qsizetype tableAt = stored.indexOf(u"abcd");
  // The expected table text stands for "abcd" and its break, 5 characters, hence the +5. The caret
  // offset of 6 is "ab" and two breaks, 4, plus the "|" and one space.
  EXPECT_EQ(view.string(), stored.left(tableAt) + table + stored.mid(tableAt + 5));
  EXPECT_EQ(view.selectedRange(), Range(tableAt + 6, 0));  // between the first header cell's spaces
  testwait::run(150);
  testshot::save(host.window, QStringLiteral("line-commands-table.png"));
  lineCommandsUndo(view);
  EXPECT_EQ(view.string(), stored);

  lineCommandsCaretTo(view, 7, 0);
  lineCommandsSelectDown(view, 0);
  const qsizetype first = stored.indexOf(u"first");
  ASSERT_EQ(view.selectedRange(), Range(first, 5));
  ASSERT_TRUE(MarkdownFormatRequest::send(MarkdownFormatCommand::moveLinesDown()));
  EXPECT_TRUE(view.string().endsWith(QStringLiteral("second\nfirst\nText")));
  // The selection travels with its line: "second" and its break put 7 characters in front of it,
  // and the length stays 5.
  EXPECT_EQ(view.selectedRange(), Range(first + 7, 5));
  EXPECT_EQ(view.string().mid(view.selectedRange().location, 5), QStringLiteral("first"));
  lineCommandsUndo(view);
  EXPECT_EQ(view.string(), stored);

  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(MarkdownFormatRequest::send(MarkdownFormatCommand::footnote()));
  // The reference goes in at the caret and the definition after a blank line at the end, where the
  // caret waits for the note's text.
  EXPECT_EQ(view.string(), stored + QStringLiteral("[^1]\n\n[^1]: "));
  EXPECT_EQ(view.selectedRange(), Range(view.string().size(), 0));
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("line-commands-footnote.png"));
  lineCommandsUndo(view);
  EXPECT_EQ(view.string(), stored);
  // Five commands and five undos leave nothing, so each command registered exactly one step.
  EXPECT_FALSE(view.undoManager()->canUndo());
  // The host may receive the text later than the view changes, so this waits for it instead of
  // comparing at once.
  EXPECT_TRUE(testwait::until([&] { return host.hostText == stored; }));
}

TEST(LineCommandsWindowTest, CRLFDocumentsGetCRLFBreaks) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  const QString stored = QStringLiteral("abcd\r\nText");
  test::WrapperHost host(stored);
  ASSERT_TRUE(lineCommandsWindowReady(host));
  NativeTextView& view = host.view();
  // Equal counts mean that no line feed stands without a carriage return before it.
  const auto onlyCRLF = [](const QString& text) { return text.count(u'\n') == text.count(QStringLiteral("\r\n")); };

  lineCommandsCaretTo(view, 0, 2);
  ASSERT_TRUE(MarkdownFormatRequest::send(MarkdownFormatCommand::table()));
  EXPECT_EQ(view.string(), QStringLiteral("ab\r\n\r\n|  |  |\r\n| --- | --- |\r\n|  |  |\r\ncd\r\nText"));
  // Each break now counts as two: "ab" and two breaks are 6, then "|" and a space give 8.
  EXPECT_EQ(view.selectedRange(), Range(8, 0));

  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(MarkdownFormatRequest::send(MarkdownFormatCommand::footnote()));
  EXPECT_TRUE(view.string().endsWith(QStringLiteral("Text[^1]\r\n\r\n[^1]: ")));
  EXPECT_TRUE(onlyCRLF(view.string()));
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("line-commands-crlf.png"));
  // The steps come off in reverse order, first the footnote, then the table.
  lineCommandsUndo(view);
  lineCommandsUndo(view);
  EXPECT_EQ(view.string(), stored);
}

}  // namespace
}  // namespace nv
