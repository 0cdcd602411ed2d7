// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <memory>

#include "Editor/workspace/DirectoryWatcher.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

// The default manager, counting the folders it is asked to list.
class CountingFileManager : public platform::FileManager {
 public:
  // In the order of the calls, repeats included. Tests clear it just before the step they measure.
  QList<QString> listed;

  bool itemExists(const QString& path) override { return base().itemExists(path); }
  bool fileExists(const QString& path) override { return base().fileExists(path); }
  platform::FileResult<platform::FileAttributes> attributes(const QString& path, bool followLinks) override {
    return base().attributes(path, followLinks);
  }
  platform::FileResult<QList<platform::DirectoryEntry>> contentsOfDirectory(const QString& path) override {
    listed.append(path);
    return base().contentsOfDirectory(path);
  }
  platform::FileResult<void> createDirectory(const QString& path, bool withIntermediates) override {
    return base().createDirectory(path, withIntermediates);
  }
  platform::FileResult<void> moveItem(const QString& from, const QString& to) override {
    return base().moveItem(from, to);
  }
  platform::FileResult<void> copyItem(const QString& from, const QString& to) override {
    return base().copyItem(from, to);
  }
  platform::FileResult<void> removeItem(const QString& path) override { return base().removeItem(path); }
  platform::FileResult<QString> trashItem(const QString& path) override { return base().trashItem(path); }
  bool sameItem(const QString& a, const QString& b) override { return base().sameItem(a, b); }

 private:
  // The overrides all pass on to the default manager, so the tree works on real files and folders.
  static FileManager& base() { return FileManager::defaultManager(); }
};

// Holds an empty workspace folder and an empty cloud folder beside it.
class WorkspaceTreeTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("ws"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("cloud"))));
    // The tree's paths are compared as strings, so both roots are brought to canonical form first.
    // A temporary folder reached through a symlink would not match otherwise.
    ws = platform::paths::canonical(path(QStringLiteral("ws")));
    cloud = platform::paths::canonical(path(QStringLiteral("cloud")));
  }
  QString at(const char* relative) const { return ws + u'/' + QString::fromUtf8(relative); }
  // Creates missing parents as well: "a/b" makes a too. A failed assertion here ends this helper
  // but not the test calling it.
  void mkdirs(std::initializer_list<const char*> folders) {
    for (const char* folder : folders) ASSERT_TRUE(QDir().mkpath(at(folder)));
  }
  // An empty root stands for ws. The tree lists through `files`, so it must be gone before the
  // fixture is.
  std::unique_ptr<WorkspaceTree> make(bool watch = false, const QString& root = QString()) {
    return std::make_unique<WorkspaceTree>(root.isEmpty() ? ws : root, WorkspaceListingOptions(), files, watch);
  }
  // The folders added to `expanded`, in the order they were added.
  void recordExpansions(WorkspaceTree& tree) {
    // Both are shared with the handler, which outlives this call. Folders expanded already count
    // as known and are not reported.
    auto previous = std::make_shared<QSet<QString>>(tree.expanded());
    auto added = std::make_shared<QList<QString>>();
    QObject::connect(&tree, &platform::ObservableObject::didChange, [&tree, previous, added](const QString& p) {
      if (p != QStringLiteral("expanded")) return;
      // A QSet has no fixed order, so the recorded order is reliable only because the tree
      // announces its folders one by one.
      for (const QString& folder : tree.expanded()) {
        if (!previous->contains(folder)) added->append(folder);
      }
      *previous = tree.expanded();
    });
    // Points to the newest recording. An earlier handler goes on filling its own list, which the
    // tests no longer see.
    expansions = added;
  }

  CountingFileManager files;
  QString ws;
  QString cloud;
  std::shared_ptr<QList<QString>> expansions;
};

