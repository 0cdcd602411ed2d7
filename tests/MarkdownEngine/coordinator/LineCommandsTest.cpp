// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <span>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
using platform::Range;

namespace {

using LineCommandsF = MarkdownFormatCommand;

// Checks the commands that work on lines and blocks: markers, callouts, tables, moves, to-do
// order, indentation, letter case, code copying, footnotes and front matter. Most expectations are
// rows of this type, which runCases shows in the view, sends through applyFormatCommand and
// compares with the resulting text and, if given, the selection. Tests that look at undo steps,
// restyle requests or the clipboard call the coordinator themselves, and clear the earlier
// history, requests or clipboard text where it would blur the result. Selections are a location
// and a length in UTF-16 units, and a CR LF break counts as two.
struct LineCommandCase {
  const char* name;
  QString text;
  Range selection;
  MarkdownFormatCommand command;
  QString after;
  std::optional<Range> selectionAfter;  // unchecked when absent
};

class LineCommandsTest : public nv::test::FormatCoordinatorTest {
 protected:
  // Runs each case's command on its text through the dispatcher.
  void runCases(std::span<const LineCommandCase> cases) {
    // The cases share one view and coordinator, so show must set both text and selection anew for
    // a row not to inherit the previous one's state.
    for (const LineCommandCase& c : cases) {
      show(c.text, c.selection);
      coordinator.applyFormatCommand(c.command);
      EXPECT_EQ(view.string(), c.after) << c.name;
      if (c.selectionAfter) {
        EXPECT_EQ(view.selectedRange(), *c.selectionAfter) << c.name;
      }
      // The flag marking an edit as the coordinator's own must be down again after the command,
      // including commands that change nothing.
      EXPECT_FALSE(coordinator.isProgrammaticEdit) << c.name;
    }
  }
};

// Works on its own copy and expects text with plain LF breaks. A position moves by one for each
// break before it: the "b" of "a\nb" goes from 2 to 3.
QString lineCommandsCRLF(QString text) { return text.replace(u'\n', QStringLiteral("\r\n")); }

// Undoing a change of several lines replays several edits before one text
// change: every line it touched is styled again, not only the last one.
TEST_F(LineCommandsTest, UndoingAChangeOfSeveralLinesRestylesEveryLine) {
  show(QStringLiteral("one\n\ntwo\nend"), Range(0, 8));
  coordinator.applyFormatCommand(LineCommandsF::orderedList());
  ASSERT_EQ(view.string(), QStringLiteral("1. one\n\n2. two\nend"));
  // Forgets the requests made by the command, so the ones examined below come from the undo alone.
  coordinator.restyleRequests.clear();
  view.undoManager()->undo();
  ASSERT_EQ(view.string(), QStringLiteral("one\n\ntwo\nend"));
  ASSERT_FALSE(coordinator.restyleRequests.empty());
  // Ranges are half-open: a position equal to a range's end is not covered by it.
  const auto covers = [&](qsizetype location) {
    for (const auto& request : coordinator.restyleRequests)
      for (const Range& range : request.dirtyRanges)
        if (range.location <= location && location < range.end()) return true;
    return false;
  };
  // In the restored text "one" starts at 0 and "two" at 5, after the blank line at 4.
  EXPECT_TRUE(covers(0)) << "the first line";
  EXPECT_TRUE(covers(5)) << "the second line";
}

// A marker command toggles off only when the lines with text already have that marker: "- [x]
// a\nb" becomes two to-dos, and the checked box survives. A different marker is replaced, so a
// bullet on a to-do leaves "- task". List and quote commands skip blank lines, while a callout
// quotes them too, since an unquoted blank line would end the quote.
TEST_F(LineCommandsTest, MarkerCommandsOnTargetLines) {
  // Carets land where typing goes on. The table put into "abcd" at 2 starts at 4 after two breaks,
  // so the caret at 6 is between the two spaces of its first cell; with CR LF breaks, the table
  // after "a" starts at 5 and the caret is at 7. An empty callout puts it at 12, after the second
  // quote marker. The code block's selection starts at 4, after the opening fence line, and runs
  // to 11, the end of the closing fence.
  const LineCommandCase cases[] = {
      {"heading replaces bullets", "- a\nb", Range(0, 5), LineCommandsF::heading(2), "## a\n## b", {}},
      {"heading toggles off", "## a\n## b", Range(0, 9), LineCommandsF::heading(2), "a\nb", {}},
      {"heading 9 is level 6", "a", Range(0, 0), LineCommandsF::heading(9), "###### a", Range(7, 0)},
      {"heading 0 removes any marker",
       "# a\n- b\n1. c\n- [x] d",
       Range(0, 20),
       LineCommandsF::heading(0),
       "a\nb\nc\nd",
       {}},
      {"bullet keeps indentation", "  1. x", Range(0, 0), LineCommandsF::bulletList(), "  - x", {}},
      {"bullet keeps the quote", "> quote", Range(3, 0), LineCommandsF::bulletList(), "> - quote", Range(5, 0)},
      {"bullet on a to-do", "- [ ] task", Range(0, 0), LineCommandsF::bulletList(), "- task", {}},
      {"numbers skip a blank line", "a\n\nb", Range(0, 4), LineCommandsF::orderedList(), "1. a\n\n2. b", {}},
      {"numbers toggle off", "2. a\n1. b", Range(0, 9), LineCommandsF::orderedList(), "a\nb", {}},
      {"to-do keeps a checked box", "- [x] a\nb", Range(0, 9), LineCommandsF::todo(), "- [x] a\n- [ ] b", {}},
      {"to-do toggles off", "- [x] a\n- [ ] b", Range(0, 15), LineCommandsF::todo(), "a\nb", {}},
      {"quote adds to the unquoted", "> a\nb", Range(0, 5), LineCommandsF::blockquote(), "> a\n> b", {}},
      {"quote removes keeping indentation", "  > a", Range(0, 0), LineCommandsF::blockquote(), "  a", {}},
      {"quote skips a blank line", "a\n\nb", Range(0, 4), LineCommandsF::blockquote(), "> a\n\n> b", {}},
      {"callout quotes every line",
       "a\n\nb",
       Range(0, 4),
       LineCommandsF::callout(MarkdownCallout::warning),
       "> [!WARNING]\n> a\n> \n> b",
       {}},
      {"empty callout", "", Range(0, 0), LineCommandsF::callout(MarkdownCallout::note), "> [!NOTE]\n> ", Range(12, 0)},
      {"inline math at a caret", "ab", Range(1, 0), LineCommandsF::inlineMath(), "a$$b", Range(2, 0)},
      {"inline math keeps the selection", "x", Range(0, 1), LineCommandsF::inlineMath(), "$x$", Range(1, 1)},
      {"wiki link wraps again", "[[x]]", Range(2, 1), LineCommandsF::wikiLink(), "[[[[x]]]]", Range(4, 1)},
      {"table splits the line", "abcd", Range(2, 0), LineCommandsF::table(),
       "ab\n\n|  |  |\n| --- | --- |\n|  |  |\ncd", Range(6, 0)},
      {"table at the start", "", Range(0, 0), LineCommandsF::table(), "|  |  |\n| --- | --- |\n|  |  |\n", Range(2, 0)},
      {"table after a text line", "a\n", Range(2, 0), LineCommandsF::table(), "a\n\n|  |  |\n| --- | --- |\n|  |  |\n",
       Range(5, 0)},
      {"code block around lines", "a\nb\nc", Range(0, 3), LineCommandsF::codeBlock(), "```\na\nb\n```\nc", Range(4, 7)},
      {"empty math block", "", Range(0, 0), LineCommandsF::mathBlock(), "$$\n\n$$\n", Range(3, 0)},
      {"CR LF table", lineCommandsCRLF("ab\n"), Range(1, 0), LineCommandsF::table(),
       lineCommandsCRLF("a\n\n|  |  |\n| --- | --- |\n|  |  |\nb\n"), Range(7, 0)},
      {"CR LF callout",
       lineCommandsCRLF("a\nb"),
       Range(0, 4),
       LineCommandsF::callout(MarkdownCallout::tip),
       lineCommandsCRLF("> [!TIP]\n> a\n> b"),
       {}},
      {"CR LF code block",
       lineCommandsCRLF("a\n"),
       Range(0, 1),
       LineCommandsF::codeBlock(),
       lineCommandsCRLF("```\na\n```\n"),
       {}},
  };
  runCases(cases);
}

TEST_F(LineCommandsTest, MovingLinesKeepsTerminatorsAndSelection) {
  // The break stays between the lines instead of travelling with one, so moving the unterminated
  // "b" up gives "b\na", again without a final break. A selection that ends just after a break
  // does not include the next line: (0, 2) in "a\nb\nc" moves only "a", and the selection follows
  // it to 2. A move beyond the first line changes nothing.
  const LineCommandCase cases[] = {
      {"down keeps the selection", "ab\ncd\n", Range(1, 1), LineCommandsF::moveLinesDown(), "cd\nab\n", Range(4, 1)},
      {"last unterminated line up", "a\nb", Range(2, 0), LineCommandsF::moveLinesUp(), "b\na", Range(0, 0)},
      {"down onto the unterminated last line", "a\nb", Range(0, 0), LineCommandsF::moveLinesDown(), "b\na",
       Range(2, 0)},
      {"a trailing LF pulls no line in", "a\nb\nc", Range(0, 2), LineCommandsF::moveLinesDown(), "b\na\nc",
       Range(2, 2)},
      {"up from the first line", "a\nb", Range(0, 0), LineCommandsF::moveLinesUp(), "a\nb", Range(0, 0)},
      {"CR LF", lineCommandsCRLF("a\nb"), Range(3, 0), LineCommandsF::moveLinesUp(), lineCommandsCRLF("b\na"),
       Range(0, 0)},
  };
  runCases(cases);
}

TEST_F(LineCommandsTest, ToggleDoneWithDoneToBottomIsOneUndoStep) {
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  // With this setting, checking a box also sorts the list, so one command makes two kinds of
  // change that must share an undo step.
  configuration.movesDoneTodosToBottom = true;
  coordinator.setConfiguration(configuration);
  const QString before = QStringLiteral("- [ ] a\n- [x] b\n- [ ] c");
  show(before, Range(6, 0));
  // Clears what showing the text may have recorded; only then does an empty history after one undo
  // prove there was a single step.
  view.undoManager()->removeAllActions();
  coordinator.applyFormatCommand(LineCommandsF::toggleTodoDone());
  EXPECT_EQ(view.string(), QStringLiteral("- [ ] c\n- [x] a\n- [x] b"));
  EXPECT_EQ(view.selectedRange(), Range(14, 0));  // still on "a"
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), before);
  EXPECT_FALSE(view.undoManager()->canUndo());

  // A list already in order gets no undo step.
  show(QStringLiteral("- [ ] a\n- [x] b"), Range(0, 0));
  view.undoManager()->removeAllActions();
  coordinator.applyFormatCommand(LineCommandsF::moveDoneTodosToBottom());
  // No characters may be written at all, even though rewriting the same order would leave the text
  // looking equal.
  EXPECT_EQ(characterWrites, 0);
  EXPECT_FALSE(view.undoManager()->canUndo());

  // Without the setting both boxes are checked, then both unchecked.
  coordinator.setConfiguration(MarkdownEditorConfiguration::defaults());
  // One open and one done box: a mixed selection is checked first, leaving the capital X as
  // written. When all are done, the next toggle opens them all, so a capital X counts as done too.
  show(QStringLiteral("- [ ] a\n- [X] b"), Range(0, 14));
  coordinator.applyFormatCommand(LineCommandsF::toggleTodoDone());
  EXPECT_EQ(view.string(), QStringLiteral("- [x] a\n- [X] b"));
  coordinator.applyFormatCommand(LineCommandsF::toggleTodoDone());
  EXPECT_EQ(view.string(), QStringLiteral("- [ ] a\n- [ ] b"));
}

