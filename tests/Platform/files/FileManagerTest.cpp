// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "Platform/files/FileManager.h"
#include "tests/support/FileSandbox.h"

using namespace nv::platform;

namespace {

// Runs the default FileManager against real files in a sandbox folder: moving, comparing,
// removing, copying, listing, creating folders and trashing. Each test lays out its own files,
// calls one operation, then checks both the result and what is left on disk, since a refused
// operation must leave source and target as they were. Failures are read through FileError, whose
// codes and messages the last test checks without touching the disk.
class FileManagerTest : public nv::testing::FileSandbox {
 protected:
  FileManager& files = FileManager::defaultManager();
};

}  // namespace

TEST_F(FileManagerTest, MoveNeverReplacesAFileOrAnEmptyFolder) {
  write(path("a.md"), "A");
  write(path("b.md"), "B");
  ASSERT_TRUE(files.createDirectory(path("empty"), false));
  // A plain rename() would silently replace b.md and would answer EISDIR for the folder. Here both
  // must give the same "file exists" error.
  for (const char* target : {"b.md", "empty"}) {
    const auto moved = files.moveItem(path("a.md"), path(target));
    ASSERT_FALSE(moved) << target;
    EXPECT_TRUE(moved.error().is(FileErrorCode::fileWriteFileExists)) << target;
  }
  EXPECT_EQ(read(path("a.md")), "A");
  EXPECT_EQ(read(path("b.md")), "B");
  // The folder that was refused as a target is fine as a parent.
  EXPECT_TRUE(files.moveItem(path("a.md"), path("empty/a.md")));
  EXPECT_FALSE(files.itemExists(path("a.md")));
  const auto missing = files.moveItem(path("a.md"), path("c.md"));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().isNoSuchFile());
  // One error answers both questions: the general "no such file" and the exact errno behind it.
  EXPECT_TRUE(missing.error().isPosix(ENOENT));
}

TEST_F(FileManagerTest, CaseOnlyRenameIsAMoveAndSameItemTellsHardLinksFromOtherFiles) {
  write(path("notes.md"), "lower");
  // The names differ only in case, so a check that ignores case would take the source for an
  // existing target and refuse the move.
  ASSERT_TRUE(files.moveItem(path("notes.md"), path("Notes.md")));
  EXPECT_EQ(read(path("Notes.md")), "lower");
  EXPECT_FALSE(files.itemExists(path("notes.md")));
  // Puts a second file beside Notes.md, so two names that differ only in case now stand for two
  // items.
  write(path("notes.md"), "another file");
  EXPECT_FALSE(files.sameItem(path("notes.md"), path("Notes.md")));
  // A hard link is a second name for the same inode, so sameItem must say yes although the paths
  // have nothing in common.
  ASSERT_EQ(::link(QFile::encodeName(path("Notes.md")).constData(), QFile::encodeName(path("hard.md")).constData()), 0);
  EXPECT_TRUE(files.sameItem(path("Notes.md"), path("hard.md")));
  // A missing path is the same as nothing: the answer is false, not an error.
  EXPECT_FALSE(files.sameItem(path("Notes.md"), path("missing.md")));
}

TEST_F(FileManagerTest, RemoveUnlinksLinksAndLeavesTheirTargets) {
  ASSERT_TRUE(files.createDirectory(path("outside/sub"), true));
  write(path("outside/keep.md"), "keep");
  ASSERT_TRUE(files.createDirectory(path("doomed/inner"), true));
  write(path("doomed/inner/x.md"), "x");
  // One link to a folder and, a level deeper, one to a file. A removal that followed the first
  // would empty "outside", which the checks below would notice.
  ASSERT_TRUE(QFile::link(path("outside"), path("doomed/link")));
  ASSERT_TRUE(QFile::link(path("outside/keep.md"), path("doomed/inner/file-link")));
  ASSERT_TRUE(files.removeItem(path("doomed")));
  EXPECT_FALSE(files.itemExists(path("doomed")));
  EXPECT_EQ(read(path("outside/keep.md")), "keep");
  // fileExists is asked about a folder here and has to answer true for it too.
  EXPECT_TRUE(files.fileExists(path("outside/sub")));
  // A link given directly goes, its target stays.
  ASSERT_TRUE(QFile::link(path("outside"), path("top-link")));
  ASSERT_TRUE(files.removeItem(path("top-link")));
  EXPECT_TRUE(files.fileExists(path("outside/keep.md")));
  // Removing what is already gone is an error, not a quiet success.
  EXPECT_TRUE(files.removeItem(path("top-link")).error().isNoSuchFile());
}

