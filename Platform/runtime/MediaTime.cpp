// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/MediaTime.h"

#include <chrono>

namespace nv::platform {

// Counts seconds on the steady clock from a static start that the first call sets.
double mediaTime() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace nv::platform
