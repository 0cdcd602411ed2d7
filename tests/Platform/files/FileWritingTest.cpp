// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>

#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/OwnWrites.h"
#include "tests/support/FileSandbox.h"

using namespace nv::platform;

namespace {

// Tests whole-file reading and two ways of writing: writeAtomically, which fills a temporary file
// beside the target and then replaces it, and writeExclusively, which takes a name only if nothing
// has it. The failure tests check that the old content or the free name survives and that
// leftovers() finds no temporary file. Writes are also noted in OwnWrites, which is asked
// afterwards whether a path was recently written here. Some tests change process-wide settings and
// put them back before their next ASSERT.
class FileWritingTest : public nv::testing::FileSandbox {
 protected:
  unsigned mode(const QString& file) {
    return FileManager::defaultManager().attributes(file, false).value().permissions;
  }
  QStringList leftovers() { return QDir(path("")).entryList({"*.sb-*"}, QDir::Files | QDir::Hidden); }
};

}  // namespace

TEST_F(FileWritingTest, AtomicWriteKeepsPermissionsAndLeavesNoTemporaryFile) {
  const QString doc = path("doc.md");
  write(doc, "old");
  // 0640 is not what a new file gets under the usual umask, so finding it after the write shows
  // that the mode was carried over to the replacement.
  ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0640), 0);
  ASSERT_TRUE(writeAtomically(doc, "new bytes"));
  EXPECT_EQ(read(doc), "new bytes");
  EXPECT_EQ(mode(doc), 0640u);
  EXPECT_TRUE(leftovers().isEmpty());

  // The umask is fixed so that the mode of a new file is known: 0666 without 022 is 0644.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(writeAtomically(path("fresh.md"), ""));
  ::umask(mask);
  EXPECT_EQ(mode(path("fresh.md")), 0644u);
  EXPECT_EQ(read(path("fresh.md")), "");
  EXPECT_TRUE(writeAtomically(path("missing/x.md"), "x").error().isNoSuchFile());
}

TEST_F(FileWritingTest, AFailureBeforeReplacingLeavesTheOldBytesAndRecordsOwnWrites) {
  const QString doc = path("doc.md");
  write(doc, "old");
  QString temporary;
  // The callback runs when the temporary file is complete but the target is still untouched; an
  // error returned from it stops the replacement and comes back as the result.
  const auto failed = writeAtomically(doc, "new", [&](const QString& written) -> FileResult<void> {
    temporary = written;
    EXPECT_EQ(read(written), "new");
    return FileError::posix(ENOSPC, written);
  });
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().isPosix(ENOSPC));
  EXPECT_EQ(read(doc), "old");
  EXPECT_TRUE(temporary.startsWith(doc + ".sb-")) << temporary.toStdString();
  EXPECT_FALSE(QFile::exists(temporary));
  EXPECT_TRUE(leftovers().isEmpty());

  // One instant serves all checks. The write lies before it, so now + window + 100 ms is surely
  // past the window.
  const auto now = OwnWrites::Clock::now();
  // The failed write still counts, for the document and for the temporary file alike.
  EXPECT_TRUE(OwnWrites::isOwn(doc, now));
  EXPECT_TRUE(OwnWrites::isOwn(temporary, now));
  EXPECT_FALSE(OwnWrites::isOwn(doc, now + OwnWrites::window + std::chrono::milliseconds(100)));
  EXPECT_FALSE(OwnWrites::isOwn(path("untouched.md"), now));
}

TEST_F(FileWritingTest, ExclusiveWriteRefusesAnyExistingItem) {
  ASSERT_TRUE(writeExclusively(path("new.md"), "first"));
  EXPECT_TRUE(OwnWrites::isOwn(path("new.md")));
  // A check that follows links would call this name free, and the write could then create
  // "nowhere" through the link.
  ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));
  for (const char* name : {"new.md", "dangling"}) {
    const auto refused = writeExclusively(path(name), "second");
    ASSERT_FALSE(refused) << name;
    EXPECT_TRUE(refused.error().is(FileErrorCode::fileWriteFileExists)) << name;
  }
  EXPECT_EQ(read(path("new.md")), "first");
  EXPECT_FALSE(QFile::exists(path("nowhere")));
}

// A disk that takes only part of the bytes (here the file-size limit, as a
// full disk would): the name stays free and nothing is left beside it.
TEST_F(FileWritingTest, AnExclusiveWriteCutShortLeavesNoPartialFile) {
  const QByteArray bytes(64 * 1024, 'n');
  rlimit kept{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
  // Passing the file-size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write fail with EFBIG instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = kept;
  // Only the soft limit goes down, so the old one can be restored without privileges. 24 KiB of
  // the 64 KiB fit before writing fails.
  small.rlim_cur = 24 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto cut = writeExclusively(path("Notes 2.md"), bytes);
  ::setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, previous);
  // The result is judged only now, with limit and signal restored, because a failed ASSERT leaves
  // the test at once.
  ASSERT_FALSE(cut);
  EXPECT_TRUE(cut.error().isPosix(EFBIG));
  // Lists the whole folder, since a partial file might carry any name.
  EXPECT_EQ(QDir(path("")).entryList(QDir::Files | QDir::Hidden), QStringList()) << "a partial or temporary file";

  ASSERT_TRUE(writeExclusively(path("Notes 2.md"), bytes)) << "the name is still free";
  EXPECT_EQ(read(path("Notes 2.md")), bytes);
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(FileWritingTest, ReadWholeFileOpensOnlyRegularFiles) {
  write(path("a.md"), QByteArray(100000, 'a'));
  ASSERT_TRUE(QFile::link(path("a.md"), path("link.md")));
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
  // here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
  EXPECT_EQ(readWholeFile(path("a.md"), false).value(), QByteArray(100000, 'a'));
  EXPECT_EQ(readWholeFile(path("link.md"), true).value().size(), 100000);
  // A link that may not be followed, a FIFO, and the sandbox folder itself, which the empty name
  // stands for.
  for (const auto& [name, follow] : {std::pair{"link.md", false}, std::pair{"fifo", true}, std::pair{"", true}}) {
    const auto refused = readWholeFile(path(name), follow);
    ASSERT_FALSE(refused) << name;
    EXPECT_TRUE(refused.error().is(FileErrorCode::fileReadNoPermission)) << name;
  }
  EXPECT_TRUE(readWholeFile(path("none.md"), true).error().isNoSuchFile());
}
