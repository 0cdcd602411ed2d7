// SPDX-License-Identifier: GPL-3.0-or-later
// Undo records of typing and changes, and the input method's marked text.
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTextCharFormat>

#include "Platform/runtime/UndoManager.h"
#include "tests/support/TextViewFixture.h"

namespace nv::platform {
namespace {

using testing::TextViewTest;

// Drives text views with typed keys, direct storage edits and synthetic input method events, then
// checks the text, the selection and the undo stack they leave. The string after each undo shows
// where one step ends and the next begins. Composition cases send preedit events and then a
// commit, an empty event or an unmark. The last group puts two views on one UndoManager through a
// delegate; its tests copy text from the changed view to the other by hand, and the order of
// editing, closing the step and copying matters there.
TEST_F(TextViewTest, TenTypedCharactersUndoAsOneTypingStep) {
  setText("");
  type("0123456789");
  UndoManager* undo = view->undoManager();
  EXPECT_EQ(undo->undoActionName(), "Typing");
  undo->undo();
  EXPECT_EQ(view->string(), "");
  EXPECT_FALSE(undo->canUndo());
  undo->redo();
  EXPECT_EQ(view->string(), "0123456789");
  EXPECT_EQ(selection(), Range(0, 10));
}

TEST_F(TextViewTest, RestylesAndEditsElsewhereKeepTypingOneStep) {
  setText("head\n");
  view->setSelectedRange(Range(5, 0));
  type("ab");
  // A restyle of the typed text and an edit before it, both straight in the storage.
  view->textStorage().addAttribute(AttrKey::foregroundColor, QVariant::fromValue(Color::gray()), Range(5, 2));
  // The new character pushes the typed "ab" from 5 to 6, so "c" goes in at 8 and the undo has to
  // remove three characters from 6, not from 5. The ">" stays, since the undo takes back only the
  // typing.
  view->textStorage().replaceCharacters(Range(0, 0), QStringLiteral(">"));
  type("c");
  EXPECT_EQ(view->string(), ">head\nabc");
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), ">head\n");
  // An edit inside the typed text ends the step.
  type("xy");
  // ">head\n" is six characters long, so x is at 6 and this swaps the y at 7. The undo below then
  // takes back only the z typed afterwards.
  view->textStorage().replaceCharacters(Range(7, 1), QStringLiteral("Y"));
  type("z");
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), ">head\nxY");
}

TEST_F(TextViewTest, TypingWithBackspacesAcrossOldTextUndoesToTheOriginal) {
  setText("abc");
  view->setSelectedRange(Range(3, 0));
  type("de");
  key(Qt::Key_Backspace);
  key(Qt::Key_Backspace);
  key(Qt::Key_Backspace);  // into the old text
  type("XY");
  EXPECT_EQ(view->string(), "abXY");
  // The third backspace took the old "c", so the step covers more than what was typed: undoing it
  // has to replace "XY" with "c".
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), "abc");
  EXPECT_FALSE(view->undoManager()->canUndo());
}

TEST_F(TextViewTest, CoalescingBreaksAndPasteLikeInsertionsAreTheirOwnSteps) {
  setText("");
  UndoManager* undo = view->undoManager();
  type("ab");
  view->breakUndoCoalescing();
  type("cd");
  view->breakUndoCoalescing();
  view->insertText(QStringLiteral("PASTE"));
  undo->setActionName(QStringLiteral("Paste"));
  view->breakUndoCoalescing();
  testwait::turn();
  type("e");
  key(Qt::Key_Left);  // a selection move ends coalescing too
  type("f");
  EXPECT_EQ(view->string(), "abcdPASTEfe");
  // Newest first: f, e, PASTE, cd and ab each come off with an undo of their own. The f stands
  // before the e because Left moved the caret there.
  const QStringList expected = {"abcdPASTEe", "abcdPASTE", "abcd", "ab", ""};
  for (const QString& text : expected) {
    undo->undo();
    EXPECT_EQ(view->string(), text);
  }
}

