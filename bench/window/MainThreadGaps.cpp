// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainThreadGaps.h"

#include <sys/syscall.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>

namespace nv::windowbench {

namespace {

// A sampling thread asks about once a millisecond whether the target's main thread is blocked in
// poll, and keeps the longest run of samples where it was not. An unreadable /proc entry yields
// empty bytes, which count as away from the loop.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the thread sleeps in poll, where an event loop waits: its state
// 'S' and the system call it is blocked in poll or ppoll.
bool sleepsInEventLoop(pid_t pid) {
  const QString task = QStringLiteral("/proc/%1/task/%1/").arg(pid);
  const QByteArray stat = readAll(task + QStringLiteral("stat"));
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0 || close + 2 >= stat.size() || stat[close + 2] != 'S') return false;
  bool numbered = false;
  // A thread that is not blocked reads "running" here, which fails to parse and so counts as away.
  const long call = readAll(task + QStringLiteral("syscall")).split(' ').value(0).toLong(&numbered);
  return numbered && (call == SYS_poll || call == SYS_ppoll);
}

}  // namespace

MainThreadGaps::MainThreadGaps(pid_t pid)
    : thread_([this, pid] {
        QElapsedTimer clock;
        clock.start();
        double awaySince = -1;
        while (!stop_) {
          const double now = double(clock.nsecsElapsed()) / 1e6;
          if (!sleepsInEventLoop(pid)) {
            if (awaySince < 0) awaySince = now;
            // Updated at every sample, so a stretch still open at the stop counts: away at 10, 11
            // and 14 ms gives 4.
            longest_ = std::max(longest_.load(), now - awaySince);
          } else {
            awaySince = -1;
          }
          QThread::usleep(1000);
        }
      }) {}

MainThreadGaps::~MainThreadGaps() { stopped(); }

double MainThreadGaps::stopped() {
  stop_ = true;
  // Joining first makes the result final; the check lets the destructor run after an explicit
  // stop.
  if (thread_.joinable()) thread_.join();
  return longest_;
}

}  // namespace nv::windowbench
