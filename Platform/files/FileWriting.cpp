// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

#include "Platform/files/OwnWrites.h"
#include "Platform/posix/SystemCalls.h"

namespace nv::platform {

namespace {

using posix::UniqueFd;

QString randomSuffix() { return QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFF, 36); }

// A new file beside `path`, made exclusively; its name goes into `temporary`.
UniqueFd createTemporary(const QString& path, QString& temporary, int& error) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = path + QStringLiteral(".sb-") + randomSuffix();
    // Recorded before it exists: a watcher may read its creation at once.
    OwnWrites::record(temporary);
    UniqueFd fd = posix::openFile(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666, error);
    if (fd || error != EEXIST) return fd;
  }
  return UniqueFd();
}

FileResult<void> fillAndReplace(const UniqueFd& fd, const QString& temporary, const QString& path, QByteArrayView bytes,
                                const BeforeReplacing& beforeReplacing) {
  struct stat existing {};
  if (::stat(QFile::encodeName(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    if (::fchmod(fd.get(), existing.st_mode & 07777) != 0) return FileError::posix(errno, path);
  }
  if (const int error = posix::writeAll(fd.get(), bytes)) return FileError::posix(error, path);
  if (const int error = posix::syncFile(fd.get())) return FileError::posix(error, path);
  if (beforeReplacing) {
    if (auto checked = beforeReplacing(temporary); !checked) return checked;
  }
  if (const int error = posix::rename(temporary, path, posix::RenameMode::replace)) {
    return FileError::posix(error, path);
  }
  return {};
}

}  // namespace

FileResult<void> writeAtomically(const QString& path, QByteArrayView bytes, const BeforeReplacing& beforeReplacing) {
  QString temporary;
  int error = 0;
  const UniqueFd fd = createTemporary(path, temporary, error);
  if (!fd) return FileError::posix(error, path);
  OwnWrites::record(path);
  auto written = fillAndReplace(fd, temporary, path, bytes, beforeReplacing);
  if (!written) {
    ::unlink(QFile::encodeName(temporary).constData());
    return written;
  }
  // The new name is durable only once the folder's entries are.
  posix::syncDirectory(QFileInfo(path).path());
  return {};
}

FileResult<void> writeExclusively(const QString& path, QByteArrayView bytes) {
  const QByteArray target = QFile::encodeName(path);
  int error = 0;
  if (bytes.isEmpty()) {
    // Nothing to write, nothing to cut off.
    const UniqueFd fd = posix::openFile(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666, error);
    if (!fd)
      return error == EEXIST ? FileError::file(FileErrorCode::fileWriteFileExists, path)
                             : FileError::posix(error, path);
    OwnWrites::record(path);
    return {};
  }
  struct stat existing {};
  if (::lstat(target.constData(), &existing) == 0) return FileError::file(FileErrorCode::fileWriteFileExists, path);
  // Whole or not at all: the bytes go to a temporary file beside it, which
  // takes the name only once it holds them all, and goes on any failure.
  QString temporary;
  const UniqueFd fd = createTemporary(path, temporary, error);
  if (!fd) return FileError::posix(error, path);
  const QByteArray written = QFile::encodeName(temporary);
  OwnWrites::record(path);
  error = posix::writeAll(fd.get(), bytes);
  if (!error) error = posix::syncFile(fd.get());
  if (!error) {
    error = posix::rename(temporary, path, posix::RenameMode::noReplace);
    // A file system without the exclusive rename: a new hard link is exclusive too.
    if (error == EINVAL || error == ENOSYS) error = ::link(written.constData(), target.constData()) == 0 ? 0 : errno;
  }
  ::unlink(written.constData());
  if (error == EEXIST) return FileError::file(FileErrorCode::fileWriteFileExists, path);
  if (error) return FileError::posix(error, path);
  posix::syncDirectory(QFileInfo(path).path());
  return {};
}

FileResult<QByteArray> readWholeFile(const QString& path, bool followLinks) {
  int error = 0;
  // O_NONBLOCK so that opening a FIFO never waits for a writer.
  const UniqueFd fd = posix::openFile(path, O_RDONLY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW), 0, error);
  if (!fd) {
    if (error == ELOOP && !followLinks) return FileError::file(FileErrorCode::fileReadNoPermission, path);
    return FileError::posix(error, path);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return FileError::posix(errno, path);
  if (!S_ISREG(st.st_mode)) return FileError::file(FileErrorCode::fileReadNoPermission, path);
  QByteArray bytes;
  bytes.reserve(qsizetype(st.st_size));
  if ((error = posix::readAll(fd.get(), bytes))) return FileError::posix(error, path);
  return bytes;
}

}  // namespace nv::platform
