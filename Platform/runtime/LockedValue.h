// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A value shared between threads, guarded by its own mutex. The lock is held
// only while a caller's function reads or writes the value, so those
// functions copy in or out and leave the work itself to the caller.
#include <mutex>
#include <utility>

namespace nv::platform {

template <typename T>
class LockedValue {
 public:
  // Calls `read(const T&)` under the lock; answers its result by value.
  template <typename Read>
  auto read(Read&& read) const {
    std::lock_guard guard(mutex_);
    return std::forward<Read>(read)(std::as_const(value_));
  }

  // Calls `write(T&)` under the lock; answers its result by value.
  template <typename Write>
  auto write(Write&& write) {
    std::lock_guard guard(mutex_);
    return std::forward<Write>(write)(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace nv::platform
