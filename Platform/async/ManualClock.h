// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clock that only moves when told: for tests of timed work. Sleepers whose
// deadline the clock reaches wake in deadline order (ties in the order they
// fell asleep), each on a later main turn. Main thread only.
#include <QtGlobal>
#include <memory>
#include <vector>

#include "Platform/async/Clock.h"

namespace nv::async {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 0) : now_(start) {}
  double now() const override { return now_; }
  Task<void> sleepUntil(double instant) override;
  void advance(double seconds);
  void setNow(double instant);

 private:
  class ManualSleeper;
  void wakeDue();

  double now_;
  std::vector<std::weak_ptr<ManualSleeper>> sleepers_;
};

}  // namespace nv::async
