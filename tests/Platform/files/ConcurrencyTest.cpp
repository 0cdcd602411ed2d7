// SPDX-License-Identifier: GPL-3.0-or-later
// Threads racing for one name, and coordinated accessors on one path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Platform/files/FileCoordinator.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "tests/support/FileSandbox.h"

using namespace nv::platform;
using Clock = std::chrono::steady_clock;

namespace {

// Pits threads against each other over real files: two of them claiming one name through
// writeExclusively and moveItem, and several entering accessors of the shared FileCoordinator.
// Tests build their paths with the fixture's path(), and race() releases its two threads together.
// The threads capture locals by reference, so each test joins them before it reads the results.
// Data that several threads change inside accessors is guarded by the test's own mutex, apart from
// the coordination being tested.
class ConcurrencyTest : public nv::testing::FileSandbox {};

// Runs both functions at once, released together.
void race(const std::function<void()>& one, const std::function<void()>& other) {
  // A starting gate: each thread adds one and spins until it reads 2, so neither function begins
  // while the other thread is still being created.
  std::atomic<int> ready{0};
  auto start = [&](const std::function<void()>& work) {
    return std::thread([&ready, &work] {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      work();
    });
  };
  // Both joins must come before the return, because the threads hold references to ready and to
  // the caller's functions.
  std::thread a = start(one), b = start(other);
  a.join();
  b.join();
}

}  // namespace

TEST_F(ConcurrencyTest, ExclusiveWriteAndMoveToOneNameNeverBothWin) {
  FileManager& files = FileManager::defaultManager();
  const QString target = path("note.md");
  // One round may not overlap, so there are 200. The target name is the same each time, so a round
  // must remove it, or both contenders of the next one would fail.
  for (int round = 0; round < 200; ++round) {
    const QString source = path(QStringLiteral("moved-%1.md").arg(round));
    write(source, "moved");
    FileResult<void> written, moved;
    race([&] { written = writeExclusively(target, "written"); }, [&] { moved = files.moveItem(source, target); });
    // Differing results rule out two winners as well as two losers. It has to be an ASSERT, since
    // the next lines take for granted that one side lost.
    ASSERT_NE(written.ok(), moved.ok()) << "round " << round;
    const FileResult<void>& loser = written.ok() ? moved : written;
    EXPECT_TRUE(loser.error().is(FileErrorCode::fileWriteFileExists)) << "round " << round;
    EXPECT_EQ(read(target), written.ok() ? "written" : "moved") << "round " << round;
    // When the write wins, the refused move must leave its source whole; when the move wins, the
    // source name is already gone.
    if (written.ok()) {
      EXPECT_EQ(read(source), "moved");
      ASSERT_TRUE(files.removeItem(source));
    }
    ASSERT_TRUE(files.removeItem(target));
  }
  EXPECT_TRUE(QDir(path("")).entryList({"*.sb-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ConcurrencyTest, CoordinatedWritersNeverOverlapWhileReadersMay) {
  FileCoordinator& coordinator = FileCoordinator::defaultCoordinator();
  const QString doc = path("doc.md");
  std::mutex mutex;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        const auto done =
            coordinator.coordinateWriting(doc, FileCoordinatorWritingOptions::forReplacing, [&](const QString& handed) {
              EXPECT_EQ(handed, doc);
              const auto begin = Clock::now();
              std::this_thread::sleep_for(std::chrono::microseconds(200));
              // Taken after begin is read: the mutex guards only the vector. Locked any earlier,
              // it would itself keep the spans apart, and the test would pass without
              // coordination.
              const std::lock_guard lock(mutex);
              spans.emplace_back(begin, Clock::now());
            });
        EXPECT_TRUE(done);
      }
    });
  }
  for (std::thread& t : writers) t.join();
  // 4 threads times 20 writes.
  ASSERT_EQ(spans.size(), 80u);
  std::sort(spans.begin(), spans.end());
  // With the spans sorted by start, comparing neighbours is enough to show that no two overlap.
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);

  // Each reader waits, inside its accessor, for the other to come in.
  std::condition_variable changed;
  int inside = 0;
  std::atomic<int> sawBoth{0};
  auto reader = [&] {
    coordinator.coordinateReading(doc, FileCoordinatorReadingOptions::withoutChanges, [&](const QString&) {
      std::unique_lock lock(mutex);
      ++inside;
      changed.notify_all();
      // Waiting releases the mutex, which lets the second reader in. inside is never lowered, so
      // the first still finds 2 after the second has left. If readers shut each other out, the
      // timeout gives a failure instead of a hang.
      if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return inside == 2; })) sawBoth.fetch_add(1);
    });
  };
  std::thread r1(reader), r2(reader);
  r1.join();
  r2.join();
  EXPECT_EQ(sawBoth.load(), 2);
}

TEST_F(ConcurrencyTest, PairsLockBothPathsAndTheLockFolderIsPrivate) {
  FileCoordinator& coordinator = FileCoordinator::defaultCoordinator();
  QStringList handed;
  ASSERT_TRUE(coordinator.coordinateWriting(path("b.md"), FileCoordinatorWritingOptions::forMoving, path("a.md"),
                                            FileCoordinatorWritingOptions::none,
                                            [&](const QString& first, const QString& second) {
                                              handed = {first, second};
                                            }));
  // The accessor gets the paths in the caller's order, b before a, not sorted.
  EXPECT_EQ(handed, (QStringList{path("b.md"), path("a.md")}));
  // Two spellings of one file: the call must come back rather than wait for a lock it already
  // holds, and the emptied list shows that the accessor ran.
  ASSERT_TRUE(coordinator.coordinateWriting(path("a.md"), FileCoordinatorWritingOptions::none, path("./a.md"),
                                            FileCoordinatorWritingOptions::none,
                                            [&](const QString&, const QString&) { handed.clear(); }));
  EXPECT_TRUE(handed.isEmpty());
  const auto folder = LockFileCoordinator::lockFolder();
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder.value().startsWith(runtimeDir()));
  EXPECT_EQ(FileManager::defaultManager().attributes(folder.value(), false).value().permissions, 0700u);
  // The calls named a.md, b.md and ./a.md; two lock files mean that both spellings of a.md share
  // one.
  EXPECT_EQ(QDir(folder.value()).entryList(QDir::Files).size(), 2);
}

// mkdir's mode is cut by the umask (0777 under 022 gives 0755), so the chmod is what really opens
// the folder to others.
TEST_F(ConcurrencyTest, AnUnusableLockFolderIsTheCoordinatorsError) {
  // A folder in the lock folder's place that others may write to.
  ASSERT_EQ(::mkdir(QFile::encodeName(runtimeDir() + "/norvel-coordination").constData(), 0777), 0);
  ::chmod(QFile::encodeName(runtimeDir() + "/norvel-coordination").constData(), 0777);
  bool ran = false;
  const auto refused = FileCoordinator::defaultCoordinator().coordinateReading(
      path("x.md"), FileCoordinatorReadingOptions::none, [&](const QString&) { ran = true; });
  EXPECT_FALSE(refused);
  EXPECT_FALSE(ran);
}
