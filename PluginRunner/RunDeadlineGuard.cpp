// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/RunDeadlineGuard.h"

#include <algorithm>

#include "PluginRunner/Worker.h"

namespace nv::runner {

// Times the service loop around a run that overstays: the worker's deadline sets the poll timeout
// until check() abandons the run, then the end time set by repliesWritten() does.
int RunDeadlineGuard::pollTimeout(Clock::time_point now) {
  std::optional<Clock::time_point> due = endAt_;
  if (!abandoned_) due = worker_.runDeadline();
  if (!due) return -1;
  // Rounded up, so the poll never wakes just before the moment.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
  // A moment already past gives 0; a far one is cut to a minute, after which the loop simply asks
  // again.
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

bool RunDeadlineGuard::check(Clock::time_point now) {
  if (!abandoned_ && worker_.abandonOverdueRun(now)) abandoned_ = true;
  return abandoned_;
}

void RunDeadlineGuard::repliesWritten(Clock::time_point now) {
  if (abandoned_ && !endAt_) endAt_ = now + lingerAfterReplies;
}

}  // namespace nv::runner
