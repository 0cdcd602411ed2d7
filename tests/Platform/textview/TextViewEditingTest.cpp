// SPDX-License-Identifier: GPL-3.0-or-later
// Typing, keys, moves, commands and the change protocol's order.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include "Platform/runtime/UndoManager.h"
#include "tests/support/TextViewFixture.h"

namespace nv::platform {
namespace {

using testing::TextViewTest;

// Checks how a text view turns keys, commands and direct storage edits into changes of text and
// selection, and in what order it reports them. Ranges are written as location and length, counted
// in UTF-16 units. In the change protocol tests the view and its delegate write to one log, so the
// order of entries is the order of calls. The caret is scrolled into view only when the event loop
// turns, so a test looking for that calls testwait::turn first. Further tests override the
// selection setter or filter out paragraphs to see that the various kinds of move respect it.
TEST_F(TextViewTest, TypingDeletingAndMovingByKeys) {
  // Without an inset the text starts the line padding right of the view's left edge and spans its width.
  EXPECT_EQ(view->caretRectForLocation(0, Affinity::downstream).topLeft(),
            QPointF(TextContainer::defaultLineFragmentPadding, 0));
  EXPECT_EQ(view->textContainer().width(), view->width());
  type("hello world");
  EXPECT_EQ(view->string(), "hello world");
  EXPECT_EQ(selection(), Range(11, 0));
  key(Qt::Key_Backspace);
  EXPECT_EQ(view->string(), "hello worl");
  key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(selection(), Range(6, 0));
  key(Qt::Key_Delete);
  EXPECT_EQ(view->string(), "hello orl");
  key(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(selection(), Range(6, 3));
  // The end that moves is the one the last key moved, so the selection shrinks from the right and
  // 6 stays its anchor.
  key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(selection(), Range(6, 2));
  key(Qt::Key_Home, Qt::ShiftModifier);
  // The moving end crosses the anchor: from 8 it goes to 0, and the selection now runs from there
  // to 6.
  EXPECT_EQ(selection(), Range(0, 6));
  key(Qt::Key_End);
  EXPECT_EQ(selection(), Range(9, 0));
  key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(view->string(), "hello ");
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selection(), Range(0, 6));
  type("x");
  EXPECT_EQ(view->string(), "x");
}

TEST_F(TextViewTest, UpAndDownKeepTheGoalXAcrossParagraphs) {
  setText("abcdefgh\nab\nabcdefgh\n");
  // The lines start at 0, 9 and 12 and the text ends at 21. Column 6 of the third line is 18, and
  // the same letters before it give it the same x in whatever font.
  view->setSelectedRange(Range(6, 0));
  key(Qt::Key_Down);
  EXPECT_EQ(selection(), Range(11, 0));  // end of the short line
  key(Qt::Key_Down);
  EXPECT_EQ(selection(), Range(18, 0));  // back at the goal column
  key(Qt::Key_Down);
  EXPECT_EQ(selection(), Range(21, 0));  // the empty last line
  key(Qt::Key_Up);
  EXPECT_EQ(selection(), Range(18, 0));  // the goal survives the extra line
  key(Qt::Key_Home);
  key(Qt::Key_Right);
  key(Qt::Key_Up);
  // Home goes to 12 and Right to 13, so the goal is now column 1, which is 10 on the short line.
  EXPECT_EQ(selection(), Range(10, 0));  // a horizontal move sets a new goal
  key(Qt::Key_Down, Qt::ShiftModifier);
  // Down still aims at column 1, so the moving end reaches 13 while 10 stays the anchor.
  EXPECT_EQ(selection(), Range(10, 3));
}

TEST_F(TextViewTest, ArrowsStepOverCrLfAsOneCharacter) {
  setText("a\r\nb");
  view->setSelectedRange(Range(1, 0));
  key(Qt::Key_Right);
  // CR is at 1 and LF at 2, so a step over both goes from 1 straight to 3.
  EXPECT_EQ(selection(), Range(3, 0));
  key(Qt::Key_Left);
  EXPECT_EQ(selection(), Range(1, 0));
  key(Qt::Key_Delete);
  EXPECT_EQ(view->string(), "ab");
  // The base view leaves a programmatic caret inside CR LF where it was put.
  setText("a\r\nb");
  view->setSelectedRange(Range(2, 0));
  EXPECT_EQ(selection(), Range(2, 0));
}

TEST(TextViewFont, TypesInTheDefaultFontUntilGivenOne) {
  TextView view;
  view.setString("ab");
  EXPECT_EQ(view.textFont(), TextView::defaultTextFont());
  const QFont given = testing::testFont();
  view.setTextFont(given);
  EXPECT_EQ(view.textFont(), given);
  // The font has to outlast a replacement of the whole text, so it is read from the new characters
  // instead of from the view's getter.
  view.setString("new text");
  EXPECT_EQ(view.textStorage().attributeValue<QFont>(AttrKey::font, 4), given);
}

TEST_F(TextViewTest, ReadOnlySelectableViewMovesButNeverEdits) {
  setText("one two");
  view->setEditable(false);
  view->setSelectedRange(Range(0, 0));
  type("x");
  key(Qt::Key_Backspace);
  key(Qt::Key_Return);
  key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view->string(), "one two");
  // Moving by word still selects, and stops at the end of "one", before the space.
  EXPECT_EQ(selection(), Range(0, 3));
  // Called directly, without a menu or key that might be disabled, so the methods themselves have
  // to refuse.
  view->paste();
  view->cut();
  EXPECT_EQ(view->string(), "one two");
  EXPECT_FALSE(view->undoManager()->canUndo());
}

TEST_F(TextViewTest, LinefeedKeyBreaksTheLineAsReturnDoes) {
  // X tools type a line feed as the Linefeed key, which reaches the view
  // with no key of its own, only its text; a Control-J stays unbound.
  setText("ab");
  view->setSelectedRange(Range(1, 0));
  QKeyEvent linefeed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\n"));
  QApplication::sendEvent(view.get(), &linefeed);
  testwait::turn();
  EXPECT_EQ(view->string(), "a\nb");
  EXPECT_EQ(selection(), Range(2, 0));
  // Carries the same text as the event above, so the text alone must not decide; the key and the
  // modifier set the two apart.
  QKeyEvent controlJ(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier, QStringLiteral("\n"));
  QApplication::sendEvent(view.get(), &controlJ);
  testwait::turn();
  EXPECT_EQ(view->string(), "a\nb");
}

// Records the order of what one keystroke causes.
class RecordingDelegate : public TextViewDelegate {
 public:
  std::vector<QString> log;
  bool refuse = false;
  // While this is empty, commands are declined and the view carries them out itself.
  std::function<bool(TextView*, Command)> onCommand;

