// SPDX-License-Identifier: GPL-3.0-or-later
// The move of the user's folders from the earlier identifier: a free new
// place takes the whole folder, the suites named by the identifier are
// renamed, the spelling words join the data folder; where the new place is
// taken, the entries go in one by one and a taken name stays behind with
// its bytes; a second run changes nothing, and another identifier moves
// nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "App/shell/IdentifierMigration.h"
#include "App/shell/PredecessorMigration.h"

namespace nv {
namespace {

// Lays out the old folders as small files in a temporary tree, runs migrateFromEarlierIdentifier
// on it, then reads the tree back and compares bytes. Paths are given relative to the temporary
// root, and folders_ hands the four base folders under that root to the migration, so the user's
// real folders are not touched. The tests differ in what they write first: sources alone, sources
// beside taken targets, or sources with an identifier that must not start a move.
class IdentifierMigrationTest : public ::testing::Test {
 protected:
  // Only the paths are set here. A base folder comes into being when a test writes a file below
  // it, so a test also covers base folders that do not exist.
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    folders_ = {path("config"), path("data"), path("state"), path("cache")};
  }
  QString path(const QString& relative) const { return root_.filePath(relative); }
  // Creates the parent folders as needed. The file is closed when the helper returns, so its bytes
  // are on disk before the migration runs.
  void write(const QString& relative, const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file in
  // a failed comparison.
  QByteArray read(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

  const QString earlier = earlierIdentifier();
  QTemporaryDir root_;
  UserBaseFolders folders_;
};

TEST_F(IdentifierMigrationTest, EveryFolderMovesToTheNewIdentifierAndTheSuitesAreRenamed) {
  // The other paths are built from `earlier`, so they would follow a changed constant unnoticed.
  // Only this literal ties the test to the folder name on users' disks.
  ASSERT_EQ(earlier, QStringLiteral("app.norvel.macos"));
  const QString now = releaseIdentifier();
  ASSERT_NE(now, earlier);
  write("config/norvel/" + earlier + ".json", "settings");
  write("config/norvel/" + earlier + ".look.json", "look");
  // Carries neither the old nor the new identifier in its name, so it moves with its folder but
  // keeps its name.
  write("config/norvel/app.lumeno.macos.json", "earlier product");
  write("data/" + earlier + "/drafts/1.md", "draft");
  write("data/" + earlier + "/Plugins/p/manifest.json", "plugin");
  // A second source for the data folder, which must join what comes from the folder named by the
  // identifier.
  write("data/norvel/spelling/words", "teh\n");
  write("state/" + earlier + "/windows.json", "windows");
  write("cache/" + earlier + "/MarkdownEngineLatex/a.mathcache", "formula");

  migrateFromEarlierIdentifier(now, folders_);

  // In the config folder both levels change: config/norvel/app.norvel.macos.json ends as
  // `now`.json inside the folder `now`.
  const struct {
    QString file;
    QByteArray bytes;
  } expected[] = {
      {"config/" + now + "/" + now + ".json", "settings"},
      {"config/" + now + "/" + now + ".look.json", "look"},
      {"config/" + now + "/app.lumeno.macos.json", "earlier product"},
      {"data/" + now + "/drafts/1.md", "draft"},
      {"data/" + now + "/Plugins/p/manifest.json", "plugin"},
      {"data/" + now + "/spelling/words", "teh\n"},
      {"state/" + now + "/windows.json", "windows"},
      {"cache/" + now + "/MarkdownEngineLatex/a.mathcache", "formula"},
  };
  for (const auto& e : expected) EXPECT_EQ(read(e.file), e.bytes) << e.file.toStdString();
  // The source folders must go as well, not just their files.
  for (const QString& gone : {QStringLiteral("config/norvel"), "data/" + earlier, QStringLiteral("data/norvel"),
                              "state/" + earlier, "cache/" + earlier})
    EXPECT_FALSE(exists(gone)) << gone.toStdString();
}

TEST_F(IdentifierMigrationTest, ATakenNameStaysBehindAndNothingIsOverwritten) {
  const QString now = releaseIdentifier();
  write("data/" + earlier + "/drafts/1.md", "old draft");
  write("data/" + earlier + "/drafts/2.md", "second draft");
  // drafts now exists on both sides, so the merge has to go down into it: 2.md moves, 1.md stays.
  write("data/" + now + "/drafts/1.md", "new draft");
  write("config/norvel/" + earlier + ".json", "old settings");
  write("config/" + now + "/" + now + ".json", "new settings");

  // The second run starts from what the first left behind, and the same expectations must hold
  // again.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    migrateFromEarlierIdentifier(now, folders_);
    EXPECT_EQ(read("data/" + now + "/drafts/1.md"), "new draft");
    EXPECT_EQ(read("data/" + now + "/drafts/2.md"), "second draft");
    EXPECT_EQ(read("data/" + earlier + "/drafts/1.md"), "old draft");
    EXPECT_FALSE(exists("data/" + earlier + "/drafts/2.md"));
    EXPECT_EQ(read("config/" + now + "/" + now + ".json"), "new settings");
    // The two steps part here: the file could enter the new folder under its old name, but its new
    // name was taken, so the renaming was left out.
    EXPECT_EQ(read("config/" + now + "/" + earlier + ".json"), "old settings");
    EXPECT_FALSE(exists("config/norvel"));
  }
}

TEST_F(IdentifierMigrationTest, AnotherIdentifierMovesNothing) {
  write("config/norvel/" + earlier + ".json", "settings");
  write("state/" + earlier + "/windows.json", "windows");
  // A development identifier, the earlier one itself and none at all. The files are written once,
  // before the loop, so a move by one call would also fail the calls after it.
  for (const QString& identifier : {QStringLiteral("app.norvel.Norvel.dev"), earlier, QString()}) {
    migrateFromEarlierIdentifier(identifier, folders_);
    EXPECT_EQ(read("config/norvel/" + earlier + ".json"), "settings");
    EXPECT_EQ(read("state/" + earlier + "/windows.json"), "windows");
  }
}

}  // namespace
}  // namespace nv
