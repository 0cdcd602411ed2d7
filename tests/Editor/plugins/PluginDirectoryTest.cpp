// SPDX-License-Identifier: GPL-3.0-or-later
// The directory handle against real files in a temporary folder: what it
// reads and refuses, files that change while they are read (changed from the
// read probe, so no thread races the read), exclusive creation and
// publishing by rename.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <functional>
#include <thread>

#include "Editor/plugins/PluginDirectory.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

// Exercises a directory handle end to end, from opening folders through bounded reads to creating
// and publishing files, each test in its own temporary folder. Files are set up with plain Qt and
// POSIX calls, so the setup does not lean on the handle being tested. Failures are caught and
// turned into PluginFailure values, and nearly all are compared whole, so a reworded message
// breaks a test just as a changed code does. The failure checks are paired with checks of what is
// left on disk where the operation could have written something.
const QString notBounded = "Required file is not a bounded, single-link, nonexecutable regular file.";
const QString changed = "File changed during package reading.";

// GoogleTest builds a new fixture for each test, so short names such as "f" never clash between
// tests, and QTemporaryDir removes the folder when the fixture is destroyed.
class PluginDirectoryTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs against an invalid
  // root.
  void SetUp() override { ASSERT_TRUE(root_.isValid()); }

  QString path(const QString& name) const { return root_.filePath(name); }
  // POSIX calls need the name in the file system's encoding. The result is a temporary, so its
  // constData() is valid only until the end of the calling expression.
  QByteArray native(const QString& name) const { return QFile::encodeName(path(name)); }
  // Opens the folder anew on each call. Tests that need one handle to serve several calls keep it
  // in a variable.
  PluginDirectory handle() const { return PluginDirectory::open(QUrl::fromLocalFile(root_.path())); }

  // Truncates an existing file in place, so it keeps its inode and hard links. The assertions
  // return from this helper only; the calling test carries on, though marked as failed.
  void write(const QString& name, const QByteArray& bytes, mode_t mode = 0600) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // Set explicitly because the umask limits the mode of a new file and an existing file would
    // keep its old one.
    ASSERT_EQ(::chmod(native(name).constData(), mode), 0);
  }
  void append(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
  }
  // The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
  // array.
  QByteArray contents(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Hidden and System are included so that dot files, pipes and broken links are listed too; a
  // leftover temporary cannot escape the comparison. Sorting by name makes the list comparable
  // with a fixed one.
  QStringList entries() const {
    return QDir(root_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }

  // Drops the bytes read and returns the failure; a read that succeeds compares equal to
  // noFailure().
  PluginFailure readFailure(const QString& name, qint64 limit, bool noExecute,
                            const PluginDirectory::ReadProbe& probe = {}) const {
    return failureOf([&] { handle().readRequiredFile(name, limit, noExecute, probe); });
  }

 private:
  QTemporaryDir root_;
};

TEST_F(PluginDirectoryTest, OpensOnlyLocalFoldersWithoutFollowingALink) {
  write("file", "x");
  ASSERT_TRUE(QDir(path("")).mkdir("real"));
  ASSERT_EQ(::symlink(native("real").constData(), native("link").constData()), 0);
  const QString cannotOpen = "Cannot open directory without following a symbolic link.";
  const auto openFailure = [](const QUrl& url) { return failureOf([&] { PluginDirectory::open(url); }); };

  EXPECT_EQ(openFailure(QUrl::fromLocalFile(path("real"))), noFailure());
  EXPECT_EQ(openFailure(QUrl("https://example.com/real")),
            PluginFailure("invalid-path", "", "A local directory is required."));
  for (const QString name : {"link", "file", "missing"}) {
    EXPECT_EQ(openFailure(QUrl::fromLocalFile(path(name))), PluginFailure("io-failure", "", cannotOpen))
        << name.toStdString();
  }
}

TEST_F(PluginDirectoryTest, OpensChildFoldersWithoutFollowingALink) {
  ASSERT_TRUE(QDir(path("")).mkpath("pkg"));
  write("pkg/manifest.json", "{}");
  ASSERT_EQ(::symlink(native("pkg").constData(), native("alias").constData()), 0);
  const PluginDirectory parent = handle();

  const PluginDirectory child = parent.openPackageDirectory("pkg");
  EXPECT_EQ(child.readRequiredFile("manifest.json", 16, true), "{}");
  const PluginFailure cannotOpen("io-failure", "", "Cannot open package directory.");
  // "pkg/../pkg" would resolve to the existing folder, so its refusal shows that the name itself
  // is rejected, not that nothing was found.
  for (const QString name : {"alias", "missing", "pkg/../pkg", ""}) {
    EXPECT_EQ(failureOf([&] { parent.openPackageDirectory(name); }), cannotOpen) << name.toStdString();
  }
  // A copy going away leaves the shared descriptor open.
  { const PluginDirectory copy = child; }
  EXPECT_EQ(child.readRequiredFile("manifest.json", 16, true), "{}");
}

TEST_F(PluginDirectoryTest, ReadsWithinTheLimitAndRefusesAnythingLargerBeforeReading) {
  write("exact", QByteArray(20000, 'a'));
  write("empty", "");
  // The limit is inclusive: 20000 bytes pass with a limit of 20000 and fail below with 19999, and
  // an empty file passes with a limit of 0.
  EXPECT_EQ(handle().readRequiredFile("exact", 20000, true), QByteArray(20000, 'a'));
  EXPECT_EQ(handle().readRequiredFile("empty", 0, true), QByteArray());

  bool reached = false;
  // The first callback would set the flag, so a flag still false after the refusal shows that the
  // size check came before it.
  const PluginDirectory::ReadProbe probe{[&] { reached = true; }, {}};
  EXPECT_EQ(readFailure("exact", 19999, true, probe), PluginFailure("invalid-file", "", notBounded));
  EXPECT_FALSE(reached);
}

TEST_F(PluginDirectoryTest, RefusesLinksPipesFoldersAndExtraHardLinks) {
  write("target", "x");
  ASSERT_EQ(::link(native("target").constData(), native("second").constData()), 0);
  ASSERT_EQ(::symlink(native("target").constData(), native("symlink").constData()), 0);
  // Nothing ever opens this pipe for writing, so a blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo(native("fifo").constData(), 0600), 0);
  ASSERT_TRUE(QDir(path("")).mkdir("folder"));

  const PluginFailure invalid("invalid-file", "", notBounded);
  EXPECT_EQ(readFailure("target", 10, true), invalid);  // both names are links to it
  EXPECT_EQ(readFailure("second", 10, true), invalid);
  EXPECT_EQ(readFailure("fifo", 10, true), invalid);  // and returns at once
  EXPECT_EQ(readFailure("folder", 10, true), invalid);
  // The target has two hard links, so following the symbolic link would give invalid-file. The
  // io-failure code shows that the open itself was refused.
  EXPECT_EQ(readFailure("symlink", 10, true), PluginFailure("io-failure", "", "Cannot open required file symlink."));
  EXPECT_EQ(readFailure("missing", 10, true), PluginFailure("io-failure", "", "Cannot open required file missing."));
  EXPECT_EQ(readFailure("folder/../target", 10, true).code, "io-failure");
}

TEST_F(PluginDirectoryTest, AnyExecuteBitFailsOnlyWhenAsked) {
  for (const mode_t bit : {mode_t(0100), mode_t(0010), mode_t(0001)}) {
    // Gives modes 0700, 0610 and 0601 in turn, so the group and other bits are tested without the
    // owner's. The owner can always write, which lets the next pass reuse the file.
    write("script", "x", 0600 | bit);
    EXPECT_EQ(readFailure("script", 10, true), PluginFailure("invalid-file", "", notBounded)) << bit;
    EXPECT_EQ(handle().readRequiredFile("script", 10, false), "x") << bit;
  }
}

TEST_F(PluginDirectoryTest, FilesChangedWhileReadAreRefused) {
  const QByteArray original(10000, 'a');
  // Either callback may be empty. The "before" one has to run after the first size check: growth
  // to 13000 bytes is expected to give byte-limit, whereas a file too large from the start gives
  // invalid-file.
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<void()> after;
    PluginFailure expected;
  };
  const auto linkAgain = [&] { ASSERT_EQ(::link(native("f").constData(), native("g").constData()), 0); };
  const auto touch = [&] {
    // Sets the modification time to 1 second and 5 nanoseconds after the epoch, which cannot match
    // the time of the fresh write. The bytes and size stay the same.
    const timespec times[2] = {{0, UTIME_NOW}, {1, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native("f").constData(), times, 0), 0);
  };
  const Case cases[] = {
      {"grows past the limit",
       [&] { append("f", QByteArray(3000, 'b')); },
       {},
       PluginFailure("byte-limit", "", "Required file exceeds its byte limit.")},
      {"grows within the limit", [&] { append("f", "b"); }, {}, PluginFailure("changed-package", "", changed)},
      {"shrinks",
       [&] { ASSERT_EQ(::truncate(native("f").constData(), 10), 0); },
       {},
       PluginFailure("changed-package", "", changed)},
      {"gains a hard link", {}, linkAgain, PluginFailure("changed-package", "", changed)},
      {"modification time changes", {}, touch, PluginFailure("changed-package", "", changed)},
      {"status-change time changes",
       {},
       [&] {
         // Past the file system's coarse clock tick, so the time differs.
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         // Adds read bits only, so the execute rule stays satisfied and neither size nor
         // modification time gives the change away.
         ASSERT_EQ(::chmod(native("f").constData(), 0644), 0);
       },
       PluginFailure("changed-package", "", changed)},
      // The read stays with the opened file, which has lost its only name.
      {"name replaced by a rename",
       [&] {
         write("other", "different");
         ASSERT_EQ(::rename(native("other").constData(), native("f").constData()), 0);
       },
       {},
       PluginFailure("changed-package", "", changed)},
  };
  for (const Case& c : cases) {
    // Restores 10000 bytes, under the 12000 limit used below. Without removing "g", the file would
    // start with two links and be refused before the callbacks mattered.
    write("f", original);
    QFile::remove(path("g"));
    EXPECT_EQ(readFailure("f", 12000, true, {c.before, c.after}), c.expected) << c.name;
  }
}

