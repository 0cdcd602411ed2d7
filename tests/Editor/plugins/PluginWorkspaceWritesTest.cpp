// SPDX-License-Identifier: GPL-3.0-or-later
// Staging and publishing a plugin's workspace writes: temporaries beside the
// targets, the exchange and exclusive renames, rollback, and the checks that
// refuse a workspace that changed since it was looked at.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <iostream>

#include "Platform/runtime/CancellationError.h"
#include "tests/Editor/plugins/PluginWorkspaceWriteFixture.h"

namespace nv {
namespace {

using Write = PluginWorkspaceAccess::Write;
using testing::pngBytes;
using testing::writeErrorCode;

mode_t modeOf(const QString& file) {
  struct stat status {};
  ::stat(QFile::encodeName(file).constData(), &status);
  // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type
  // that st_mode also holds.
  return status.st_mode & 07777;
}

// Tells whether a path still holds the very same file, which equal contents cannot show.
ino_t inodeOf(const QString& file) {
  struct stat status {};
  ::stat(QFile::encodeName(file).constData(), &status);
  return status.st_ino;
}

mode_t currentUmask() {
  // The mask can only be read by setting it, so it is set to 0 and put back at once. It belongs to
  // the whole process: a file created by another thread in between would get unmasked permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

class PluginWorkspaceWritesTest : public testing::PluginWorkspaceWriteFixture {
 protected:
  // Three documents and a batch replacing each of them.
  PluginWorkspaceAccess::Prepared prepareThree() {
    // The name doubles as the content, so notes/n1.md holds "n1". The rollback tests look for
    // these bytes to recognise the previous version.
    for (const char* name : {"n1", "n2", "n3"}) put(QStringLiteral("notes/%1.md").arg(QLatin1String(name)), name);
    // The order counts: n1 is published before n2, so a failure at n2 leaves n1 to be rolled back
    // and n3 untouched.
    return access().prepare({Write::document(QStringLiteral("notes/n1.md"), "new one\n"),
                             Write::document(QStringLiteral("notes/n2.md"), "new two\n"),
                             Write::document(QStringLiteral("notes/n3.md"), "new three\n")},
                            {});
  }
};

TEST_F(PluginWorkspaceWritesTest, ReplacesAndCreatesFilesKeepingPermissions) {
  put(QStringLiteral("notes/a.md"), "one\ntwo\n");
  const QString a = inRoot(QStringLiteral("notes/a.md"));
  // 0640 differs from the 0600 a new file starts from, so a mode that was not carried over would
  // show.
  ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0640), 0);
  // Four bytes are stored, without a terminating NUL. File systems lacking user attributes refuse
  // the call; then only the attribute check is left out and the rest of the test still runs.
  const bool attributes = ::setxattr(QFile::encodeName(a).constData(), "user.norvel.tag", "kept", 4, 0) == 0;
  if (!attributes) std::cout << "[  SKIPPED ] the user. attribute row: this file system has no user attributes\n";

  const PluginWorkspaceAccess::Prepared prepared =
      access().prepare({Write::document(QStringLiteral("notes/a.md"), "one\nzwei\n"),
                        Write::document(QStringLiteral("notes/b.md"), "new\n")},
                       {});
  ASSERT_EQ(prepared.reviews().size(), 2);
  const PluginWorkspaceAccess::Review& replaced = prepared.reviews()[0];
  EXPECT_EQ(replaced.path, QStringLiteral("notes/a.md"));
  // Only the changed line appears, without the unchanged "one" as context. A removed line is
  // marked with the minus sign U+2212, not the ASCII hyphen used in the hunk header.
  EXPECT_EQ(replaced.documentDiff, QStringLiteral("@@ -2,1 +2,1 @@\n\u2212 two\n+ zwei\n"));
  EXPECT_EQ(replaced.beforeText, QStringLiteral("one\ntwo\n"));
  EXPECT_EQ(replaced.afterText, QStringLiteral("one\nzwei\n"));
  EXPECT_EQ(replaced.beforeBytes, 8);
  EXPECT_EQ(replaced.afterBytes, 9);
  // Thumbnails and the image size stay unset for a document.
  EXPECT_FALSE(replaced.beforeThumbnail || replaced.afterThumbnail || replaced.afterImageSize);
  const PluginWorkspaceAccess::Review& created = prepared.reviews()[1];
  EXPECT_EQ(created.documentDiff, QStringLiteral("@@ -0,0 +1,1 @@\n+ new\n"));
  // Unset, not empty, which keeps a new file apart from an existing one without content.
  EXPECT_FALSE(created.beforeText || created.beforeBytes);

