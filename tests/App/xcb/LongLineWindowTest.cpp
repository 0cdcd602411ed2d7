// SPDX-License-Identifier: GPL-3.0-or-later
// A note of one megabyte on a single line (words, no line break), typed
// into at its end as a user types: the letters reach the file on disk
// within the autosave's second and a little more, as in a short note.
#include <QElapsedTimer>

#include "tests/App/NoteFolderWindow.h"

namespace nv {
namespace {

using testing::noteFolderRead;
using testing::noteFolderScreenshot;
using testing::noteFolderWrite;

using LongLineWindowTest = testing::NoteFolderWindowTest;

TEST_F(LongLineWindowTest, LettersTypedAtTheEndOfAMegabyteLineReachTheFileAtOnce) {
  QByteArray line;
  while (line.size() < 1'000'000) line += "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod ";
  ASSERT_TRUE(noteFolderWrite(note(), line));
  openWorkspace();
  ASSERT_TRUE(norvel_->waitForInput());
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(norvel_->type(QStringLiteral("typed")));
  const bool saved = testwait::until([&] { return noteFolderRead(note()).endsWith("typed"); }, 10000);
  const qint64 took = clock.elapsed();
  noteFolderScreenshot(QStringLiteral("long-line-typed"));
  ASSERT_TRUE(saved) << "the letters never reached the file";
  EXPECT_LT(took, 3000) << "the letters took " << took << " ms to reach the file";
  EXPECT_EQ(noteFolderRead(note()), line + "typed");

  // Near the line's start, where each key restyles the stretch around it
  // and the rest of the line keeps its styles.
  ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+Home")));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(norvel_->key(QStringLiteral("Right")));
  ASSERT_TRUE(norvel_->type(QStringLiteral("**x** ")));
  const QByteArray expected = line.left(6) + "**x** " + line.mid(6) + "typed";
  EXPECT_TRUE(testwait::until([&] { return noteFolderRead(note()) == expected; }, 10000))
      << "the file begins " << noteFolderRead(note()).left(40).constData();
  noteFolderScreenshot(QStringLiteral("long-line-typed-at-start"));
}

}  // namespace
}  // namespace nv
