// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include "Editor/workspace/Workspace.h"
#include "Platform/files/Paths.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

// Checks how a workspace file derives its name, folder and identity, and how a folder tree is
// turned into a list of documents. The fixture builds a "ws" folder in the sandbox, the tests fill
// it with files and symbolic links, and Workspace::documents walks it up to a limit. Results are
// compared either by relative path or as whole WorkspaceFile values, so root has to be in the same
// resolved form as the listed paths.
TEST(WorkspaceFileTest, NamesFolderIdentityAndHashing) {
  const WorkspaceFile nested(QStringLiteral("/ws/a/b/Plan.v2.md"), QStringLiteral("a/b/Plan.v2.md"));
  EXPECT_EQ(nested.name(), QStringLiteral("Plan.v2"));
  EXPECT_EQ(nested.folder(), QStringLiteral("a/b"));
  EXPECT_EQ(nested.id(), QStringLiteral("/ws/a/b/Plan.v2.md"));
  const WorkspaceFile alone(QStringLiteral("/elsewhere/Notes.markdown"));
  EXPECT_EQ(alone.relativePath, QStringLiteral("Notes.markdown"));
  EXPECT_EQ(alone.name(), QStringLiteral("Notes"));
  EXPECT_EQ(alone.folder(), QString());
  // Equal only when both the file and the relative path are.
  const WorkspaceFile sameFile(alone.url, QStringLiteral("x/Notes.markdown"));
  EXPECT_NE(alone, sameFile);
  EXPECT_EQ(alone, WorkspaceFile(alone.url, alone.relativePath));
  // Three values go in and two stay: the last gets the relative path "Notes.markdown" from its URL
  // and so equals alone, which also needs equal hashes.
  EXPECT_EQ(QSet<WorkspaceFile>({alone, sameFile, WorkspaceFile(alone.url)}).size(), 2);
}

class WorkspaceDocumentsTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    root = platform::paths::canonical(path(QStringLiteral("ws")));
    ASSERT_TRUE(QDir().mkpath(root));
  }
  void file(const QString& relative) {
    const QString at = root + u'/' + relative;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(QDir().mkpath(at.left(at.lastIndexOf(u'/'))));
    write(at, "x");
  }
  // The target is stored in the link as given, so callers pass absolute paths.
  static void link(const QString& target, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
  }
  QStringList relativePaths(qsizetype limit = 20000) const {
    QStringList out;
    for (const WorkspaceFile& f : Workspace::documents(root, limit)) out.append(f.relativePath);
    return out;
  }
  QString root;
};

TEST_F(WorkspaceDocumentsTest, ListsVisibleDocumentsInFinderOrder) {
  for (const char* name : {"B.md", "a.md", "10.md", "9.md", ".hidden.md", "Notes.txt", "archive/Plan old.md",
                           "archive/deep/Ünïcode.MARKDOWN", ".norvel-sync/docs/stored.md", ".git/x.md"}) {
    file(QString::fromUtf8(name));
  }
  // A folder named like a document must not be listed as one.
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/x.md")));
  // Digits compare as numbers, so 9 precedes 10, and case is ignored, so "a" precedes "B" and
  // "deep" precedes "Plan". Dot names, .txt and everything below dot folders drop out, while the
  // extension matches in capitals too.
  EXPECT_EQ(relativePaths(),
            (QStringList{"9.md", "10.md", "a.md", "archive/deep/Ünïcode.MARKDOWN", "archive/Plan old.md", "B.md"}));
  // A root spelled with "." and ".." still yields clean paths.
  const QList<WorkspaceFile> listed = Workspace::documents(root + QStringLiteral("/./archive/.."), 10);
  ASSERT_EQ(listed.size(), 6);
  EXPECT_EQ(listed[4],
            WorkspaceFile(root + QStringLiteral("/archive/Plan old.md"), QStringLiteral("archive/Plan old.md")));
}

TEST_F(WorkspaceDocumentsTest, LinksResolveAndLinkedFoldersStayClosed) {
  const QString outside = platform::paths::canonical(path(QStringLiteral("outside")));
  ASSERT_TRUE(QDir().mkpath(outside));
  write(outside + QStringLiteral("/Target.md"), "x");
  file(QStringLiteral("inner/Real.md"));
  link(outside + QStringLiteral("/Target.md"), root + QStringLiteral("/Away.md"));
  link(root + QStringLiteral("/inner/Real.md"), root + QStringLiteral("/Alias.md"));
  link(outside, root + QStringLiteral("/linked"));
  const QList<WorkspaceFile> listed = Workspace::documents(root, 100);
  // Walking into "linked" would add a fourth entry for Target.md.
  ASSERT_EQ(listed.size(), 3);
  // Out of the workspace: the link's own name, the target's file.
  EXPECT_EQ(listed[0], WorkspaceFile(outside + QStringLiteral("/Target.md"), QStringLiteral("Away.md")));
  // Inside: the target's place.
  EXPECT_EQ(listed[1], WorkspaceFile(root + QStringLiteral("/inner/Real.md"), QStringLiteral("inner/Real.md")));
  // Alias.md and the real file give equal entries; the duplicate is kept.
  EXPECT_EQ(listed[2], listed[1]);
}

TEST_F(WorkspaceDocumentsTest, StopsAtTheLimitAndAnUnreadableRootListsNothing) {
  for (const char* name : {"a.md", "b.md", "c.md", "d/e.md"}) file(QString::fromUtf8(name));
  EXPECT_EQ(relativePaths(2).size(), 2);
  // A limit equal to the number of documents cuts nothing off.
  EXPECT_EQ(relativePaths(4).size(), 4);
  EXPECT_TRUE(Workspace::documents(root + QStringLiteral("/missing"), 10).isEmpty());
  // A regular file as root gives an empty list, just like a missing folder.
  EXPECT_TRUE(Workspace::documents(root + QStringLiteral("/a.md"), 10).isEmpty());
}

}  // namespace
}  // namespace nv
