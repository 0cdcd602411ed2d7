// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "Editor/workspace/CloudWorkspace.h"
#include "Platform/files/FileCoordinator.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using platform::FileCoordinator;
using platform::FileCoordinatorReadingOptions;
using platform::FileCoordinatorWritingOptions;
using platform::FileError;
using platform::FileErrorCode;
using platform::FileResult;

// A coordinator that grants everything and never runs an accessor.
class SilentCoordinator : public FileCoordinator {
 public:
  // Reports success although the accessor never ran, so the caller has to notice by itself that
  // nothing was read.
  FileResult<void> coordinateReading(const QString&, FileCoordinatorReadingOptions, const Accessor&) override {
    return {};
  }
  FileResult<void> coordinateWriting(const QString&, FileCoordinatorWritingOptions, const Accessor&) override {
    return {};
  }
  FileResult<void> coordinateWriting(const QString&, FileCoordinatorWritingOptions, const QString&,
                                     FileCoordinatorWritingOptions, const PairAccessor&) override {
    return {};
  }
};

// A coordinator that refuses with an error of its own.
class RefusingCoordinator : public SilentCoordinator {
 public:
  // Only reading refuses; the write calls keep the silent behaviour of the base class.
  FileResult<void> coordinateReading(const QString& path, FileCoordinatorReadingOptions, const Accessor&) override {
    return FileError::posix(EDEADLK, path);
  }
};

// Gives each test an empty root folder without a store, so that a test can enable the workspace or
// build a store by hand, including a malformed one. Paths from at() lie inside the root, while
// those from path() lie in the sandbox around it, which is how tests reach places outside the
// workspace.
class CloudWorkspaceTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    root = path(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root));
  }
  QString at(const QString& relative) const { return root + u'/' + relative; }
  QString store() const { return at(QStringLiteral(".norvel-sync")); }
  void makeFolder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(at(relative))); }
  // The target is stored as given and need not exist yet; one test links to a folder that it
  // creates afterwards.
  void link(const QString& target, const QString& relative) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(relative)).constData()), 0);
  }
  static bool hasCode(const FileError& error, FileErrorCode code) { return error.is(code); }

  QString root;
};

TEST_F(CloudWorkspaceTest, EnablesListsAndMapsDocumentsToSlotFolders) {
  const CloudWorkspace cloud(root);
  EXPECT_FALSE(cloud.isEnabled());
  ASSERT_TRUE(cloud.enable());
  EXPECT_EQ(read(at(QStringLiteral(".norvel-sync/format"))), QByteArray("Norvel iCloud workspace 1\n"));
  // Enabling again, on the same object or on another one for the same root, succeeds and leaves
  // the marker as the only entry in the store.
  ASSERT_TRUE(cloud.enable());
  ASSERT_TRUE(CloudWorkspace(root).enable());
  EXPECT_EQ(QDir(store()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("format")});
  EXPECT_TRUE(cloud.isEnabled());

  makeFolder(QStringLiteral("work"));
  makeFolder(QStringLiteral(".hidden"));
  for (const char* name : {"work/plan.md", "file10.md", "file9.md", "NOTES.MD", "notes.txt", "b.markdown", "a.mdown",
                           ".secret.md", ".hidden/inner.md", ".norvel-sync/stray.md"}) {
    write(at(QString::fromUtf8(name)), "x");
  }
  link(at(QStringLiteral("work/plan.md")), QStringLiteral("linked.md"));
  link(at(QStringLiteral("work")), QStringLiteral("linkedFolder"));

  const auto relative = cloud.relativePath(at(QStringLiteral("work/plan.md")));
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative.value(), QStringLiteral("work/plan.md"));
  // A slot folder is named by the SHA-256 of the relative path, so paths that differ only in case
  // get different folders.
  const QString hex = QString::fromLatin1(QCryptographicHash::hash("work/plan.md", QCryptographicHash::Sha256).toHex());
  EXPECT_EQ(cloud.slotFolder(relative.value()), store() + u'/' + hex);
  EXPECT_NE(cloud.slotFolder(QStringLiteral("Work/plan.md")), cloud.slotFolder(QStringLiteral("work/plan.md")));

  const auto documents = cloud.documents();
  ASSERT_TRUE(documents);
  // Hidden files and folders, the store, links to files or folders, and other extensions are left
  // out. The extension matches in any case, as NOTES.MD shows. The order ignores case and compares
  // digits as numbers, so file9 precedes file10.
  const QStringList expected{at(QStringLiteral("a.mdown")),  at(QStringLiteral("b.markdown")),
                             at(QStringLiteral("file9.md")), at(QStringLiteral("file10.md")),
                             at(QStringLiteral("NOTES.MD")), at(QStringLiteral("work/plan.md"))};
  EXPECT_EQ(documents.value(), expected);

  const QString plan = at(QStringLiteral("work/plan.md"));
  // A change counts when the list names the document's slot folder or the store as a whole. The
  // slot folder of another document does not count.
  EXPECT_TRUE(
      cloud.touchesRevisions(plan, {at(QStringLiteral("work")), cloud.slotFolder(QStringLiteral("work/plan.md"))}));
  EXPECT_TRUE(cloud.touchesRevisions(plan, {store()}));
  EXPECT_FALSE(cloud.touchesRevisions(plan, {cloud.slotFolder(QStringLiteral("file9.md"))}));
  EXPECT_FALSE(cloud.touchesRevisions(plan, {}));
  // The root is not a document and has no relative path, so even a change of the store does not
  // concern it.
  EXPECT_FALSE(cloud.touchesRevisions(root, {store()}));
}

