// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/pasteboard/CopiedImages.h"

#include <QFileInfo>
#include <QUrl>

#include "Platform/pasteboard/FileReading.h"
#include "Platform/pasteboard/FileTypes.h"

namespace nv {

// Ties each reference to a canonical path and the bytes to that path, so data() answers for paths
// that fileURL() has returned. The checks on type and size come before the read, and the two
// tables and the total change only once the read has succeeded, so a refused file uses up none of
// the limit.
std::optional<QString> CopiedImages::fileURL(const QString& reference) {
  if (auto it = files_.constFind(reference); it != files_.cend()) return *it;
  if (!provider_) return std::nullopt;
  const std::optional<QString> given = provider_->fileURL(EmbeddedImageRequest{reference, std::nullopt, std::nullopt});
  if (!given || given->isEmpty()) return std::nullopt;
  // The file itself, symbolic links resolved.
  const QString path = QFileInfo(*given).canonicalFilePath();
  if (path.isEmpty()) return std::nullopt;

  // The type comes from the resolved path, so a link is judged by the extension of its target.
  const std::optional<QString> type = platform::filetypes::mimeTypeForExtension(QFileInfo(path).suffix());
  if (!type || !platform::filetypes::isImageMimeType(*type)) return std::nullopt;

  const std::optional<qint64> size = platform::filereading::regularFileSize(path);
  if (!size || *size > kMaxImageBytes || total_ + *size > kMaxTotalBytes) return std::nullopt;
  std::optional<QByteArray> content = platform::filereading::readAtMost(path, *size);
  if (!content) return std::nullopt;

  total_ += *size;
  files_.insert(reference, path);
  bytes_.insert(path, std::move(*content));
  return path;
}

std::optional<QByteArray> CopiedImages::data(const QString& path) const {
  if (auto it = bytes_.constFind(path); it != bytes_.cend()) return *it;
  return std::nullopt;
}

QString fileURLString(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

}  // namespace nv
