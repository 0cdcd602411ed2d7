// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Clocks that tasks sleep on. now() is in seconds; sleepUntil suspends the
// task until now() reaches `instant`, and throws nv::CancellationError when
// the task is cancelled before or while it sleeps.
//
// - UptimeClock: CLOCK_MONOTONIC, which stops while the machine is suspended
//   (the system uptime).
// - ContinuousClock: CLOCK_BOOTTIME, which keeps counting through suspend.
//   Qt's timers count monotonic time, so when a sleep's timer fires the boot
//   clock is read again and what is left is slept once more.
// - ManualClock (ManualClock.h): time that tests move.
#include "Platform/async/Task.h"

namespace nv::async {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  virtual Task<void> sleepUntil(double instant) = 0;
};

class UptimeClock final : public Clock {
 public:
  double now() const override;
  Task<void> sleepUntil(double instant) override;
};

class ContinuousClock final : public Clock {
 public:
  double now() const override;
  Task<void> sleepUntil(double instant) override;
};

}  // namespace nv::async
