// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preview's one line per page, in the system log (priority notice,
// "preview: " first), or in a sink a test installs. Any thread.
#include <QString>
#include <functional>

namespace nv::PreviewLog {

using Sink = std::function<void(const QString& line)>;

// "Preview of N bytes (head) in 0.0123 seconds"; " (head)" only when cut.
QString line(qint64 bytes, bool cut, double seconds);
// Writes `line` to the sink.
void write(const QString& line);
// Replaces the sink; an empty one puts the system log back. Answers the
// sink it replaced.
Sink setSink(Sink sink);

}  // namespace nv::PreviewLog
