// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/OwnWrites.h"

#include <QHash>
#include <mutex>

#include "Platform/files/Paths.h"

namespace nv::platform::OwnWrites {

namespace {

// Keeps one process-wide table from canonical path to the latest time it was touched, which record
// fills and isOwn queries under the same mutex. Both work out the canonical name before locking,
// so file system lookups do not hold up other threads.
struct Registry {
  std::mutex mutex;
  QHash<QString, Clock::time_point> touched;
};

Registry& registry() {
  static Registry shared;
  return shared;
}

}  // namespace

void record(const QString& path, Clock::time_point at) {
  const QString name = paths::canonical(path);
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  // Stale entries go on every record, so the table holds one window's worth.
  r.touched.removeIf([&](const auto& entry) { return at - entry.value() >= window; });
  auto it = r.touched.find(name);
  // An older time never replaces a newer one, whatever order the calls arrive in.
  if (it == r.touched.end() || *it < at) r.touched.insert(name, at);
}

bool isOwn(const QString& path, Clock::time_point at) {
  const QString name = paths::canonical(path);
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  const auto it = r.touched.constFind(name);
  // A touch at 1000 ms counts from 1000 up to, but not including, 3000.
  return it != r.touched.constEnd() && at - *it < window && *it <= at;
}

}  // namespace nv::platform::OwnWrites
