// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading whole files with a known upper bound on their size.
#include <QByteArray>
#include <QString>
#include <optional>

namespace nv::platform::filereading {

// The size in bytes of the regular file at `path` (symbolic links
// followed); nothing for anything else or a file that cannot be examined.
std::optional<qint64> regularFileSize(const QString& path);

// The whole content of the file at `path`, or nothing when it cannot be
// read or holds more than `maxBytes` bytes, so a file that grew after its
// size was checked is refused rather than read beyond that size.
std::optional<QByteArray> readAtMost(const QString& path, qint64 maxBytes);

}  // namespace nv::platform::filereading