TEST_F(WorkspaceTreeTest, FollowsAnotherProcessAndCarriesExpandedFoldersOverAMove) {
  mkdirs({"a/b", "d", "x"});
  auto tree = make(true);
  tree->setExpanded(at("a"), true);
  tree->setExpanded(at("a/b"), true);
  QList<QList<QString>> batches;
  tree->onFoldersChanged = [&](const QList<QString>& folders) { batches.append(folders); };
  int fired = 0;
  // Tells of the first change after the read and then stops, so two changes later on still count
  // as one.
  platform::withObservationTracking([&] { (void)tree->revision(); }, [&] { ++fired; });
  // Drops the listings made by the setup, leaving those caused by the other process.
  files.listed.clear();

  QProcess child;
  child.setWorkingDirectory(ws);
  // A separate process makes three changes: a file in a/b, a folder in x and a rename in the root.
  // The first and last fall in cached folders.
  child.start(QStringLiteral("sh"),
              {QStringLiteral("-c"), QStringLiteral("printf n > a/b/new.md && mkdir x/inner && mv d e")});
  ASSERT_TRUE(child.waitForFinished(10000));
  ASSERT_EQ(child.exitCode(), 0);
  ASSERT_TRUE(testwait::until([&] {
    return tree->children().value(ws).contains(WorkspaceItem{at("e"), true}) &&
           tree->children().value(at("a/b")).size() == 1;
  }));
  // Lets further batches come in, so that a revision raised too often would show in the exact
  // count.
  testwait::run(500);

  EXPECT_TRUE(files.listed.contains(at("a/b")));
  EXPECT_TRUE(files.listed.contains(ws));
  // x was never expanded or asked for, so it has no listing to refresh. It is still named in the
  // reported batch.
  EXPECT_FALSE(files.listed.contains(at("x")));
  EXPECT_FALSE(tree->children().contains(at("x")));
  EXPECT_EQ(tree->revision(), 2);  // the root and a/b changed
  // The three changes may arrive in one batch or several, so the batches are joined before
  // checking.
  QSet<QString> reported;
  for (const auto& batch : batches) reported.unite(QSet<QString>(batch.begin(), batch.end()));
  EXPECT_TRUE(reported.contains(at("a/b")) && reported.contains(ws) && reported.contains(at("x")))
      << reported.values().join(u' ').toStdString();
  EXPECT_EQ(fired, 1);

  // The file commands move a to c and report it.
  ASSERT_TRUE(QDir().rename(at("a"), at("c")));
  // No turn of the event loop follows before the checks, so what they see comes from relocated()
  // and not from the watcher.
  const qint64 before = tree->revision();
  tree->relocated(at("a"), at("c"));
  EXPECT_EQ(tree->expanded(), (QSet<QString>{at("c"), at("c/b")}));
  EXPECT_TRUE(tree->children().contains(at("c")) && tree->children().contains(at("c/b")));
  EXPECT_FALSE(tree->children().contains(at("a")) || tree->children().contains(at("a/b")));
  EXPECT_TRUE(tree->rootItems().contains(WorkspaceItem{at("c"), true}));
  EXPECT_GT(tree->revision(), before);
}

// A folder renamed or moved takes its listings along: its notes are not
// listed again, however many, and the expanded folders below stay open.
TEST_F(WorkspaceTreeTest, AMovedFolderKeepsItsListingsWithoutListingThemAgain) {
  mkdirs({"a/b", "d"});
  write(at("a/m.md"), "m");
  write(at("a/b/n.md"), "n");
  auto tree = make();
  tree->setExpanded(at("a"), true);
  tree->setExpanded(at("a/b"), true);
  // Two moves in a row, the second starting where the first ended: a is renamed to c, then c goes
  // into d.
  for (const auto& [from, to] : {std::pair{"a", "c"}, std::pair{"c", "d/c"}}) {
    SCOPED_TRACE(to);
    ASSERT_TRUE(QDir().rename(at(from), at(to)));
    // Cleared after the rename on disk, so the list shows what relocated() alone asks for. It may
    // list the parents, but not the moved folder or its b.
    files.listed.clear();
    tree->relocated(at(from), at(to));
    const QString moved = at(to);
    EXPECT_FALSE(files.listed.contains(moved) || files.listed.contains(moved + QStringLiteral("/b")))
        << files.listed.join(u' ').toStdString();
    // Folders come before files, and each cached path has the new prefix.
    EXPECT_EQ(tree->children().value(moved),
              (QList<WorkspaceItem>{{moved + QStringLiteral("/b"), true}, {moved + QStringLiteral("/m.md"), false}}));
    EXPECT_EQ(tree->children().value(moved + QStringLiteral("/b")),
              (QList<WorkspaceItem>{{moved + QStringLiteral("/b/n.md"), false}}));
    EXPECT_TRUE(tree->isExpanded(moved) && tree->isExpanded(moved + QStringLiteral("/b")));
    EXPECT_FALSE(tree->children().contains(at(from)));
  }
}

