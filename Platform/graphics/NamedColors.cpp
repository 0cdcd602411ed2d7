// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/graphics/NamedColors.h"

#include <mutex>
#include <utility>

namespace nv::platform::namedcolors {

namespace {

// Keeps one process-wide lookup behind a mutex; install swaps it and find calls a copy of it.
struct Installed {
  std::mutex mutex;
  Lookup lookup;
};

Installed& installed() {
  static Installed instance;
  return instance;
}

}  // namespace

void install(Lookup lookup) {
  Installed& state = installed();
  std::lock_guard guard(state.mutex);
  state.lookup = std::move(lookup);
}

std::optional<Color> find(const QString& name) {
  Lookup lookup;
  {
    Installed& state = installed();
    std::lock_guard guard(state.mutex);
    // The copy keeps the function alive if another thread replaces it meanwhile, so an old lookup
    // may still be running after install returns.
    lookup = state.lookup;
  }
  if (!lookup) return std::nullopt;
  return lookup(name);
}

}  // namespace nv::platform::namedcolors
