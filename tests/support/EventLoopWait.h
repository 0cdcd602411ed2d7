// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Event-loop helpers for tests of timed behaviour: wait on a condition with a
// generous bound, or let time pass with or without running the loop.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <functional>

namespace testwait {

// Runs the event loop until `done` holds or `timeoutMs` passed; answers
// whether it held. `done` is asked once more after the time is up, never
// again after it held: a condition that counts a quiet time is true only
// for the call that saw it.
inline bool until(const std::function<bool()>& done, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    if (done()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

// Runs the event loop for `ms` milliseconds.
inline void run(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

// Lets `ms` milliseconds pass without running the event loop.
inline void block(int ms) { QThread::msleep(ms); }

// One turn: everything already posted is handled.
inline void turn() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace testwait
