// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/FileCoordinator.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>

#include "Platform/files/Paths.h"
#include "Platform/posix/SystemCalls.h"

namespace nv::platform {

namespace {

using posix::UniqueFd;

// A lock held on one path's lock file until it goes.
FileResult<UniqueFd> lock(const QString& canonicalPath, int operation) {
  auto folder = LockFileCoordinator::lockFolder();
  if (!folder) return folder.error();
  // The digest is always 64 hex digits, so a path of any length, slashes included, becomes one
  // valid file name.
  const QByteArray digest = QCryptographicHash::hash(canonicalPath.toUtf8(), QCryptographicHash::Sha256).toHex();
  const QString lockPath = folder.value() + u'/' + QString::fromLatin1(digest) + QStringLiteral(".lock");
  int error = 0;
  // Without O_EXCL, the first caller creates the file and later ones open the same one, which is
  // what makes their locks meet. O_NOFOLLOW makes the open fail if the last component is a link.
  UniqueFd fd = posix::openFile(lockPath, O_RDWR | O_CREAT | O_NOFOLLOW, 0600, error);
  if (!fd) return FileError::posix(error, lockPath);
  // flock waits until the lock is free, and a signal can cut that wait short with EINTR, which
  // only means to wait again. The lock belongs to this one open of the file, so two threads of one
  // process exclude each other as two processes do.
  while (::flock(fd.get(), operation) != 0) {
    if (errno != EINTR) return FileError::posix(errno, lockPath);
  }
  return fd;
}

FileResult<void> runLocked(const QString& path, int operation, const FileCoordinator::Accessor& accessor) {
  // The descriptor must live until the accessor has returned, since closing it gives up the lock.
  // The canonical path only chooses the lock; the accessor gets the path as the caller wrote it.
  const auto held = lock(paths::canonical(path), operation);
  if (!held) return held.error();
  accessor(path);
  return {};
}

}  // namespace

FileCoordinator& FileCoordinator::defaultCoordinator() {
  static LockFileCoordinator coordinator;
  return coordinator;
}

FileResult<QString> LockFileCoordinator::lockFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  // The temporary folder is shared between users, so the user id in the name keeps their folders
  // apart.
  const QString folder = runtime.isEmpty()
                             ? QDir::tempPath() + QStringLiteral("/norvel-coordination-") + QString::number(::getuid())
                             : QFile::decodeName(runtime) + QStringLiteral("/norvel-coordination");
  const QByteArray encoded = QFile::encodeName(folder);
  // EEXIST is the usual case after the first call; what exists is then examined below.
  if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) return FileError::posix(errno, folder);
  // A folder someone else made, or a link planted in its place, is refused.
  struct stat st {};
  // lstat describes a link itself, so a link to a folder fails the S_ISDIR test.
  if (::lstat(encoded.constData(), &st) != 0) return FileError::posix(errno, folder);
  // Mode 0700 & 0077 is 0 and passes; 0750 & 0077 is 0050 and is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0) {
    return FileError::file(FileErrorCode::fileWriteNoPermission, folder);
  }
  return folder;
}

FileResult<void> LockFileCoordinator::coordinateReading(const QString& path, FileCoordinatorReadingOptions,
                                                        const Accessor& accessor) {
  return runLocked(path, LOCK_SH, accessor);
}

FileResult<void> LockFileCoordinator::coordinateWriting(const QString& path, FileCoordinatorWritingOptions,
                                                        const Accessor& accessor) {
  return runLocked(path, LOCK_EX, accessor);
}

FileResult<void> LockFileCoordinator::coordinateWriting(const QString& first, FileCoordinatorWritingOptions,
                                                        const QString& second, FileCoordinatorWritingOptions,
                                                        const PairAccessor& accessor) {
  QString a = paths::canonical(first);
  QString b = paths::canonical(second);
  // Calls for (/b, /a) and (/a, /b) both lock /a first, so neither holds what the other waits for.
  // The accessor still gets the caller's order.
  if (b < a) std::swap(a, b);
  const auto heldFirst = lock(a, LOCK_EX);
  if (!heldFirst) return heldFirst.error();
  // With equal paths a second exclusive lock, on its own descriptor, would wait forever for the
  // first.
  if (a != b) {
    const auto heldSecond = lock(b, LOCK_EX);
    if (!heldSecond) return heldSecond.error();
    accessor(first, second);
    return {};
  }
  accessor(first, second);
  return {};
}

}  // namespace nv::platform
