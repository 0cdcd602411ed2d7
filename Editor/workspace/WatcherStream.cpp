// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WatcherStream.h"

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include "Platform/files/FileManager.h"
#include "Platform/files/OwnWrites.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/Scheduler.h"

namespace nv::watching {

namespace {

// Turns kernel notices, or timed comparisons of directory listings, into batches of file changes
// for the main thread. make prepares an inotify stream and falls back to a polling one when no
// instance can be had; readEvents serves both kinds, gathering changes in pending_ through add
// until post hands them over. An inotify event carries just a watch descriptor and a name, so
// folders_ must follow the tree as folders arrive and leave. A batch goes out at once or waits for
// deadline_, which postIfDue checks.
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                               IN_DONT_FOLLOW | IN_ONLYDIR | IN_EXCL_UNLINK;

// Set once an instance could not be made for want of resources.
std::atomic_bool& inotifyFailed() {
  static std::atomic_bool failed{false};
  return failed;
}

}  // namespace

Stream::Stream(platform::posix::UniqueFd fd, QString root, Clock::duration latency, std::shared_ptr<Handler> handler)
    : fd_(std::move(fd)), root_(std::move(root)), latency_(latency), handler_(std::move(handler)) {}

bool Stream::inotifyUnavailable() { return inotifyFailed().load(); }

std::shared_ptr<Stream> Stream::make(const QString& root, double latency, std::shared_ptr<Handler> handler) {
  // Events name folders by the root's resolved path.
  const QString resolved = platform::paths::canonical(root);
  const bool switchedOff = qEnvironmentVariableIsSet("NORVEL_NO_INOTIFY");
  platform::posix::UniqueFd fd(switchedOff ? -1 : ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!fd) {
    // Every instance is taken (128 per user by default) or none may be used:
    // looking now and then is better than not at all.
    const int error = errno;
    // Only a shortage or a kernel without inotify leads to polling; another error gives no stream.
    // When inotify is switched off no call has set errno, so that is tested first.
    if (!switchedOff && error != EMFILE && error != ENFILE && error != ENOMEM && error != ENOSYS) return nullptr;
    inotifyFailed().store(true);
    return makePolling(resolved, std::move(handler));
  }
  inotifyFailed().store(false);
  // Tests whether the root can be watched at all. watchTree adds it again below, which yields the
  // same descriptor and not a second watch.
  if (::inotify_add_watch(fd.get(), QFile::encodeName(resolved).constData(), watchMask) < 0) return nullptr;
  const auto span = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, latency)));
  std::shared_ptr<Stream> stream(new Stream(std::move(fd), resolved, span, std::move(handler)));
  stream->watchTree(resolved, false);
  // Nothing found while setting up is a change.
  stream->pending_.clear();
  stream->hasBatch_ = false;
  return stream;
}

std::shared_ptr<Stream> Stream::makePolling(const QString& root, std::shared_ptr<Handler> handler) {
  const auto attributes = platform::FileManager::defaultManager().attributes(root, true);
  if (!attributes || !attributes.value().isDirectory()) return nullptr;
  // A timer that is a descriptor can sit in the same epoll set as the inotify instances, so the
  // reading thread needs no separate path for polling.
  platform::posix::UniqueFd timer(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
  if (!timer) return nullptr;
  // Split because tv_nsec must stay below one second: 2000 ms gives 2 s and 0 ns, 2500 ms would
  // give 2 s and 500,000,000 ns.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(pollInterval);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(pollInterval - seconds);
  itimerspec every{};
  every.it_interval.tv_sec = time_t(seconds.count());
  every.it_interval.tv_nsec = long(nanoseconds.count());
  // A zero it_value would leave the timer disarmed, so the first expiry is set to one full
  // interval.
  every.it_value = every.it_interval;
  if (::timerfd_settime(timer.get(), 0, &every, nullptr) != 0) return nullptr;
  std::shared_ptr<Stream> stream(new Stream(std::move(timer), root, Clock::duration::zero(), std::move(handler)));
  stream->polls_ = true;
  // The baseline for the first poll; without it every existing entry would be reported as new.
  stream->lastLook_ = stream->look();
  return stream;
}

QHash<QString, platform::FileAttributes> Stream::look() const {
  QHash<QString, platform::FileAttributes> seen;
  QList<QString> folders{root_};
  // Breadth first, so that a large tree keeps its upper, visible folders.
  for (qsizetype next = 0; next < folders.size() && seen.size() < pollEntryLimit; ++next) {
    const auto entries = platform::FileManager::defaultManager().contentsOfDirectory(folders[next]);
    if (!entries) continue;
    for (const platform::DirectoryEntry& entry : entries.value()) {
      if (seen.size() == pollEntryLimit) break;
      seen.insert(entry.path, entry.attributes);
      // The list grows while the loop walks it and so serves as the queue. The loop goes by index
      // because appending may move the elements.
      if (entry.attributes.isDirectory()) folders.append(entry.path);
    }
  }
  return seen;
}

void Stream::poll(Clock::time_point now) {
  // The timer stays readable until its count is read, so skipping the read would wake the thread
  // again at once. The count is not used: several missed ticks lead to one look.
  uint64_t expirations = 0;
  (void)!::read(fd_.get(), &expirations, sizeof expirations);
  QHash<QString, platform::FileAttributes> seen = look();
  const auto report = [&](const QString& path, bool isDirectory) {
    const QString changed = handler_->reportsFolders ? platform::paths::deletingLastComponent(path) : path;
    add({changed, platform::OwnWrites::isOwn(changed), false, handler_->reportsFolders || isDirectory});
  };
  // Finds new and altered entries; the loop after it finds those that are gone. If the last look
  // held a and b, and this one holds an altered b and a new c, then b and c are reported here and
  // a there.
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
    const auto before = lastLook_.constFind(it.key());
    if (before == lastLook_.constEnd() || platform::DiskStamp::of(*before) != platform::DiskStamp::of(it.value()) ||
        before->type != it.value().type)
      report(it.key(), it.value().isDirectory());
  }
  for (auto it = lastLook_.cbegin(); it != lastLook_.cend(); ++it) {
    if (!seen.contains(it.key())) report(it.key(), it.value().isDirectory());
  }
  lastLook_ = std::move(seen);
  if (!pending_.isEmpty()) post(now);
}

