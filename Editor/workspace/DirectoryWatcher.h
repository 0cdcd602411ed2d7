// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Follows a folder tree on disk and hands batches of changes to the main
// thread. The folder mode reports the folders in which something changed;
// the file mode reports every changed item with its flags. The watch lasts
// from construction until stop() or destruction; changes from before it
// began are never reported.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace nv {

namespace watching {
class Stream;
}

class DirectoryWatcher {
 public:
  struct FileChange {
    QString url;
    bool isOwn = false;           // this process wrote, made, moved or removed it a moment ago
    bool requiresRescan = false;  // events were lost: scan the folder again
    bool isDirectory = false;
    bool operator==(const FileChange&) const = default;
  };
  using FolderCallback = std::function<void(const QList<QString>& folders)>;
  using FileCallback = std::function<void(const QList<FileChange>& changes)>;

  // Folder mode: the distinct changed folders of each batch, resolved and
  // standardised, in no particular order. `latency` (seconds) gathers the
  // events that follow a first one into the next batch.
  DirectoryWatcher(const QString& root, double latency, FolderCallback onChange);
  // File mode, with a latency of 0.25 s.
  static std::unique_ptr<DirectoryWatcher> watchFiles(const QString& folder, FileCallback onChange);
  ~DirectoryWatcher();
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

  // Ends the watch; batches already handed to the main thread still arrive.
  void stop();
  // False once stopped, and for a root that could not be watched.
  bool isWatching() const { return stream_ != nullptr; }
  // Without inotify (every instance taken, or NORVEL_NO_INOTIFY set) a watch
  // looks at its tree every two seconds instead: changes arrive later, and
  // only for the first few thousand items, upper folders first.
  bool isPolling() const;
  // Whether the last watch made had to poll.
  static bool pollsInstead();

  // How many watches the shared reading thread serves.
  static int servedWatchCount();

 private:
  DirectoryWatcher(const QString& root, double latency, bool reportsFolders, FileCallback onChange);

  std::shared_ptr<watching::Stream> stream_;
};

}  // namespace nv