TEST_F(LineCommandsTest, DoneToDosSinkWithinTheirLists) {
  // Open items move up and done ones sink, both in their former order. Nested lines go with their
  // item: the caret at 2 in "- [x] a" follows it past the eight characters of "- [ ] b\n" to 10. A
  // caret on the nested line looks only at that inner list, which has nothing to reorder. A blank
  // line separates lists, and (0, 33) covers both of them. Without a final break the last line
  // stays unterminated, so in the CR LF row the moved item starts at 9, after seven characters and
  // the break.
  const LineCommandCase cases[] = {
      {"done items sink in order",
       "- [x] a\n- [ ] b\n- [x] c\n- [ ] d",
       Range(0, 0),
       LineCommandsF::moveDoneTodosToBottom(),
       "- [ ] b\n- [ ] d\n- [x] a\n- [x] c",
       {}},
      {"nested lines travel with their item", "- [x] a\n  - n\n- [ ] b\n", Range(2, 0),
       LineCommandsF::moveDoneTodosToBottom(), "- [ ] b\n- [x] a\n  - n\n", Range(10, 0)},
      {"a caret on a nested line reorders only its own list", "- [x] a\n  - n\n- [ ] b\n", Range(8, 0),
       LineCommandsF::moveDoneTodosToBottom(), "- [x] a\n  - n\n- [ ] b\n", Range(8, 0)},
      {"CR LF without a final break", lineCommandsCRLF("- [x] a\n- [ ] b"), Range(0, 0),
       LineCommandsF::moveDoneTodosToBottom(), lineCommandsCRLF("- [ ] b\n- [x] a"), Range(9, 0)},
      {"lists in quotes stay",
       "> - [x] a\n> - [ ] b",
       Range(0, 19),
       LineCommandsF::moveDoneTodosToBottom(),
       "> - [x] a\n> - [ ] b",
       {}},
      {"lines in a fence stay",
       "```\n- [x] a\n- [ ] b\n```\n",
       Range(0, 23),
       LineCommandsF::moveDoneTodosToBottom(),
       "```\n- [x] a\n- [ ] b\n```\n",
       {}},
      {"a blank line ends a list; both lists move", "- [x] a\n- [ ] b\n\n- [x] c\n- [ ] d\n", Range(0, 33),
       LineCommandsF::moveDoneTodosToBottom(), "- [ ] b\n- [x] a\n\n- [ ] d\n- [x] c\n", Range(0, 33)},
  };
  runCases(cases);
}

