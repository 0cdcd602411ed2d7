// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/Releaser.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/runtime/WorkQueue.h"

namespace nv::platform::releaser {

namespace {

using namespace std::chrono_literals;

// After releasing, the thread looks for more every tick for a while before
// it sleeps until woken: values come in bursts (one per keystroke), and
// waking a sleeping thread costs the caller a system call that can take
// tens of microseconds. A tick much shorter than a millisecond would take
// the processor from the interface thread thousands of times a second.
constexpr auto tick = 1ms;
constexpr int lingerTicks = 50;

class Releaser {
 public:
  Releaser() : thread_([this] { run(); }) {}
  ~Releaser() {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void add(std::function<void()> holder) {
    bool sleeping = false;
    {
      std::lock_guard guard(lock_);
      pending_.push_back(std::move(holder));
      sleeping = sleeping_;
    }
    if (sleeping) wake_.notify_one();
  }

 private:
  void run() {
    // Freeing is background work: the interface's threads go first.
    workqueue::lowerThisThread();
    std::vector<std::function<void()>> taken;
    std::unique_lock guard(lock_);
    for (;;) {
      for (int i = 0; i < lingerTicks && pending_.empty() && !stopping_; ++i) wake_.wait_for(guard, tick);
      if (pending_.empty() && !stopping_) {
        sleeping_ = true;
        wake_.wait(guard, [this] { return stopping_ || !pending_.empty(); });
        sleeping_ = false;
      }
      if (pending_.empty()) return;
      taken.swap(pending_);
      guard.unlock();
      taken.clear();
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<std::function<void()>> pending_;
  bool stopping_ = false;
  // Waiting to be woken rather than looking every tick.
  bool sleeping_ = false;
  // Last, so that it starts once the members it uses exist.
  std::thread thread_;
};

Releaser& releaser() {
  static Releaser instance;
  return instance;
}

}  // namespace

void releaseHeld(std::function<void()> holder) { releaser().add(std::move(holder)); }

}  // namespace nv::platform::releaser
