// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File errors as values: the desktop file codes callers test for, or the
// errno of a failed system call, with the path concerned and a message.
#include <QString>

#include "Platform/runtime/Result.h"

namespace nv::platform {

// The desktop platform's file error codes, by their numbers.
enum class FileErrorCode : int {
  fileNoSuchFile = 4,
  fileReadUnknown = 256,
  fileReadNoPermission = 257,
  fileReadCorruptFile = 259,
  fileReadNoSuchFile = 260,
  fileReadInapplicableStringEncoding = 261,
  fileWriteUnknown = 512,
  fileWriteNoPermission = 513,
  fileWriteInvalidFileName = 514,
  fileWriteFileExists = 516,
};

struct FileError {
  enum class Domain { file, posix };

  Domain domain = Domain::file;
  int code = 0;  // a FileErrorCode or an errno
  QString path;

  static FileError file(FileErrorCode code, const QString& path) { return {Domain::file, int(code), path}; }
  static FileError posix(int error, const QString& path) { return {Domain::posix, error, path}; }

  bool is(FileErrorCode fileCode) const { return domain == Domain::file && code == int(fileCode); }
  bool isPosix(int error) const { return domain == Domain::posix && code == error; }
  // Missing item: fileNoSuchFile, fileReadNoSuchFile, ENOENT or ENOTDIR.
  bool isNoSuchFile() const;
  // A sentence for the user, in the current language, naming the item.
  QString localizedDescription() const;

  bool operator==(const FileError&) const = default;
};

template <class T>
using FileResult = Result<T, FileError>;

}  // namespace nv::platform
