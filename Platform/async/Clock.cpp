// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/async/Clock.h"

#include <QTimer>
#include <cmath>
#include <ctime>

#include "Platform/async/Sleeper.h"

namespace nv::async {

namespace {

// Reads the system clocks as seconds and lets tasks sleep until an instant on one of them. Both
// clocks share TimerSleeper and differ only in the reading function they pass, which must be the
// one their now() uses, or deadlines would be measured on another scale.
double readClockSeconds(clockid_t clock) {
  timespec time{};
  clock_gettime(clock, &time);
  return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

double uptimeSeconds() { return readClockSeconds(CLOCK_MONOTONIC); }

double bootSeconds() { return readClockSeconds(CLOCK_BOOTTIME); }

// A sleep timed by a precise Qt timer; each time it fires the clock is read
// again, and what is left of the sleep is slept once more.
class TimerSleeper final : public Sleeper {
 public:
  TimerSleeper(double deadline, double (*now)()) : Sleeper(deadline), now_(now) {}

 protected:
  void start() override { check(); }
  void stop() override { timer_.reset(); }

 private:
  void check() {
    const double remaining = deadline() - now_();
    // A deadline already passed at start() wakes the task here, without creating a timer.
    if (remaining <= 0) {
      wakeAtDeadline();
      return;
    }
    if (!timer_) {
      timer_ = std::make_unique<QTimer>();
      timer_->setSingleShot(true);
      timer_->setTimerType(Qt::PreciseTimer);
      // Weak because the sleeper owns the timer and the timer's connection owns this lambda; a
      // shared pointer would form a cycle and keep both alive.
      const std::weak_ptr<Sleeper> weak = weak_from_this();
      QObject::connect(timer_.get(), &QTimer::timeout, [weak] {
        if (const std::shared_ptr<Sleeper> asleep = weak.lock()) static_cast<TimerSleeper&>(*asleep).check();
      });
    }
    // Rounded up so the timer does not aim short of the deadline: 0.0123 s left is 12.3 ms and
    // becomes 13, where truncating to 12 would cost another round.
    timer_->start(int(std::ceil(remaining * 1000)));
  }

  double (*now_)();
  std::unique_ptr<QTimer> timer_;
};

}  // namespace

double UptimeClock::now() const { return uptimeSeconds(); }

Task<void> UptimeClock::sleepUntil(double instant) {
  return Sleeper::sleep(std::make_shared<TimerSleeper>(instant, &uptimeSeconds));
}

double ContinuousClock::now() const { return bootSeconds(); }

Task<void> ContinuousClock::sleepUntil(double instant) {
  return Sleeper::sleep(std::make_shared<TimerSleeper>(instant, &bootSeconds));
}

}  // namespace nv::async
