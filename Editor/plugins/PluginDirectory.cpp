// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>
#include <cerrno>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/posix/UniqueFd.h"
#include "Platform/text/Uuid.h"

namespace nv {

namespace posix = platform::posix;

namespace {

// Does file work through open folder descriptors. openAt takes one bare name and signals failure
// by an empty descriptor, which readRequiredFile, createFile and openPackageDirectory turn into
// exceptions. createFile writes and flushes a new file, and publishAtomically uses it for a
// temporary that it then renames over the target. readRequiredFile compares the file's status from
// before and after the read, so its caller gets the bytes of one unchanged file or an exception.
constexpr int directoryFlags = O_RDONLY | O_NOFOLLOW | O_DIRECTORY;

using pluginkit::fail;

// A name of one component: anything else would walk, and follow links,
// through other folders.
bool isSingleName(const QString& name) {
  // A zero character would end the C string early, so a name with one would reach the system cut
  // short.
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

posix::UniqueFd openAt(int dirFd, const QString& name, int flags, mode_t mode) {
  if (!isSingleName(name)) {
    errno = EINVAL;
    return {};
  }
  int error = 0;
  return posix::openFileAt(dirFd, name, flags, mode, error);
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// If a 100-byte file grows to 120 after the read, the sizes differ. A rewrite of the same length
// shows in the times; the change time also moves when the modification time is set back. The link
// count before the read was already checked by the caller.
bool unchanged(const struct stat& before, const struct stat& after, qint64 bytesRead) {
  return bytesRead == before.st_size && before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
         bytesRead == after.st_size && after.st_nlink == 1 && sameTime(before.st_mtim, after.st_mtim) &&
         sameTime(before.st_ctim, after.st_ctim);
}

}  // namespace

PluginPathParts splitLastComponent(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  QString parent = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
  // For a bare name slash is -1, so mid starts at 0 and keeps it whole. The path /a/b/ gives /a
  // and b.
  return {std::move(parent), path.mid(slash + 1)};
}

PluginDirectory PluginDirectory::open(const QUrl& url) {
  if (!url.isLocalFile()) fail(plugincode::invalidPath, QStringLiteral("A local directory is required."));
  int error = 0;
  // Cleaned first: a trailing slash or "/." after a link's name would have
  // the system follow the link despite O_NOFOLLOW.
  posix::UniqueFd fd = posix::openFile(QDir::cleanPath(url.toLocalFile()), directoryFlags, 0, error);
  if (!fd) fail(plugincode::ioFailure, QStringLiteral("Cannot open directory without following a symbolic link."));
  return PluginDirectory(std::make_shared<const posix::UniqueFd>(std::move(fd)));
}

PluginDirectory PluginDirectory::openPackageDirectory(const QString& name) const {
  posix::UniqueFd fd = openAt(this->fd(), name, directoryFlags, 0);
  if (!fd) fail(plugincode::ioFailure, QStringLiteral("Cannot open package directory."));
  return PluginDirectory(std::make_shared<const posix::UniqueFd>(std::move(fd)));
}

int PluginDirectory::fd() const { return fd_->get(); }

QByteArray PluginDirectory::readRequiredFile(const QString& name, qint64 limit, bool noExecute,
                                             const ReadProbe& probe) const {
  // O_NONBLOCK: a named pipe opens at once and is then refused by its type.
  const posix::UniqueFd file = openAt(fd(), name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0);
  if (!file) fail(plugincode::ioFailure, QStringLiteral("Cannot open required file ") + name + QLatin1Char('.'));

  struct stat before {};
  // Taken from the open descriptor, not the name, so these facts hold for the very file that is
  // read even if the name is given to another.
  const bool bounded = ::fstat(file.get(), &before) == 0 && S_ISREG(before.st_mode) && before.st_nlink == 1 &&
                       before.st_size >= 0 && before.st_size <= limit &&
                       !(noExecute && (before.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0);
  if (!bounded) {
    fail(plugincode::invalidFile,
         QStringLiteral("Required file is not a bounded, single-link, nonexecutable regular file."));
  }
  if (probe.beforeRead) probe.beforeRead();

  QByteArray bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    // A signal came before any data; the read is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(plugincode::ioFailure, QStringLiteral("Cannot read required file."));
    if (got == 0) break;
    // Never holds more than the limit, whatever the file does meanwhile.
    if (bytes.size() + got > limit)
      fail(plugincode::byteLimit, QStringLiteral("Required file exceeds its byte limit."));
    bytes.append(buffer, got);
  }
  if (probe.afterRead) probe.afterRead();

  struct stat after {};
  // With a limit of 100 and a file of 90 bytes, growth to 95 during the read ends here, while
  // growth to 120 ends at the byte limit above.
  if (::fstat(file.get(), &after) != 0 || !unchanged(before, after, bytes.size())) {
    fail(plugincode::changedPackage, QStringLiteral("File changed during package reading."));
  }
  return bytes;
}

void PluginDirectory::createFile(const QString& name, QByteArrayView data) const {
  // O_EXCL refuses an existing name, a link included, so the removal below concerns a file that
  // this call made.
  posix::UniqueFd file = openAt(fd(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (!file) fail(plugincode::ioFailure, QStringLiteral("Cannot create new file."));
  const auto removeAndFail = [&](const QString& message) {
    file.reset();
    ::unlinkat(fd(), QFile::encodeName(name).constData(), 0);
    fail(plugincode::ioFailure, message);
  };
  if (posix::writeAll(file.get(), data) != 0) removeAndFail(QStringLiteral("Cannot write file."));
  if (posix::syncFile(file.get()) != 0) removeAndFail(QStringLiteral("Cannot flush file."));
}

void PluginDirectory::publishAtomically(const QString& target, QByteArrayView data) const {
  const QString temporary = QStringLiteral(".registry-") + uuidString(QUuid::createUuid());
  createFile(temporary, data);
  // createFile checked only the temporary's name, so the target is checked here. After a
  // successful rename the unlink finds nothing under the temporary name; after a failed one it
  // removes the leftover.
  const int renamed =
      isSingleName(target) ? posix::renameAt(fd(), temporary, fd(), target, posix::RenameMode::replace) : EINVAL;
  ::unlinkat(fd(), QFile::encodeName(temporary).constData(), 0);
  if (renamed != 0) fail(plugincode::ioFailure, QStringLiteral("Cannot atomically publish output."));
  // The rename has happened; flushing the folder makes it survive a crash.
  posix::syncFile(fd());
}

bool PluginDirectory::containsEntry(const QString& name) const {
  struct stat status {};
  // Any failed lookup reads as absent, so a caller that must not overwrite still needs an
  // exclusive create or rename.
  return ::fstatat(fd(), QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void PluginDirectory::removePackageDirectory(const QString& name) const noexcept {
  if (!isSingleName(name)) return;
  int error = 0;
  const posix::UniqueFd folder = posix::openFileAt(fd(), name, directoryFlags, 0, error);
  if (folder) {
    // A missing file makes unlinkat fail, which is ignored. The folder has to be empty before it
    // can be removed.
    for (const char* file : {"manifest.json", "command.js", "command.wasm"}) ::unlinkat(folder.get(), file, 0);
  }
  ::unlinkat(fd(), QFile::encodeName(name).constData(), AT_REMOVEDIR);
}

}  // namespace nv