TEST_F(LineCommandsTest, IndentAndCase) {
  // Indentation goes inside the quote marker, which keeps the line a quote. Outdenting takes one
  // tab or at most two spaces, so three spaces leave one. Indenting a table row changes nothing.
  // Upper case can lengthen the text: "ß" becomes "SS", and the selection grows from 12 to 13 to
  // keep covering the same words. With a bare caret the word around it is changed and the caret
  // stays; between two spaces there is no word and nothing happens.
  const LineCommandCase cases[] = {
      {"indent after the quote marker", "> quote", Range(0, 0), LineCommandsF::indentLines(), "> \tquote", {}},
      {"outdent three spaces removes two", "   a", Range(0, 0), LineCommandsF::outdentLines(), " a", {}},
      {"outdent a tab", "\ta\n\tb", Range(0, 4), LineCommandsF::outdentLines(), "a\nb", {}},
      {"outdent without whitespace", "a", Range(0, 0), LineCommandsF::outdentLines(), "a", {}},
      {"no indent in a table",
       "| a |\n|---|\n| 1 |",
       Range(2, 0),
       LineCommandsF::indentLines(),
       "| a |\n|---|\n| 1 |",
       {}},
      {"upper case leaves markers", "**straße** x", Range(0, 12),
       LineCommandsF::transformCase(MarkdownCaseTransform::uppercase), "**STRASSE** X", Range(0, 13)},
      {"the caret's word", "abc def", Range(5, 0), LineCommandsF::transformCase(MarkdownCaseTransform::uppercase),
       "abc DEF", Range(5, 0)},
      {"capitalize", "hELLO wORLD", Range(0, 11), LineCommandsF::transformCase(MarkdownCaseTransform::capitalize),
       "Hello World", Range(0, 11)},
      {"a caret between spaces", "a  b", Range(2, 0), LineCommandsF::transformCase(MarkdownCaseTransform::uppercase),
       "a  b", Range(2, 0)},
  };
  runCases(cases);
}

