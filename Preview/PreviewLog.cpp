// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview/PreviewLog.h"

#include <syslog.h>

#include <mutex>

#include "Platform/text/NumberText.h"

namespace nv::PreviewLog {

namespace {

// Formats the preview's log line and hands it to the installed sink, or to the system log when
// there is none; write and setSink share one slot under its lock.
struct SinkSlot {
  std::mutex lock;
  Sink sink;
};

SinkSlot& slot() {
  static SinkSlot made;
  return made;
}

}  // namespace

QString line(qint64 bytes, bool cut, double seconds) {
  return QStringLiteral("Preview of %1 bytes%2 in %3 seconds")
      .arg(QString::number(bytes), cut ? QStringLiteral(" (head)") : QString(), platform::formatDouble(seconds));
}

void write(const QString& text) {
  Sink sink;
  {
    // The sink is copied under the lock and called after its release, so it may itself call write
    // or setSink without deadlock.
    const std::lock_guard guard(slot().lock);
    sink = slot().sink;
  }
  if (sink) {
    sink(text);
    return;
  }
  ::syslog(LOG_NOTICE, "preview: %s", text.toUtf8().constData());
}

Sink setSink(Sink sink) {
  const std::lock_guard guard(slot().lock);
  return std::exchange(slot().sink, std::move(sink));
}

}  // namespace nv::PreviewLog