TEST_F(CloudWorkspaceTest, AStoreNameTakenByAFileOrALinkIsNoStore) {
  for (const bool byLink : {false, true}) {
    SCOPED_TRACE(byLink ? "link to a folder" : "file");
    // Clears the file left by the first round, so that the link can take its name; in the first
    // round there is nothing to remove.
    QFile::remove(store());
    if (byLink) {
      makeFolder(QStringLiteral("elsewhere"));
      // The marker behind the link is correct, which shows that the link itself is the reason for
      // the refusal.
      write(at(QStringLiteral("elsewhere/format")), CloudWorkspace::markerBytes());
      link(at(QStringLiteral("elsewhere")), QStringLiteral(".norvel-sync"));
    } else {
      write(store(), "x");
    }
    const CloudWorkspace cloud(root);
    EXPECT_FALSE(cloud.isEnabled());
    const auto enabled = cloud.enable();
    ASSERT_FALSE(enabled);
    // The same obstacle has two codes: enable reports that the name is taken, while validate
    // reports a corrupt store.
    EXPECT_TRUE(hasCode(enabled.error(), FileErrorCode::fileWriteFileExists));
    const auto valid = cloud.validate();
    ASSERT_FALSE(valid);
    EXPECT_TRUE(hasCode(valid.error(), FileErrorCode::fileReadCorruptFile));
  }
}

TEST_F(CloudWorkspaceTest, MarkerPlaceholderAndMalformedMarkers) {
  const CloudWorkspace cloud(root);
  makeFolder(QStringLiteral(".norvel-sync"));
  // The placeholder stands for a marker that is not there in full. It is enough for isEnabled, but
  // enable fails with a missing file.
  write(at(QStringLiteral(".norvel-sync/.format.icloud")), "");
  EXPECT_TRUE(cloud.isEnabled());
  const auto enabled = cloud.enable();
  ASSERT_FALSE(enabled);
  EXPECT_TRUE(enabled.error().isNoSuchFile());
  // No fresh marker may be written beside the placeholder, since that could clash with the one it
  // stands for.
  EXPECT_FALSE(QFile::exists(at(QStringLiteral(".norvel-sync/format"))));

  // The marker must match byte for byte: a carriage return or a missing line feed is enough to
  // make it corrupt. isEnabled still says yes, so it does not vouch for the content; validate
  // does.
  for (const QByteArray& marker :
       {QByteArray("Norvel iCloud workspace 1\r\n"), QByteArray("Norvel iCloud workspace 1")}) {
    write(at(QStringLiteral(".norvel-sync/format")), marker);
    EXPECT_TRUE(cloud.isEnabled());
    const auto valid = cloud.validate();
    ASSERT_FALSE(valid);
    EXPECT_TRUE(hasCode(valid.error(), FileErrorCode::fileReadCorruptFile));
  }
}

TEST_F(CloudWorkspaceTest, MissingStoreFolderIsCorrupt) {
  const auto valid = CloudWorkspace(root).validate();
  ASSERT_FALSE(valid);
  EXPECT_TRUE(hasCode(valid.error(), FileErrorCode::fileReadCorruptFile));
  // The same error instead of an empty list, so that a missing store cannot be taken for a
  // workspace without documents.
  const auto documents = CloudWorkspace(root).documents();
  ASSERT_FALSE(documents);
  EXPECT_TRUE(hasCode(documents.error(), FileErrorCode::fileReadCorruptFile));
}

