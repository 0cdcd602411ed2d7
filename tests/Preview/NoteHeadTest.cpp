// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a note's head: bounded, with the cut flag, and never waiting on
// a file that is not a regular file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "Preview/NoteHead.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using HeadRead = testing::FileSandbox;

// Writes files into the sandbox and reads their heads back through a byte limit. A regular file
// gives its first bytes and a flag that says whether more followed, while a pipe, a folder, a
// missing file or an unreadable one gives an error instead. The tests check the kind of error
// where callers can tell the cases apart.
TEST_F(HeadRead, KeepsAtMostTheLimitAndSaysWhenTheFileHeldMore) {
  struct Case {
    qsizetype size;
    bool cut;
  };
  constexpr qint64 limit = 16;
  // Sizes 15, 16 and 17 surround the limit. A file of exactly 16 bytes is complete and not cut;
  // the 17th byte alone sets the flag.
  for (const Case& c :
       {Case{0, false}, Case{1, false}, Case{15, false}, Case{16, false}, Case{17, true}, Case{100, true}}) {
    QByteArray bytes;
    // The letters differ from place to place, so a head taken from the wrong offset would not
    // compare equal.
    for (qsizetype i = 0; i < c.size; ++i) bytes.append(char('a' + i % 26));
    write(path(QStringLiteral("note.md")), bytes);
    const platform::FileResult<NoteHead> head = readHead(path(QStringLiteral("note.md")), limit);
    ASSERT_TRUE(head) << c.size;
    // The smaller of size and limit is used because first() must not be asked for more bytes than
    // the array holds.
    EXPECT_EQ(head.value().bytes, bytes.first(std::min<qsizetype>(c.size, limit))) << c.size;
    EXPECT_EQ(head.value().cut, c.cut) << c.size;
  }
}

TEST_F(HeadRead, FailsAtOnceForAnythingButARegularFile) {
  // A FIFO named like a note: opening or reading it must not wait for a writer.
  const QString fifo = path(QStringLiteral("x.md"));
  // A plain blocking open of a FIFO for reading waits until some process opens it for writing.
  // Nothing here does, so such a read would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const platform::FileResult<NoteHead> fromFifo = readHead(fifo, previewReadLimit);
  ASSERT_FALSE(fromFifo);
  EXPECT_TRUE(fromFifo.error().is(platform::FileErrorCode::fileReadNoPermission));

  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.md"))));
  EXPECT_FALSE(readHead(path(QStringLiteral("folder.md")), previewReadLimit));

  // A missing file keeps its own error, distinct from the permission error given for the FIFO.
  const platform::FileResult<NoteHead> missing = readHead(path(QStringLiteral("missing.md")), previewReadLimit);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().isNoSuchFile());
}

TEST_F(HeadRead, AnUnreadableFileFailsWithoutPermission) {
  // Mode 0 does not stop root from reading, so the failure expected below could not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  write(path(QStringLiteral("secret.md")), "text");
  ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("secret.md"))).constData(), 0), 0);
  const platform::FileResult<NoteHead> head = readHead(path(QStringLiteral("secret.md")), previewReadLimit);
  ASSERT_FALSE(head);
  EXPECT_TRUE(head.error().is(platform::FileErrorCode::fileReadNoPermission));
}

}  // namespace
}  // namespace nv
