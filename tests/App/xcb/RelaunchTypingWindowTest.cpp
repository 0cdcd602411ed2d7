// SPDX-License-Identifier: GPL-3.0-or-later
// Keys typed the moment a window shows land where the caret belongs: after
// Ctrl+Q and a relaunch, at the caret the note kept, never before the text;
// after a kill during continuous typing, where the saved text's last edit
// ends; and keys the window took before a SIGTERM are in the saved note.
// Each case reads the note back from the disk.
#include <QElapsedTimer>
#include <csignal>

#include "tests/App/NoteFolderWindow.h"

namespace nv {
namespace {

using testing::noteFolderRead;
using testing::noteFolderScreenshot;
using testing::RunningNorvel;

class RelaunchTypingTest : public testing::NoteFolderWindowTest {
 protected:
  // Started again in the last home, it brings back the window on the note;
  // `keys` are typed as soon as the window shows.
  void relaunchAndType(const QString& keys) {
    norvel_ = std::make_unique<RunningNorvel>(*RunningNorvel::program(), lastHome_);
    ASSERT_TRUE(norvel_->start({}));
    ASSERT_TRUE(norvel_->waitForWindow(QStringLiteral("Notes"))) << "the note did not come back";
    ASSERT_TRUE(norvel_->type(keys));
  }
  void quit() {
    ASSERT_TRUE(norvel_->waitForInput());
    ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(norvel_->waitForExit(20000)) << "Ctrl+Q did not end the program";
  }
};

// The caret is left in the middle of the note, which a key at offset 0 or at
// the end would both miss.
TEST_F(RelaunchTypingTest, LettersTypedAsTheRestoredWindowShowsLandAtTheKeptCaret) {
  openWorkspace();
  // "# Notes\n\nA first| paragraph.\n"
  ASSERT_TRUE(norvel_->key(QStringLiteral("Up")));
  ASSERT_TRUE(norvel_->key(QStringLiteral("End")));
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(norvel_->key(QStringLiteral("Left")));
  ASSERT_TRUE(norvel_->type(QStringLiteral(" mine")));
  quit();
  QByteArray expected = "# Notes\n\nA first mine paragraph.\n";
  ASSERT_EQ(noteFolderRead(note()), expected);

  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    const QString keys = QStringLiteral(" K%1k").arg(round);
    relaunchAndType(keys);
    if (round == 1) {
      testwait::run(300);
      noteFolderScreenshot(QStringLiteral("relaunch-typing"));
    }
    quit();
    expected.insert(expected.indexOf(" paragraph"), keys.toUtf8());
    EXPECT_EQ(noteFolderRead(note()), expected);
  }
}

// kill -9 during continuous typing at the note's end: the relaunched note's
// caret is where the typing went, so the next key follows the saved text.
TEST_F(RelaunchTypingTest, AKeyAfterAKillDuringContinuousTypingFollowsTheSavedText) {
  openWorkspace();
  QElapsedTimer clock;
  clock.start();
  for (int word = 0; clock.elapsed() < 5000; ++word) ASSERT_TRUE(norvel_->type(QStringLiteral("w%1 ").arg(word)));
  norvel_->kill();
  const QByteArray saved = noteFolderRead(note());
  ASSERT_TRUE(saved.startsWith(initialNote));
  ASSERT_GT(saved.size(), qsizetype(sizeof initialNote)) << "nothing of the typing was saved";

  relaunchAndType(QStringLiteral("Z"));
  quit();
  EXPECT_EQ(noteFolderRead(note()), saved + "Z");
}

// Keys that reach a program too busy to handle them (stopped here) before a
// SIGTERM does are typed first, and saved with the note.
TEST_F(RelaunchTypingTest, KeysTakenBeforeASigtermAreSaved) {
  openWorkspace();
  ASSERT_TRUE(norvel_->waitForInput());
  ASSERT_TRUE(norvel_->pause());
  ASSERT_TRUE(norvel_->type(QStringLiteral("typed while busy")));
  testwait::run(300);
  norvel_->signal(SIGTERM);
  norvel_->resume();
  ASSERT_TRUE(norvel_->waitForExit(10000));
  EXPECT_EQ(noteFolderRead(note()), QByteArray(initialNote) + "typed while busy");
}

}  // namespace
}  // namespace nv
