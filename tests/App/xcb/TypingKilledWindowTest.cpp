// SPDX-License-Identifier: GPL-3.0-or-later
// kill -9 in the middle of ten seconds of typing without a pause: the note
// holds all but the last few seconds of it, and the next start shows it.
#include <QElapsedTimer>

#include "tests/App/NoteFolderWindow.h"

namespace nv {
namespace {

using testing::noteFolderRead;
using testing::RunningNorvel;

using TypingKilledTest = testing::NoteFolderWindowTest;

TEST_F(TypingKilledTest, KillDuringContinuousTypingLosesOnlyTheLastSeconds) {
  openWorkspace();
  // Words typed one after the other, never a pause of the one-second
  // autosave delay; each word's end is known once xdotool has sent it.
  struct Sent {
    qsizetype length;
    qint64 at;
  };
  QList<Sent> sent;
  QByteArray typed;
  QElapsedTimer clock;
  clock.start();
  for (int word = 0; clock.elapsed() < 10000; ++word) {
    const QByteArray next = QByteArray("w") + QByteArray::number(word) + ' ';
    ASSERT_TRUE(norvel_->type(QString::fromLatin1(next)));
    typed += next;
    sent.append({typed.size(), clock.elapsed()});
  }
  norvel_->kill();
  const qint64 killedAt = clock.elapsed();
  const QByteArray saved = noteFolderRead(note());
  ASSERT_TRUE(saved.startsWith(initialNote));
  const QByteArray kept = saved.mid(qsizetype(sizeof initialNote) - 1);
  EXPECT_TRUE(typed.startsWith(kept)) << kept.toStdString();
  // Everything sent three seconds before the kill is on disk.
  qsizetype due = 0;
  for (const Sent& word : sent)
    if (word.at <= killedAt - 3000) due = word.length;
  EXPECT_GE(kept.size(), due) << "lost " << (typed.size() - kept.size()) << " of " << typed.size() << " characters";

  // Started again in the same home, it brings back the window on the note.
  norvel_ = std::make_unique<RunningNorvel>(*RunningNorvel::program(), lastHome_);
  ASSERT_TRUE(norvel_->start({}));
  EXPECT_TRUE(norvel_->waitForWindow(QStringLiteral("Notes"))) << "the note did not come back after the kill";
}

}  // namespace
}  // namespace nv
