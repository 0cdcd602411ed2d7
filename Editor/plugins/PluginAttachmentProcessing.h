#pragma once
// The image service behind the plugin host requests: the table of image
// types by extension, a decoder of untrusted bytes bounded before any pixel
// is made, and the JPEG and PNG encoders of `compress` and `crop`. Every
// failure is a PluginKitError with an empty path; a stop request surfaces as
// CancellationError.
//
// Stand-ins on Linux: the type is told from the content by Qt's image
// readers, and HEIC from HEIF by the ISO file's main brand through libheif
// ("heic", "heix", "heim", "heis" are HEIC; "mif1" is HEIF), which also
// decodes both.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <stop_token>

namespace nv::PluginAttachmentProcessing {

inline constexpr qint64 maximumInputBytes = 16777216;
inline constexpr qint64 maximumOutputBytes = 16777216;

enum class ImageType { jpeg, png, gif, tiff, heic, heif, webp, bmp };

// The type a path's extension names, compared lower-cased; "image-format"
// for any other extension.
ImageType attachmentImageType(const QString& path);

// One complete, single-frame image of an accepted type, upright, within
// 16777216 pixels; of `expected` when given (an expected HEIF takes HEIC too).
QImage decodeAttachmentImage(const QByteArray& bytes, std::optional<ImageType> expected, std::stop_token stop = {});

// `image` as JPEG (drawn on opaque white) or PNG (premultiplied alpha kept),
// within 16777216 bytes. Only JPEG and PNG are encoded.
QByteArray encodeAttachmentImage(const QImage& image, ImageType type, std::optional<double> quality,
                                 std::stop_token stop = {});

// JPEG at `quality` (0 to 1, both included).
QByteArray compress(const QImage& image, double quality, std::stop_token stop = {});
QByteArray compress(const QByteArray& bytes, double quality, std::stop_token stop = {});

// The rectangle, in pixels of the upright image from its top-left corner,
// as PNG; never scaled.
QByteArray crop(const QImage& image, qint64 x, qint64 y, qint64 width, qint64 height, std::stop_token stop = {});
QByteArray crop(const QByteArray& bytes, qint64 x, qint64 y, qint64 width, qint64 height, std::stop_token stop = {});

}  // namespace nv::PluginAttachmentProcessing