TEST_F(WorkspaceTreeTest, AfterStopWatchingQueuedBatchesAreDroppedAndNoWatcherIsMade) {
  mkdirs({"a"});
  // The count is shared by the whole process, so it is compared with its value before this tree
  // was made.
  const int served = DirectoryWatcher::servedWatchCount();
  auto tree = make(true);
  EXPECT_EQ(DirectoryWatcher::servedWatchCount(), served + 1);
  // Whatever the setup still had to deliver is handled now, so the revision checked below depends
  // on new.md alone.
  testwait::run(300);
  write(at("new.md"), "n");
  testwait::block(700);  // the batch reaches the main thread's queue
  // Called while the batch waits in the queue. The event loop then runs, and the batch must find
  // the tree no longer listening.
  tree->stopWatching();
  testwait::run(500);
  EXPECT_EQ(tree->revision(), 0);
  EXPECT_EQ(tree->rootItems().size(), 1);  // only a
  // The folder is accepted as a root, but the number of watches does not grow for it.
  tree->setCloudFolders({cloud});
  EXPECT_EQ(tree->cloudFolders(), QList<QString>{cloud});
  EXPECT_EQ(DirectoryWatcher::servedWatchCount(), served);
  EXPECT_FALSE(tree->watchesChanges());
}

TEST_F(WorkspaceTreeTest, ReloadListsOnlyCachedFoldersAndCountsRealChanges) {
  mkdirs({"a", "ab", "never"});
  auto tree = make();
  // Asking for a folder's children lists it and puts it in the cache, even while it is collapsed.
  tree->children(at("a"));
  tree->children(at("ab"));
  files.listed.clear();
  // Exists on disk but was never listed, so there is nothing to refresh.
  tree->reload({at("never")});
  EXPECT_TRUE(files.listed.isEmpty());
  EXPECT_EQ(tree->revision(), 0);
  tree->reload({at("a"), at("a")});  // unchanged, listed twice
  // A folder named twice is listed twice. The revision counts listings that differ from the cached
  // one, so it stays at 0.
  EXPECT_EQ(files.listed, (QList<QString>{at("a"), at("a")}));
  EXPECT_EQ(tree->revision(), 0);

  tree->setExpanded(at("a"), true);
  ASSERT_TRUE(QDir(at("a")).removeRecursively());
  // A cached folder that has vanished loses its listing and its expanded state, which counts as
  // one change. Its neighbour ab is left alone.
  tree->reload({at("a")});
  EXPECT_EQ(tree->revision(), 1);
  EXPECT_FALSE(tree->children().contains(at("a")));
  EXPECT_TRUE(tree->children().contains(at("ab")));
  EXPECT_FALSE(tree->isExpanded(at("a")));

  // Sorted by modification date, a change also re-lists the parent.
  tree->apply({WorkspaceSortOrder::modified, false, false, false});
  EXPECT_EQ(tree->revision(), 3);  // the root lost a, then the options
  files.listed.clear();
  // ab itself is unchanged, yet the root is listed too, because the order in the parent depends on
  // its date.
  tree->reload({at("ab")});
  EXPECT_EQ(files.listed, (QList<QString>{at("ab"), ws}));
  // The same options again: no listing is added to the two above and the revision stays at 3.
  tree->apply({WorkspaceSortOrder::modified, false, false, false});
  EXPECT_EQ(files.listed.size(), 2);
  EXPECT_EQ(tree->revision(), 3);
}

