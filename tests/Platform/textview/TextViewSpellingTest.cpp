// SPDX-License-Identifier: GPL-3.0-or-later
// Continuous spell checking in a shown text view, with the en_US dictionary
// chosen explicitly and the personal word list in a temporary folder.
#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include "Platform/runtime/Scheduler.h"
#include "Platform/spelling/SpellChecker.h"
#include "Platform/textview/ContinuousSpelling.h"
#include "tests/support/SpellingFixture.h"
#include "tests/support/TextViewFixture.h"

namespace nv::platform {
namespace {

// Records every spelling state the checker writes, with the text it covered then.
class SpellingStateRecorder : public TextView {
 public:
  struct Call {
    int state;
    Range range;
    QString text;
  };
  void setSpellingState(int state, Range range) override {
    calls.push_back({state, range, string().mid(range.location, range.length)});
    TextView::setSpellingState(state, range);
  }
  std::vector<Call> calls;
};

class TextViewSpellingTest : public testing::TextViewTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    checker = testspelling::englishChecker(dir);
    if (!checker) GTEST_SKIP() << "needs the en_US dictionary (hunspell-en-us)";
    view = std::make_unique<SpellingStateRecorder>();
    view->setTypingAttributes(AttributeDict{{AttrKey::font, testing::testFont()}});
    testing::showFocused(*view, *view);
    view->setSpellChecker(checker.get());
    view->setContinuousSpellCheckingEnabled(true);
  }
  void TearDown() override {
    view.reset();
    checker.reset();
  }
  SpellingStateRecorder& recorder() { return static_cast<SpellingStateRecorder&>(*view); }
  void settle(int timeoutMs = 5000) {
    ASSERT_TRUE(testwait::until([&] { return !view->hasPendingSpellChecks(); }, timeoutMs));
  }
  QList<Range> marks() const { return testspelling::spellingMarks(*view); }
  Range wordRange(const QString& word) const { return Range(view->string().indexOf(word), word.size()); }
  QMenu* menuAt(qsizetype index) {
    MouseEventInfo event;
    event.button = Qt::RightButton;
    event.location = pointAt(index, 2);
    return view->menuForEvent(event);
  }

  // Starts the checks waiting for the next turn and lets the worker finish,
  // leaving its results waiting for the main thread.
  void startChecksAndHoldTheirResults() {
    QCoreApplication::sendPostedEvents(&Scheduler::instance(), QEvent::MetaCall);
    testwait::block(300);
    ASSERT_TRUE(view->hasPendingSpellChecks());
  }

  QTemporaryDir dir;
  std::unique_ptr<SpellChecker> checker;
};

TEST_F(TextViewSpellingTest, TypingMarksMisspelledWordsOnceTheCaretLeavesThem) {
  type(QStringLiteral("teh wrodg"));
  settle();
  // The word being typed stays unmarked.
  EXPECT_EQ(marks(), QList<Range>{Range(0, 3)});
  type(QStringLiteral(" word"));
  settle();
  EXPECT_EQ(marks(), (QList<Range>{Range(0, 3), Range(4, 5)}));
  // So does a word typed at the end until the caret moves away.
  type(QStringLiteral(" zorbl"));
  settle();
  EXPECT_EQ(marks().size(), 2);
  key(Qt::Key_Home);
  settle();
  EXPECT_EQ(marks(), (QList<Range>{Range(0, 3), Range(4, 5), Range(15, 5)}));
}

