// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/NumberedCopy.h"

#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UniqueNames.h"

namespace nv::platform {

namespace {

// Past this many taken names the folder is not one to keep copies in.
constexpr quint64 numberedCopyLimit = 10000;

}  // namespace

// Writes bytes beside a path by trying writeExclusively on one numbered candidate after another.
// The exclusive creation is itself the test for a free name, so no earlier existence check can go
// stale before the write. For "/n/Trip.md" the base is "Trip", the suffix "md" and the first
// number 2.
FileResult<QString> writeNumberedCopy(const QString& path, QByteArrayView bytes) {
  const QString folder = paths::deletingLastComponent(path);
  const QString name = paths::lastComponent(path);
  const QString extension = paths::pathExtension(name);
  const QString base = paths::deletingExtension(name);
  const std::optional<QString> suffix = extension.isEmpty() ? std::nullopt : std::optional<QString>(extension);
  for (quint64 number = 2; number < numberedCopyLimit; ++number) {
    const QString candidate = folder + u'/' + numberedName(base, number, suffix);
    const FileResult<void> written = writeExclusively(candidate, bytes);
    if (written) return candidate;
    // Only a taken name moves on to the next number; other errors end the search at once.
    if (!written.error().is(FileErrorCode::fileWriteFileExists)) return written.error();
  }
  return FileError::file(FileErrorCode::fileWriteFileExists, path);
}

}  // namespace nv::platform
