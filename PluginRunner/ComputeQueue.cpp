// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/ComputeQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace nv::runner {

struct ComputeQueue::State {
  std::string name;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool ending = false;
  bool started = false;

  void serve() {
    // Named by itself: naming another thread writes a file under /proc,
    // which the runner's confinement refuses.
    pthread_setname_np(pthread_self(), name.c_str());
    {
      std::lock_guard guard(mutex);
      started = true;
    }
    wake.notify_all();
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock guard(mutex);
        wake.wait(guard, [&] { return ending || !jobs.empty(); });
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      job();
    }
  }
};

ComputeQueue::ComputeQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
  state_->name = label_.substr(0, 15);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackBytes);
  auto* threadState = new std::shared_ptr<State>(state_);
  const int failed = pthread_create(
      &thread_, &attributes,
      [](void* argument) -> void* {
        const std::shared_ptr<State> state = std::move(*static_cast<std::shared_ptr<State>*>(argument));
        delete static_cast<std::shared_ptr<State>*>(argument);
        state->serve();
        return nullptr;
      },
      threadState);
  pthread_attr_destroy(&attributes);
  if (failed) {
    delete threadState;
    throw std::runtime_error("ComputeQueue: no thread for " + label_);
  }
  // Running before the constructor returns: a thread still starting makes
  // system calls of its own, which a confinement applied now would refuse.
  std::unique_lock guard(state_->mutex);
  state_->wake.wait(guard, [&] { return state_->started; });
}

ComputeQueue::~ComputeQueue() {
  {
    std::lock_guard guard(state_->mutex);
    state_->ending = true;
  }
  state_->wake.notify_one();
  // The last owner may let go from inside a job: the thread then finishes on its own.
  if (isCurrentThread())
    pthread_detach(thread_);
  else
    pthread_join(thread_, nullptr);
}

void ComputeQueue::async(std::function<void()> job) {
  {
    std::lock_guard guard(state_->mutex);
    state_->jobs.push_back(std::move(job));
  }
  state_->wake.notify_one();
}

bool ComputeQueue::isCurrentThread() const { return pthread_equal(pthread_self(), thread_); }

}  // namespace nv::runner
