// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Thin, EINTR-safe forms of the system calls the file layers need. Each
// answers 0 or the errno of the failure; paths are QStrings in the file
// system's encoding (QFile::encodeName).
#include <sys/types.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

#include "Platform/posix/UniqueFd.h"

namespace nv::platform::posix {

// open(2) with O_CLOEXEC added; `error` gets the errno when it fails.
UniqueFd openFile(const QString& path, int flags, mode_t mode, int& error);
// openat(2) relative to `dirFd`, likewise with O_CLOEXEC added.
UniqueFd openFileAt(int dirFd, const QString& name, int flags, mode_t mode, int& error);

// Writes all of `bytes`, across short writes and interruptions.
int writeAll(int fd, QByteArrayView bytes);
// Reads from the descriptor's position to its end, appending to `out`.
int readAll(int fd, QByteArray& out);

int syncFile(int fd);
// Flushes the folder's entries, so a rename or creation in it survives a crash.
int syncDirectory(const QString& path);

enum class RenameMode {
  replace,    // rename(2): an existing target is replaced
  noReplace,  // RENAME_NOREPLACE: EEXIST when anything is at the target
  exchange,   // RENAME_EXCHANGE: both must exist; they swap places
};
int renameAt(int fromDir, const QString& from, int toDir, const QString& to, RenameMode mode);
// Relative paths count from the working folder.
int rename(const QString& from, const QString& to, RenameMode mode);

// The names in an open folder, "." and ".." left out, in no order. The
// descriptor itself is left where it was.
int readDirectoryNames(int dirFd, QList<QString>& names);
// The same names as the bytes the file system holds.
int readDirectoryNameBytes(int dirFd, QList<QByteArray>& names);

// The path the kernel holds for an open descriptor (/proc/self/fd/N);
// nothing when it is gone or unreachable.
std::optional<QString> pathOfDescriptor(int fd);

}  // namespace nv::platform::posix