  // Stages and publishes in one call.
  prepared.commit({});
  EXPECT_EQ(contents(QStringLiteral("notes/a.md")), "one\nzwei\n");
  EXPECT_EQ(modeOf(a), 0640u);
  if (attributes) {
    // The zeros matter: getxattr adds no terminator, so the four bytes read are a C string only
    // because the rest of the buffer is zero.
    char value[16] = {};
    EXPECT_EQ(::getxattr(QFile::encodeName(a).constData(), "user.norvel.tag", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
  }
  EXPECT_EQ(contents(QStringLiteral("notes/b.md")), "new\n");
  // A new file gets 0600 less the umask: with 022 it stays 0600, with 0277 it becomes 0400.
  EXPECT_EQ(modeOf(inRoot(QStringLiteral("notes/b.md"))), 0600u & ~currentUmask());
}

TEST_F(PluginWorkspaceWritesTest, AttachmentsAndEmptyContent) {
  put(QStringLiteral("notes/full.md"), "text\n");
  put(QStringLiteral("pics/p.png"), pngBytes(4, 4));
  const QByteArray picture = pngBytes(6, 3, Qt::red);
  access()
      .prepare(
          {Write::document(QStringLiteral("notes/full.md"), {}), Write::document(QStringLiteral("notes/empty.md"), {}),
           Write::attachment(QStringLiteral("pics/p.png"), picture)},
          {})
      .commit({});
  EXPECT_EQ(contents(QStringLiteral("notes/full.md")), QByteArray());
  // Checked separately, because empty contents alone do not show that a file was created.
  EXPECT_TRUE(QFile::exists(inRoot(QStringLiteral("notes/empty.md"))));
  EXPECT_EQ(contents(QStringLiteral("notes/empty.md")), QByteArray());
  EXPECT_EQ(contents(QStringLiteral("pics/p.png")), picture);
}

TEST_F(PluginWorkspaceWritesTest, AFailedRenameSwapsBackWhatWasPublished) {
  const PluginWorkspaceAccess::Prepared prepared = prepareThree();
  const ino_t firstInode = inodeOf(inRoot(QStringLiteral("notes/n1.md")));
  const std::shared_ptr<PluginWorkspaceAccess::Staged> staged = prepared.stage({});
  EXPECT_EQ(temporaries().size(), 3);
  PluginWriteProbe probe;
  // Runs inside publish once its checks have passed, so they cannot see this edit. It is found
  // only when n2 is exchanged, after n1 has already been published.
  probe.afterChecks = [&] { put(QStringLiteral("notes/n2.md"), "edited elsewhere"); };
  EXPECT_EQ(writeErrorCode([&] { staged->publish({}, {}, probe); }), QLatin1String("workspace-stale"));
  EXPECT_EQ(contents(QStringLiteral("notes/n1.md")), "n1");
  // The same inode shows that the original file was swapped back, not rewritten from a copy.
  EXPECT_EQ(inodeOf(inRoot(QStringLiteral("notes/n1.md"))), firstInode);
  EXPECT_EQ(contents(QStringLiteral("notes/n2.md")), "edited elsewhere");
  EXPECT_EQ(contents(QStringLiteral("notes/n3.md")), "n3");
  EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(PluginWorkspaceWritesTest, AnUnrestorableFileStaysWithARecoveryCopy) {
  const PluginWorkspaceAccess::Prepared prepared = prepareThree();
  PluginWriteProbe probe;
  probe.afterChecks = [&] { put(QStringLiteral("notes/n2.md"), "edited elsewhere"); };
  // The index is the position in the batch, so 0 is n1. Editing it after it was published means
  // that swapping the old version back would destroy the edit; the rollback must leave it alone.
  probe.beforeRollback = [&](qsizetype index) {
    if (index == 0) put(QStringLiteral("notes/n1.md"), "edited after publishing");
  };
  EXPECT_EQ(writeErrorCode([&] { prepared.commit({}, {}, probe); }), QLatin1String("workspace-partial-write"));
  EXPECT_EQ(contents(QStringLiteral("notes/n1.md")), "edited after publishing");
  EXPECT_EQ(contents(QStringLiteral("notes/n2.md")), "edited elsewhere");
  EXPECT_EQ(contents(QStringLiteral("notes/n3.md")), "n3");
  const QStringList kept = temporaries();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(kept[0].startsWith(QStringLiteral("notes/.norvel-plugin-write-")));
  EXPECT_EQ(kept[0].size(), QStringLiteral("notes/.norvel-plugin-write-").size() + 36);
  // The prefix "notes/.norvel-plugin-write-" is 27 characters long, so this compares the rest of
  // the name with its upper-case form.
  EXPECT_EQ(kept[0].mid(27), kept[0].mid(27).toUpper());
  EXPECT_EQ(contents(kept[0]), "n1");  // the previous version
  // TearDown compares the temporaries left with this count and would fail on the recovery copy
  // without it.
  keptTemporaries_ = 1;
}

TEST_F(PluginWorkspaceWritesTest, ChangesSinceALookAreStale) {
  const auto edit = [&](const char* relative) { put(QString::fromLatin1(relative), "edited elsewhere"); };
  const auto prepareOne = [&] {
    put(QStringLiteral("notes/a.md"), "a");
    return access().prepare({Write::document(QStringLiteral("notes/a.md"), "new a"),
                             Write::document(QStringLiteral("notes/new.md"), "new file")},
                            {});
  };
  // An earlier case may have left notes/new.md behind. It has to go before prepareOne() runs, or
  // the second write would be prepared as a replacement instead of a new file.
  const auto fresh = [&] { QFile::remove(inRoot(QStringLiteral("notes/new.md"))); };
  const struct {
    const char* name;
    // At most one hook is set in each case; an empty one means nothing happens at that moment.
    std::function<void()> beforeStaging;
    std::function<void()> afterStaging;
  } cases[] = {
      {"a target edited before staging", [&] { edit("notes/a.md"); }, {}},
      {"a target edited before publishing", {}, [&] { edit("notes/a.md"); }},
      {"a file created at a new file's path before staging", [&] { edit("notes/new.md"); }, {}},
      {"a file created at a new file's path before publishing", {}, [&] { edit("notes/new.md"); }},
      {"the folder replaced by another of the same name",
       [&] {
         // The new folder has the same name and its a.md the same bytes, so comparing paths and
         // contents would notice nothing. The change shows only in the identity of what was looked
         // at.
         QDir(root_).rename(QStringLiteral("notes"), QStringLiteral("old-notes"));
         put(QStringLiteral("notes/a.md"), "a");
       },
       {}},
      {"the folder replaced after staging",
       {},
       [&] {
         // A different name from the earlier case, since old-notes is still there. The staged
         // temporaries move away with the folder, and the search of the whole root below proves
         // that they are removed from there too.
         QDir(root_).rename(QStringLiteral("notes"), QStringLiteral("older-notes"));
         put(QStringLiteral("notes/a.md"), "a");
       }},
  };
  for (const auto& c : cases) {
    fresh();
    const PluginWorkspaceAccess::Prepared prepared = prepareOne();
    if (c.beforeStaging) c.beforeStaging();
    PluginWriteProbe probe;
    probe.afterStaging = c.afterStaging;
    EXPECT_EQ(writeErrorCode([&] { prepared.commit({}, {}, probe); }), QLatin1String("workspace-stale")) << c.name;
    // What remains depends on the case, either "a" or the outside edit, so the check is only that
    // the plugin's content did not arrive.
    EXPECT_NE(contents(QStringLiteral("notes/a.md")), "new a") << c.name;
    EXPECT_NE(contents(QStringLiteral("notes/new.md")), "new file") << c.name;
    EXPECT_TRUE(temporaries().isEmpty()) << c.name;
  }
}

TEST_F(PluginWorkspaceWritesTest, OpenDocumentsAreRefusedWhenStagingAndPublishing) {
  put(QStringLiteral("notes/a.md"), "a");
  const PluginWorkspaceAccess::Prepared prepared =
      access().prepare({Write::document(QStringLiteral("notes/a.md"), "new a")}, {});
  // The different letter case is deliberate: an open document is matched without regard to case.
  EXPECT_EQ(writeErrorCode([&] { prepared.stage({QStringLiteral("Notes/A.MD")}); }),
            QLatin1String("workspace-open-document"));
  // Staging succeeds with nothing open, then publishing gets its own list, which covers a document
  // opened in between. The refused publish leaves cleanup to the end of this scope, before
  // TearDown counts temporaries.
  const std::shared_ptr<PluginWorkspaceAccess::Staged> staged = prepared.stage({});
  EXPECT_EQ(writeErrorCode([&] { staged->publish({QStringLiteral("notes/a.md")}); }),
            QLatin1String("workspace-open-document"));
  EXPECT_EQ(contents(QStringLiteral("notes/a.md")), "a");
}

TEST_F(PluginWorkspaceWritesTest, OnlyOnePublishOrDiscardActs) {
  put(QStringLiteral("notes/a.md"), "a");
  const PluginWorkspaceAccess::Prepared prepared =
      access().prepare({Write::document(QStringLiteral("notes/a.md"), "new a")}, {});

  std::shared_ptr<PluginWorkspaceAccess::Staged> staged = prepared.stage({});
  staged->publish({});
  EXPECT_EQ(contents(QStringLiteral("notes/a.md")), "new a");
  // A staged batch is used up by its first publish or discard. Publishing again reports it as
  // stale, and the discard that follows does not undo what was published.
  EXPECT_EQ(writeErrorCode([&] { staged->publish({}); }), QLatin1String("workspace-stale"));
  staged->discard();
  EXPECT_EQ(contents(QStringLiteral("notes/a.md")), "new a");

  // Prepared anew because a.md has changed since the first look. This one is staged several times
  // below, which works as long as the file stays as it was seen.
  const PluginWorkspaceAccess::Prepared again =
      access().prepare({Write::document(QStringLiteral("notes/a.md"), "newer a")}, {});
  staged = again.stage({});
  EXPECT_EQ(temporaries().size(), 1);
  staged->discard();
  EXPECT_TRUE(temporaries().isEmpty());
  EXPECT_EQ(writeErrorCode([&] { staged->publish({}); }), QLatin1String("workspace-stale"));
  EXPECT_EQ(contents(QStringLiteral("notes/a.md")), "new a");

  // Dropping the last reference discards too.
  staged = again.stage({});
  EXPECT_EQ(temporaries().size(), 1);
  staged.reset();
  EXPECT_TRUE(temporaries().isEmpty());

  std::stop_source stopped;
  // Stopped before either call, so both have to notice a request that is already there.
  stopped.request_stop();
  EXPECT_THROW(again.stage({}, stopped.get_token()), CancellationError);
  // Staged without the token, so that publish is the call that meets the stop request.
  staged = again.stage({});
  EXPECT_THROW(staged->publish({}, stopped.get_token()), CancellationError);
  EXPECT_EQ(contents(QStringLiteral("notes/a.md")), "new a");
}

}  // namespace
}  // namespace nv