TEST_F(WorkspaceTreeTest, ExpandingCollapsingRevealingAndRestoring) {
  mkdirs({"x/y", "a/b"});
  write(at("a/b/note.md"), "n");
  auto tree = make();
  tree->setExpanded(at("x"), true);
  tree->setExpanded(at("x/y"), true);
  // Collapsing x removes x alone. x/y stays expanded and cached, ready for when x is opened again.
  tree->setExpanded(at("x"), false);
  EXPECT_EQ(tree->expanded(), QSet<QString>{at("x/y")});
  EXPECT_TRUE(tree->children().contains(at("x/y")));

  recordExpansions(*tree);
  // Expands the folders above the note from the top down, and not the note itself.
  tree->reveal(at("a/b/note.md"));
  EXPECT_EQ(*expansions, (QList<QString>{at("a"), at("a/b")}));
  // Directly in the root, so there is no folder to expand; the workspace folder is not kept among
  // the expanded ones.
  tree->reveal(at("top.md"));
  EXPECT_EQ(expansions->size(), 2);
  // Expanding folders does not count as a change of their contents.
  EXPECT_EQ(tree->revision(), 0);

  auto restored = make();
  recordExpansions(*restored);
  // The child is given before its parent on purpose: parents are restored first. The workspace
  // folder and a path that does not exist are left out.
  restored->restoreExpanded({at("a/b"), at("a"), ws, path(QStringLiteral("gone"))});
  EXPECT_EQ(*expansions, (QList<QString>{at("a"), at("a/b")}));
  // Lists stored relative to the workspace folder.
  restored->restoreExpanded({QStringLiteral("x/y"), QStringLiteral("x")});
  // Skips the two folders restored by the call before.
  EXPECT_EQ(expansions->mid(2), (QList<QString>{at("x"), at("x/y")}));

  ASSERT_TRUE(QDir().mkpath(cloud + QStringLiteral("/d")));
  tree->setCloudFolders({cloud});
  recordExpansions(*tree);
  tree->reveal(cloud + QStringLiteral("/d/e.md"));
  // Unlike the workspace folder, a cloud root is itself expanded when something below it is
  // revealed.
  EXPECT_EQ(*expansions, (QList<QString>{cloud, cloud + QStringLiteral("/d")}));
}

// Revealing an item lists nothing on the caller's turn: the folders above it
// are listed on the pool, a cached one again when it lacks the next of them
// (made before a watcher could tell of it), which raises the revision.
TEST_F(WorkspaceTreeTest, FoldersAboveAnItemAreListedOffTheMainThread) {
  // Made before the folders exist and without a watcher, so its listing of the root is out of date
  // and lacks "new".
  WorkspaceTree tree(ws, WorkspaceListingOptions(), platform::FileManager::defaultManager(), false);
  mkdirs({"new/deeper"});
  const QString note = at("new/deeper/note.md");
  write(note, "n");
  // Tells whether the tree's current items for a folder contain the given path; a null folder
  // means the root.
  const auto lists = [&](const char* folder, const QString& item) {
    const QList<WorkspaceItem> items = tree.items(folder ? at(folder) : ws);
    return std::any_of(items.begin(), items.end(), [&](const WorkspaceItem& entry) { return entry.url == item; });
  };
  ASSERT_FALSE(lists(nullptr, at("new")));

  tree.reveal(note);
  // The expanded state is set at once, ahead of the listings it will need.
  EXPECT_TRUE(tree.isExpanded(at("new/deeper")));
  EXPECT_FALSE(lists(nullptr, at("new")) || tree.children().contains(at("new"))) << "listed on the caller's turn";
  bool listed = false;
  tree.listAbove(note, [&] { listed = true; });
  // With listings missing, the callback comes on a later turn of the event loop.
  EXPECT_FALSE(listed);
  ASSERT_TRUE(testwait::until([&] { return listed; }));
  EXPECT_TRUE(lists(nullptr, at("new")));
  EXPECT_TRUE(lists("new", at("new/deeper")));
  EXPECT_TRUE(lists("new/deeper", note));
  EXPECT_GT(tree.revision(), 0) << "the root's listing changed";

  bool again = false;
  tree.listAbove(note, [&] { again = true; });
  // With the whole chain cached the callback runs inside the call, so callers must cope with both
  // orders.
  EXPECT_TRUE(again) << "all listed: at once";
}