TEST_F(TextViewSpellingTest, AGuessReplacesTheWordAsOneUndoStep) {
  setText(QStringLiteral("teh wrodg word"));
  settle();
  ASSERT_EQ(marks(), (QList<Range>{Range(0, 3), Range(4, 5)}));

  std::unique_ptr<QMenu> menu(menuAt(1));
  const QList<QAction*> actions = menu->actions();
  ASSERT_FALSE(actions.isEmpty());
  EXPECT_EQ(actions.first()->text(), QStringLiteral("the"));
  EXPECT_EQ(actions.first()->objectName(), QStringLiteral("spellingGuess"));
  EXPECT_LE(menu->findChildren<QAction*>(QStringLiteral("spellingGuess")).size(), 5);
  EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("learnSpelling")), nullptr);
  EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("ignoreSpelling")), nullptr);
  EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("toggleContinuousSpellChecking")), nullptr);
  // Words only: no grammar switch is offered, nor answered as an action.
  for (const QAction* item : menu->findChildren<QAction*>())
    EXPECT_FALSE(item->text().contains(QStringLiteral("Grammar"))) << item->text().toStdString();
  EXPECT_FALSE(view->respondsToAction(QStringLiteral("toggleGrammarChecking")));
  actions.first()->trigger();
  EXPECT_EQ(view->string(), QStringLiteral("the wrodg word"));
  settle();
  EXPECT_EQ(marks(), QList<Range>{Range(4, 5)});

  view->undo();
  EXPECT_EQ(view->string(), QStringLiteral("teh wrodg word"));
  EXPECT_FALSE(view->undoManager()->canUndo());
  settle();
  EXPECT_EQ(marks(), (QList<Range>{Range(0, 3), Range(4, 5)}));

  // An unmarked word gets the plain menu.
  std::unique_ptr<QMenu> plain(menuAt(11));
  EXPECT_EQ(plain->actions().first()->objectName(), QStringLiteral("undo"));
}

TEST_F(TextViewSpellingTest, LearningAWordUnmarksItEverywhereAndOutlivesTheChecker) {
  setText(QStringLiteral("wrodg teh\nwrodg"));
  settle();
  ASSERT_EQ(marks().size(), 3);
  std::unique_ptr<QMenu> menu(menuAt(1));
  menu->findChild<QAction*>(QStringLiteral("learnSpelling"))->trigger();
  EXPECT_EQ(marks(), QList<Range>{Range(6, 3)});

  std::unique_ptr<QMenu> again(menuAt(7));
  again->findChild<QAction*>(QStringLiteral("ignoreSpelling"))->trigger();
  EXPECT_TRUE(marks().isEmpty());

  SpellChecker next(SpellChecker::systemDictionaryFolders(), testspelling::personalWords(dir));
  ASSERT_TRUE(next.setLanguage(QStringLiteral("en_US")));
  EXPECT_TRUE(next.check(QStringLiteral("wrodg")));
  EXPECT_FALSE(next.check(QStringLiteral("teh")));
}

TEST_F(TextViewSpellingTest, MarksFollowEditsBeforeThemAndVanishWhenTheirWordChanges) {
  setText(QStringLiteral("teh and wrodg"));
  settle();
  ASSERT_EQ(marks(), (QList<Range>{Range(0, 3), Range(8, 5)}));
  view->replaceCharacters(Range(0, 0), QStringLiteral("so "));
  EXPECT_EQ(marks(), (QList<Range>{Range(3, 3), Range(11, 5)}));
  view->replaceCharacters(Range(12, 1), QStringLiteral("o"));
  EXPECT_EQ(view->string(), QStringLiteral("so teh and woodg"));
  EXPECT_EQ(marks(), QList<Range>{Range(3, 3)});
  settle();
  EXPECT_EQ(marks(), (QList<Range>{Range(3, 3), Range(11, 5)}));
}

TEST_F(TextViewSpellingTest, AResultOverTextEditedSinceItsSnapshotIsDropped) {
  setText(QStringLiteral("so teh"));
  settle();
  ASSERT_EQ(marks(), QList<Range>{Range(3, 3)});
  recorder().calls.clear();
  // A check of the paragraph is under way, its result waiting for the main thread...
  view->replaceCharacters(Range(6, 0), QStringLiteral(" wrodg"));
  startChecksAndHoldTheirResults();
  // ...when the misspelled word is corrected.
  view->replaceCharacters(Range(3, 3), QStringLiteral("the"));
  settle();
  for (const auto& call : recorder().calls) {
    if (call.state != 0) {
      EXPECT_FALSE(checker->check(call.text)) << "stale mark over " << call.text.toStdString();
    }
  }
  EXPECT_EQ(marks(), QList<Range>{Range(7, 5)});
}

