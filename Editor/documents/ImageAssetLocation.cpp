// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/ImageAssetLocation.h"

#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"

namespace nv {

namespace {

// Turns a location and a document path into one folder path. The two subfolder kinds check the
// name before joining it, the shared kind asks the file system whether its folder is really there,
// and the remaining kind takes the document's own folder unchecked. Bad names and bad folder URLs
// share one error, which carries no path.
platform::FileError invalidName() {
  return platform::FileError::file(platform::FileErrorCode::fileWriteInvalidFileName, {});
}

bool isValidFolderName(const QString& name) {
  if (name.trimmed().isEmpty()) return false;
  if (name == u"." || name == u"..") return false;
  if (name.contains(u'/') || name.contains(u':')) return false;
  // Walks code points, not UTF-16 units, so a format character such as U+E0001 is judged whole
  // rather than as two surrogates.
  for (const char32_t c : name.toUcs4()) {
    const auto category = QChar::category(c);
    if (category == QChar::Other_Control || category == QChar::Other_Format) return false;
  }
  return true;
}

platform::FileResult<QString> subfolder(const QString& documentPath, const QString& name) {
  if (!isValidFolderName(name)) return invalidName();
  const QString folder = platform::paths::deletingLastComponent(documentPath);
  // A document in the root gives "/name"; the general form would give "//name".
  return folder == u"/" ? u'/' + name : folder + u'/' + name;
}

}  // namespace

platform::FileResult<QString> ImageAssetLocation::directory(const QString& documentPath) const {
  switch (kind) {
    case Kind::namedSubfolder:
      return subfolder(documentPath, name);
    case Kind::sharedFolder: {
      if (!folder.isLocalFile()) return invalidName();
      const QString path = folder.toLocalFile();
      if (!path.startsWith(u'/')) return invalidName();
      const auto attributes = platform::FileManager::defaultManager().attributes(path, true);
      if (!attributes) return attributes.error();
      if (!attributes.value().isDirectory()) return invalidName();
      return platform::paths::standardized(path);
    }
    case Kind::besideDocument:
      return platform::paths::deletingLastComponent(documentPath);
    case Kind::documentSubfolder:
      // "/notes/Trip.md" gives "/notes/Trip". The derived name passes the same check as a typed
      // one, so a document named "a:b.md" is refused.
      return subfolder(documentPath, platform::paths::deletingExtension(platform::paths::lastComponent(documentPath)));
  }
  return invalidName();
}

}  // namespace nv
