// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventLoopTrace.h"

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMetaEnum>
#include <QThread>
#include <algorithm>
#include <map>
#include <optional>

#include "Platform/runtime/ThreadTime.h"

namespace nv::bench {

namespace {

// Finds out what holds up the event loop. While a trace is active, TracingApplication::notify
// times each event delivered on the application's thread and files the outermost ones with this
// trace, the slow ones in more detail. The trace can then list its longest events, or explain the
// longest gap between two ticks of a given object. MainThreadStalls measures delays separately
// with a timer, and the last two functions keep the event loop running while a measurement goes
// on.
EventLoopTrace* activeTrace = nullptr;
// How many notify calls are in progress: handlers can send events of their own, or run a nested
// loop, and those arrive at depth 1 or more.
int depth = 0;
// The longest event delivered inside the outermost one.
double innerLongest = 0;
QString innerWhat;

// This thread's own CPU time: what a handler cost, without the time the
// machine's other work took the processor away.
double threadMilliseconds() { return double(platform::threadNanoseconds()) / 1e6; }

// This thread's switches away so far: waits of its own (voluntary) and
// the processor taken away (involuntary).
std::pair<long, long> threadSwitches() {
  // RUSAGE_THREAD limits the counts to the calling thread; other threads' switches would hide the
  // cause of a stall.
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// What an event was, taken before it is delivered: the receiver may be
// gone after (a deferred delete).
struct EventKind {
  // Points into the class's meta-object data and not into the receiver, so it can still be read
  // when the receiver is gone.
  const char* className;
  QString objectName;
  QEvent::Type type;

  QString describe() const {
    const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    QString what = QString::fromLatin1(className);
    if (!objectName.isEmpty()) what += u'(' + objectName + u')';
    // valueToKey gives null for a type without a name, such as a registered custom one, and the
    // number is shown. A timer event for a QTimer named "poll" reads "QTimer(poll) Timer".
    return what + u' ' + (typeName ? QString::fromLatin1(typeName) : QString::number(int(type)));
  }
};

EventKind kindOf(const QObject* receiver, const QEvent* event) {
  return {receiver->metaObject()->className(), receiver->objectName(), event->type()};
}

}  // namespace

bool TracingApplication::notify(QObject* receiver, QEvent* event) {
  // Events of other threads pass straight through, since the globals here have no locking.
  if (!activeTrace || !receiver || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
  QElapsedTimer clock;
  clock.start();
  // CPU time and switches are read for the outermost event only, which spares nested events the
  // system calls.
  const double cpuStart = depth == 0 ? threadMilliseconds() : 0;
  const auto switchesStart = depth == 0 ? threadSwitches() : std::pair<long, long>();
  const EventKind kind = kindOf(receiver, event);
  const int level = depth++;
  if (level == 0) {
    innerLongest = 0;
    innerWhat.clear();
  }
  const bool handled = QApplication::notify(receiver, event);
  --depth;
  const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
  // Only direct children compete here; anything deeper is already part of its parent's time.
  if (level == 1 && milliseconds > innerLongest) {
    innerLongest = milliseconds;
    innerWhat = kind.describe();
  }
  // The handler may have destroyed the trace, hence the second check. The start is worked back
  // from the end: with the trace's clock at 250 ms, an event of 40 ms began at 210.
  if (level == 0 && activeTrace)
    activeTrace->recordAny(receiver, double(activeTrace->clock_.nsecsElapsed()) / 1e6 - milliseconds, milliseconds,
                           kind.describe());
  if (level == 0 && activeTrace && milliseconds >= activeTrace->from_) {
    const auto switches = threadSwitches();
    // The figures tell the causes of a slow event apart: 80 ms with 5 ms CPU and many waits was
    // blocked, while 80 ms with 78 ms CPU was computing.
    QString what = kind.describe() + QStringLiteral(" [%1 ms CPU, %2 waits, %3 preempted]")
                                         .arg(threadMilliseconds() - cpuStart, 0, 'f', 1)
                                         .arg(switches.first - switchesStart.first)
                                         .arg(switches.second - switchesStart.second);
    if (!innerWhat.isEmpty()) what += QStringLiteral(" > %1 (%2 ms)").arg(innerWhat).arg(innerLongest, 0, 'f', 1);
    activeTrace->record(milliseconds, what);
  }
  return handled;
}

EventLoopTrace::EventLoopTrace(double fromMilliseconds) : from_(fromMilliseconds) {
  // The newest trace takes over from an earlier one, which then gets no further events.
  activeTrace = this;
  clock_.start();
}

EventLoopTrace::~EventLoopTrace() {
  // A trace that has been replaced must not switch off its successor.
  if (activeTrace == this) activeTrace = nullptr;
}

void EventLoopTrace::record(double milliseconds, QString what) { held_.push_back({milliseconds, std::move(what)}); }

void EventLoopTrace::recordAny(const QObject* receiver, double start, double milliseconds, QString what) {
  delivered_.push_back({receiver, start, milliseconds, std::move(what)});
}

QString EventLoopTrace::describeLongestGap(const QObject* ticker, std::size_t count) const {
  double longest = 0;
  std::size_t from = 0, to = 0;
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < delivered_.size(); ++i) {
    // The receiver is only compared by address, never followed, as it may no longer exist.
    if (delivered_[i].receiver != ticker) continue;
    if (last) {
      // Measured from the end of one tick to the start of the next: a tick at 100 ms lasting 2 and
      // another at 130 leave a gap of 28.
      const double gap = delivered_[i].start - (delivered_[*last].start + delivered_[*last].milliseconds);
      if (gap > longest) {
        longest = gap;
        // The events from `from` up to but not including `to` lie between the two ticks.
        from = *last + 1;
        to = i;
      }
    }
    last = i;
  }
  // With fewer than two ticks there is no gap to describe, and the result is empty.
  if (longest == 0) return {};
  std::map<QString, std::pair<double, int>> kinds;
  double inEvents = 0;
  for (std::size_t i = from; i < to; ++i) {
    // The kind without the inner event.
    const QString kind = delivered_[i].what;
    kinds[kind].first += delivered_[i].milliseconds;
    ++kinds[kind].second;
    inEvents += delivered_[i].milliseconds;
  }
  // The map is ordered by name, so its entries are copied out to be sorted by total time.
  std::vector<std::pair<QString, std::pair<double, int>>> sorted(kinds.begin(), kinds.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
  QStringList parts;
  for (std::size_t i = 0; i < std::min(count, sorted.size()); ++i)
    parts.append(QStringLiteral("%1 × %2 %3 ms")
                     .arg(sorted[i].second.second)
                     .arg(sorted[i].first)
                     .arg(sorted[i].second.first, 0, 'f', 1));
  return QStringLiteral("%1 ms between ticks, %2 ms of it in %3 events: %4")
      .arg(longest, 0, 'f', 1)
      .arg(inEvents, 0, 'f', 1)
      .arg(to - from)
      .arg(parts.join(QStringLiteral(", ")));
}

std::vector<EventLoopTrace::Held> EventLoopTrace::longest(std::size_t count) const {
  // Sorts a copy, so the trace keeps its events in the order they came.
  std::vector<Held> sorted = held_;
  std::sort(sorted.begin(), sorted.end(), [](const Held& a, const Held& b) { return a.milliseconds > b.milliseconds; });
  if (sorted.size() > count) sorted.resize(count);
  return sorted;
}

QString EventLoopTrace::describe(std::size_t count) const {
  QStringList parts;
  for (const Held& held : longest(count))
    parts.append(QStringLiteral("%1 ms %2").arg(held.milliseconds, 0, 'f', 1).arg(held.what));
  return parts.join(QStringLiteral("; "));
}

MainThreadStalls::MainThreadStalls() {
  timer_.setInterval(1);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The timer is due every millisecond, so only the time beyond that counts: ticks 21 ms apart
    // mean a stall of 20.
    longest_ = std::max(longest_, clock_.nsecsElapsed() / 1e6 - 1);
    clock_.restart();
  });
  clock_.start();
  timer_.start();
}

bool runEventsUntil(const std::function<bool()>& done, double seconds) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(2);
  // The condition is polled every 2 ms from inside the loop, so it should be cheap and may be
  // asked many times.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start();
  // Bound to `loop`, so the timeout lapses with it when the condition is met first. 0.25 seconds
  // become 250 ms.
  QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  // Asked once more, so a condition met just as the time ran out still counts.
  return done();
}

void runEventsFor(double seconds) {
  // The condition is never met, so the loop runs for the whole time.
  runEventsUntil([] { return false; }, seconds);
}

}  // namespace nv::bench
