// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/RecoveryCopy.h"

#include <QDir>
#include <cerrno>

#include "Platform/files/FileWriting.h"
#include "Platform/files/NumberedCopy.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/ApplicationIdentifier.h"

namespace nv::platform {

// Keeps copies of note contents in one folder under the user's data directory and lists them.
// writeRecoveryCopy tries the note's own name first and, when it is taken, passes the same path on
// to writeNumberedCopy, so an earlier copy is not overwritten. An unset or relative XDG_DATA_HOME
// gives way to .local/share in the home folder.
QString recoveryFolder() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (!data.startsWith(u'/')) data = QDir::homePath() + QStringLiteral("/.local/share");
  return data + u'/' + applicationIdentifier() + QStringLiteral("/Recovered");
}

FileResult<QString> writeRecoveryCopy(const QString& notePath, QByteArrayView bytes) {
  const QString folder = recoveryFolder();
  // mkpath tells only success or failure, so EACCES stands for whatever the cause was.
  if (!QDir().mkpath(folder)) return FileError::posix(EACCES, folder);
  QString name = paths::lastComponent(notePath);
  if (name.isEmpty()) name = QStringLiteral("Untitled.md");
  const QString first = folder + u'/' + name;
  const FileResult<void> written = writeExclusively(first, bytes);
  if (written) return first;
  if (!written.error().is(FileErrorCode::fileWriteFileExists)) return written.error();
  return writeNumberedCopy(first, bytes);
}

QStringList recoveryCopies() {
  const QDir folder(recoveryFolder());
  QStringList copies;
  // A folder that does not exist yet gives an empty list.
  for (const QString& name : folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
    copies.append(folder.filePath(name));
  return copies;
}

}  // namespace nv::platform
