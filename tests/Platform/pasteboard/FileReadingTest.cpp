// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Platform/pasteboard/FileReading.h"
#include "Platform/pasteboard/FileTypes.h"

namespace files = nv::platform::filereading;
namespace types = nv::platform::filetypes;

namespace {

// Checks the size lookup and bounded read used on files, and the mapping from file extensions to
// MIME types. The file tests build their files in a temporary directory and pass the size found by
// the lookup to the read as its limit, so that a change between the two steps shows up.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // The file object closes on return, so the content is flushed before a test uses the path.
  file.write(content);
  return path;
}

}  // namespace

TEST(FileReading, SizesOnlyRegularFilesFollowingLinks) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, QStringLiteral("a.png"), "12345");
  ASSERT_TRUE(QFile::link(path, dir.filePath(QStringLiteral("link.png"))));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));

  EXPECT_EQ(files::regularFileSize(path), 5);
  EXPECT_EQ(files::regularFileSize(dir.filePath(QStringLiteral("link.png"))), 5);
  // The folder has an image's extension, yet gives no size: the kind of entry decides, not its
  // name.
  EXPECT_EQ(files::regularFileSize(dir.filePath(QStringLiteral("folder.png"))), std::nullopt);
  EXPECT_EQ(files::regularFileSize(dir.filePath(QStringLiteral("missing.png"))), std::nullopt);
}

TEST(FileReading, AFileThatGrewPastItsCheckedSizeIsRefused) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, QStringLiteral("a.png"), "12345");
  const std::optional<qint64> checked = files::regularFileSize(path);
  ASSERT_EQ(checked, 5);
  EXPECT_EQ(files::readAtMost(path, *checked), QByteArray("12345"));

  QFile grow(path);
  ASSERT_TRUE(grow.open(QIODevice::Append));
  grow.write("6");
  // Closing flushes the sixth byte, so the next read meets a file longer than the checked 5.
  grow.close();
  // The result is empty rather than the first five bytes, so a caller never takes a cut file for a
  // whole one. The limit is inclusive: 6 accepts all six bytes.
  EXPECT_EQ(files::readAtMost(path, *checked), std::nullopt);
  EXPECT_EQ(files::readAtMost(path, 6), QByteArray("123456"));
  // A file that shrank holds less than was checked and is read whole.
  EXPECT_EQ(files::readAtMost(path, 100), QByteArray("123456"));
  EXPECT_EQ(files::readAtMost(dir.filePath(QStringLiteral("missing")), 100), std::nullopt);
}

TEST(FileTypes, MimeTypesByExtension) {
  const struct {
    const char* extension;
    std::optional<QString> type;
    bool image;
  } cases[] = {
      {"png", QStringLiteral("image/png"), true},
      {"PNG", QStringLiteral("image/png"), true},
      {"jpg", QStringLiteral("image/jpeg"), true},
      {"gif", QStringLiteral("image/gif"), true},
      {"pdf", QStringLiteral("application/pdf"), false},
      {"txt", QStringLiteral("text/plain"), false},
      {"", std::nullopt, false},
      {"nosuchextension", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto type = types::mimeTypeForExtension(QString::fromLatin1(c.extension));
    EXPECT_EQ(type, c.type) << c.extension;
    // An unknown extension has no type, and the left operand then keeps the empty optional from
    // being dereferenced.
    EXPECT_EQ(type && types::isImageMimeType(*type), c.image) << c.extension;
  }
}
