// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Seconds of a monotonic clock that never goes back, counted from the first
// call in the process: deadlines and durations, never dates. Any thread.

namespace nv::platform {

double mediaTime();

}  // namespace nv::platform
