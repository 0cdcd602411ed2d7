#include "EventLoopTrace.h"

#include <sys/resource.h>
#include <time.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QThread>
#include <algorithm>

namespace nv::bench {

namespace {

EventLoopTrace* activeTrace = nullptr;
int depth = 0;
// The longest event delivered inside the outermost one.
double innerLongest = 0;
QString innerWhat;

// This thread's own CPU time: what a handler cost, without the time the
// machine's other work took the processor away.
double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// This thread's switches away so far: waits of its own (voluntary) and
// the processor taken away (involuntary).
std::pair<long, long> threadSwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {usage.ru_nvcsw, usage.ru_nivcsw};
}

QString describeEvent(const QObject* receiver, const QEvent* event) {
  const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
  QString what = QString::fromLatin1(receiver->metaObject()->className());
  if (!receiver->objectName().isEmpty()) what += u'(' + receiver->objectName() + u')';
  return what + u' ' + (type ? QString::fromLatin1(type) : QString::number(int(event->type())));
}

}  // namespace

bool TracingApplication::notify(QObject* receiver, QEvent* event) {
  if (!activeTrace || !receiver || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
  QElapsedTimer clock;
  clock.start();
  const double cpuStart = depth == 0 ? threadMilliseconds() : 0;
  const auto switchesStart = depth == 0 ? threadSwitches() : std::pair<long, long>();
  const int level = depth++;
  if (level == 0) {
    innerLongest = 0;
    innerWhat.clear();
  }
  const bool handled = QApplication::notify(receiver, event);
  --depth;
  const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
  if (level == 1 && milliseconds > innerLongest) {
    innerLongest = milliseconds;
    innerWhat = describeEvent(receiver, event);
  }
  if (level == 0 && activeTrace && milliseconds >= activeTrace->from_) {
    const auto switches = threadSwitches();
    QString what = describeEvent(receiver, event) + QStringLiteral(" [%1 ms CPU, %2 waits, %3 preempted]")
                                                        .arg(threadMilliseconds() - cpuStart, 0, 'f', 1)
                                                        .arg(switches.first - switchesStart.first)
                                                        .arg(switches.second - switchesStart.second);
    if (!innerWhat.isEmpty()) what += QStringLiteral(" > %1 (%2 ms)").arg(innerWhat).arg(innerLongest, 0, 'f', 1);
    activeTrace->record(milliseconds, what);
  }
  return handled;
}

EventLoopTrace::EventLoopTrace(double fromMilliseconds) : from_(fromMilliseconds) { activeTrace = this; }

EventLoopTrace::~EventLoopTrace() {
  if (activeTrace == this) activeTrace = nullptr;
}

void EventLoopTrace::record(double milliseconds, QString what) { held_.push_back({milliseconds, std::move(what)}); }

std::vector<EventLoopTrace::Held> EventLoopTrace::longest(std::size_t count) const {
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

}  // namespace nv::bench
