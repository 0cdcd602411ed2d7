// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/pasteboard/FileTypes.h"

#include <QMimeDatabase>

namespace nv::platform::filetypes {

// Asks the MIME database about a made-up name, so "png" is looked up as "file.png" and no real
// file is opened. The image test compares only the type's prefix.
std::optional<QString> mimeTypeForExtension(const QString& extension) {
  if (extension.isEmpty()) return std::nullopt;
  const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
  if (types.isEmpty() || !types.first().isValid()) return std::nullopt;
  return types.first().name();
}

bool isImageMimeType(const QString& mimeType) { return mimeType.startsWith(QLatin1String("image/")); }

}  // namespace nv::platform::filetypes