TEST_F(TextViewTest, UndoRestoresCharactersAndAttributesAndSelectsThem) {
  setText("plain bold");
  QFont bold = testing::testFont();
  bold.setBold(true);
  view->textStorage().addAttribute(AttrKey::font, bold, Range(6, 4));
  // Starts from an empty stack, so that the undo below can only be of the typed x.
  view->undoManager()->removeAllActions();
  view->setSelectedRange(Range(5, 5));
  type("x");
  EXPECT_EQ(view->string(), "plainx");
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), "plain bold");
  EXPECT_EQ(selection(), Range(5, 5));
  // Index 7 is the "o" of "bold", deleted when x replaced the five selected characters. Its font
  // has to come back along with the text.
  EXPECT_EQ(view->textStorage().attributeValue<QFont>(AttrKey::font, 7), bold);
  view->undoManager()->redo();
  EXPECT_EQ(view->string(), "plainx");
  // Several ranges as one change and one step.
  setText("a-b-c");
  // Both ranges are given in the positions of the unchanged text, with one replacement string for
  // each.
  ASSERT_TRUE(view->shouldChangeText(QList<Range>{Range(1, 1), Range(3, 1)}, QStringList{"++", "++"}));
  // The later range goes first. "++" is one longer than "-", so changing position 1 first would
  // move the second dash from 3 to 4.
  view->textStorage().replaceCharacters(Range(3, 1), QStringLiteral("++"));
  view->textStorage().replaceCharacters(Range(1, 1), QStringLiteral("++"));
  view->didChangeText();
  testwait::turn();
  EXPECT_EQ(view->string(), "a++b++c");
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), "a-b-c");
}

// The cursor is an offset within the preedit, not within the text. sendEvent delivers at once, so
// callers can check the view as soon as this returns.
void sendPreedit(QWidget* widget, const QString& preedit, int cursor) {
  QInputMethodEvent event(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor, 1)});
  QApplication::sendEvent(widget, &event);
}

// The event carries no preedit, so it both ends the composition and supplies the final text.
void sendCommit(QWidget* widget, const QString& commit) {
  QInputMethodEvent event;
  event.setCommitString(commit);
  QApplication::sendEvent(widget, &event);
}

TEST_F(TextViewTest, PreeditIsMarkedTextInTheStorageAndCommitsAsOneTypingStep) {
  setText("ab");
  view->setSelectedRange(Range(1, 0));
  sendPreedit(view.get(), "nihon", 5);
  EXPECT_EQ(view->string(), "anihonb");
  EXPECT_TRUE(view->hasMarkedText());
  EXPECT_EQ(view->markedRange(), Range(1, 5));
  // The composition starts at 1 and its cursor offset is 5, which puts the caret at 6.
  EXPECT_EQ(selection(), Range(6, 0));
  const auto underline = view->layoutManager().renderingAttributes().entries(AttrKey::underlineStyle, Range(0, 7));
  ASSERT_EQ(underline.size(), 1u);
  EXPECT_EQ(underline.front().range, Range(1, 5));

  // The input method asks where the composition is.
  const QRectF first = view->firstRectForCharacterRange(view->markedRange());
  const QRectF cursor = view->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
  // The rectangle reported is at the start of the marked text, although the caret is at its end.
  // firstRectForCharacterRange answers in global coordinates and the query in the widget's own,
  // hence the mapping.
  EXPECT_EQ(cursor.topLeft(), view->mapFromGlobal(first.topLeft()));
  EXPECT_GT(cursor.width(), 0);

  // A further preedit replaces the marked text instead of adding to it: the start stays at 1 and
  // the length goes from 5 to 3.
  sendPreedit(view.get(), "にほん", 3);
  EXPECT_EQ(view->string(), "aにほんb");
  EXPECT_EQ(view->markedRange(), Range(1, 3));

  sendCommit(view.get(), "日本");
  testwait::turn();
  EXPECT_EQ(view->string(), "a日本b");
  EXPECT_FALSE(view->hasMarkedText());
  EXPECT_EQ(selection(), Range(3, 0));
  EXPECT_TRUE(view->layoutManager().renderingAttributes().entries(AttrKey::underlineStyle, Range(0, 4)).empty());
  // One undo goes back past the commit and both preedits, so no intermediate composition may have
  // left a step of its own.
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), "ab");
  EXPECT_FALSE(view->undoManager()->canUndo());
}

TEST_F(TextViewTest, TheInputMethodsClauseHighlightIsDrawnNotStored) {
  setText("");
  QTextCharFormat clause;
  clause.setBackground(QColor(Qt::yellow));
  // The format covers offsets 2 and 3 of the preedit. The composition starts at 0 here, so these
  // are also positions in the text.
  QInputMethodEvent event("abcd", {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 2, 2, clause)});
  QApplication::sendEvent(view.get(), &event);
  const auto backgrounds = view->layoutManager().renderingAttributes().entries(AttrKey::backgroundColor, Range(0, 4));
  ASSERT_EQ(backgrounds.size(), 1u);
  EXPECT_EQ(backgrounds.front().range, Range(2, 2));
  EXPECT_FALSE(view->textStorage().attributesAt(2).contains(AttrKey::backgroundColor));
  sendCommit(view.get(), "abcd");
  EXPECT_TRUE(view->layoutManager().renderingAttributes().entries(AttrKey::backgroundColor, Range(0, 4)).empty());
}

