#include "Platform/runtime/WorkQueue.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <deque>
#include <mutex>

namespace nv::platform::workqueue {

void async(QualityOfService qos, std::function<void()> job) {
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

}  // namespace nv::platform::workqueue
