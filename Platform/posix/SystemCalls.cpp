// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/posix/SystemCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace nv::platform::posix {

namespace {

// Wraps Linux file calls so that failures come back as errno values. The open, read, write, fsync
// and rename calls go through retrying, which repeats a call while it fails with EINTR; callers
// read errno straight afterwards, before another call can change it. Functions that take names
// keep the encoded bytes in a local, so the pointer given to the kernel stays valid across
// repeats. rename and readDirectoryNames only adapt renameAt and readDirectoryNameBytes.
template <class Call>
auto retrying(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

unsigned renameFlags(RenameMode mode) {
  switch (mode) {
    case RenameMode::replace:
      return 0;
    case RenameMode::noReplace:
      return RENAME_NOREPLACE;
    case RenameMode::exchange:
      return RENAME_EXCHANGE;
  }
  // Reached only by a value outside the enum, which then acts like replace.
  return 0;
}

}  // namespace

UniqueFd openFile(const QString& path, int flags, mode_t mode, int& error) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = retrying([&] { return ::open(name.constData(), flags | O_CLOEXEC, mode); });
  error = fd < 0 ? errno : 0;
  return UniqueFd(fd);
}

UniqueFd openFileAt(int dirFd, const QString& name, int flags, mode_t mode, int& error) {
  const QByteArray encoded = QFile::encodeName(name);
  const int fd = retrying([&] { return ::openat(dirFd, encoded.constData(), flags | O_CLOEXEC, mode); });
  error = fd < 0 ? errno : 0;
  return UniqueFd(fd);
}

int writeAll(int fd, QByteArrayView bytes) {
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = retrying([&] { return ::write(fd, data, size_t(left)); });
    // Bytes written before the failure stay in the file, and their number is not reported.
    if (written < 0) return errno;
    // If 10 bytes are left and the call takes 4, the next round starts 4 further on with 6 left.
    data += written;
    left -= written;
  }
  return 0;
}

int readAll(int fd, QByteArray& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = retrying([&] { return ::read(fd, buffer, sizeof buffer); });
    if (got < 0) return errno;
    if (got == 0) return 0;
    out.append(buffer, got);
  }
}

int syncFile(int fd) {
  return retrying([&] { return ::fsync(fd); }) < 0 ? errno : 0;
}

int syncDirectory(const QString& path) {
  int error = 0;
  // O_DIRECTORY makes the open fail with ENOTDIR when the path names something other than a
  // folder.
  const UniqueFd dir = openFile(path, O_RDONLY | O_DIRECTORY, 0, error);
  if (!dir) return error;
  return syncFile(dir.get());
}

int renameAt(int fromDir, const QString& from, int toDir, const QString& to, RenameMode mode) {
  const QByteArray a = QFile::encodeName(from);
  const QByteArray b = QFile::encodeName(to);
  const long result = retrying(
      [&] { return ::syscall(SYS_renameat2, fromDir, a.constData(), toDir, b.constData(), renameFlags(mode)); });
  return result < 0 ? errno : 0;
}

int rename(const QString& from, const QString& to, RenameMode mode) {
  return renameAt(AT_FDCWD, from, AT_FDCWD, to, mode);
}

int readDirectoryNames(int dirFd, QList<QString>& names) {
  QList<QByteArray> raw;
  const int error = readDirectoryNameBytes(dirFd, raw);
  // Names read before a failure are still handed over, so a nonzero answer can come with a partial
  // list.
  for (const QByteArray& name : raw) names.append(QFile::decodeName(name));
  return error;
}

int readDirectoryNameBytes(int dirFd, QList<QByteArray>& names) {
  // fdopendir takes ownership of what it is given, so it gets a duplicate.
  const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return errno;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(copy);
    return error;
  }
  ::rewinddir(dir);
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      error = errno;
      break;
    }
    const QByteArrayView name(entry->d_name);
    if (name == "." || name == "..") continue;
    // Copied, because the next readdir may reuse the entry's memory.
    names.append(name.toByteArray());
  }
  ::closedir(dir);
  return error;
}

std::optional<QString> pathOfDescriptor(int fd) {
  const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link.constData(), target, sizeof target);
  // readlink cuts a long target without an error, so a completely filled buffer counts as a
  // failure.
  if (length < 0 || length == ssize_t(sizeof target)) return std::nullopt;
  const QByteArray path(target, length);
  // The kernel marks what it cannot reach by a name ("pipe:[…]", a removed
  // file's " (deleted)").
  if (!path.startsWith('/') || path.endsWith(" (deleted)")) return std::nullopt;
  return QFile::decodeName(path);
}

}  // namespace nv::platform::posix
