// SPDX-License-Identifier: GPL-3.0-or-later
// Images from the clipboard or a drop.
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QMimeData>
#include <QStringList>

#include "Editor/documents/ImageAssets.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "Platform/files/Paths.h"
#include "Platform/pasteboard/FileURLs.h"

namespace nv::ImageAssets {

namespace {

// Decides whether clipboard or drop data counts as images and turns it into Markdown. `embed` asks
// `pasteIsImage` first, so data refused there writes nothing. Image files come before raw image
// data: each goes through `embedFile`, and only when there are none is the data stored through
// `embedImageData`, with TIFF converted to PNG on the way.
QString pngType() { return QStringLiteral("image/png"); }
QString tiffType() { return QStringLiteral("image/tiff"); }

bool isImageFile(const QString& path) {
  return imageExtensions().contains(platform::paths::pathExtension(path).toLower());
}

bool hasRichText(const QMimeData& mime) {
  if (mime.hasFormat(pasteboardformats::html())) return true;
  for (const QString& type : pasteboardformats::richText()) {
    if (mime.hasFormat(type)) return true;
  }
  return false;
}

bool containsLineBreak(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The range covers line feed, vertical tab, form feed and carriage return; the others are next
    // line, line separator and paragraph separator.
    if ((u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029) return true;
  }
  return false;
}

std::optional<QByteArray> pngFromTiff(const QByteArray& tiff) {
  const QImage image = QImage::fromData(tiff, "TIFF");
  // Data that Qt cannot read as TIFF, also for want of its image plugin, ends here, and `embed`
  // then answers nothing rather than an error.
  if (image.isNull()) return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
  return png;
}

}  // namespace

bool pasteIsImage(const QMimeData& mime) {
  for (const QString& path : platform::localFileURLs(mime)) {
    if (isImageFile(path)) return true;
  }
  if (!mime.hasFormat(pngType()) && !mime.hasFormat(tiffType())) return false;
  if (hasRichText(mime)) return false;
  if (!mime.hasFormat(pasteboardformats::plainText())) return true;
  const QString text = mime.text().trimmed();
  if (text.isEmpty()) return true;
  if (containsLineBreak(text)) return false;
  // A lone word such as "cat" has no scheme, so the text wins over the picture beside it.
  return parsesAsURLWithScheme(text);
}

platform::FileResult<std::optional<QString>> embed(const QMimeData& mime, const QString& documentPath,
                                                   const ImageAssetLocation& location, const QDateTime& now) {
  using Answer = std::optional<QString>;
  if (!pasteIsImage(mime)) return Answer();
  QStringList texts;
  for (const QString& path : platform::localFileURLs(mime)) {
    if (!isImageFile(path)) continue;
    auto text = embedFile(path, documentPath, location);
    // The first failure ends the call with its error, and the Markdown gathered so far is dropped.
    if (!text) return text.error();
    texts.append(text.value());
  }
  if (!texts.isEmpty()) return Answer(texts.join(QStringLiteral("\n\n")));

  std::optional<QByteArray> png;
  // PNG wins when both formats are present, and its bytes are stored as they came, without
  // decoding.
  if (mime.hasFormat(pngType())) {
    png = mime.data(pngType());
  } else if (mime.hasFormat(tiffType())) {
    png = pngFromTiff(mime.data(tiffType()));
  }
  if (!png) return Answer();
  auto text = embedImageData(*png, QStringLiteral("png"), documentPath, location, now);
  if (!text) return text.error();
  return Answer(text.value());
}

}  // namespace nv::ImageAssets
