// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inotify side of a directory watcher: one inotify instance per watch,
// a watch for every folder of the tree, and the translation of its events
// into batches. Without inotify (no instance left, or NORVEL_NO_INOTIFY set)
// a stream polls instead: a timer descriptor wakes it every pollInterval and
// it compares the tree's entries (up to pollEntryLimit) with the last look.
// All streams are read by one process-wide thread.
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "Editor/workspace/DirectoryWatcher.h"
#include "Platform/files/FileManager.h"
#include "Platform/posix/UniqueFd.h"

namespace nv::watching {

using Clock = std::chrono::steady_clock;

// Receives the batches on the main thread; shared with the posted batches,
// so one posted before the watch stopped is still delivered.
struct Handler {
  bool reportsFolders = false;
  DirectoryWatcher::FileCallback onChange;
};

class Stream {
  using FileChange = DirectoryWatcher::FileChange;

 public:
  static constexpr std::chrono::milliseconds pollInterval{2000};
  static constexpr qsizetype pollEntryLimit = 5000;

  // Nothing when the root cannot be watched.
  static std::shared_ptr<Stream> make(const QString& root, double latency, std::shared_ptr<Handler> handler);
  // Whether the last watch made had to poll: inotify switched off, or no
  // instance could be made.
  static bool inotifyUnavailable();
  bool polls() const { return polls_; }

  int descriptor() const { return fd_.get(); }
  // Reads what the kernel queued; a batch is posted at once after a quiet
  // period, else when its deadline comes.
  void readEvents(Clock::time_point now);
  void postIfDue(Clock::time_point now);
  std::optional<Clock::time_point> deadline() const { return deadline_; }

 private:
  Stream(platform::posix::UniqueFd fd, QString root, Clock::duration latency, std::shared_ptr<Handler> handler);
  static std::shared_ptr<Stream> makePolling(const QString& root, std::shared_ptr<Handler> handler);

  // The tree's entries now, by path, up to pollEntryLimit.
  QHash<QString, platform::FileAttributes> look() const;
  void poll(Clock::time_point now);

  // Watches `folder` and every real folder below it; `report` adds what
  // they hold as changes, for a tree that arrived before its watch.
  void watchTree(const QString& folder, bool report);
  void forgetTree(const QString& folder);
  void add(FileChange change);
  void post(Clock::time_point now);

  platform::posix::UniqueFd fd_;
  const QString root_;
  const Clock::duration latency_;
  std::shared_ptr<Handler> handler_;
  QHash<int, QString> folders_;  // watch descriptor → folder path
  QList<FileChange> pending_;
  bool hasBatch_ = false;
  std::optional<Clock::time_point> lastPost_;
  std::optional<Clock::time_point> deadline_;
  bool polls_ = false;
  QHash<QString, platform::FileAttributes> lastLook_;
};

// The shared reading thread, started on first use and never stopped.
namespace thread {
void serve(const std::shared_ptr<Stream>& stream);
// Once it returns, the thread touches the stream no more.
void forget(const std::shared_ptr<Stream>& stream);
int servedCount();
}  // namespace thread

}  // namespace nv::watching
