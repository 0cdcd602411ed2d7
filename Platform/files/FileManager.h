// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file operations of the editor's models, behind an interface so that a
// test can put failures in their way. The default manager works on the
// local file system through POSIX calls; moves and copies never replace an
// existing item.
#include <QList>
#include <QString>
#include <optional>

#include "Platform/files/FileError.h"

namespace nv::platform {

enum class FileType { regular, directory, symbolicLink, other };

struct FileAttributes {
  FileType type = FileType::other;
  qint64 size = 0;
  qint64 modificationTimeNs = 0;         // since the epoch
  std::optional<qint64> creationTimeNs;  // when the file system keeps a birth time
  quint64 device = 0;
  quint64 inode = 0;
  unsigned permissions = 0;  // the mode's permission bits (07777)

  bool isDirectory() const { return type == FileType::directory; }
  bool operator==(const FileAttributes&) const = default;
};

// What identifies a version of a file's content on disk: a rewrite that
// keeps the modification time still changes the size or the inode.
struct DiskStamp {
  qint64 modificationTimeNs = 0;
  qint64 size = 0;
  quint64 device = 0;
  quint64 inode = 0;

  static DiskStamp of(const FileAttributes& a) { return {a.modificationTimeNs, a.size, a.device, a.inode}; }
  bool operator==(const DiskStamp&) const = default;
};

// One entry of a folder, its attributes those of the entry itself (a link
// is a link, never the folder it points to).
struct DirectoryEntry {
  QString name;
  QString path;
  FileAttributes attributes;
  bool operator==(const DirectoryEntry&) const = default;
};

class FileManager {
 public:
  virtual ~FileManager() = default;

  // The POSIX manager, made on first use.
  static FileManager& defaultManager();

  // Whether anything is at `path` (a dangling link counts).
  virtual bool itemExists(const QString& path) = 0;
  // Whether `path` leads, through links, to an existing item.
  virtual bool fileExists(const QString& path) = 0;
  virtual FileResult<FileAttributes> attributes(const QString& path, bool followLinks) = 0;
  // The direct entries, hidden ones included, in no particular order.
  virtual FileResult<QList<DirectoryEntry>> contentsOfDirectory(const QString& path) = 0;
  // An existing item at `path` gives fileWriteFileExists (with intermediates,
  // only when it is not a folder).
  virtual FileResult<void> createDirectory(const QString& path, bool withIntermediates) = 0;
  // Renames, or across file systems copies then removes the source. Anything
  // at `to`, even an empty folder, gives fileWriteFileExists.
  virtual FileResult<void> moveItem(const QString& from, const QString& to) = 0;
  // Copies recursively, links as links; refuses an existing target.
  virtual FileResult<void> copyItem(const QString& from, const QString& to) = 0;
  // Removes recursively without following links: a link goes, its target stays.
  virtual FileResult<void> removeItem(const QString& path) = 0;
  // Moves the item to the user's Trash and answers its path there.
  virtual FileResult<QString> trashItem(const QString& path) = 0;
  // Whether both paths name the same item (device and inode, links not followed).
  virtual bool sameItem(const QString& a, const QString& b) = 0;
};

}  // namespace nv::platform
