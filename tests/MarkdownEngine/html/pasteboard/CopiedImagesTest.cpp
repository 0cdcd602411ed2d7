// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/html/pasteboard/CopiedImages.h"
#include "tests/support/ImageFiles.h"

using nv::CopiedImages;
using nv::testing::ImageFiles;

namespace {
// Checks how image references of a copy are loaded and counted. fileURL takes a reference, asks
// the provider for it and answers the path of the file, or nothing when the image is refused; data
// then gives the bytes for that path, and total is the sum of what was loaded. The limits are 20
// MiB for one image and 60 MiB for the copy.
constexpr qint64 kMiB = 1024 * 1024;
}

TEST(CopiedImages, AcceptsAnImageOfExactlyTheLimitAndRefusesOneByteMore) {
  ImageFiles files;
  files.sized(QStringLiteral("exact.png"), 20 * kMiB);
  files.sized(QStringLiteral("over.png"), 20 * kMiB + 1);
  CopiedImages images(files.provider);

  EXPECT_EQ(images.fileURL(QStringLiteral("over.png")), std::nullopt);
  EXPECT_EQ(images.fileURL(QStringLiteral("exact.png")), files.path(QStringLiteral("exact.png")));
  // data is keyed by the path that fileURL answered, so the image must have been loaded by the
  // call above.
  EXPECT_EQ(images.data(files.path(QStringLiteral("exact.png")))->size(), 20 * kMiB);
  EXPECT_EQ(images.total(), 20 * kMiB);
}

TEST(CopiedImages, ThreeFullImagesFitTheCopyAndAFourthDoesNot) {
  ImageFiles files;
  for (const char* name : {"1.png", "2.png", "3.png"}) files.sized(QString::fromLatin1(name), 20 * kMiB);
  // One byte is far below the limit for a single image, so a refusal can come just from the total,
  // which would be 60 MiB + 1.
  files.sized(QStringLiteral("4.png"), 1);
  CopiedImages images(files.provider);

  for (const char* name : {"1.png", "2.png", "3.png"}) EXPECT_TRUE(images.fileURL(QString::fromLatin1(name))) << name;
  EXPECT_EQ(images.total(), 60 * kMiB);
  EXPECT_EQ(images.fileURL(QStringLiteral("4.png")), std::nullopt);
  EXPECT_EQ(images.total(), 60 * kMiB);
}

TEST(CopiedImages, EmbedsOnlyRegularImageFiles) {
  ImageFiles files;
  files.png(QStringLiteral("noextension"));
  files.png(QStringLiteral("paper.pdf"));
  files.png(QStringLiteral("notes.txt"));
  // A directory with an image's name is refused because it is not a regular file.
  QDir(files.dir.path()).mkdir(QStringLiteral("folder.png"));
  const QByteArray bytes = files.png(QStringLiteral("real.png"));
  QFile::link(files.dir.filePath(QStringLiteral("real.png")), files.dir.filePath(QStringLiteral("link.png")));
  CopiedImages images(files.provider);

  for (const char* refused : {"noextension", "paper.pdf", "notes.txt", "folder.png", "missing.png", "nowhere"}) {
    EXPECT_EQ(images.fileURL(QString::fromLatin1(refused)), std::nullopt) << refused;
  }
  // Refused references must not use up the budget of the copy.
  EXPECT_EQ(images.total(), 0);
  // A link is followed to the file it names.
  EXPECT_EQ(images.fileURL(QStringLiteral("link.png")), files.path(QStringLiteral("real.png")));
  EXPECT_EQ(images.data(files.path(QStringLiteral("real.png"))), bytes);
  EXPECT_EQ(images.data(files.path(QStringLiteral("other.png"))), std::nullopt);
}

TEST(CopiedImages, LoadsAReferenceOnceAndAsksAgainForFailedOnes) {
  ImageFiles files;
  files.png(QStringLiteral("a.png"));
  files.sized(QStringLiteral("big.png"), 20 * kMiB + 1);
  QFile::link(files.dir.filePath(QStringLiteral("a.png")), files.dir.filePath(QStringLiteral("same.png")));
  CopiedImages images(files.provider);

  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(images.fileURL(QStringLiteral("a.png")));
    EXPECT_FALSE(images.fileURL(QStringLiteral("big.png")));
  }
  const qint64 one = images.total();
  // Another reference to the same file is loaded and counted again.
  EXPECT_EQ(images.fileURL(QStringLiteral("same.png")), images.fileURL(QStringLiteral("a.png")));
  EXPECT_EQ(images.total(), 2 * one);
  // Over three rounds a.png is asked for once and big.png three times, because a success is
  // remembered and a refusal is not. The comparison above adds same.png, while a.png is answered
  // from memory, which makes five entries.
  EXPECT_EQ(files.provider->asked, (QStringList{"a.png", "big.png", "big.png", "big.png", "same.png"}));
}
