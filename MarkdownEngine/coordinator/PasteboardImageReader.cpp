// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/PasteboardImageReader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <algorithm>

#include "Platform/files/Paths.h"
#include "Platform/pasteboard/FileTypes.h"
#include "Platform/pasteboard/FileURLs.h"

namespace nv::PasteboardImageReader {

namespace {

const QString& pngType() {
  static const QString type = QStringLiteral("image/png");
  return type;
}

const QString& tiffType() {
  static const QString type = QStringLiteral("image/tiff");
  return type;
}

// The flavour's data when present, not empty and not too large to decode.
std::optional<QByteArray> boundedFlavour(const QMimeData& data, const QString& type) {
  if (!data.hasFormat(type)) return std::nullopt;
  QByteArray bytes = data.data(type);
  if (bytes.isEmpty() || bytes.size() > maxImageDataSize) return std::nullopt;
  return bytes;
}

// Decodes under QImageReader's allocation limit; `format` empty: told from the content.
std::optional<QByteArray> pngFromEncoded(const QByteArray& bytes, const QByteArray& format) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(format.isEmpty());
  return pngData(reader.read());
}

// Whether no image flavour is too large; Qt decodes one of them for the data's own image.
bool imageFlavoursAreBounded(const QMimeData& data) {
  const QStringList formats = data.formats();
  return std::none_of(formats.begin(), formats.end(), [&data](const QString& type) {
    return platform::filetypes::isImageMimeType(type) && data.data(type).size() > maxImageDataSize;
  });
}

}  // namespace

bool canPasteImage(const QMimeData& data) {
  // Asked as the menus are checked: one look at the clipboard's types, whose
  // data is neither fetched nor decoded. Qt's own image type stands for any
  // type its image readers take.
  const QStringList formats = data.formats();
  const bool hasImageType = std::any_of(formats.begin(), formats.end(), [](const QString& type) {
    return platform::filetypes::isImageMimeType(type) || type == QLatin1String("application/x-qt-image");
  });
  return hasImageType || (formats.contains(QLatin1String("text/uri-list")) && imageFileURL(data));
}

std::optional<QUrl> imageFileURL(const QMimeData& data) {
  for (const QString& path : platform::localFileURLs(data)) {
    const std::optional<QString> type = platform::filetypes::mimeTypeForExtension(platform::paths::pathExtension(path));
    if (type && platform::filetypes::isImageMimeType(*type)) return QUrl::fromLocalFile(path);
  }
  return std::nullopt;
}

std::optional<QByteArray> imageData(const QMimeData& data) {
  if (std::optional<QByteArray> png = boundedFlavour(data, pngType())) return png;
  if (std::optional<QByteArray> tiff = boundedFlavour(data, tiffType())) {
    if (std::optional<QByteArray> converted = pngFromEncoded(*tiff, QByteArrayLiteral("tiff"))) return converted;
  }
  if (data.hasImage() && imageFlavoursAreBounded(data)) {
    if (std::optional<QByteArray> png = pngData(qvariant_cast<QImage>(data.imageData()))) return png;
  }
  for (const QString& type : data.formats()) {
    if (type == pngType() || type == tiffType() || !platform::filetypes::isImageMimeType(type)) continue;
    const std::optional<QByteArray> bytes = boundedFlavour(data, type);
    if (!bytes) continue;
    if (std::optional<QByteArray> png = pngFromEncoded(*bytes, {})) return png;
  }
  return std::nullopt;
}

std::optional<QByteArray> pngData(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG") || bytes.isEmpty()) return std::nullopt;
  return bytes;
}

}  // namespace nv::PasteboardImageReader