TEST_F(TextViewTest, AnEmptyInputMethodEventCancelsAndRestoresTheText) {
  setText("abcd");
  view->setSelectedRange(Range(1, 2));
  sendPreedit(view.get(), "xy", 2);
  EXPECT_EQ(view->string(), "axyd");
  // With neither preedit nor commit string, the event drops the composition. The "bc" that "xy"
  // replaced returns, selected as before, and no undo step remains.
  QInputMethodEvent empty;
  QApplication::sendEvent(view.get(), &empty);
  EXPECT_EQ(view->string(), "abcd");
  EXPECT_FALSE(view->hasMarkedText());
  EXPECT_EQ(selection(), Range(1, 2));
  EXPECT_FALSE(view->undoManager()->canUndo());
}

TEST_F(TextViewTest, CompositionInsideHiddenTextAndAtTheEnd) {
  setText("a**b");
  view->textStorage().addAttribute(AttrKey::zeroAdvance, true, Range(1, 2));
  // Places the caret between the two asterisks, both of which have zeroAdvance, so the composition
  // opens inside the hidden run.
  view->setSelectedRange(Range(2, 0));
  sendPreedit(view.get(), "k", 1);
  EXPECT_EQ(view->string(), "a*k*b");
  EXPECT_EQ(view->markedRange(), Range(2, 1));
  sendCommit(view.get(), "K");
  EXPECT_EQ(view->string(), "a*K*b");
  view->setSelectedRange(Range(5, 0));
  sendPreedit(view.get(), "z", 1);
  const QRectF caret = view->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
  EXPECT_FALSE(caret.isEmpty());
}

// A typing rule that pairs "(" with ")" unless an input method is composing.
struct PairingDelegate : TextViewDelegate {
  bool shouldChangeText(TextView* view, Range range, const std::optional<QString>& text) override {
    // The test for a missing text has to come before the dereference.
    if (view->hasMarkedText() || !text || *text != "(") return true;
    paired = true;
    // Queued because the "(" is not in the text yet while the view is still asking. For a "("
    // going in at 4, the ")" later goes in at 5.
    QMetaObject::invokeMethod(
        view, [view, range] { view->replaceCharacters(Range(range.location + 1, 0), ")"); }, Qt::QueuedConnection);
    return true;
  }
  bool paired = false;
};

TEST_F(TextViewTest, APreeditStartingWithAParenthesisIsNotPaired) {
  PairingDelegate delegate;
  view->setDelegate(&delegate);
  setText("");
  // Nothing was marked before this event, so the delegate stays unpaired only if the view already
  // counts as composing when it asks, or does not ask.
  sendPreedit(view.get(), "(", 1);
  sendPreedit(view.get(), "(k", 2);
  sendCommit(view.get(), "(k");
  // Gives a queued ")" the chance to arrive before the text is checked.
  testwait::turn();
  EXPECT_FALSE(delegate.paired);
  EXPECT_EQ(view->string(), "(k");
  // The delegate is local to the test body, while the view belongs to the fixture and outlives it.
  view->setDelegate(nullptr);
}

}  // namespace
}  // namespace nv::platform

#include <QLineEdit>
#include <QVBoxLayout>

namespace nv::platform {
namespace {

TEST_F(TextViewTest, UnmarkingKeepsTheCompositionAsOneTypingStep) {
  setText("ab");
  view->setSelectedRange(Range(1, 1));
  sendPreedit(view.get(), "xyz", 3);
  view->unmarkText();
  EXPECT_FALSE(view->hasMarkedText());
  EXPECT_EQ(view->string(), "axyz");
  // The "!" joins the step of the unmarked composition, so one undo removes "xyz!" and brings back
  // the replaced "b".
  type("!");
  view->undoManager()->undo();
  EXPECT_EQ(view->string(), "ab");
}

TEST(TextViewKeys, TabInsertsATabEvenWithOtherWidgetsToFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* view = new TextView;
  // The line edits on both sides give Tab somewhere to move the focus if the view let it through.
  // The window owns all three widgets once they are in its layout.
  layout->addWidget(new QLineEdit);
  layout->addWidget(view);
  layout->addWidget(new QLineEdit);
  testing::showFocused(window, *view);
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_EQ(view->string(), "\t");
  EXPECT_TRUE(view->hasFocus());
}

}  // namespace
}  // namespace nv::platform

