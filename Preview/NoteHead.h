// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first bytes of a note, read once and never past the limit, and whether
// the file held more. Any thread.
#include <QByteArray>
#include <QString>

#include "Platform/files/FileError.h"

namespace nv {

// What the preview reads of a note at most.
inline constexpr qint64 previewReadLimit = 1'048'576;

struct NoteHead {
  QByteArray bytes;  // at most the limit
  bool cut = false;  // the file holds more than the limit

  bool operator==(const NoteHead&) const = default;
};

// Up to `limit` bytes of the regular file at `path`, reading until limit + 1
// bytes or its end. The file is opened without blocking and anything but a
// regular file (a FIFO, a device, a folder) fails at once with
// fileReadNoPermission, so no read can wait for a writer.
platform::FileResult<NoteHead> readHead(const QString& path, qint64 limit);

}  // namespace nv
