// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/async/SpawnedTask.h"

#include <QCoreApplication>
#include <map>

#include "Platform/runtime/Scheduler.h"

namespace nv::async::detail {

namespace {

// The spawned frames alive, by id: main thread only.
struct SpawnRegistry {
  // An id is handed out once and never reused, so looking up the id of a destroyed frame finds
  // nothing rather than another task.
  std::map<quint64, std::coroutine_handle<SpawnDriver::promise_type>> frames;
  quint64 nextId = 1;
  bool exitRoutineAdded = false;
};

SpawnRegistry& spawnRegistry() {
  static SpawnRegistry registry;
  return registry;
}

// The application object is going: the frames still suspended go with it,
// each destroying the tasks it awaits.
void destroySuspendedSpawns() {
  // Each destroy() runs ~promise_type, which erases its own entry; the loop therefore takes the
  // first frame afresh each time instead of iterating over a map that changes under it.
  SpawnRegistry& registry = spawnRegistry();
  registry.exitRoutineAdded = false;
  while (!registry.frames.empty()) registry.frames.begin()->second.destroy();
}

}  // namespace

SpawnDriver::promise_type::promise_type() {
  SpawnRegistry& registry = spawnRegistry();
  id = registry.nextId++;
  registry.frames.emplace(id, std::coroutine_handle<promise_type>::from_promise(*this));
  // Without an application object the flag stays false, so a later spawn tries again.
  if (!registry.exitRoutineAdded && QCoreApplication::instance()) {
    registry.exitRoutineAdded = true;
    qAddPostRoutine(destroySuspendedSpawns);
  }
}

// Runs both when the body ends, as final_suspend does not suspend, and on destroy().
SpawnDriver::promise_type::~promise_type() { spawnRegistry().frames.erase(id); }

void startSpawnDriver(SpawnDriver driver, TaskContext* context) {
  driver.handle.promise().context = context;
  // The turn captures the id, not the handle: the frame may be destroyed before the turn comes,
  // and a handle could not tell.
  const quint64 id = driver.handle.promise().id;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [id] {
    SpawnRegistry& registry = spawnRegistry();
    const auto found = registry.frames.find(id);
    if (found == registry.frames.end()) return;
    resumeOnMain(found->second, found->second.promise().context);
  });
}

void runOnLaterTurn(std::function<void()> block) {
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, std::move(block));
}

}  // namespace nv::async::detail