TEST_F(TextViewSpellingTest, AResultMovesWithAnEditInAnotherParagraph) {
  setText(QStringLiteral("so\nbig bar"));
  settle();
  recorder().calls.clear();
  view->replaceCharacters(Range(10, 0), QStringLiteral(" wrodg"));
  startChecksAndHoldTheirResults();
  view->replaceCharacters(Range(0, 0), QStringLiteral("more "));
  settle();
  for (const auto& call : recorder().calls) {
    if (call.state != 0) {
      EXPECT_FALSE(checker->check(call.text)) << "misplaced mark over " << call.text.toStdString();
    }
  }
  EXPECT_EQ(marks(), QList<Range>{wordRange(QStringLiteral("wrodg"))});
}

TEST_F(TextViewSpellingTest, CrLfLineEndsAndUncheckedTextKeepMarksInPlace) {
  setText(QStringLiteral("teh\r\nwrodg\r\n`zorbl` blorft"));
  view->textStorage().addAttribute(AttrKey::spellingState, 0, Range(12, 7));
  settle();
  EXPECT_EQ(marks(), (QList<Range>{Range(0, 3), Range(5, 5), Range(20, 6)}));
  // An edit in the first line moves the later marks by its length.
  view->replaceCharacters(Range(3, 0), QStringLiteral("x"));
  settle();
  EXPECT_EQ(marks(), (QList<Range>{Range(0, 4), Range(6, 5), Range(21, 6)}));
}

TEST_F(TextViewSpellingTest, AParagraphOfAMegabyteIsCheckedInSlices) {
  QString text;
  while (text.size() < 1'000'000) text += QStringLiteral("the quick brown fox jumps over a lazy dog ");
  const qsizetype middle = text.size() / 2;
  text.insert(text.lastIndexOf(u' ', middle) + 1, QStringLiteral("wrodg "));
  text.append(QStringLiteral("teh"));
  text.prepend(QStringLiteral("zorbl "));
  setText(text);
  // A text this large is checked where it shows, so the checks start with the
  // first paint, which may come after the edit's own turn has left nothing pending.
  ASSERT_TRUE(testwait::until([&] { return marks().size() >= 3 && !view->hasPendingSpellChecks(); }, 60000));
  const QList<Range> found = marks();
  ASSERT_EQ(found.size(), 3);
  EXPECT_EQ(view->string().mid(found[0].location, found[0].length), QStringLiteral("zorbl"));
  EXPECT_EQ(view->string().mid(found[1].location, found[1].length), QStringLiteral("wrodg"));
  EXPECT_EQ(view->string().mid(found[2].location, found[2].length), QStringLiteral("teh"));
  // The results that marked them each covered one slice (its start moved back
  // to a space), never the whole paragraph.
  int slices = 0;
  for (const auto& call : recorder().calls) {
    if (call.state != 0) continue;
    ++slices;
    EXPECT_LT(call.range.length, 2 * ContinuousSpelling::sliceLength);
  }
  EXPECT_EQ(slices, 3);
}

TEST_F(TextViewSpellingTest, SwitchingOffRemovesEveryMarkAndOnBringsThemBack) {
  setText(QStringLiteral("teh wrodg"));
  settle();
  ASSERT_EQ(marks().size(), 2);
  view->toggleContinuousSpellChecking();
  EXPECT_TRUE(marks().isEmpty());
  view->replaceCharacters(Range(0, 0), QStringLiteral("zorbl "));
  settle();
  EXPECT_TRUE(marks().isEmpty());
  view->toggleContinuousSpellChecking();
  settle();
  EXPECT_EQ(marks(), (QList<Range>{Range(0, 5), Range(6, 3), Range(10, 5)}));
}

TEST_F(TextViewSpellingTest, WithoutADictionaryNothingIsMarked) {
  setText(QStringLiteral("teh wrodg"));
  settle();
  ASSERT_EQ(marks().size(), 2);
  QTemporaryDir empty;
  testspelling::WarningCapture capture;
  SpellChecker none({empty.path()}, testspelling::personalWords(empty));
  none.chooseLanguage({QStringLiteral("en-US")});
  view->setSpellChecker(&none);
  EXPECT_TRUE(marks().isEmpty());
  type(QStringLiteral(" blorft "));
  settle();
  EXPECT_TRUE(marks().isEmpty());
  view->setSpellChecker(checker.get());
}

}  // namespace
}  // namespace nv::platform
