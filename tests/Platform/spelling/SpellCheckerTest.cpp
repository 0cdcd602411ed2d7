// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Platform/spelling/SpellChecker.h"
#include "tests/support/SpellingFixture.h"

namespace nv::platform {
namespace {

// Tests SpellChecker at two levels: against the installed en_US dictionary, and against folders
// that hold either a small "latin" dictionary or none. Tests on this fixture start with a fresh
// temporary folder and checker, and are skipped if no English checker can be made. The
// SpellCheckerLanguageTest cases build their own checkers, so they run without en_US. A checker is
// built from dictionary folders and a path for the personal word list, then needs a language set
// before it can reject anything.
class SpellCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    checker = testspelling::englishChecker(dir);
    // A skip or a failed assertion in SetUp keeps the test body from running, so the tests use the
    // pointer without checking it.
    if (!checker) GTEST_SKIP() << "needs the en_US dictionary (hunspell-en-us)";
  }
  // Declared before the checker so that it is destroyed after it: the folder stays in place as
  // long as the checker exists.
  QTemporaryDir dir;
  std::unique_ptr<SpellChecker> checker;
};

TEST_F(SpellCheckerTest, ChecksWordsAsUsersWriteThem) {
  EXPECT_EQ(checker->language(), QStringLiteral("en_US"));
  EXPECT_TRUE(checker->availableLanguages().contains(QStringLiteral("en_US")));
  for (const QString& word :
       {QStringLiteral("the"), QStringLiteral("The"), QStringLiteral("don't"), QStringLiteral("don\u2019t")})
    EXPECT_TRUE(checker->check(word)) << word.toStdString();
  for (const QString& word : {QStringLiteral("teh"), QStringLiteral("wrodg"), QStringLiteral("dno\u2019t")})
    EXPECT_FALSE(checker->check(word)) << word.toStdString();
}

TEST_F(SpellCheckerTest, SuggestsWithinTheLimitAndKeepsTheApostrophe) {
  const QStringList guesses = checker->suggestions(QStringLiteral("teh"), 5);
  ASSERT_FALSE(guesses.isEmpty());
  EXPECT_LE(guesses.size(), 5);
  EXPECT_EQ(guesses.first(), QStringLiteral("the"));
  // The guess must carry the curly apostrophe the user typed, not a straight one, or accepting it
  // would change the style of the text.
  EXPECT_TRUE(checker->suggestions(QStringLiteral("dont\u2019"), 5).contains(QStringLiteral("don\u2019t")));
  // A limit of 0 means no guesses, not an unlimited number.
  EXPECT_TRUE(checker->suggestions(QStringLiteral("teh"), 0).isEmpty());
}

TEST_F(SpellCheckerTest, MisspelledRangesSkipExcludedText) {
  const QString text = QStringLiteral("teh `wrodg` word NASA x2y");
  // Ranges count UTF-16 units: "teh" is at 0 to 2, the backtick at 4 and "wrodg" at 5 to 9. The
  // acronym and the word with a digit give no range.
  EXPECT_EQ(checker->misspelledRanges(text), (QList<Range>{Range(0, 3), Range(5, 5)}));
  // A combining accent belongs to the word it is marked with (en_US has no "café").
  EXPECT_EQ(checker->misspelledRanges(QStringLiteral("cafe\u0301 word")), QList<Range>{Range(0, 5)});
  // The excluded range covers units 4 to 10, which is "wrodg" with both backticks, so only "teh"
  // is left.
  EXPECT_EQ(checker->misspelledRanges(text, {Range(4, 7)}), QList<Range>{Range(0, 3)});
}

TEST_F(SpellCheckerTest, LearnedWordsPersistInTheXdgDataFolderAndIgnoredOnesDoNot) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dir.path().toUtf8());
  const QString path = SpellChecker::defaultPersonalWordsPath();
  // The variable belongs to the whole process, so it is restored before the first assertion that
  // could leave the test. A null value means it was unset, which differs from set but empty.
  saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved);
  ASSERT_EQ(path, dir.filePath(QStringLiteral("app.norvel.Norvel/spelling/words")));

  SpellChecker first(SpellChecker::systemDictionaryFolders(), path);
  // The hyphenated form selects the same dictionary as "en_US".
  ASSERT_TRUE(first.setLanguage(QStringLiteral("en-US")));
  QSignalSpy accepted(&first, &SpellChecker::wordAccepted);
  EXPECT_TRUE(first.learn(QStringLiteral("wrodg")));
  first.ignore(QStringLiteral("teh"));
  EXPECT_TRUE(first.learn(QStringLiteral("zorbly")));
  EXPECT_TRUE(first.check(QStringLiteral("wrodg")));
  EXPECT_TRUE(first.check(QStringLiteral("teh")));
  // Ignoring a word emits the signal just as learning does: two learned and one ignored make
  // three.
  EXPECT_EQ(accepted.count(), 3);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // One word per line in the order learned, each ended by a newline. The ignored "teh" must not be
  // written.
  EXPECT_EQ(file.readAll(), QByteArray("wrodg\nzorbly\n"));

  // A new checker on the same path knows only what reached the file, which separates learned words
  // from ignored ones.
  SpellChecker second(SpellChecker::systemDictionaryFolders(), path);
  ASSERT_TRUE(second.setLanguage(QStringLiteral("en_US")));
  EXPECT_TRUE(second.check(QStringLiteral("wrodg")));
  EXPECT_FALSE(second.check(QStringLiteral("teh")));
}

