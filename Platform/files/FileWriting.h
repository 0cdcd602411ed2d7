// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-file reads and writes: atomic replacement, exclusive creation, and
// reads that only ever open regular files.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

#include "Platform/files/FileError.h"

namespace nv::platform {

// Runs once the temporary file holds every byte and is synced, just before it
// replaces the target; an error it answers abandons the write.
using BeforeReplacing = std::function<FileResult<void>(const QString& temporaryPath)>;

// Replaces `path` with `bytes` all at once: a temporary file beside it
// (the name, ".sb-" and a random suffix; the target's permission bits, or
// 0666 less the umask for a new file) is written, synced and renamed over
// it, then the folder is synced. On any failure the temporary file goes and
// the target stays as it was.
FileResult<void> writeAtomically(const QString& path, QByteArrayView bytes,
                                 const BeforeReplacing& beforeReplacing = {});

// Creates `path` with `bytes`; fileWriteFileExists when anything is there.
// The bytes are written to a temporary file beside it (as above) that takes
// the name only once it holds them all: a failure halfway (a full disk)
// leaves nothing behind.
FileResult<void> writeExclusively(const QString& path, QByteArrayView bytes);

// The whole content of the regular file at `path`. Anything else (a folder,
// a FIFO, a device, or a link when links are not followed) gives
// fileReadNoPermission, so no read can hang.
FileResult<QByteArray> readWholeFile(const QString& path, bool followLinks);

}  // namespace nv::platform
