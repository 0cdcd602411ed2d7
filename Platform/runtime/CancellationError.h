// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Thrown by long work that checks a stop token when the caller asked it to
// stop.
#include <exception>
#include <stop_token>

namespace nv {

struct CancellationError : std::exception {
  const char* what() const noexcept override { return "cancelled"; }
};

// Throws CancellationError once a stop was requested.
inline void throwIfStopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw CancellationError();
}

}  // namespace nv