TEST_F(SpellCheckerTest, AnUnwritableWordListFailsTheLearnButKeepsTheWordForTheSession) {
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // "file" is a regular file, so no "words" can be created beneath it, whatever rights the test
  // runs with. This local checker hides the fixture's member.
  SpellChecker checker(SpellChecker::systemDictionaryFolders(), dir.filePath(QStringLiteral("file/words")));
  ASSERT_TRUE(checker.setLanguage(QStringLiteral("en_US")));
  testspelling::WarningCapture capture;
  capture.warnings().clear();
  EXPECT_FALSE(checker.learn(QStringLiteral("wrodg")));
  // Asserted rather than expected, because first() below needs a non-empty list.
  ASSERT_EQ(capture.warnings().size(), 1);
  EXPECT_TRUE(capture.warnings().first().contains(QStringLiteral("personal word list")));
  EXPECT_TRUE(checker.check(QStringLiteral("wrodg")));
}

TEST(SpellCheckerLanguageTest, AnUnknownLanguageChangesNothing) {
  QTemporaryDir dir;
  testspelling::writeLatinDictionary(dir.path());
  SpellChecker checker({dir.path()}, dir.filePath(QStringLiteral("words")));
  EXPECT_EQ(checker.availableLanguages(), QStringList{QStringLiteral("latin")});
  // The first preferred language with a dictionary wins.
  EXPECT_TRUE(checker.chooseLanguage({QStringLiteral("fr-FR"), QStringLiteral("latin")}));
  EXPECT_EQ(checker.language(), QStringLiteral("latin"));
  // A failed switch returns false and leaves the previous dictionary loaded.
  EXPECT_FALSE(checker.setLanguage(QStringLiteral("xx_YY")));
  EXPECT_EQ(checker.language(), QStringLiteral("latin"));
  EXPECT_TRUE(checker.isAvailable());
}

TEST(SpellCheckerLanguageTest, ChecksNonAsciiWordsInAnIso88591Dictionary) {
  QTemporaryDir dir;
  testspelling::writeLatinDictionary(dir.path());
  SpellChecker checker({dir.path()}, dir.filePath(QStringLiteral("words")));
  ASSERT_TRUE(checker.setLanguage(QStringLiteral("latin")));
  EXPECT_TRUE(checker.check(QStringLiteral("café")));
  EXPECT_TRUE(checker.check(QStringLiteral("cafe\u0301")));
  EXPECT_TRUE(checker.check(QStringLiteral("naïve")));
  // ISO 8859-1 can encode "è", so this word really is looked up and rejected, unlike the one with
  // the omega below.
  EXPECT_FALSE(checker.check(QStringLiteral("cafè")));
  EXPECT_FALSE(checker.check(QStringLiteral("naive")));
  // A word the encoding cannot hold is never checked, so never marked.
  EXPECT_TRUE(checker.check(QStringLiteral("Ωmega")));
  EXPECT_TRUE(checker.suggestions(QStringLiteral("cafè"), 5).contains(QStringLiteral("café")));
  // "naïve" takes units 0 to 4 and the space 5, so "cafè" starts at 6 with length 4.
  EXPECT_EQ(checker.misspelledRanges(QStringLiteral("naïve cafè Ωmega")), QList<Range>{Range(6, 4)});
}

TEST(SpellCheckerLanguageTest, WithoutADictionaryCheckingIsOffWithOneWarning) {
  QTemporaryDir dir;
  SpellChecker checker({dir.path()}, dir.filePath(QStringLiteral("words")));
  testspelling::WarningCapture capture;
  capture.warnings().clear();
  EXPECT_FALSE(checker.chooseLanguage({QStringLiteral("de-DE")}));
  ASSERT_EQ(capture.warnings().size(), 1);
  EXPECT_TRUE(capture.warnings().first().startsWith(QStringLiteral("Spelling is off")));
  EXPECT_FALSE(checker.isAvailable());
  EXPECT_TRUE(checker.language().isEmpty());
  // With no dictionary each word passes, so a text gets no marks instead of being marked
  // throughout.
  EXPECT_TRUE(checker.check(QStringLiteral("teh")));
  EXPECT_TRUE(checker.suggestions(QStringLiteral("teh"), 5).isEmpty());
  EXPECT_TRUE(checker.misspelledRanges(QStringLiteral("teh wrodg")).isEmpty());
}

}  // namespace
}  // namespace nv::platform
