// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a clipboard may hold an image the editor could paste, and that
// image as a file or as PNG data. Files are told by their name's extension alone
// (never opened); data goes to the image decoders only when its MIME type is
// an image type and it is at most maxImageDataSize bytes, under Qt's image
// allocation limit. No state; main thread only.
#include <QByteArray>
#include <QUrl>
#include <optional>

class QImage;
class QMimeData;

namespace nv::PasteboardImageReader {

inline constexpr qint64 maxImageDataSize = 64 * 1024 * 1024;

// An image file is named, or the clipboard has a type of image data (which
// may still fail to decode, or be too large): told from its types alone.
bool canPasteImage(const QMimeData& data);
// The first local file URL whose extension's MIME type is an image type.
std::optional<QUrl> imageFileURL(const QMimeData& data);
// In order: PNG data unchanged; TIFF data as PNG; the data's own image as
// PNG; any other image type that decodes, as PNG.
std::optional<QByteArray> imageData(const QMimeData& data);
// `image` encoded as PNG; nothing for a null image.
std::optional<QByteArray> pngData(const QImage& image);

}  // namespace nv::PasteboardImageReader
