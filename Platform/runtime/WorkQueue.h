// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Background work on the process's thread pool, by quality of service.
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace nv::platform::workqueue {

// `background` is long work the user does not wait for (laying out a whole
// document): it runs on a pool of its own whose threads the system schedules
// after the interface's, so that it never holds up a key or a frame.
enum class QualityOfService { userInteractive, utility, background };

// Runs `job` on a pool thread; user-interactive work goes ahead of utility work.
void async(QualityOfService qos, std::function<void()> job);

// Runs `job` on a pool thread once `delay` has passed. The delay is timed by
// the main event loop; without an application object the job runs at once.
void asyncAfter(QualityOfService qos, std::chrono::milliseconds delay, std::function<void()> job);

// Lets the system schedule the calling thread after the interface's, as the
// background pool's threads are; for a thread of its own doing such work.
void lowerThisThread();

// Calls `body` once for each index below `iterations`, spread over pool
// threads and the calling thread, and returns when every call has returned.
// The caller takes part, so the loop finishes even when the pool is busy.
void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body);

// Jobs run one at a time, in the order they were given, on the process's
// thread pool. Jobs given before the queue is destroyed still run.
class SerialQueue {
 public:
  SerialQueue(QString label, QualityOfService qos);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const QString& label() const { return label_; }
  void async(std::function<void()> job);
  // Runs `job` after the jobs given before it and returns once it has run.
  // Never called from a job of the same queue, which would wait for itself.
  void sync(std::function<void()> job);

 private:
  struct State;
  QString label_;
  std::shared_ptr<State> state_;
};

}  // namespace nv::platform::workqueue
