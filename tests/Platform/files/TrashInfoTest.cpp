// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>

#include "Platform/files/Paths.h"
#include "Platform/files/TrashInfo.h"
#include "tests/support/FileSandbox.h"

namespace nv::platform {
namespace {

// Checks the info files that accompany trashed items: infoFile() works out their place from the
// item's path, writeInfo() creates them and removeInfo() deletes them. The user's own Trash and
// those on volumes are covered, which differ in how the original path is recorded.
class TrashInfoTest : public testing::FileSandbox {};

TEST_F(TrashInfoTest, InfoFilesOfTheUsersTrashAndOfVolumes) {
  const QString home = paths::canonical(dataHome());
  EXPECT_EQ(trash::infoFile(home + QStringLiteral("/Trash/files/a b.md")),
            home + QStringLiteral("/Trash/info/a b.md.trashinfo"));
  // A volume's Trash comes in two shapes, .Trash-1000 and .Trash/1000; in both, "files" is swapped
  // for "info".
  EXPECT_EQ(trash::infoFile(QStringLiteral("/mnt/.Trash-1000/files/x")),
            QStringLiteral("/mnt/.Trash-1000/info/x.trashinfo"));
  EXPECT_EQ(trash::infoFile(QStringLiteral("/mnt/.Trash/1000/files/x")),
            QStringLiteral("/mnt/.Trash/1000/info/x.trashinfo"));
  // Not directly in a Trash's files folder.
  EXPECT_EQ(trash::infoFile(home + QStringLiteral("/Trash/files/d/x")), std::nullopt);
  // A folder called files is not enough; its parent must be a Trash.
  EXPECT_EQ(trash::infoFile(QStringLiteral("/ws/files/x")), std::nullopt);
  EXPECT_EQ(trash::infoFile(home + QStringLiteral("/Trash/files")), std::nullopt);
}

TEST_F(TrashInfoTest, WrittenAndRemovedWithTheItem) {
  const QString trashFolder = paths::canonical(dataHome()) + QStringLiteral("/Trash");
  ASSERT_TRUE(QDir().mkpath(trashFolder + QStringLiteral("/files")));
  ASSERT_TRUE(QDir().mkpath(trashFolder + QStringLiteral("/info")));
  // The space and the percent sign tell the two spellings apart: the info file's name keeps them,
  // while its Path line encodes them as %20 and %25.
  const QString item = trashFolder + QStringLiteral("/files/my notes%.md");
  ASSERT_TRUE(trash::writeInfo(item, QStringLiteral("/ws/my notes%.md")).ok());
  const QString info = trashFolder + QStringLiteral("/info/my notes%.md.trashinfo");
  const QList<QByteArray> lines = read(info).split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], "[Trash Info]");
  EXPECT_EQ(lines[1], "Path=/ws/my%20notes%25.md");
  EXPECT_TRUE(lines[2].startsWith("DeletionDate=")) << lines[2].toStdString();
  // "DeletionDate=" has 13 characters, and a date and time such as 2024-01-31T12:00:00 has 19.
  EXPECT_EQ(lines[2].size(), qsizetype(13 + 19));

  // A volume's Trash records the path below the volume's top.
  const QString volume = paths::canonical(path(QString()));
  // Only the info folder is made: writeInfo works from the path and does not need the item on
  // disk.
  ASSERT_TRUE(QDir().mkpath(volume + QStringLiteral("/.Trash-1000/info")));
  ASSERT_TRUE(
      trash::writeInfo(volume + QStringLiteral("/.Trash-1000/files/x.md"), volume + QStringLiteral("/d/x.md")).ok());
  // The volume's prefix and its slash are cut, so volume/d/x.md becomes d/x.md. The newlines
  // around it make the match cover the whole line.
  EXPECT_TRUE(read(volume + QStringLiteral("/.Trash-1000/info/x.md.trashinfo")).contains("\nPath=d/x.md\n"));

  ASSERT_TRUE(trash::removeInfo(item).ok());
  EXPECT_FALSE(QFile::exists(info));
  // The info file is already gone, and removing it again still succeeds.
  EXPECT_TRUE(trash::removeInfo(item).ok());
}

}  // namespace
}  // namespace nv::platform
