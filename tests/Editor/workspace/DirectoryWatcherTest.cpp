// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include "Editor/workspace/DirectoryWatcher.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv {
namespace {

using FileChange = DirectoryWatcher::FileChange;

// Checks that a watch on a folder tree delivers changes on the main thread in either of its modes:
// folder mode gives the folders in which something changed, file mode gives one entry per path
// with flags such as isOwn. Callbacks append to lists in the fixture, and tests then run the event
// loop until the expected entries have arrived. Changes come from a child process or from this
// one, because the two must be told apart. The same is checked with inotify switched off, when the
// watch polls.
bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// The names of this process's threads, as the kernel keeps them.
QStringList threadNames() {
  QStringList names;
  // Each thread has a folder here named by its number. The kernel ends the name in comm with a
  // line feed, hence the trimming below.
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    // A thread may end between the listing and the open; its name is then left out.
    if (comm.open(QIODevice::ReadOnly)) names.append(QString::fromUtf8(comm.readAll()).trimmed());
  }
  return names;
}

class DirectoryWatcherTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    // Watches report resolved paths, so the root is resolved too; otherwise comparisons would fail
    // where the sandbox lies behind a link.
    root = platform::paths::canonical(path(QStringLiteral("tree")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a")));
  }
  std::unique_ptr<DirectoryWatcher> watchFolders(const QString& folder) {
    // The callback holds a pointer to the fixture, so a watcher must not outlive the test. Tests
    // keep it in a local variable.
    return std::make_unique<DirectoryWatcher>(folder, 0.25, [this](const QList<QString>& folders) {
      EXPECT_TRUE(onMainThread());
      EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), folders.size()) << "once per batch";
      folderBatches.append(folders);
    });
  }
  // How changes are split into batches depends on timing, so tests compare the union of them.
  QSet<QString> allFolders() const {
    QSet<QString> all;
    for (const QList<QString>& batch : folderBatches) all.unite(QSet<QString>(batch.begin(), batch.end()));
    return all;
  }
  // Returns the first entry for the path, or null. The pointer leads into the list and may dangle
  // once another batch is appended, so keep it only while the event loop is not running.
  const FileChange* find(const QString& url) const {
    for (const FileChange& change : changes) {
      if (change.url == url) return &change;
    }
    return nullptr;
  }

  QString root;
  QList<QList<QString>> folderBatches;
  QList<FileChange> changes;
};

TEST_F(DirectoryWatcherTest, ReportsFoldersAndFilesOfAnotherProcessAndOurOwnWrites) {
  write(root + QStringLiteral("/a/old.md"), "old");
  auto folders = watchFolders(root);
  auto files = DirectoryWatcher::watchFiles(root, [this](const QList<FileChange>& batch) {
    EXPECT_TRUE(onMainThread());
    changes.append(batch);
  });
  ASSERT_TRUE(folders->isWatching() && files->isWatching());
  // The kernel keeps at most 15 characters of a thread name, which is why this one breaks off.
  // Both watches are running, yet the name may occur only once.
  EXPECT_EQ(threadNames().count(QStringLiteral("norvel.workspac")), 1) << "one reading thread for all watches";

  QProcess child;
  child.setWorkingDirectory(root);
  // The shell writes fresh/inner.md right after making the folder. inotify does not cover new
  // subfolders by itself, so the file may exist before its folder is watched and must still be
  // reported.
  child.start(
      QStringLiteral("sh"),
      {QStringLiteral("-c"), QStringLiteral("mkdir fresh && printf 1 > a/one.md && printf 2 > a/two.md && "
                                            "printf 3 > a/three.md && printf 4 > fresh/inner.md && rm a/old.md")});
  ASSERT_TRUE(child.waitForFinished(10000));
  ASSERT_EQ(child.exitCode(), 0);
  const QString own = root + QStringLiteral("/own.md");
  ASSERT_TRUE(platform::writeAtomically(own, "mine"));

  ASSERT_TRUE(testwait::until([&] {
    return find(own) && find(root + QStringLiteral("/fresh/inner.md")) && find(root + QStringLiteral("/a/old.md")) &&
           allFolders().contains(root + QStringLiteral("/fresh"));
  }));
  // Runs the loop a little longer so that a surplus folder would also arrive before the exact
  // comparison.
  testwait::run(400);

  EXPECT_EQ(allFolders(), (QSet<QString>{root, root + QStringLiteral("/a"), root + QStringLiteral("/fresh")}));
  const FileChange* fresh = find(root + QStringLiteral("/fresh"));
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->isDirectory);
  EXPECT_FALSE(fresh->isOwn);
  EXPECT_TRUE(find(own)->isOwn);
  for (const char* name : {"a/one.md", "a/two.md", "a/three.md", "a/old.md", "fresh/inner.md"}) {
    const FileChange* change = find(root + u'/' + QString::fromUtf8(name));
    ASSERT_TRUE(change) << name;
    EXPECT_FALSE(change->isOwn) << name;
    EXPECT_FALSE(change->isDirectory) << name;
    EXPECT_FALSE(change->requiresRescan) << name;
  }
}

