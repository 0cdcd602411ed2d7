// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The default file manager: the local file system through POSIX calls.
#include "Platform/files/FileManager.h"

namespace nv::platform {

class PosixFileManager : public FileManager {
 public:
  bool itemExists(const QString& path) override;
  bool fileExists(const QString& path) override;
  FileResult<FileAttributes> attributes(const QString& path, bool followLinks) override;
  FileResult<QList<DirectoryEntry>> contentsOfDirectory(const QString& path) override;
  FileResult<void> createDirectory(const QString& path, bool withIntermediates) override;
  FileResult<void> moveItem(const QString& from, const QString& to) override;
  FileResult<void> copyItem(const QString& from, const QString& to) override;
  FileResult<void> removeItem(const QString& path) override;
  FileResult<QString> trashItem(const QString& path) override;
  bool sameItem(const QString& a, const QString& b) override;
};

// The attributes of `name` in the folder `dirFd` (AT_FDCWD: the working
// folder), or the errno.
Result<FileAttributes, int> statAt(int dirFd, const QString& name, bool followLinks);

}  // namespace nv::platform
