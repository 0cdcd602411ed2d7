// SPDX-License-Identifier: GPL-3.0-or-later
// Moving, copying and removing whole trees, never through a link and never
// over an existing item.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "Platform/files/OwnWrites.h"
#include "Platform/files/PosixFileManager.h"
#include "Platform/posix/SystemCalls.h"

namespace nv::platform {

namespace {

using posix::UniqueFd;

// Moves, copies and removes items, whole trees included. moveItem tries a rename that refuses an
// existing target and, across file systems, falls back to copyItem and then removeItem. copyTree
// recurses by path and creates each target exclusively, while removeAt recurses through open
// folder descriptors. Failures to create a target pass through existsOrPosix, which turns EEXIST
// into fileWriteFileExists, the code copyItem checks before it cleans up a failed copy.
FileError existsOrPosix(int error, const QString& path) {
  if (error == EEXIST) return FileError::file(FileErrorCode::fileWriteFileExists, path);
  return FileError::posix(error, path);
}

FileResult<void> copyFile(const QString& from, const QString& to, const FileAttributes& attributes) {
  int error = 0;
  const UniqueFd source = posix::openFile(from, O_RDONLY | O_NOFOLLOW, 0, error);
  if (!source) return FileError::posix(error, from);
  // The umask can strip bits from the mode given here; the fchmod after writing is not subject to
  // it.
  const UniqueFd target =
      posix::openFile(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, attributes.permissions & 0777, error);
  if (!target) return existsOrPosix(error, to);
  QByteArray bytes;
  if ((error = posix::readAll(source.get(), bytes))) return FileError::posix(error, from);
  if ((error = posix::writeAll(target.get(), bytes))) return FileError::posix(error, to);
  ::fchmod(target.get(), attributes.permissions);
  // Set after the bytes, since writing would stamp a new modification time. UTIME_OMIT leaves the
  // access time alone.
  const struct timespec times[2] = {
      {0, UTIME_OMIT}, {attributes.modificationTimeNs / 1000000000, long(attributes.modificationTimeNs % 1000000000)}};
  ::futimens(target.get(), times);
  return {};
}

FileResult<void> copyTree(const QString& from, const QString& to) {
  const auto attributes = statAt(AT_FDCWD, from, false);
  if (!attributes) return FileError::posix(attributes.error(), from);
  const QByteArray target = QFile::encodeName(to);
  switch (attributes.value().type) {
    case FileType::symbolicLink: {
      char buffer[4096];
      // readlink adds no terminator, so one byte of the buffer is held back for the zero set
      // below.
      const ssize_t length = ::readlink(QFile::encodeName(from).constData(), buffer, sizeof buffer - 1);
      if (length < 0) return FileError::posix(errno, from);
      buffer[length] = 0;
      if (::symlink(buffer, target.constData()) != 0) return existsOrPosix(errno, to);
      return {};
    }
    case FileType::regular:
      return copyFile(from, to, attributes.value());
    case FileType::directory: {
      // Made writable for the owner so that entries can be created inside even when the source
      // folder is read-only; the source's permissions go on after the last entry.
      if (::mkdir(target.constData(), 0700) != 0) return existsOrPosix(errno, to);
      int error = 0;
      const UniqueFd dir = posix::openFile(from, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, error);
      if (!dir) return FileError::posix(error, from);
      QList<QString> names;
      if ((error = posix::readDirectoryNames(dir.get(), names))) return FileError::posix(error, from);
      for (const QString& name : names) {
        if (auto copied = copyTree(from + u'/' + name, to + u'/' + name); !copied) return copied;
      }
      ::chmod(target.constData(), attributes.value().permissions);
      return {};
    }
    case FileType::other:
      break;
  }
  // FIFOs, sockets and devices end here, and one of them anywhere in a tree fails the whole copy.
  return FileError::posix(ENOTSUP, from);
}

// Removes `name` in the folder `parent`, descending into folders through
// descriptors opened without following links.
int removeAt(int parent, const QString& name) {
  const QByteArray encoded = QFile::encodeName(name);
  if (::unlinkat(parent, encoded.constData(), 0) == 0) return 0;
  // Unlinking a folder gives EISDIR on Linux and EPERM under POSIX, so both lead to trying it as a
  // folder.
  if (errno != EISDIR && errno != EPERM) return errno;
  const int fd = ::openat(parent, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // EPERM may also have been a real refusal to remove a file or link. The open then fails with
  // ENOTDIR or ELOOP, and EPERM is the error reported.
  if (fd < 0) return errno == ENOTDIR || errno == ELOOP ? EPERM : errno;
  const UniqueFd dir(fd);
  QList<QString> names;
  if (const int error = posix::readDirectoryNames(dir.get(), names)) return error;
  for (const QString& entry : names) {
    if (const int error = removeAt(dir.get(), entry)) return error;
  }
  // AT_REMOVEDIR takes only an empty folder, so the entries must go first; an error among them
  // returns before this and leaves the folder in place.
  return ::unlinkat(parent, encoded.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

FileResult<void> PosixFileManager::moveItem(const QString& from, const QString& to) {
  OwnWrites::record(from);
  OwnWrites::record(to);
  const int error = posix::rename(from, to, posix::RenameMode::noReplace);
  if (error == 0) return {};
  // EEXIST concerns the target, so it names `to`; other errors name the source.
  if (error != EXDEV) return existsOrPosix(error, error == EEXIST ? to : from);
  // Across file systems: a copy that never overwrites, then the source goes.
  if (auto copied = copyItem(from, to); !copied) return copied;
  // The copy is complete by now, and a failure here leaves it at `to` while the error is returned.
  if (auto removed = removeItem(from); !removed) return removed;
  return {};
}

FileResult<void> PosixFileManager::copyItem(const QString& from, const QString& to) {
  OwnWrites::record(to);
  // Asked before copying, because afterwards the remains of a failed copy would look like an item
  // that was already there.
  const bool existed = itemExists(to);
  auto copied = copyTree(from, to);
  // A half-made copy goes again, but never an item that was there before.
  if (!copied && !existed && !copied.error().is(FileErrorCode::fileWriteFileExists)) removeItem(to);
  return copied;
}

FileResult<void> PosixFileManager::removeItem(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  // A trailing slash gives an empty name, so "/a/b/" is refused with EINVAL.
  if (name.isEmpty() || name == u"." || name == u"..") return FileError::posix(EINVAL, path);
  OwnWrites::record(path);
  int error = 0;
  const UniqueFd parent = posix::openFile(info.path(), O_RDONLY | O_DIRECTORY, 0, error);
  if (!parent) return FileError::posix(error, path);
  if ((error = removeAt(parent.get(), name))) return FileError::posix(error, path);
  return {};
}

}  // namespace nv::platform
