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

}  // namespace nv::imagecodec
