// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/PosixFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "Platform/files/OwnWrites.h"
#include "Platform/posix/SystemCalls.h"

namespace nv::platform {

namespace {

// Answers questions about files and folders, creates folders and moves items to the trash, with
// statAt as the one place that reads metadata. The existence checks, attributes, listing, folder
// creation and item comparison all build on it and differ in whether a final link is followed.
// createDirectory and trashItem record the given path in OwnWrites before acting, so that a
// watcher finds the entry when the change shows up.
FileType typeOf(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return FileType::regular;
    case S_IFDIR:
      return FileType::directory;
    case S_IFLNK:
      return FileType::symbolicLink;
    default:
      return FileType::other;
  }
}

qint64 nanoseconds(const struct statx_timestamp& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

FileManager& FileManager::defaultManager() {
  static PosixFileManager manager;
  return manager;
}

Result<FileAttributes, int> statAt(int dirFd, const QString& name, bool followLinks) {
  struct statx st {};
  const QByteArray encoded = QFile::encodeName(name);
  const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::statx(dirFd, encoded.constData(), flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return errno;
  FileAttributes a;
  a.type = typeOf(st.stx_mode);
  a.size = qint64(st.stx_size);
  a.modificationTimeNs = nanoseconds(st.stx_mtime);
  // Not every file system keeps a birth time; without this bit the field stays at its default.
  if (st.stx_mask & STATX_BTIME) a.creationTimeNs = nanoseconds(st.stx_btime);
  // The major number fills the upper 32 bits and the minor the lower, so device 8:1 becomes
  // 0x800000001.
  a.device = (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
  a.inode = st.stx_ino;
  a.permissions = st.stx_mode & 07777;
  return a;
}

// A final link is not followed, so a dangling link exists here but not for fileExists.
bool PosixFileManager::itemExists(const QString& path) { return statAt(AT_FDCWD, path, false).ok(); }

bool PosixFileManager::fileExists(const QString& path) { return statAt(AT_FDCWD, path, true).ok(); }

FileResult<FileAttributes> PosixFileManager::attributes(const QString& path, bool followLinks) {
  auto result = statAt(AT_FDCWD, path, followLinks);
  if (!result) return FileError::posix(result.error(), path);
  return std::move(result).value();
}

FileResult<QList<DirectoryEntry>> PosixFileManager::contentsOfDirectory(const QString& path) {
  int error = 0;
  const posix::UniqueFd dir = posix::openFile(path, O_RDONLY | O_DIRECTORY, 0, error);
  if (!dir) return FileError::posix(error, path);
  QList<QString> names;
  if (const int failed = posix::readDirectoryNames(dir.get(), names)) return FileError::posix(failed, path);
  const QString prefix = path.endsWith(u'/') ? path : path + u'/';
  QList<DirectoryEntry> entries;
  entries.reserve(names.size());
  for (const QString& name : names) {
    // Looked up through the open descriptor, so the entries belong to the folder that was read
    // even if its path is renamed meanwhile. A link is described itself, not its target.
    auto attributes = statAt(dir.get(), name, false);
    // An entry removed since the folder was read is no longer there.
    if (!attributes) continue;
    entries.append({name, prefix + name, std::move(attributes).value()});
  }
  return entries;
}

FileResult<void> PosixFileManager::createDirectory(const QString& path, bool withIntermediates) {
  if (withIntermediates) {
    const auto existing = statAt(AT_FDCWD, path, true);
    if (existing) {
      if (existing.value().isDirectory()) return {};
      return FileError::file(FileErrorCode::fileWriteFileExists, path);
    }
    const QString parent = QFileInfo(path).path();
    // Missing parents are made from the top down: with only "/a" there, "/a/b/c" makes "/a/b"
    // first. At the root the parent equals the path, which stops the recursion.
    if (parent != path && !fileExists(parent)) {
      if (auto made = createDirectory(parent, true); !made) return made;
    }
  }
  OwnWrites::record(path);
  if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) return {};
  if (errno == EEXIST) {
    // Another thread or process made it in the meantime.
    const auto made = statAt(AT_FDCWD, path, true);
    // A folder already there is success only with withIntermediates; a plain creation reports it
    // as existing.
    if (withIntermediates && made && made.value().isDirectory()) return {};
    return FileError::file(FileErrorCode::fileWriteFileExists, path);
  }
  return FileError::posix(errno, path);
}

FileResult<QString> PosixFileManager::trashItem(const QString& path) {
  if (!itemExists(path)) return FileError::posix(ENOENT, path);
  OwnWrites::record(path);
  QString inTrash;
  if (!QFile::moveToTrash(path, &inTrash)) return FileError::file(FileErrorCode::fileWriteUnknown, path);
  // The name in the trash is known only after the move, so it cannot be recorded earlier.
  OwnWrites::record(inTrash);
  return inTrash;
}

// Two hard links to one file are the same item, while a link and its target are not. If either
// item cannot be read, the answer is false.
bool PosixFileManager::sameItem(const QString& a, const QString& b) {
  const auto first = statAt(AT_FDCWD, a, false);
  const auto second = statAt(AT_FDCWD, b, false);
  return first && second && first.value().device == second.value().device &&
         first.value().inode == second.value().inode;
}

}  // namespace nv::platform
