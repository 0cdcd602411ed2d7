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

// Runs the event loop until `done` holds or `timeoutMs` passed; answers `done()`.
inline bool until(const std::function<bool()>& done, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done() && !deadline.hasExpired()) {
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
