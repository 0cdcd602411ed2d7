// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/TrashInfo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"

namespace nv::platform::trash {

namespace {

// Finds, writes and removes the info files that go with items in a Trash. Each public function
// starts from the item's path: trashOf accepts it when its parent is the "files" folder of the
// home Trash or a volume's Trash, and infoFile builds the matching name in "info". writeInfo and
// removeInfo both depend on that result, and an info file already there, or already gone, counts
// as success.
QString parentOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// Canonical, because trashOf compares it with a folder taken from a canonical path.
QString homeTrash() {
  return paths::canonical(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash"));
}

// The folder of a volume's Trash below which an item's recorded path is
// relative: the top of the volume; nothing for the user's own Trash.
std::optional<QString> volumeTop(const QString& trash) {
  // "/mnt/disk/.Trash-1000" gives "/mnt/disk".
  if (nameOf(trash).startsWith(QStringLiteral(".Trash-"))) return parentOf(trash);
  // "/mnt/disk/.Trash/1000" has its top two levels up, again "/mnt/disk".
  if (nameOf(parentOf(trash)) == QStringLiteral(".Trash")) return parentOf(parentOf(trash));
  return std::nullopt;
}

// The Trash folder holding the item directly in its "files" folder.
std::optional<QString> trashOf(const QString& pathInTrash) {
  // Only the parent is made canonical: the item may itself be a link, and its own name must be
  // kept.
  const QString files = paths::canonical(parentOf(pathInTrash));
  if (nameOf(files) != QStringLiteral("files") || nameOf(pathInTrash).isEmpty()) return std::nullopt;
  const QString trash = parentOf(files);
  if (trash == homeTrash() || volumeTop(trash)) return trash;
  return std::nullopt;
}

}  // namespace

std::optional<QString> infoFile(const QString& pathInTrash) {
  const auto trash = trashOf(pathInTrash);
  if (!trash) return std::nullopt;
  return *trash + QStringLiteral("/info/") + nameOf(pathInTrash) + QStringLiteral(".trashinfo");
}

FileResult<void> writeInfo(const QString& pathInTrash, const QString& originalPath) {
  const auto info = infoFile(pathInTrash);
  if (!info) return FileError::file(FileErrorCode::fileWriteInvalidFileName, pathInTrash);
  QString recorded = originalPath;
  // For the top "/mnt/disk", "/mnt/disk/docs/a.txt" is recorded as "docs/a.txt". The extra 1 skips
  // the slash after the top, which a top of "/" already includes. An original path outside the
  // volume stays absolute.
  if (const auto top = volumeTop(*trashOf(pathInTrash)); top && paths::isStrictlyBelow(originalPath, *top))
    recorded = originalPath.mid(top->size() + (top->endsWith(u'/') ? 0 : 1));
  // Slashes stay readable while other special characters, line breaks among them, are
  // percent-encoded, so a name cannot break the line format. The date is local time, cut to its 19
  // characters up to the seconds.
  const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(recorded, "/") +
                          "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toUtf8() +
                          "\n";
  auto written = writeExclusively(*info, text);
  if (!written && written.error().is(FileErrorCode::fileWriteFileExists)) return {};
  return written;
}

FileResult<void> removeInfo(const QString& pathInTrash) {
  const auto info = infoFile(pathInTrash);
  if (!info) return {};
  auto removed = FileManager::defaultManager().removeItem(*info);
  if (!removed && removed.error().isNoSuchFile()) return {};
  return removed;
}

}  // namespace nv::platform::trash
