// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the event loop until `done` holds or `timeout` passed, and answers
// `done()`. It waits for events rather than sleeping; a 1 ms tick wakes it
// for conditions that other threads change without posting an event.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

namespace testwait {

inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  QDeadlineTimer deadline(timeout);
  QTimer tick;
  tick.start(1);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    if (done()) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return done();
}

}  // namespace testwait
