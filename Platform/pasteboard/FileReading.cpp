// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/pasteboard/FileReading.h"

#include <QFile>
#include <QFileInfo>

namespace nv::platform::filereading {

// Reports a file's size and reads files under a byte limit, returning nothing rather than a
// partial result. The reader counts bytes itself and does not rely on a reported size.
std::optional<qint64> regularFileSize(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return std::nullopt;
  return info.size();
}

std::optional<QByteArray> readAtMost(const QString& path, qint64 maxBytes) {
  if (maxBytes < 0) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray data;
  // One byte more than allowed tells a file that is too long.
  const qint64 wanted = maxBytes + 1;
  data.resize(wanted);
  qint64 filled = 0;
  // A read may return less than asked, so it repeats until the end or a full buffer. With a limit
  // of 10, an 11th byte means refusal.
  while (filled < wanted) {
    const qint64 got = file.read(data.data() + filled, wanted - filled);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += got;
  }
  if (filled > maxBytes) return std::nullopt;
  data.resize(filled);
  return data;
}

}  // namespace nv::platform::filereading
