// SPDX-License-Identifier: GPL-3.0-or-later
// The built program while another program saves the open note its own way:
// an editor that renames the note to a backup and writes a new one, and the
// outside changes and removals of the same tests with inotify switched off,
// when changes are found by looking now and then. Afterwards the folder holds
// what was typed and what the other program wrote.
#include <csignal>

#include "tests/App/NoteFolderWindow.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv {
namespace {

using testing::noteFolderRead;
using testing::noteFolderScreenshot;
using testing::noteFolderWrite;

using OutsideSavesTest = testing::NoteFolderWindowTest;

constexpr char outsideVersion[] = "# Outside\n\nwritten outside\n";

// Notes.md to Notes.md~, then a new Notes.md: at once, or with a pause
// between the two as a slow editor leaves, with typed text waiting for its
// autosave or none. The note stays on its path: with typed text both
// versions are kept, without any the new version shows and takes the typing.
TEST_F(OutsideSavesTest, BackupRenameSaveIsAnOutsideChange) {
  const struct {
    const char* name;
    int pauseMs;
    bool typedFirst;
  } cases[] = {{"at once, typed text waiting", 0, true},
               {"with a pause, typed text waiting", 300, true},
               {"with a pause, all saved", 300, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden)) QFile::remove(file(name));
    ASSERT_TRUE(noteFolderWrite(note(), initialNote));
    openWorkspace();
    if (c.typedFirst) {
      ASSERT_TRUE(norvel_->type(QStringLiteral("typed text")));
      // The keys reach the note, which waits a second after the last for its save.
      testwait::run(600);
    }
    ASSERT_TRUE(QFile::rename(note(), file(QStringLiteral("Notes.md~"))));
    testwait::run(c.pauseMs);
    ASSERT_TRUE(noteFolderWrite(note(), outsideVersion));
    testwait::run(2500);
    // The other editor lets its backup go.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("Notes.md~"))));
    testwait::run(1000);
    ASSERT_TRUE(norvel_->type(QStringLiteral(" more")));
    testwait::run(2500);
    noteFolderScreenshot(QStringLiteral("outside-saves-backup-%1").arg(&c - cases));
    ASSERT_TRUE(norvel_->signalAndWait(SIGTERM, 8000));
    EXPECT_TRUE(norvel_->exitedCleanly());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("Notes.md~")))) << "never written to the backup";
    if (c.typedFirst) {
      EXPECT_EQ(noteFolderRead(note()), QByteArray(outsideVersion));
      EXPECT_EQ(noteFolderRead(file(QStringLiteral("Notes 2.md"))), QByteArray(initialNote) + "typed text more");
    } else {
      EXPECT_EQ(noteFolderRead(note()), QByteArray(outsideVersion) + " more");
    }
  }
}

// With inotify switched off, an outside change during typing and an outside
// removal still keep both versions; the window says once that changes are
// checked less often.
TEST_F(OutsideSavesTest, WithoutInotifyOutsideChangesStillKeepBothVersions) {
  testing::ScopedEnvironment environment;
  environment.set("NORVEL_NO_INOTIFY", "1");
  const struct {
    const char* name;
    bool removes;
  } cases[] = {{"outside change", false}, {"outside removal", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& name : QDir(folder_).entryList(QDir::Files)) QFile::remove(file(name));
    ASSERT_TRUE(noteFolderWrite(note(), initialNote));
    openWorkspace();
    noteFolderScreenshot(QStringLiteral("outside-saves-polling-notice"));
    ASSERT_TRUE(norvel_->type(QStringLiteral("a1")));
    // The keys reach the note, which waits a second after the last for its save.
    testwait::run(600);
    if (c.removes) {
      ASSERT_TRUE(QFile::remove(note()));
    } else {
      ASSERT_TRUE(noteFolderWrite(note(), outsideVersion));
    }
    testwait::run(4500);
    ASSERT_TRUE(norvel_->type(QStringLiteral(" a2")));
    testwait::run(3000);
    noteFolderScreenshot(QStringLiteral("outside-saves-polling-%1").arg(&c - cases));
    ASSERT_TRUE(norvel_->signalAndWait(SIGTERM, 8000));
    EXPECT_TRUE(norvel_->exitedCleanly());
    if (c.removes) {
      EXPECT_FALSE(QFile::exists(note())) << "the removed note is never made again by itself";
    } else {
      EXPECT_EQ(noteFolderRead(note()), QByteArray(outsideVersion));
    }
    EXPECT_EQ(noteFolderRead(file(QStringLiteral("Notes 2.md"))), QByteArray(initialNote) + "a1 a2");
  }
}

}  // namespace
}  // namespace nv
