// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/KnobSpring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nv {

namespace {

// Moves a position towards a target as a damped spring. moveTo sets the target and starts a
// repeating timer; on each tick frame measures the real time passed, advance integrates that time
// in small steps, and moved tells listeners to read the new position. The timer runs only until
// advance reports rest. jumpTo skips the motion altogether but still emits moved.
constexpr int knobSpringFrameMilliseconds = 16;
constexpr double knobSpringStep = 0.001;  // seconds per integration step
// Distance from the target that counts as arrived; advance allows 50 times this, 0.025 per second,
// for the speed.
constexpr double knobSpringRest = 0.0005;

}  // namespace

KnobSpring::KnobSpring(double response, double dampingFraction, QObject* parent) : QObject(parent) {
  // Unit-mass spring: stiffness is the angular frequency squared, and a fraction of 1 gives
  // critical damping. A response of 0.25 s gives about 25.1 rad/s, so a stiffness near 632 and, at
  // fraction 1, a damping near 50.3. The response must not be zero.
  const double angular = 2 * std::numbers::pi / response;
  stiffness_ = angular * angular;
  damping_ = 2 * dampingFraction * angular;
  timer_.setInterval(knobSpringFrameMilliseconds);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &KnobSpring::frame);
}

void KnobSpring::moveTo(double target) {
  target_ = target;
  // A running timer keeps its clock, so retargeting in mid-motion loses no elapsed time. A stopped
  // one needs the clock started here, or the first frame would count the idle time as motion.
  if (!timer_.isActive()) {
    clock_.start();
    timer_.start();
  }
}

void KnobSpring::jumpTo(double position) {
  timer_.stop();
  position_ = target_ = position;
  velocity_ = 0;
  emit moved();
}

bool KnobSpring::advance(double seconds) {
  for (double left = seconds; left > 0; left -= knobSpringStep) {
    const double step = std::min(left, knobSpringStep);
    const double acceleration = -stiffness_ * (position_ - target_) - damping_ * velocity_;
    // The new speed, not the old one, moves the position; this order keeps the stepping stable for
    // a stiff spring.
    velocity_ += acceleration * step;
    position_ += velocity_ * step;
  }
  // Both must be small: a spring crossing its target is near it but still fast. Snapping then
  // makes the final position exactly the target.
  if (std::abs(position_ - target_) < knobSpringRest && std::abs(velocity_) < 50 * knobSpringRest) {
    position_ = target_;
    velocity_ = 0;
    return false;
  }
  return true;
}

void KnobSpring::frame() {
  // A tick delayed by a busy event loop advances at most 0.1 s, about 100 steps, so the motion
  // stays visible and the loop short.
  const double seconds = std::min(clock_.restart() / 1000.0, 0.1);
  // Stopped before the signal, so a listener that asks isMoving on the last frame gets false.
  if (!advance(seconds)) timer_.stop();
  emit moved();
}

}  // namespace nv
