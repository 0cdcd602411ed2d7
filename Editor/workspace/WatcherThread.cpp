// SPDX-License-Identifier: GPL-3.0-or-later
// The one thread that reads every directory watcher's inotify instance:
// epoll over the instances and an eventfd that wakes it when the set of
// streams changes.
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <mutex>
#include <thread>

#include "Editor/workspace/WatcherStream.h"

namespace nv::watching::thread {

namespace {

// Linux keeps 15 characters of a thread's name: "norvel.workspac".
constexpr const char* threadName = "norvel.workspace-watcher";

class Reader {
 public:
  Reader() : epoll_(::epoll_create1(EPOLL_CLOEXEC)), wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_.get();
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wake_.get(), &event);
    std::thread reading([this] { run(); });
    // Named before anyone can look for it.
    ::pthread_setname_np(reading.native_handle(), QByteArray(threadName).left(15).constData());
    reading.detach();
  }

  void serve(const std::shared_ptr<Stream>& stream) {
    const std::lock_guard lock(mutex_);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = stream->descriptor();
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, stream->descriptor(), &event);
    streams_.insert(stream->descriptor(), stream);
    wake();
  }

  void forget(const std::shared_ptr<Stream>& stream) {
    const std::lock_guard lock(mutex_);
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, stream->descriptor(), nullptr);
    streams_.remove(stream->descriptor());
    wake();
  }

  int count() {
    const std::lock_guard lock(mutex_);
    return int(streams_.size());
  }

 private:
  void wake() {
    const uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
  }

  // Milliseconds until the nearest batch is due; -1 when none waits.
  int timeout(Clock::time_point now) {
    std::optional<Clock::time_point> nearest;
    for (const auto& stream : std::as_const(streams_)) {
      if (const auto due = stream->deadline(); due && (!nearest || *due < *nearest)) nearest = due;
    }
    if (!nearest) return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*nearest - now).count();
    return int(std::clamp<long long>(wait, 0, 60000));
  }

  void run() {
    epoll_event ready[16];
    for (;;) {
      int wait = -1;
      {
        const std::lock_guard lock(mutex_);
        wait = timeout(Clock::now());
      }
      const int count = ::epoll_wait(epoll_.get(), ready, 16, wait);
      const std::lock_guard lock(mutex_);
      const Clock::time_point now = Clock::now();
      for (int i = 0; i < count; ++i) {
        if (ready[i].data.fd == wake_.get()) {
          uint64_t drained = 0;
          (void)!::read(wake_.get(), &drained, sizeof drained);
        } else if (const auto stream = streams_.value(ready[i].data.fd)) {
          stream->readEvents(now);
        }
      }
      for (const auto& stream : std::as_const(streams_)) stream->postIfDue(now);
    }
  }

  platform::posix::UniqueFd epoll_;
  platform::posix::UniqueFd wake_;
  std::mutex mutex_;
  QHash<int, std::shared_ptr<Stream>> streams_;
};

Reader& reader() {
  // Never destroyed: the thread reads until the process ends.
  static Reader* shared = new Reader;
  return *shared;
}

}  // namespace

void serve(const std::shared_ptr<Stream>& stream) { reader().serve(stream); }
void forget(const std::shared_ptr<Stream>& stream) { reader().forget(stream); }
int servedCount() { return reader().count(); }

}  // namespace nv::watching::thread
