// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/FileError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace nv::platform {

namespace {

// The sentence for an error that names no item.
QString namelessMessage(FileErrorCode code) {
  // There is no default case, so a compiler can warn when a new code lacks a sentence. A number
  // that matches no case, such as the 0 of a default FileError, leaves the switch and gets the
  // general saving sentence.
  switch (code) {
    case FileErrorCode::fileNoSuchFile:
    case FileErrorCode::fileReadNoSuchFile:
      return QCoreApplication::translate("FileError", "The file doesn’t exist.");
    case FileErrorCode::fileReadNoPermission:
      return QCoreApplication::translate("FileError",
                                         "The file couldn’t be opened because you don’t have permission to view it.");
    case FileErrorCode::fileWriteNoPermission:
      return QCoreApplication::translate("FileError", "You don’t have permission to save the file.");
    case FileErrorCode::fileReadCorruptFile:
      return QCoreApplication::translate("FileError",
                                         "The file couldn’t be opened because it isn’t in the correct format.");
    case FileErrorCode::fileReadInapplicableStringEncoding:
      return QCoreApplication::translate(
          "FileError", "The file couldn’t be opened because the text encoding of its contents can’t be determined.");
    case FileErrorCode::fileReadUnknown:
      return QCoreApplication::translate("FileError", "The file couldn’t be opened.");
    case FileErrorCode::fileWriteInvalidFileName:
      return QCoreApplication::translate("FileError", "The file name is invalid.");
    case FileErrorCode::fileWriteFileExists:
      return QCoreApplication::translate(
          "FileError", "The file couldn’t be saved because a file with the same name already exists.");
    case FileErrorCode::fileWriteUnknown:
      break;
  }
  return QCoreApplication::translate("FileError", "The file couldn’t be saved.");
}

QString fileMessage(FileErrorCode code, const QString& name) {
  // An empty name would leave a pair of empty quotation marks in the sentence.
  if (name.isEmpty()) return namelessMessage(code);
  // Cases mirror those of namelessMessage, so a new code needs a sentence in both. Each sentence
  // is a whole literal, which lets a translation put %1 where its grammar wants it; the name is
  // filled in only after the lookup, because the literal is the lookup key.
  switch (code) {
    case FileErrorCode::fileNoSuchFile:
    case FileErrorCode::fileReadNoSuchFile:
      return QCoreApplication::translate("FileError", "The file “%1” couldn’t be opened because there is no such file.")
          .arg(name);
    case FileErrorCode::fileReadNoPermission:
      return QCoreApplication::translate(
                 "FileError", "The file “%1” couldn’t be opened because you don’t have permission to view it.")
          .arg(name);
    case FileErrorCode::fileReadCorruptFile:
      return QCoreApplication::translate("FileError",
                                         "The file “%1” couldn’t be opened because it isn’t in the correct format.")
          .arg(name);
    case FileErrorCode::fileReadInapplicableStringEncoding:
      return QCoreApplication::translate(
                 "FileError",
                 "The file “%1” couldn’t be opened because the text encoding of its contents can’t be determined.")
          .arg(name);
    case FileErrorCode::fileReadUnknown:
      return QCoreApplication::translate("FileError", "The file “%1” couldn’t be opened.").arg(name);
    case FileErrorCode::fileWriteNoPermission:
      return QCoreApplication::translate("FileError", "You don’t have permission to save the file “%1”.").arg(name);
    case FileErrorCode::fileWriteInvalidFileName:
      return QCoreApplication::translate("FileError", "The file name “%1” is invalid.").arg(name);
    case FileErrorCode::fileWriteFileExists:
      return QCoreApplication::translate(
                 "FileError", "The file “%1” couldn’t be saved because a file with the same name already exists.")
          .arg(name);
    // Shares the sentence after the switch with numbers that match no case.
    case FileErrorCode::fileWriteUnknown:
      break;
  }
  return QCoreApplication::translate("FileError", "The file “%1” couldn’t be saved.").arg(name);
}

}  // namespace

bool FileError::isNoSuchFile() const {
  // Each test compares the domain as well as the number, as the two ranges overlap: 4 is
  // fileNoSuchFile in the file domain but an unrelated errno in the posix one. ENOTDIR counts as
  // missing because it arises when a path goes through something that is not a folder, as
  // /a/note.txt/b does when note.txt is a plain file.
  return is(FileErrorCode::fileNoSuchFile) || is(FileErrorCode::fileReadNoSuchFile) || isPosix(ENOENT) ||
         isPosix(ENOTDIR);
}

QString FileError::localizedDescription() const {
  // The last component is enough for the user: /tmp/note.txt gives note.txt. A path that ends in a
  // slash, such as /tmp/notes/, has an empty fileName(), so it is shown whole. The name stays
  // empty only when the path itself is empty.
  const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
  // The stored int goes back to the enumeration here without a check, so the message functions
  // must cope with any number.
  if (domain == Domain::file) return fileMessage(FileErrorCode(code), name);
  // The system's own text for the errno, after the item's name.
  if (name.isEmpty())
    return QCoreApplication::translate("FileError", "The operation couldn’t be completed. (%1)")
        .arg(QString::fromLocal8Bit(std::strerror(code)));
  // Both arguments go into a single arg() call, which replaces the markers in one pass. With
  // chained calls, a file named a%2.txt would have the system's text inserted into its name.
  return QCoreApplication::translate("FileError", "The operation on “%1” couldn’t be completed. (%2)")
      .arg(name, QString::fromLocal8Bit(std::strerror(code)));
}

}  // namespace nv::platform
