// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "Platform/posix/SystemCalls.h"

using namespace nv::platform::posix;

namespace {

// Checks the system call wrappers against real files in a temporary folder. rename and the read,
// write and sync calls return 0 or an errno value, while openFile reports through its error
// argument and returns a UniqueFd that tests false on failure. put() and contents() go through
// QFile, so the rename results are judged without the wrappers under test; contents() gives empty
// bytes for a missing file as well as for an empty one.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves only this function: the test is marked as failed, but the caller
// goes on. The bytes are flushed when f is destroyed, before the caller looks at the file.
void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(SystemCalls, RenameModesReplaceRefuseOrSwap) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a"), b = dir.filePath("b");
  put(a, "A");
  put(b, "B");
  EXPECT_EQ(rename(a, b, RenameMode::noReplace), EEXIST);
  EXPECT_EQ(contents(b), "B");
  EXPECT_EQ(rename(a, b, RenameMode::exchange), 0);
  EXPECT_EQ(contents(a), "B");
  EXPECT_EQ(contents(b), "A");
  // After the exchange a holds "B", so replacing b brings "B" back there and leaves no a. That
  // missing name is what makes the next exchange fail with ENOENT.
  EXPECT_EQ(rename(a, b, RenameMode::replace), 0);
  EXPECT_EQ(contents(b), "B");
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_EQ(rename(a, b, RenameMode::exchange), ENOENT);
  // An empty folder is something at the target too.
  ASSERT_TRUE(QDir(dir.path()).mkdir("empty"));
  EXPECT_EQ(rename(b, dir.filePath("empty"), RenameMode::noReplace), EEXIST);
}

TEST(SystemCalls, WritesAndReadsWholeBuffersAndNamesDescriptors) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big file");
  int error = -1;
  QByteArray bytes(300000, 'x');
  // One odd byte lets the comparison notice a shifted chunk, which 300000 equal bytes would hide.
  bytes[12345] = 'y';
  {
    const UniqueFd fd = openFile(path, O_WRONLY | O_CREAT | O_EXCL, 0600, error);
    ASSERT_TRUE(fd) << error;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(writeAll(fd.get(), bytes), 0);
    EXPECT_EQ(syncFile(fd.get()), 0);
    EXPECT_EQ(pathOfDescriptor(fd.get()), path);
  }
  EXPECT_FALSE(openFile(path, O_WRONLY | O_CREAT | O_EXCL, 0600, error));
  EXPECT_EQ(error, EEXIST);
  const UniqueFd fd = openFile(path, O_RDONLY, 0, error);
  QByteArray read;
  EXPECT_EQ(readAll(fd.get(), read), 0);
  EXPECT_EQ(read, bytes);
  // The name goes while the descriptor stays open: the file can still be reached through fd, but
  // it has no path left to report.
  ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
  EXPECT_EQ(pathOfDescriptor(fd.get()), std::nullopt);
  EXPECT_EQ(syncDirectory(dir.path()), 0);
  EXPECT_EQ(syncDirectory(dir.filePath("missing")), ENOENT);
}

TEST(SystemCalls, DirectoryNamesAndDescriptorOwnership) {
  QTemporaryDir dir;
  put(dir.filePath(".hidden"), "");
  put(dir.filePath("visible"), "");
  int error = 0;
  UniqueFd folder = openFile(dir.path(), O_RDONLY | O_DIRECTORY, 0, error);
  QList<QString> names;
  ASSERT_EQ(readDirectoryNames(folder.get(), names), 0);
  // A directory is read in no promised order, so the names are sorted before comparing. The
  // expected list also shows that "." and ".." are left out.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (QList<QString>{".hidden", "visible"}));
  // The number is kept to ask the kernel about it after the close. Nothing may open a file between
  // reset() and fcntl(), as the same number could be handed out again.
  const int raw = folder.get();
  UniqueFd moved = std::move(folder);
  EXPECT_FALSE(folder.valid());
  moved.reset();
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
}