TEST_F(LineCommandsTest, CopyCodeCopiesTheCodeWithoutItsLastBreak) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString text = QStringLiteral("```\nx\ny\n```\nafter");
  show(text, Range(10, 0));  // on the closing fence
  // A known text on the clipboard makes it visible whether a copy took place.
  clipboard->setText(QStringLiteral("before"));
  coordinator.applyFormatCommand(LineCommandsF::copyCodeBlock());
  ASSERT_NE(clipboard->mimeData(), nullptr);
  EXPECT_EQ(clipboard->mimeData()->text(), QStringLiteral("x\ny"));

  // On the line after the block nothing is copied.
  clipboard->setText(QStringLiteral("before"));
  show(text, Range(12, 0));
  platform::Pasteboard pasteboard = platform::Pasteboard::general();
  // Offset 0 is on the opening fence line, yet nothing is copied: in this call the caret at 12, on
  // the line after the block, is what counts.
  EXPECT_FALSE(coordinator.copyCodeBlock(0, true, pasteboard));
  EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

  // The menu item's integer data is the location; other data does nothing.
  QAction textItem;
  // QVariant would convert this string to the number 5, so the handler has to look at the stored
  // type, not at whether a conversion succeeds.
  textItem.setData(QStringLiteral("5"));
  coordinator.didChooseCopyCode(&textItem);
  EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
  QAction item;
  // The caret is still outside the block, so the copy can only come from the location in the item,
  // which lies in the code.
  item.setData(5);
  coordinator.didChooseCopyCode(&item);
  EXPECT_EQ(clipboard->text(), QStringLiteral("x\ny"));

  // A block ending the text without a line break holds the text's end.
  show(QStringLiteral("```\nz\n```"), Range(9, 0));
  // The text is nine characters long and the caret is at 9, past the last fence character. With no
  // break after the fence, that position still belongs to the block.
  EXPECT_TRUE(coordinator.copyCodeBlock(0, true, pasteboard));
  EXPECT_EQ(clipboard->text(), QStringLiteral("z"));
}

