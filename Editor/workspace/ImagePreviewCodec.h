// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The image codecs behind the preview decoder: Qt's image readers (PNG,
// JPEG, GIF, BMP, TIFF, WebP and the other raster plugins) and libheif for
// HEIC. They tell a file's type and pixel size from its header, and make an
// upright bitmap no longer than asked on its longer side, saying whether the
// whole file was decoded.
#include <QImage>
#include <QString>
#include <optional>

namespace nv::imagecodec {

struct Header {
  qint64 width = 0;
  qint64 height = 0;
};

// Nothing when the file cannot be opened, its type cannot be told or is not
// a raster image, or its header gives no size.
std::optional<Header> readHeader(const QString& path);

struct Decoded {
  QImage image;           // null when nothing could be made
  bool complete = false;  // every byte of the picture was there and decoded
};

// Upright (the orientation tag applied) and scaled down, keeping the aspect
// ratio, so the longer side is at most `maxSide`.
Decoded decode(const QString& path, int maxSide);

// The byte forms, for images held in memory.
struct BytesHeader {
  // Qt's format name ("jpeg", "png", "gif", "tiff", "webp", "bmp", …), or
  // "heic" or "heif" by the ISO file's main brand.
  QByteArray format;
  int frames = 0;              // top-level images, pages or animation frames
  std::optional<Header> size;  // as the header writes it, 0 included
};
// Nothing when the type cannot be told or is not a raster image.
std::optional<BytesHeader> readHeader(const QByteArray& bytes);
// The first image at full size, upright.
Decoded decode(const QByteArray& bytes);
// How many decodes on this thread went as far as making pixels.
int pixelDecodeCount();

}  // namespace nv::imagecodec