namespace nv::platform {
namespace {

TEST_F(TextViewTest, ARefusedCommitRestoresTheTextBeforeTheComposition) {
  struct RefuseCommit : TextViewDelegate {
    bool shouldChangeText(TextView* view, Range range, const std::optional<QString>& text) override {
      // Refuses only the commit: "X" offered for exactly the marked range, here Range(1, 1). The
      // lower-case preedit passes, so there is a composition to roll back.
      return !(text == "X" && view->markedRange() == range && !range.isEmpty());
    }
  } delegate;
  setText("ab");
  view->setDelegate(&delegate);
  view->setSelectedRange(Range(1, 0));
  sendPreedit(view.get(), "x", 1);
  sendCommit(view.get(), "X");
  EXPECT_EQ(view->string(), "ab");
  EXPECT_FALSE(view->hasMarkedText());
  view->setDelegate(nullptr);
}

}  // namespace
}  // namespace nv::platform

namespace nv::platform {
namespace {

// Two views of one text recording on one stack, each following the other's
// edits the way the editors of one document do.
class SharedUndoTest : public ::testing::Test {
 protected:
  // Hands the same manager to each view that has it as delegate, which is what puts their steps on
  // one stack.
  struct SharedStack : TextViewDelegate {
    UndoManager* manager = nullptr;
    UndoManager* undoManagerForTextView(TextView*) override { return manager; }
  };

  void SetUp() override {
    stack.manager = &manager;
    for (auto* view : {&a, &b}) {
      *view = std::make_unique<TextView>();
      (*view)->setTypingAttributes(AttributeDict{{AttrKey::font, testing::testFont()}});
      (*view)->setDelegate(&stack);
      (*view)->resize(300, 200);
    }
  }
  // One step inserted in `view` at `at`, then the text shown in the other view.
  void insert(TextView& view, qsizetype at, const QString& text) {
    view.setSelectedRange(Range(at, 0));
    view.insertText(text);
    // Closes the step now, so that two inserts in a row do not end up in one undo.
    manager.closeEventGroupNow();
    follow(view);
  }
  // Skips a view that has been reset. The text goes over through setString, and the tests count on
  // this adding no undo step.
  void follow(TextView& changed) {
    for (TextView* other : {a.get(), b.get()}) {
      if (other && other != &changed) other->setString(changed.string());
    }
  }

  // The manager and the delegate are declared before the views, so they are destroyed after them.
  UndoManager manager;
  SharedStack stack;
  std::unique_ptr<TextView> a, b;
};

TEST_F(SharedUndoTest, EitherViewUndoesTheTextsLastChangeWhoeverMadeIt) {
  insert(*a, 0, "one");
  insert(*b, 3, " two");
  insert(*a, 0, ">");
  // The last change was made in a, undone from b: b's text and caret move.
  b->undo();
  EXPECT_EQ(b->string(), "one two");
  // The removed ">" stood at 0, so b's caret goes there.
  EXPECT_EQ(b->selectedRange(), Range(0, 0));
  follow(*b);
  b->undo();
  EXPECT_EQ(b->string(), "one");
  follow(*b);
  a->undo();
  EXPECT_EQ(a->string(), "");
  follow(*a);
  b->redo();
  EXPECT_EQ(b->string(), "one");
}

TEST_F(SharedUndoTest, StepsOfAViewThatWentStayForTheOthersAndRunThere) {
  insert(*b, 0, "base");
  insert(*a, 4, "!");
  insert(*a, 0, "#");
  // Comes before the reset, while the pointer still identifies the view whose steps are to stay.
  manager.keepActions(a.get());
  a.reset();
  b->undo();
  EXPECT_EQ(b->string(), "base!");
  b->undo();
  EXPECT_EQ(b->string(), "base");
  b->undo();
  EXPECT_EQ(b->string(), "");
  EXPECT_FALSE(manager.canUndo());
}

TEST_F(SharedUndoTest, AStepRunsWhereItsTextIs) {
  // The undoing view has yet to take the maker's edit: the maker's text changes.
  insert(*a, 0, "mine");
  // The step's text is now only in a, so an undo asked of b has to change a and leave b alone.
  b->setString(QStringLiteral("behind"));
  b->undo();
  EXPECT_EQ(a->string(), "");
  EXPECT_EQ(b->string(), "behind");

  // The maker went on to another text with a stack of its own: the undoing view's text changes.
  insert(*a, 0, "kept");
  UndoManager elsewhere;
  SharedStack other;
  other.manager = &elsewhere;
  a->setDelegate(&other);
  a->setString(QStringLiteral("another text"));
  b->undo();
  EXPECT_EQ(b->string(), "");
  EXPECT_EQ(a->string(), "another text");
  // The delegate and manager that a now uses are locals of this test, so the view has to go before
  // they do.
  a.reset();
}

}  // namespace
}  // namespace nv::platform