  // Called before the text changes, so the range refers to the old text. A change without
  // replacement text is logged as "-", and refusing is logged just as accepting is.
  bool shouldChangeText(TextView*, Range range, const std::optional<QString>& text) override {
    log.push_back(
        QStringLiteral("shouldChange %1,%2 %3").arg(range.location).arg(range.length).arg(text.value_or("-")));
    return !refuse;
  }
  void textViewDidChangeSelection(TextView* view) override {
    log.push_back(QStringLiteral("selection %1").arg(view->selectedRange().location));
  }
  void textDidChange(TextView*) override { log.push_back(QStringLiteral("textDidChange")); }
  // True tells the view that the command is dealt with; false leaves it to the view's own method.
  bool doCommand(TextView* view, Command command) override {
    log.push_back(QStringLiteral("command %1").arg(int(command)));
    return onCommand && onCommand(view, command);
  }
};

// Logs the caret and reveal steps between the delegate's entries and counts the calls that tests
// ask about.
class RecordingTextView : public TextView {
 public:
  // Points to the delegate's log and is null until the fixture sets it, so the overrides check it
  // before writing.
  std::vector<QString>* log = nullptr;
  bool suppressRevealOnce = false;
  int deleteBackwardCalls = 0;
  int keyEquivalents = 0;
  QString textAtKeyEquivalent;

  void updateInsertionPointState() override {
    TextView::updateInsertionPointState();
    if (log) log->push_back(QStringLiteral("caret"));
  }
  // The flag clears itself on the first call, so it holds back one reveal and the next goes
  // through. A held back call does not reach the base, so nothing scrolls.
  void scrollRangeToVisible(Range range) override {
    if (suppressRevealOnce) {
      suppressRevealOnce = false;
      if (log) log->push_back(QStringLiteral("reveal swallowed"));
      return;
    }
    if (log) log->push_back(QStringLiteral("reveal %1").arg(range.location));
    TextView::scrollRangeToVisible(range);
  }
  void deleteBackward() override {
    ++deleteBackwardCalls;
    TextView::deleteBackward();
  }
  // Claims Control-Return and keeps the text as it was at that moment, which lets a test prove
  // that no edit came first. Other keys are declined.
  bool performKeyEquivalent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return && (event->modifiers() & Qt::ControlModifier)) {
      ++keyEquivalents;
      textAtKeyEquivalent = string();
      return true;
    }
    return false;
  }
};

class ChangeProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.setTypingAttributes(AttributeDict{{AttrKey::font, testing::testFont()}});
    view.setString("ab");
    view.setSelectedRange(Range(1, 0));
    view.setDelegate(&delegate);
    view.log = &delegate.log;
    QObject::connect(&view.textStorage(), &TextStorage::didProcessEditing, &view,
                     [this] { delegate.log.push_back(QStringLiteral("storage")); });
    testing::showFocused(view, view);
    // Setting up has already written entries through the delegate, the signal or the view;
    // clearing comes last so that a test starts from an empty log.
    delegate.log.clear();
  }
  // Declared before the view and so destroyed after it, which keeps the delegate and the log valid
  // for as long as the view may use them.
  RecordingDelegate delegate;
  RecordingTextView view;
};

TEST_F(ChangeProtocolTest, OneKeystrokeRunsInOrderAndRevealsOnceAfterTheEvent) {
  QTest::keyClicks(&view, "x");
  // Copied before the event loop turns, so the reveal must be missing here and appear as the one
  // extra entry afterwards.
  const std::vector<QString> during = delegate.log;
  testwait::turn();
  EXPECT_EQ(view.string(), "axb");
  // With the caret at 1 in "ab", the x is proposed for (1, 0) and leaves the caret at 2. The
  // storage reports first, so the delegate's later calls already see the new text.
  const std::vector<QString> expected = {"shouldChange 1,0 x", "storage", "selection 2", "textDidChange", "caret"};
  EXPECT_EQ(during, expected);
  ASSERT_EQ(delegate.log.size(), expected.size() + 1);
  EXPECT_EQ(delegate.log.back(), "reveal 2");

  // A suppress flag set after the change and before the turn ends swallows that reveal.
  delegate.log.clear();
  view.insertText(QStringLiteral("y"));
  // Works only because the reveal is put off: the text has changed by now, but the scrolling has
  // not happened.
  view.suppressRevealOnce = true;
  testwait::turn();
  EXPECT_EQ(delegate.log.back(), "reveal swallowed");
  // The swallowed entry starts with "reveal" too, so a count of 1 also rules out a second, real
  // one.
  EXPECT_EQ(
      std::count_if(delegate.log.begin(), delegate.log.end(), [](const QString& s) { return s.startsWith("reveal"); }),
      1);

  // A programmatic selection change alone reveals nothing.
  delegate.log.clear();
  view.setSelectedRange(Range(0, 0));
  testwait::turn();
  EXPECT_TRUE(
      std::none_of(delegate.log.begin(), delegate.log.end(), [](const QString& s) { return s.startsWith("reveal"); }));
}

TEST_F(ChangeProtocolTest, ARefusedChangeLeavesTextAndUndoAlone) {
  delegate.refuse = true;
  QTest::keyClicks(&view, "x");
  // Deleting has to ask the delegate just as typing does.
  QTest::keyClick(&view, Qt::Key_Backspace);
  testwait::turn();
  EXPECT_EQ(view.string(), "ab");
  EXPECT_EQ(view.selectedRange(), Range(1, 0));
  // A refused change must not leave an undo step that does nothing.
  EXPECT_FALSE(view.undoManager()->canUndo());
}

TEST_F(ChangeProtocolTest, TheDelegateSeesCommandsFirstAndOverridesRunWhenItDeclines) {
  std::vector<Command> taken;
  delegate.onCommand = [&](TextView*, Command command) {
    // Of the commands sent below, these four are taken and Backspace is not, so one test covers
    // both answers.
    const bool take = command == Command::insertNewline || command == Command::insertTab ||
                      command == Command::moveDown || command == Command::deleteForward;
    if (take) taken.push_back(command);
    return take;
  };
  QTest::keyClick(&view, Qt::Key_Return);
  QTest::keyClick(&view, Qt::Key_Tab);
  QTest::keyClick(&view, Qt::Key_Down);
  QTest::keyClick(&view, Qt::Key_Delete);
  EXPECT_EQ(view.string(), "ab");
  EXPECT_EQ(view.selectedRange(), Range(1, 0));
  EXPECT_EQ(taken, (std::vector<Command>{Command::insertNewline, Command::insertTab, Command::moveDown,
                                         Command::deleteForward}));
  QTest::keyClick(&view, Qt::Key_Backspace);
  // Once the delegate declines, the command has to go through the virtual method, or an override
  // in a subclass would be passed by.
  EXPECT_EQ(view.deleteBackwardCalls, 1);
  EXPECT_EQ(view.string(), "b");
}

