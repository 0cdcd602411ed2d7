// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/SyncFolderProbe.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace nv {

QString HomeSyncFolderProbe::driveRoot() const { return QDir::homePath(); }

std::optional<SyncFolderValues> HomeSyncFolderProbe::values(const QString& folder) const {
  struct stat status {};
  // stat follows symbolic links, so a link to a directory counts as one. A missing folder, an
  // unreadable path or a plain file gives no values.
  if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return SyncFolderValues{true, false};
}

}  // namespace nv
