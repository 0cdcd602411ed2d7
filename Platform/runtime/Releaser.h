// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets go of values whose destruction is slow, such as a large text whose
// pages go back to the system, on one background thread, so that the
// thread that dropped them does not wait. Values are destroyed in the
// order given; at exit those still waiting are destroyed before the
// thread ends.
#include <functional>
#include <utility>

namespace nv::platform::releaser {

// Destroys `holder` (and with it what it captured) on the releasing thread.
void releaseHeld(std::function<void()> holder);

template <typename T>
void release(T value) {
  releaseHeld([held = std::move(value)] {});
}

}  // namespace nv::platform::releaser