TEST_F(ChangeProtocolTest, ControlReturnReachesTheKeyEquivalentBeforeAnyEdit) {
  // Even before an application shortcut on the same keys.
  QAction shortcut(&view);
  shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  view.addAction(&shortcut);
  int triggered = 0;
  QObject::connect(&shortcut, &QAction::triggered, [&] { ++triggered; });
  QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
  // The shortcut is bound to the same keys, so a count of 0 shows that the view was asked before
  // it.
  EXPECT_EQ(triggered, 0);
  testwait::turn();
  EXPECT_EQ(view.keyEquivalents, 1);
  EXPECT_EQ(view.textAtKeyEquivalent, "ab");
  EXPECT_EQ(view.string(), "ab");
}

TEST_F(TextViewTest, SelectionFollowsStorageEditsThroughTheSetter) {
  struct Counting : TextViewDelegate {
    int changes = 0;
    void textViewDidChangeSelection(TextView*) override { ++changes; }
  };
  struct Case {
    Range edit;
    const char* replacement;
    Range expected;
  };
  // The selection is "world" (6, 5) in "hello world".
  const Case cases[] = {
      {Range(0, 5), "hi", Range(3, 5)},    // before: shifts
      {Range(7, 2), "XYZW", Range(6, 7)},  // inside: the end follows
      {Range(4, 4), "--", Range(6, 3)},    // over the start: it goes to the replacement's end
      {Range(11, 0), ".", Range(6, 5)},    // at its end: the range does not grow
      {Range(0, 11), "", Range(0, 0)},     // all gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    setText("hello world");
    view->setSelectedRange(Range(6, 5));
    Counting delegate;
    // Set after the text and selection are in place, so only the edit under test is counted.
    view->setDelegate(&delegate);
    // Goes straight to the storage, so the view has to adjust its selection from what the storage
    // reports. For (4, 4) and "--" the text becomes "hell--rld": the replacement ends at 6, and
    // the three letters left of "world" follow it, giving (6, 3).
    view->textStorage().replaceCharacters(c.edit, QString::fromUtf8(c.replacement));
    EXPECT_EQ(selection(), c.expected);
    // The view must stay silent when the selection ends up where it was, as with the edit at its
    // end.
    EXPECT_EQ(delegate.changes, c.expected == Range(6, 5) ? 0 : 1);
    // The delegate lives for one pass of the loop, so the view lets go of it here.
    view->setDelegate(nullptr);
  }
}

}  // namespace
}  // namespace nv::platform

namespace nv::platform {
namespace {

// Keeps carets out of the middle of a CR LF, as an editor's override would.
class CrLfAdjustingView : public TextView {
 public:
  int calls = 0;
  // Moves a caret standing between CR and LF behind the pair, then passes the list on to the base.
  // Ranges with a length stay as given. The two bounds on the location come before the characters
  // on either side of it are read.
  void setSelectedRanges(const QList<Range>& ranges, Affinity affinity, bool stillSelecting) override {
    ++calls;
    QList<Range> adjusted = ranges;
    for (Range& range : adjusted) {
      const QString& text = string();
      if (range.isEmpty() && range.location > 0 && range.location < text.size() && text[range.location - 1] == u'\r' &&
          text[range.location] == u'\n') {
        range.location += 1;
      }
    }
    TextView::setSelectedRanges(adjusted, affinity, stillSelecting);
  }
};

TEST(TextViewSelectionPath, KeyboardMouseProgrammaticAndMappedChangesAllPassTheOverride) {
  CrLfAdjustingView view;
  view.setTypingAttributes(AttributeDict{{AttrKey::font, testing::testFont()}});
  view.setString("ab\r\ncd");
  testing::showFocused(view, view);
  // Counting starts here, so the minimum of five is made up of one call from the program, one from
  // the key, two from the mouse and one from the storage edit.
  view.calls = 0;
  view.setSelectedRange(Range(3, 0));
  EXPECT_EQ(view.selectedRange(), Range(4, 0));
  QTest::keyClick(&view, Qt::Key_Left);
  // The step from 4 crosses the pair as one character and reaches 2, in front of the CR.
  EXPECT_EQ(view.selectedRange(), Range(2, 0));
  QTest::mouseClick(&view, Qt::LeftButton, {},
                    view.widgetFromView(view.caretRectForLocation(5, Affinity::downstream).center()).toPoint());
  EXPECT_EQ(view.selectedRange(), Range(5, 0));
  view.textStorage().replaceCharacters(Range(0, 1), QString());
  // Deleting the first letter shifts the caret from 5 to 4, and this change too has to come
  // through the override.
  EXPECT_EQ(view.selectedRange(), Range(4, 0));
  EXPECT_GE(view.calls, 5);  // mouse down and mouse up each set it
}

}  // namespace
}  // namespace nv::platform

