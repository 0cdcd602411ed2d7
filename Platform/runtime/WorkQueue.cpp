// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/WorkQueue.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

namespace nv::platform::workqueue {

namespace {

// Background threads run ten steps nicer than the process they belong to:
// on a busy processor the interface's threads get about nine tenths of it.
// The step is relative so a process started under `nice` keeps its
// background below its interface, and a privileged one never raises them
// above it. Raising the value needs no privilege, lowering it back would, so
// the pool's threads are never lent to other work.
constexpr int backgroundNicenessStep = 10;
constexpr int lowestNiceness = 19;

QThreadPool& backgroundPool() {
  static QThreadPool pool;
  return pool;
}

}  // namespace

void lowerThisThread() {
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  const id_t thread = id_t(::syscall(SYS_gettid));
  // From the main thread's niceness: a pool thread made by a background
  // thread starts with that thread's, already ten steps up.
  errno = 0;
  const int process = getpriority(PRIO_PROCESS, id_t(::getpid()));
  if (process == -1 && errno != 0) return;
  setpriority(PRIO_PROCESS, thread, std::min(process + backgroundNicenessStep, lowestNiceness));
  // A batch thread does not take the processor from the thread that wakes
  // it: a copy or a release asked for in a key's turn waits for a free
  // processor instead of stopping the interface before its paint is sent.
  // The niceness stays, so its share of a busy processor is the same.
  const sched_param none{};
  sched_setscheduler(pid_t(thread), SCHED_BATCH, &none);
}

void async(QualityOfService qos, std::function<void()> job) {
  if (qos == QualityOfService::background) {
    backgroundPool().start([job = std::move(job)] {
      lowerThisThread();
      job();
    });
    return;
  }
  const int priority = qos == QualityOfService::userInteractive ? 1 : -1;
  QThreadPool::globalInstance()->start(std::move(job), priority);
}

void asyncAfter(QualityOfService qos, std::chrono::milliseconds delay, std::function<void()> job) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    async(qos, std::move(job));
    return;
  }
  // The timer must live on a thread with an event loop: create it on the main thread.
  QMetaObject::invokeMethod(
      app,
      [app, qos, delay, job = std::move(job)]() mutable {
        QTimer::singleShot(delay, app, [qos, job = std::move(job)]() mutable { async(qos, std::move(job)); });
      },
      Qt::QueuedConnection);
}

struct SerialQueue::State {
  QualityOfService qos;
  std::mutex mutex;
  std::deque<std::function<void()>> jobs;
  bool draining = false;  // a pool thread is running the jobs

  // Runs the jobs until none is left; the lock is not held while one runs.
  static void drain(const std::shared_ptr<State>& state) {
    for (;;) {
      std::function<void()> job;
      {
        std::lock_guard guard(state->mutex);
        if (state->jobs.empty()) {
          state->draining = false;
          return;
        }
        job = std::move(state->jobs.front());
        state->jobs.pop_front();
      }
      job();
    }
  }
};

SerialQueue::SerialQueue(QString label, QualityOfService qos)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
  state_->qos = qos;
}

SerialQueue::~SerialQueue() = default;

void SerialQueue::async(std::function<void()> job) {
  {
    std::lock_guard guard(state_->mutex);
    state_->jobs.push_back(std::move(job));
    if (state_->draining) return;
    state_->draining = true;
  }
  workqueue::async(state_->qos, [state = state_] { State::drain(state); });
}

void SerialQueue::sync(std::function<void()> job) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  async([&job, &done] {
    job();
    done.set_value();
  });
  finished.wait();
}

namespace {

// Shared with the pool jobs, which may start after the loop has returned:
// they then find no index left and touch nothing else.
struct LoopState {
  std::function<void(std::size_t)> body;
  std::size_t count = 0;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t done = 0;

  void drain() {
    for (;;) {
      const std::size_t index = next.fetch_add(1);
      if (index >= count) return;
      body(index);
      const std::lock_guard lock(mutex);
      if (++done == count) finished.notify_all();
    }
  }
};

}  // namespace

void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body) {
  if (iterations == 0) return;
  auto state = std::make_shared<LoopState>();
  state->body = body;
  state->count = iterations;
  const std::size_t helpers = std::min<std::size_t>(iterations - 1, std::max(QThread::idealThreadCount() - 1, 0));
  for (std::size_t i = 0; i < helpers; ++i) async(QualityOfService::userInteractive, [state] { state->drain(); });
  state->drain();
  std::unique_lock lock(state->mutex);
  state->finished.wait(lock, [&] { return state->done == state->count; });
}

}  // namespace nv::platform::workqueue
