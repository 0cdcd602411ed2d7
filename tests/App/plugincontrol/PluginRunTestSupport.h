// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the plugin run tests share: a clock the test can move ahead of the
// uptime from any thread, and the child processes of this test program by
// command name (zombies included), to prove that no runner outlives its run.
#include <dirent.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <vector>

#include "Platform/async/Clock.h"

namespace nv::testing {

class MovableUptimeClock final : public async::Clock {
 public:
  double now() const override { return uptime_.now() + ahead_.load(); }
  async::Task<void> sleepUntil(double instant) override { return uptime_.sleepUntil(instant - ahead_.load()); }
  void advance(double seconds) { ahead_ = ahead_.load() + seconds; }

 private:
  async::UptimeClock uptime_;
  std::atomic<double> ahead_ = 0;
};

// A clock that stands still: a run under it ends by anything but its time
// limits, however slowly a loaded machine runs it.
class StandingClock final : public async::Clock {
 public:
  double now() const override { return at_; }
  async::Task<void> sleepUntil(double instant) override { return uptime_.sleepUntil(instant); }

 private:
  async::UptimeClock uptime_;
  double at_ = uptime_.now();
};

// Our children whose command name (cut to 15 bytes) starts as `name` does.
inline std::vector<pid_t> childProcessesNamed(const QString& name) {
  std::vector<pid_t> found;
  const QByteArray command = name.toUtf8().left(15);
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = readdir(proc)) {
    bool number = false;
    const pid_t pid = QByteArray(entry->d_name).toInt(&number);
    if (!number) continue;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray stat = file.readAll();
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open) continue;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields[1].toInt() != getpid()) continue;
    if (stat.mid(open + 1, close - open - 1) == command) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// Whether every child named so is gone and reaped within `limit`.
inline bool childrenNamedGoneWithin(const QString& name, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!childProcessesNamed(name).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QThread::msleep(5);
  }
  return true;
}

}  // namespace nv::testing