#include "Platform/layout/LayoutManagerDelegate.h"

namespace nv::platform {
namespace {

struct HideUpperCase : ElementFilter {
  bool shouldEnumerate(const TextElement& element) override {
    const QString text = element.attributedString.string().trimmed();
    // An empty paragraph equals its own upper case, so it needs the first check to stay visible.
    // Text without letters, such as digits alone, is hidden.
    return text.isEmpty() || text != text.toUpper();
  }
};

TEST_F(TextViewTest, MovesSkipHiddenParagraphs) {
  HideUpperCase filter;
  view->layoutManager().setElementFilter(&filter);
  setText("aa\nHIDDEN\nbb\nLAST");
  // Laying out again makes the filter apply to the paragraphs as they now are.
  view->layoutManager().invalidateLayout(Range(0, view->string().size()));
  view->setSelectedRange(Range(2, 0));
  key(Qt::Key_Right);
  // "HIDDEN" and its line feed fill 3 to 9, so the step from 2, the end of "aa", lands on 10, the
  // start of "bb".
  EXPECT_EQ(selection(), Range(10, 0));
  key(Qt::Key_Left);
  EXPECT_EQ(selection(), Range(2, 0));
  key(Qt::Key_Down);
  EXPECT_EQ(selection(), Range(12, 0));
  key(Qt::Key_End, Qt::ControlModifier);  // the end lies in a hidden paragraph
  // The text ends at 17 inside "LAST", so the caret stops at 12, the end of the last visible
  // paragraph.
  EXPECT_EQ(selection(), Range(12, 0));
  // The filter is a local and the view is not, so it is taken out before it is destroyed.
  view->layoutManager().setElementFilter(nullptr);
}

}  // namespace
}  // namespace nv::platform

namespace nv::platform {
namespace {

TEST_F(TextViewTest, DeletionCommands) {
  struct Case {
    const char16_t* text;
    // Counted in UTF-16 units: the accent takes one and the emoji two, so the caret behind "a" and
    // the emoji is at 3.
    qsizetype caret;
    Command command;
    const char16_t* expected;
  };
  // Deleting a word takes the space crossed on the way to it: from 4 in "one two" backwards "one "
  // goes, from 3 forwards " two" goes. In the last two rows there is nothing to delete, and the
  // text must stay as it is.
  const Case cases[] = {
      {u"one two", 4, Command::deleteWordBackward, u"two"},
      {u"one two", 3, Command::deleteWordForward, u"one"},
      {u"one  two", 8, Command::deleteWordBackward, u"one  "},
      {u"e\u0301x", 2, Command::deleteBackward, u"x"},                                 // a whole cluster
      {u"e\u0301x", 2, Command::deleteBackwardByDecomposingPreviousCharacter, u"ex"},  // just the accent
      {u"a\r\nb", 3, Command::deleteBackwardByDecomposingPreviousCharacter, u"ab"},    // CR LF stays one
      {u"a\U0001F600", 3, Command::deleteBackward, u"a"},                              // a surrogate pair
      {u"ab\ncd", 4, Command::deleteToBeginningOfLine, u"ab\nd"},
      {u"ab\ncd", 1, Command::deleteToEndOfLine, u"a\ncd"},
      {u"ab", 0, Command::deleteBackward, u"ab"},
      {u"ab", 2, Command::deleteForward, u"ab"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString() + " " + std::to_string(int(c.command)));
    setText(text);
    view->setSelectedRange(Range(c.caret, 0));
    // Runs the command itself without a key, so the result does not depend on key bindings.
    view->doCommand(c.command);
    EXPECT_EQ(view->string(), QString::fromUtf16(c.expected));
  }
}

}  // namespace
}  // namespace nv::platform