TEST_F(FileManagerTest, CopyIsRecursiveKeepsLinksAndRefusesAnExistingTarget) {
  ASSERT_TRUE(files.createDirectory(path("src/deep"), true));
  write(path("src/deep/a.md"), "a");
  // The link's text is relative, so a copy that keeps the text points into the copied tree:
  // dst/rel-link leads to dst/deep/a.md. A copy that resolved the link first would lead back to
  // src or hold no link at all.
  ASSERT_TRUE(QFile::link("deep/a.md", path("src/rel-link")));
  // Owner read and write plus group read make 0640. A new file under the common umask 022 would
  // get 0644, so the check below tells a copied mode from a default one.
  ASSERT_TRUE(QFile::setPermissions(path("src/deep/a.md"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  ASSERT_TRUE(files.copyItem(path("src"), path("dst")));
  EXPECT_EQ(read(path("dst/deep/a.md")), "a");
  EXPECT_EQ(QFile::symLinkTarget(path("dst/rel-link")), path("dst/deep/a.md"));
  // With false, attributes() describes the link itself; with true, as in the listing test below,
  // it describes what the link leads to.
  EXPECT_EQ(files.attributes(path("dst/rel-link"), false).value().type, FileType::symbolicLink);
  EXPECT_EQ(files.attributes(path("dst/deep/a.md"), false).value().permissions, 0640u);
  EXPECT_EQ(files.attributes(path("dst/deep/a.md"), false).value().modificationTimeNs,
            files.attributes(path("src/deep/a.md"), false).value().modificationTimeNs);
  write(path("other.md"), "other");
  const auto refused = files.copyItem(path("src/deep/a.md"), path("other.md"));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(FileErrorCode::fileWriteFileExists));
  EXPECT_EQ(read(path("other.md")), "other");
}

TEST_F(FileManagerTest, ListingDescribesEntriesThemselvesHiddenOnesIncluded) {
  ASSERT_TRUE(files.createDirectory(path("ws/folder"), true));
  write(path("ws/.hidden.md"), "h");
  write(path("ws/note.md"), "12345");
  ASSERT_TRUE(QFile::link(path("ws/folder"), path("ws/folder-link")));
  const auto listed = files.contentsOfDirectory(path("ws"));
  ASSERT_TRUE(listed);
  // A QMap keeps its keys sorted, so the expected list does not depend on the order in which the
  // directory hands out its entries.
  QMap<QString, FileAttributes> byName;
  for (const DirectoryEntry& entry : listed.value()) {
    EXPECT_EQ(entry.path, path("ws/") + entry.name);
    byName.insert(entry.name, entry.attributes);
  }
  EXPECT_EQ(byName.keys(), (QList<QString>{".hidden.md", "folder", "folder-link", "note.md"}));
  EXPECT_EQ(byName["folder"].type, FileType::directory);
  EXPECT_EQ(byName["folder-link"].type, FileType::symbolicLink);
  EXPECT_EQ(byName["note.md"].type, FileType::regular);
  // The size is in bytes: "12345" is five.
  EXPECT_EQ(byName["note.md"].size, 5);
  // The same link was listed as symbolicLink; only following it gives the folder's type.
  EXPECT_EQ(files.attributes(path("ws/folder-link"), true).value().type, FileType::directory);
  EXPECT_TRUE(files.sameItem(path("ws/note.md"), path("ws/./note.md")));
  EXPECT_TRUE(files.contentsOfDirectory(path("ws/note.md")).error().isNoSuchFile());  // ENOTDIR
  EXPECT_TRUE(files.contentsOfDirectory(path("none")).error().isNoSuchFile());
}

TEST_F(FileManagerTest, CreateDirectoryReportsAnExistingItem) {
  ASSERT_TRUE(files.createDirectory(path("a/b/c"), true));
  // With true, missing parents are made and an existing folder counts as success. With false, the
  // same situation is an error, as the next line shows.
  EXPECT_TRUE(files.createDirectory(path("a/b/c"), true));
  EXPECT_TRUE(files.createDirectory(path("a/b"), false).error().is(FileErrorCode::fileWriteFileExists));
  write(path("file"), "");
  // Even with true, a plain file in the way is refused.
  EXPECT_TRUE(files.createDirectory(path("file"), true).error().is(FileErrorCode::fileWriteFileExists));
  // With false, the parent has to exist already.
  EXPECT_TRUE(files.createDirectory(path("missing/x"), false).error().isNoSuchFile());
}

TEST_F(FileManagerTest, TrashPutsFilesAndFoldersUnderTrashFilesWithTheirInfo) {
  write(path("gone.md"), "bye");
  ASSERT_TRUE(files.createDirectory(path("gone-folder/inner"), true));
  const QString trashFiles = QDir(dataHome()).filePath("Trash/files");
  for (const char* name : {"gone.md", "gone-folder"}) {
    const auto trashed = files.trashItem(path(name));
    ASSERT_TRUE(trashed) << trashed.error().localizedDescription().toStdString();
    // The item must lie directly in Trash/files. Its name is taken from the returned path, since a
    // trash may have to rename an item whose name is already used there.
    EXPECT_EQ(QFileInfo(trashed.value()).path(), trashFiles) << name;
    EXPECT_TRUE(files.itemExists(trashed.value()));
    EXPECT_FALSE(files.itemExists(path(name)));
    // The info file is named after the item as it is called in the trash, not after the original
    // path.
    const QString info =
        QDir(dataHome()).filePath("Trash/info/" + QFileInfo(trashed.value()).fileName() + ".trashinfo");
    EXPECT_TRUE(read(info).contains("Path=")) << name;
  }
  // gone.md went to the trash in the loop above, so a second attempt finds nothing.
  EXPECT_TRUE(files.trashItem(path("gone.md")).error().isNoSuchFile());
}

TEST(FileError, NoSuchFileCodesAndMessages) {
  EXPECT_TRUE(FileError::file(FileErrorCode::fileNoSuchFile, "/a").isNoSuchFile());
  EXPECT_TRUE(FileError::file(FileErrorCode::fileReadNoSuchFile, "/a").isNoSuchFile());
  // ENOTDIR counts as missing: if a part of the path is a plain file, nothing can exist below it.
  // EACCES does not count, since the item may well be there.
  EXPECT_TRUE(FileError::posix(ENOTDIR, "/a").isNoSuchFile());
  EXPECT_FALSE(FileError::posix(EACCES, "/a").isNoSuchFile());
  EXPECT_FALSE(FileError::file(FileErrorCode::fileWriteFileExists, "/a").isNoSuchFile());
  // Pins the number itself, so renumbering the enum fails here.
  EXPECT_EQ(int(FileErrorCode::fileWriteFileExists), 516);
  // Only the last part of /ws/Notes.md appears in the message, without its folder.
  EXPECT_EQ(FileError::file(FileErrorCode::fileWriteFileExists, "/ws/Notes.md").localizedDescription(),
            QString::fromUtf8("The file “Notes.md” couldn’t be saved because a file with the same name already "
                              "exists."));
  EXPECT_TRUE(FileError::posix(EACCES, "/ws/x.md").localizedDescription().contains("x.md"));
  // An error that names no item says so without an empty name in quotes.
  EXPECT_EQ(FileError::file(FileErrorCode::fileNoSuchFile, {}).localizedDescription(),
            QString::fromUtf8("The file doesn’t exist."));
  EXPECT_FALSE(FileError::posix(EACCES, {}).localizedDescription().contains(QString::fromUtf8("“")));
}