TEST_F(PluginDirectoryTest, CreatesOnlyNewPrivateFiles) {
  handle().createFile("new", "payload");
  EXPECT_EQ(contents("new"), "payload");
  struct stat status {};
  ASSERT_EQ(::stat(native("new").constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  handle().createFile("empty", "");
  EXPECT_EQ(contents("empty"), "");

  const PluginFailure cannotCreate("io-failure", "", "Cannot create new file.");
  EXPECT_EQ(failureOf([&] { handle().createFile("new", "other"); }), cannotCreate);
  EXPECT_EQ(contents("new"), "payload");
  // A create that followed this link would make "elsewhere", so the checks below look for that
  // file as well as for the link itself.
  ASSERT_EQ(::symlink(native("elsewhere").constData(), native("dangling").constData()), 0);
  EXPECT_EQ(failureOf([&] { handle().createFile("dangling", "other"); }), cannotCreate);
  EXPECT_FALSE(QFile::exists(path("elsewhere")));
  EXPECT_TRUE(QFileInfo(path("dangling")).isSymLink());
}

TEST_F(PluginDirectoryTest, AFailedWriteLeavesNoFile) {
  // A file-size limit makes the write fail with EFBIG instead of a signal.
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &saved), 0);
  rlimit limit{}, savedLimit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
  limit = savedLimit;
  // Only the soft limit is lowered, so it can be raised again without privilege. The 8192 bytes
  // cross it halfway, which can leave a partial file to be removed.
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The result is kept and checked later, because the limit covers the whole process and must be
  // restored before anything else writes.
  const PluginFailure failure = failureOf([&] { handle().createFile("big", QByteArray(8192, 'x')); });
  ::setrlimit(RLIMIT_FSIZE, &savedLimit);
  ::sigaction(SIGXFSZ, &saved, nullptr);

  EXPECT_EQ(failure, PluginFailure("io-failure", "", "Cannot write file."));
  EXPECT_FALSE(QFile::exists(path("big")));
}

TEST_F(PluginDirectoryTest, PublishesByRenameAndLeavesNoTemporary) {
  handle().publishAtomically("registry.json", "first");
  EXPECT_EQ(contents("registry.json"), "first");
  // Publishing replaces an existing file, unlike createFile, which refuses one.
  handle().publishAtomically("registry.json", "second");
  EXPECT_EQ(contents("registry.json"), "second");
  EXPECT_EQ(entries(), QStringList{"registry.json"});

  // A file cannot replace a folder: the rename fails and the folder stays.
  ASSERT_TRUE(QDir(path("")).mkpath("taken/inner"));
  EXPECT_EQ(failureOf([&] { handle().publishAtomically("taken", "third"); }),
            PluginFailure("io-failure", "", "Cannot atomically publish output."));
  EXPECT_TRUE(QFileInfo(path("taken/inner")).isDir());
  // The failed publish must also clean up: a temporary left behind would appear as a third entry.
  EXPECT_EQ(entries(), (QStringList{"registry.json", "taken"}));
}

}  // namespace

}  // namespace nv
