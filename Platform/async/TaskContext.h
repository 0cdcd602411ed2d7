// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tasks of one spawned run share: the stop source that cancels
// them. The context of the task running on this thread is the current one
// while its body runs; the cancellation queries read it.
#include <stop_token>

namespace nv::async {

struct TaskContext {
  std::stop_source stopSource;
};

// The context of the task whose body runs on this thread; none outside tasks.
TaskContext* currentTaskContext();

// Makes `context` current for its lifetime and restores the one before.
class CurrentTaskScope {
 public:
  explicit CurrentTaskScope(TaskContext* context);
  ~CurrentTaskScope();
  CurrentTaskScope(const CurrentTaskScope&) = delete;
  CurrentTaskScope& operator=(const CurrentTaskScope&) = delete;

 private:
  TaskContext* saved_;
};

}  // namespace nv::async