TEST_F(CloudWorkspaceTest, RefusesPathsOutsideTheRootOrThroughLinks) {
  const CloudWorkspace cloud(root);
  ASSERT_TRUE(cloud.enable());
  makeFolder(QStringLiteral("real"));
  write(at(QStringLiteral("real/a.md")), "x");
  link(at(QStringLiteral("real")), QStringLiteral("linked"));
  write(at(QStringLiteral("plain")), "x");
  makeFolder(QStringLiteral("out"));
  // The link lies inside the root but leads out of it, so its path looks harmless until the link
  // is noticed.
  link(path(QStringLiteral("outside")), QStringLiteral("out/escape"));
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("outside"))));
  // In order: the root itself, a file beside it, a path in the store, a path through an inner
  // link, a path through a plain file, one through the link that leads out, and one that climbs
  // out with dots. The last ends in root-twin, whose path starts with the same characters as the
  // root, so a bare prefix comparison would let it through.
  for (const QString& refused :
       {root, path(QStringLiteral("beside.md")), at(QStringLiteral(".norvel-sync/x.md")),
        at(QStringLiteral("linked/a.md")), at(QStringLiteral("plain/a.md")), at(QStringLiteral("out/escape/a.md")),
        at(QStringLiteral("real/../../root-twin/a.md"))}) {
    SCOPED_TRACE(refused.toStdString());
    const auto relative = cloud.relativePath(refused);
    ASSERT_FALSE(relative);
    EXPECT_TRUE(hasCode(relative.error(), FileErrorCode::fileReadNoPermission));
  }
  // Dots are resolved before the path is mapped: real/./../real/a.md stays inside the root and
  // becomes real/a.md.
  const auto dotted = cloud.relativePath(at(QStringLiteral("real/./../real/a.md")));
  ASSERT_TRUE(dotted);
  EXPECT_EQ(dotted.value(), QStringLiteral("real/a.md"));
}

TEST_F(CloudWorkspaceTest, ReadsOnlyRegularFilesWithoutFollowingLinks) {
  const CloudWorkspace cloud(root);
  write(at(QStringLiteral("a.md")), "text");
  link(at(QStringLiteral("a.md")), QStringLiteral("link.md"));
  // An ordinary open of a pipe for reading waits until a writer appears, so a reader without a
  // guard would hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe.md"))).constData(), 0600), 0);
  // The workspace was never enabled: reading a file does not need a store.
  ASSERT_TRUE(cloud.readData(at(QStringLiteral("a.md"))));
  EXPECT_EQ(cloud.readData(at(QStringLiteral("a.md"))).value(), QByteArray("text"));
  for (const char* name : {"link.md", "pipe.md"}) {
    const auto read = cloud.readData(at(QString::fromUtf8(name)));
    ASSERT_FALSE(read);
    EXPECT_TRUE(hasCode(read.error(), FileErrorCode::fileReadNoPermission));
  }
  const auto missing = cloud.readData(at(QStringLiteral("missing.md")));
  ASSERT_FALSE(missing);
  // A missing file keeps its POSIX error, so callers can tell it from a file that was refused.
  EXPECT_TRUE(missing.error().isPosix(ENOENT));
}

TEST_F(CloudWorkspaceTest, CoordinatorsThatSkipOrRefuseTheAccessor) {
  write(at(QStringLiteral("a.md")), "text");
  SilentCoordinator silent;
  const CloudWorkspace skipping(root, &silent);
  const auto read = skipping.readData(at(QStringLiteral("a.md")));
  ASSERT_FALSE(read);
  // The coordinator reported success, but no data ever arrived; that must become an error and not
  // an empty file.
  EXPECT_TRUE(hasCode(read.error(), FileErrorCode::fileReadUnknown));
  bool ran = false;
  const auto written = skipping.coordinateWrite(at(QStringLiteral("a.md")), FileCoordinatorWritingOptions::none,
                                                [&](const QString&) -> FileResult<void> {
                                                  ran = true;
                                                  return {};
                                                });
  // Writing follows the same rule: a body that did not run is a failed write, with the write code
  // in place of the read code.
  ASSERT_FALSE(written);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(hasCode(written.error(), FileErrorCode::fileWriteUnknown));

  RefusingCoordinator refusing;
  const auto refused = CloudWorkspace(root, &refusing).readData(at(QStringLiteral("a.md")));
  ASSERT_FALSE(refused);
  // The coordinator's own error is passed on unchanged, path included, and is not replaced by the
  // unknown-error code used for a skipped accessor.
  EXPECT_EQ(refused.error(), FileError::posix(EDEADLK, at(QStringLiteral("a.md"))));

  // The body's own error comes back as it was.
  const auto failed = CloudWorkspace(root).coordinateWrite(
      at(QStringLiteral("a.md")), FileCoordinatorWritingOptions::forReplacing,
      [](const QString& granted) -> FileResult<void> { return FileError::posix(ENOSPC, granted); });
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().isPosix(ENOSPC));
}

}  // namespace
}  // namespace nv