// Equal changes collapse into one, kept at the place of the first, so a folder reported for ten
// files appears once in a batch.
void Stream::add(FileChange change) {
  if (!pending_.contains(change)) pending_.append(std::move(change));
}

void Stream::watchTree(const QString& folder, bool report) {
  const int wd = ::inotify_add_watch(fd_.get(), QFile::encodeName(folder).constData(), watchMask);
  if (wd < 0) {
    // Out of watches: the tree can no longer be followed in full.
    if (errno == ENOSPC) add({root_, false, true, true});
    return;
  }
  // A folder that is already watched gives its old descriptor back, so this replaces its path
  // instead of adding a second entry.
  folders_.insert(wd, folder);
  // Listed only once the watch exists: an entry made in between shows up in the listing, as an
  // event or both. Listing first could miss it.
  const auto entries = platform::FileManager::defaultManager().contentsOfDirectory(folder);
  if (!entries) return;
  for (const platform::DirectoryEntry& entry : entries.value()) {
    const bool isFolder = entry.attributes.isDirectory();
    if (report) {
      add(handler_->reportsFolders ? FileChange{folder, false, false, true}
                                   : FileChange{entry.path, platform::OwnWrites::isOwn(entry.path), false, isFolder});
    }
    if (isFolder) watchTree(entry.path, report);
  }
}

// A watch follows the folder itself and not its path, so after a move it would go on reporting
// under the old one. Removing it here also queues an IN_IGNORED event, which readEvents takes
// without harm although the entry is already erased.
void Stream::forgetTree(const QString& folder) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    if (platform::paths::isInside(it.value(), folder)) {
      ::inotify_rm_watch(fd_.get(), it.key());
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

void Stream::readEvents(Clock::time_point now) {
  if (polls_) {
    poll(now);
    return;
  }
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    // The descriptor does not block, so the loop drains the queue and ends when read fails for
    // want of events.
    const ssize_t length = ::read(fd_.get(), buffer, sizeof buffer);
    if (length <= 0) break;
    hasBatch_ = true;
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      // Moved on before any continue below. len counts the padding after the name, so the sum
      // lands exactly on the next event.
      offset += ssize_t(sizeof(inotify_event) + event->len);
      // The kernel dropped events, so what changed is unknown; the root is reported in the same
      // form as when watches run out.
      if (event->mask & IN_Q_OVERFLOW) {
        add({root_, false, true, true});
        continue;
      }
      if (event->mask & IN_IGNORED) {
        folders_.remove(event->wd);
        continue;
      }
      const auto folder = folders_.constFind(event->wd);
      // Events queued before forgetTree removed a watch still arrive, and have no path any more.
      if (folder == folders_.constEnd()) continue;
      const bool isDirectory = event->mask & IN_ISDIR;
      const QString item = event->len ? *folder + u'/' + QFile::decodeName(event->name) : *folder;
      if (!event->len && !(event->mask & IN_ATTRIB)) continue;  // the folder's own removal shows in its parent
      const QString changed = handler_->reportsFolders ? *folder : item;
      add({changed, platform::OwnWrites::isOwn(changed), false, handler_->reportsFolders || isDirectory});
      if (isDirectory && event->len) {
        // A rename inside the tree brings IN_MOVED_FROM before IN_MOVED_TO, so the old paths are
        // dropped before the new ones are watched. The arriving tree is reported because its
        // contents may predate its watches.
        if (event->mask & IN_MOVED_FROM) forgetTree(item);
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) watchTree(item, true);
      }
    }
  }
  // A deadline already set covers this batch too. With a latency of 1 s and a post at 10.0, an
  // event at 10.3 sets the deadline to 11.0, one at 10.6 joins it, and one at 12.5 is posted at
  // once.
  if (!hasBatch_ || deadline_) return;
  if (!lastPost_ || now - *lastPost_ >= latency_) {
    post(now);
  } else {
    deadline_ = *lastPost_ + latency_;
  }
}

void Stream::postIfDue(Clock::time_point now) {
  if (deadline_ && now >= *deadline_) post(now);
}

void Stream::post(Clock::time_point now) {
  // The task holds the handler and not the stream, so it can run after the stream is gone. The
  // exchange leaves pending_ empty for the next batch.
  platform::Scheduler::mainAsync(
      [handler = handler_, batch = std::exchange(pending_, {})] { handler->onChange(batch); });
  hasBatch_ = false;
  deadline_.reset();
  lastPost_ = now;
}

}  // namespace nv::watching