TEST_F(DirectoryWatcherTest, ARootReachedThroughALinkReportsResolvedFolders) {
  const QString linked = path(QStringLiteral("linked"));
  ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(linked).constData()), 0);
  write(root + QStringLiteral("/a/before.md"), "x");
  // The path goes through a link, a dot and a step back up, and still means the root.
  auto watcher = watchFolders(linked + QStringLiteral("/./a/.."));
  testwait::run(400);
  EXPECT_TRUE(folderBatches.isEmpty()) << "nothing from before the watch";
  write(linked + QStringLiteral("/a/after.md"), "x");
  ASSERT_TRUE(testwait::until([&] { return !folderBatches.isEmpty(); }));
  EXPECT_EQ(folderBatches.first(), QList<QString>{root + QStringLiteral("/a")});
}

TEST_F(DirectoryWatcherTest, StoppingAndDestroyingEndTheWatch) {
  // The count covers the whole process, so the test compares with its value at the start.
  const int served = DirectoryWatcher::servedWatchCount();
  // A missing folder gives a watcher that never runs; stopping it, even twice, changes nothing.
  DirectoryWatcher inert(root + QStringLiteral("/missing"), 0.1, [](const QList<QString>&) { FAIL(); });
  EXPECT_FALSE(inert.isWatching());
  inert.stop();
  inert.stop();
  EXPECT_EQ(DirectoryWatcher::servedWatchCount(), served);

  auto stopped = watchFolders(root);
  {
    auto dropped = watchFolders(root);
    EXPECT_EQ(DirectoryWatcher::servedWatchCount(), served + 2);
  }
  // Leaving the block destroyed one watcher, which ends its watch just as stop does.
  EXPECT_EQ(DirectoryWatcher::servedWatchCount(), served + 1);
  stopped->stop();
  stopped->stop();
  EXPECT_FALSE(stopped->isWatching());
  EXPECT_EQ(DirectoryWatcher::servedWatchCount(), served);
  write(root + QStringLiteral("/a/late.md"), "x");
  // Leaves time for a late report, so that the empty list means something.
  testwait::run(400);
  EXPECT_TRUE(folderBatches.isEmpty());
}

// With inotify switched off a watch looks at its tree every two seconds:
// another program's new, changed and removed files still arrive, each folder
// reported in folder mode, and the watch says that it polls.
TEST_F(DirectoryWatcherTest, WithoutInotifyChangesAreFoundByPolling) {
  write(root + QStringLiteral("/a/kept.md"), "kept");
  write(root + QStringLiteral("/a/gone.md"), "gone");
  testing::ScopedEnvironment environment;
  environment.set("NORVEL_NO_INOTIFY", "1");
  auto folders = watchFolders(root);
  auto files = DirectoryWatcher::watchFiles(root, [this](const QList<FileChange>& batch) {
    EXPECT_TRUE(onMainThread());
    changes.append(batch);
  });
  ASSERT_TRUE(folders->isWatching() && files->isWatching());
  EXPECT_TRUE(folders->isPolling() && files->isPolling());
  EXPECT_TRUE(DirectoryWatcher::pollsInstead());
  // The variable matters when a watch is made: the two above go on polling after it is restored.
  environment.restore();

  QProcess child;
  child.setWorkingDirectory(root);
  child.start(
      QStringLiteral("sh"),
      {QStringLiteral("-c"), QStringLiteral("printf changed > a/kept.md && rm a/gone.md && printf new > new.md")});
  ASSERT_TRUE(child.waitForFinished(10000));
  // With a look every two seconds, 8000 milliseconds leave room for several rounds.
  ASSERT_TRUE(testwait::until([&] { return find(root + QStringLiteral("/new.md")); }, 8000));
  ASSERT_TRUE(testwait::until(
      [&] { return find(root + QStringLiteral("/a/kept.md")) && find(root + QStringLiteral("/a/gone.md")); }, 8000));
  EXPECT_FALSE(find(root + QStringLiteral("/a/kept.md"))->isOwn);
  // The folder watch polls on its own, so the file watch having reported says nothing about it
  // yet.
  ASSERT_TRUE(testwait::until([&] { return allFolders().contains(root + QStringLiteral("/a")); }, 8000));
  EXPECT_TRUE(allFolders().contains(root));

  // A watch made once inotify is back reads events again.
  auto later = DirectoryWatcher::watchFiles(root, [](const QList<FileChange>&) {});
  EXPECT_FALSE(later->isPolling());
  EXPECT_FALSE(DirectoryWatcher::pollsInstead());
}

}  // namespace
}  // namespace nv
