// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The paths this process changed a moment ago, so that a watcher can tell
// its own changes from others'. Every write, move, creation and removal of
// the file layer records the paths it touched.
#include <QString>
#include <chrono>

namespace nv::platform::OwnWrites {

using Clock = std::chrono::steady_clock;
// How long a recorded path counts as this process's own.
constexpr std::chrono::milliseconds window{2000};

// Records `path` (by its canonical name) as touched at `at`. Thread-safe.
void record(const QString& path, Clock::time_point at = Clock::now());
// Whether this process touched `path` within the window before `at`.
bool isOwn(const QString& path, Clock::time_point at = Clock::now());

}  // namespace nv::platform::OwnWrites