TEST_F(LineCommandsTest, Footnotes) {
  // A new footnote takes the number after the largest one in use, not counting marks in code: with
  // [^3] present and [^9] in code it is 4. Its definition goes at the end, after a blank line
  // unless a definition already stands last, and the caret follows it: in "Text" that is 16
  // wherever the mark was put. Renumbering follows first use in the text; definitions keep their
  // places and only their labels change. New front matter leaves the caret at the end of its first
  // line, 16 for "title: Notes"; existing front matter is kept and the caret goes to its last
  // line's end, 13.
  const LineCommandCase cases[] = {
      {"at the end", "Text", Range(4, 0), LineCommandsF::footnote(), "Text[^1]\n\n[^1]: ", Range(16, 0)},
      {"elsewhere", "Text", Range(2, 0), LineCommandsF::footnote(), "Te[^1]xt\n\n[^1]: ", Range(16, 0)},
      {"empty document", "", Range(0, 0), LineCommandsF::footnote(), "[^1]\n\n[^1]: ", {}},
      {"after a last definition",
       "a[^1]\n\n[^1]: a",
       Range(0, 0),
       LineCommandsF::footnote(),
       "[^2]a[^1]\n\n[^1]: a\n[^2]: ",
       {}},
      {"at the end after a terminated definition",
       "[^1]: a\n",
       Range(8, 0),
       LineCommandsF::footnote(),
       "[^1]: a\n[^2]\n[^2]: ",
       {}},
      {"next after the largest number",
       "[^3] [^x] `[^9]`",
       Range(0, 0),
       LineCommandsF::footnote(),
       "[^4][^3] [^x] `[^9]`\n\n[^4]: ",
       {}},
      {"CR LF",
       lineCommandsCRLF("a\n"),
       Range(0, 0),
       LineCommandsF::footnote(),
       lineCommandsCRLF("[^1]a\n\n[^1]: "),
       {}},
      {"renumbered in reading order", "A[^b] B[^a]\n\n[^a]: x\n[^b]: y", Range(0, 0),
       LineCommandsF::renumberFootnotes(), "A[^1] B[^2]\n\n[^2]: x\n[^1]: y", Range(0, 0)},
      {"code and indented marks",
       "`[^7]` [^z]\n\n    [^q]: x",
       Range(0, 0),
       LineCommandsF::renumberFootnotes(),
       "`[^7]` [^1]\n\n    [^2]: x",
       {}},
      {"front matter", "Body", Range(2, 0), LineCommandsF::frontMatter(QStringLiteral("title: Notes\ndate: 2024")),
       "---\ntitle: Notes\ndate: 2024\n---\n\nBody", Range(16, 0)},
      {"front matter, CR LF", lineCommandsCRLF("Body\n"), Range(0, 0),
       LineCommandsF::frontMatter(QStringLiteral("a: 1")), lineCommandsCRLF("---\na: 1\n---\n\nBody\n"), Range(9, 0)},
      {"existing front matter", "---\na: 1\nb: 2\n---\nBody", Range(20, 0),
       LineCommandsF::frontMatter(QStringLiteral("c: 3")), "---\na: 1\nb: 2\n---\nBody", Range(13, 0)},
  };
  runCases(cases);

  // Renumbering is one undo step, and none when in order.
  show(QStringLiteral("A[^b] B[^a]\n\n[^a]: x\n[^b]: y"), Range(0, 0));
  // With the history empty beforehand, one undo that restores the text and leaves nothing more to
  // undo shows that all the labels changed in a single step.
  view.undoManager()->removeAllActions();
  coordinator.renumberFootnotes();
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("A[^b] B[^a]\n\n[^a]: x\n[^b]: y"));
  EXPECT_FALSE(view.undoManager()->canUndo());
  // The only footnote is already number 1, so no edit and no undo step may result.
  show(QStringLiteral("A[^1]\n\n[^1]: x"), Range(0, 0));
  view.undoManager()->removeAllActions();
  coordinator.renumberFootnotes();
  EXPECT_FALSE(view.undoManager()->canUndo());
}

}  // namespace
}  // namespace nv
