// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What held up the main thread: the application times each event it hands
// to a main-thread object while a trace is open, outermost deliveries only
// (their nested events included), and keeps the longest with the receiver's
// class, the event's type and the longest event delivered inside it.
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace nv::bench {

class TracingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

class EventLoopTrace {
 public:
  struct Held {
    double milliseconds = 0;
    QString what;  // "FolderSearchResults Timer", …, with " > " and the longest inner event
  };

  // Events of at least `fromMilliseconds` are kept. One trace at a time;
  // without a TracingApplication nothing is kept.
  explicit EventLoopTrace(double fromMilliseconds = 4);
  ~EventLoopTrace();
  EventLoopTrace(const EventLoopTrace&) = delete;
  EventLoopTrace& operator=(const EventLoopTrace&) = delete;

  // The longest first, at most `count`.
  std::vector<Held> longest(std::size_t count) const;
  // "28.0 ms QApplication MetaCall > …; 12.1 ms …", the longest `count`.
  QString describe(std::size_t count) const;
  // The longest time between two events for `ticker` (a timer that ticks
  // while the loop turns): how long it was, how much of it went to events
  // and to which kinds, the costliest `count` first.
  QString describeLongestGap(const QObject* ticker, std::size_t count) const;

 private:
  friend class TracingApplication;
  void record(double milliseconds, QString what);
  void recordAny(const QObject* receiver, double start, double milliseconds, QString what);

  double from_;
  std::vector<Held> held_;
  // Every outermost event: when it started (ms since the trace began).
  struct Delivered {
    const QObject* receiver;
    double start;
    double milliseconds;
    QString what;
  };
  std::vector<Delivered> delivered_;
  QElapsedTimer clock_;
};

// The longest time the main thread went without turning its event loop,
// measured by a 1 ms timer that ticks from construction on.
class MainThreadStalls {
 public:
  MainThreadStalls();
  double longestMilliseconds() const { return longest_ > 0 ? longest_ : 0; }
  const QObject* ticker() const { return &timer_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double longest_ = 0;
};

// Runs the main event loop until `done` holds or `seconds` pass; whether
// it holds.
bool runEventsUntil(const std::function<bool()>& done, double seconds);
void runEventsFor(double seconds);

}  // namespace nv::bench
