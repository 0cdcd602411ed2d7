// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs work on a fresh thread with an 8 MiB stack, the stack the plugin
// runner's compute thread has, and waits for it: the engines measure their
// stack limits from where they start, which must leave room beyond them.

#include <pthread.h>

#include <functional>
#include <stdexcept>

namespace nv::testing {

inline constexpr size_t runnerStackBytes = 8u << 20;

inline void runOnRunnerStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, runnerStackBytes);
  pthread_t thread;
  const int failed = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
      },
      const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  if (failed) throw std::runtime_error("runOnRunnerStack: no thread");
  pthread_join(thread, nullptr);
}

}  // namespace nv::testing
