// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A damped spring that carries a position (0 to 1) towards its target,
// stepped once per frame by a timer while it moves: the stiffness and
// damping of a spring that settles in about `response` seconds with the
// given damping fraction. Main thread only.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace nv {

class KnobSpring : public QObject {
  Q_OBJECT

 public:
  KnobSpring(double response, double dampingFraction, QObject* parent = nullptr);

  double position() const { return position_; }
  double target() const { return target_; }
  bool isMoving() const { return timer_.isActive(); }

  // Starts moving towards `target`, keeping the present speed.
  void moveTo(double target);
  // Stands at `position` at once.
  void jumpTo(double position);
  // Advances the motion by `seconds`; false once it has settled.
  bool advance(double seconds);

 signals:
  void moved();

 private:
  void frame();

  double stiffness_;
  double damping_;
  double position_ = 0;
  double velocity_ = 0;
  double target_ = 0;
  QTimer timer_;
  QElapsedTimer clock_;
};

}  // namespace nv
