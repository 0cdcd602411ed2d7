// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/async/ManualClock.h"

#include <algorithm>

#include "Platform/async/Sleeper.h"

namespace nv::async {

// Puts tasks to sleep on a time value that moves only through setNow() and advance(). A starting
// sleeper joins the clock's list and checks at once, so a deadline already reached needs no
// further move. The sleeper holds a plain reference, so the clock must outlive it.
class ManualClock::ManualSleeper final : public Sleeper {
 public:
  ManualSleeper(double deadline, ManualClock& clock) : Sleeper(deadline), clock_(clock) {}

 protected:
  void start() override {
    clock_.sleepers_.push_back(std::static_pointer_cast<ManualSleeper>(shared_from_this()));
    clock_.wakeDue();
  }

 private:
  ManualClock& clock_;
};

Task<void> ManualClock::sleepUntil(double instant) {
  return Sleeper::sleep(std::make_shared<ManualSleeper>(instant, *this));
}

void ManualClock::advance(double seconds) { setNow(now_ + seconds); }

void ManualClock::setNow(double instant) {
  now_ = instant;
  wakeDue();
}

void ManualClock::wakeDue() {
  std::vector<std::shared_ptr<ManualSleeper>> due;
  std::erase_if(sleepers_, [&](const std::weak_ptr<ManualSleeper>& weak) {
    const std::shared_ptr<ManualSleeper> sleeper = weak.lock();
    // Sleepers that are gone, or already woken by cancellation, are dropped from the list here.
    if (!sleeper || sleeper->isWoken()) return true;
    if (sleeper->deadline() > now_) return false;
    due.push_back(sleeper);
    return true;
  });
  // With now_ at 4 and deadlines 3, 1 and 7, the first two leave the list and wake as 1, then 3; 7
  // stays.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->deadline() < b->deadline(); });
  for (const std::shared_ptr<ManualSleeper>& sleeper : due) sleeper->wakeAtDeadline();
}

}  // namespace nv::async
