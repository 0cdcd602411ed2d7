// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/DirectoryWatcher.h"

#include <QSet>

#include "Editor/workspace/WatcherStream.h"

namespace nv {

// Turns a root path and a callback into a stream served by a shared reading thread, and takes it
// off that thread when the watch ends. Both modes go through this constructor; the folder mode
// only wraps its callback first. When no stream can be made, stream_ stays null and the other
// methods treat the watch as stopped.
DirectoryWatcher::DirectoryWatcher(const QString& root, double latency, bool reportsFolders, FileCallback onChange) {
  auto handler = std::make_shared<watching::Handler>();
  handler->reportsFolders = reportsFolders;
  handler->onChange = std::move(onChange);
  stream_ = watching::Stream::make(root, latency, std::move(handler));
  if (stream_) watching::thread::serve(stream_);
}

DirectoryWatcher::DirectoryWatcher(const QString& root, double latency, FolderCallback onChange)
    : DirectoryWatcher(root, latency, true, [onChange = std::move(onChange)](const QList<FileChange>& changes) {
        // The set drops repeats: changes in a, b and a again reach the callback as a and b.
        QSet<QString> folders;
        for (const FileChange& change : changes) folders.insert(change.url);
        onChange(QList<QString>(folders.begin(), folders.end()));
      }) {}

std::unique_ptr<DirectoryWatcher> DirectoryWatcher::watchFiles(const QString& folder, FileCallback onChange) {
  return std::unique_ptr<DirectoryWatcher>(new DirectoryWatcher(folder, 0.25, false, std::move(onChange)));
}

DirectoryWatcher::~DirectoryWatcher() { stop(); }

void DirectoryWatcher::stop() {
  if (!stream_) return;
  // The thread needs the pointer to find the stream, so the reset comes after; the null it leaves
  // makes a second stop(), such as the destructor's, return at once.
  watching::thread::forget(stream_);
  stream_.reset();
}

bool DirectoryWatcher::isPolling() const { return stream_ && stream_->polls(); }

bool DirectoryWatcher::pollsInstead() { return watching::Stream::inotifyUnavailable(); }

int DirectoryWatcher::servedWatchCount() { return watching::thread::servedCount(); }

}  // namespace nv
