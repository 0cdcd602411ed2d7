// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/ThemeLibrary.h"

#include <QDir>
#include <cerrno>

#include "Platform/files/FileWriting.h"
#include "Platform/script/Resources.h"

namespace nv::ThemeLibrary {

namespace {

// A failed read as the desktop's file errors name it: a missing file or a
// denied one by its file code, anything else by its errno.
platform::FileError readError(const platform::FileError& error) {
  using platform::FileError;
  using platform::FileErrorCode;
  if (error.isNoSuchFile()) return FileError::file(FileErrorCode::fileReadNoSuchFile, error.path);
  if (error.isPosix(EACCES) || error.isPosix(EPERM))
    return FileError::file(FileErrorCode::fileReadNoPermission, error.path);
  return error;
}

ThemeEntry entry(const QString& id, const QUrl& folder) {
  const QString file = id + QStringLiteral(".json");
  if (!folder.isLocalFile()) {
    // Only local folders are read; a relative path must not reach the
    // working folder.
    QUrl url = folder;
    url.setPath(QDir::cleanPath(folder.path() + u'/' + file));
    using platform::FileErrorCode;
    return ThemeEntry(id, url, platform::FileError::file(FileErrorCode::fileReadUnknown, file).localizedDescription());
  }
  const QString path = QDir(folder.toLocalFile()).filePath(file);
  const QUrl url = QUrl::fromLocalFile(path);
  const auto bytes = platform::readWholeFile(path, /*followLinks=*/true);
  if (!bytes) return ThemeEntry(id, url, readError(bytes.error()).localizedDescription());
  auto theme = ThemeFile::parse(bytes.value());
  if (!theme) return ThemeEntry(id, url, theme.error().errorDescription());
  return ThemeEntry(id, url, std::move(theme).value());
}

}  // namespace

const QStringList& builtInOrder() {
  static const QStringList order{QStringLiteral("kinari"), QStringLiteral("sumi")};
  return order;
}

QString defaultID() { return QStringLiteral("kinari"); }

std::optional<QUrl> builtInFolder() {
  const std::optional<QString> folder = platform::Resources::folder(QStringLiteral("Editor/BuiltIn"));
  if (!folder) return std::nullopt;
  return QUrl::fromLocalFile(*folder);
}

QList<ThemeEntry> load(const std::optional<QUrl>& folder) {
  QList<ThemeEntry> entries;
  if (!folder) return entries;
  for (const QString& id : builtInOrder()) entries.append(entry(id, *folder));
  return entries;
}

}  // namespace nv::ThemeLibrary