TEST_F(WorkspaceTreeTest, CloudFoldersNeverOverlapAndRootsAreFoundByWholeComponents) {
  mkdirs({"a", "ab"});
  ASSERT_TRUE(QDir().mkpath(cloud + QStringLiteral("/sub")));
  auto tree = make();
  // One of the six survives. The second is the same folder written otherwise, the third lies
  // inside it, ws and the folder above it overlap the workspace, and the last is no local path.
  tree->setCloudFolders({cloud, cloud + QStringLiteral("/."), cloud + QStringLiteral("/sub"), ws, path(QString()),
                         QStringLiteral("https://example.org/cloud")});
  EXPECT_EQ(tree->cloudFolders(), QList<QString>{cloud});
  EXPECT_EQ(tree->revision(), 1);
  // The same list again is no change, so the revision stays at 1.
  tree->setCloudFolders({cloud});
  EXPECT_EQ(tree->revision(), 1);

  // Roots are found from the path alone: this note does not exist. A file URL works as well, a web
  // address has no root.
  EXPECT_EQ(tree->root(cloud + QStringLiteral("/sub/n.md")), cloud);
  EXPECT_EQ(tree->root(QStringLiteral("file://") + at("a")), ws);
  EXPECT_EQ(tree->root(QStringLiteral("https://example.org/a")), std::nullopt);
  EXPECT_TRUE(tree->isCloudRoot(cloud));
  EXPECT_FALSE(tree->isCloudRoot(cloud + QStringLiteral("/sub")));

  tree->setExpanded(at("a"), true);
  tree->setExpanded(at("ab"), true);
  // "ab" begins with the letters of "a" but is another folder, so it must stay expanded.
  tree->relocated(at("a"), at("a2"));  // nothing moved on disk: only a is dropped
  EXPECT_EQ(tree->expanded(), QSet<QString>{at("ab")});

  files.listed.clear();
  const auto cached = tree->children();
  // A folder outside all roots gives an empty list and is neither listed nor added to the cache.
  EXPECT_TRUE(tree->children(path(QStringLiteral("elsewhere"))).isEmpty());
  EXPECT_EQ(tree->children(), cached);
  EXPECT_EQ(tree->children(ws), tree->rootItems());
  EXPECT_TRUE(files.listed.isEmpty());

  // With "/" as the workspace any cloud folder lies inside it, so none is accepted. It also tests
  // a root that already ends in a slash.
  WorkspaceTree everything(QStringLiteral("/"), WorkspaceListingOptions(), files, false);
  everything.setCloudFolders({cloud});
  EXPECT_TRUE(everything.cloudFolders().isEmpty());
  EXPECT_EQ(everything.rootContainingPath(cloud), QStringLiteral("/"));
}

TEST_F(WorkspaceTreeTest, QueriesRegisterTheirReaders) {
  mkdirs({"a"});
  auto tree = make();
  int fired = 0;
  // isExpanded() makes its reader depend on the expanded folders and not on the listings, so the
  // listing below must not wake it.
  platform::withObservationTracking([&] { (void)tree->isExpanded(at("a")); }, [&] { ++fired; });
  tree->children(at("a"));  // changes children only
  EXPECT_EQ(fired, 0);
  tree->setExpanded(at("a"), true);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace nv
