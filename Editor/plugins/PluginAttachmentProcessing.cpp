// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginAttachmentProcessing.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/workspace/ImagePreviewCodec.h"
#include "Platform/runtime/CancellationError.h"

namespace nv::PluginAttachmentProcessing {

namespace {

// Decodes image bytes under byte and pixel limits and encodes images as JPEG or PNG. The overloads
// of compress and crop that take bytes decode them first and go on to the QImage overloads, which
// end in encodeAttachmentImage. Decoding reads the header before the pixels, so a wrong type,
// several frames or too large a size is refused early. The stop token is polled between steps,
// which means that a decode or encode already running is finished before a stop takes effect.
constexpr qint64 maximumPixels = 16777216;

[[noreturn]] void failImageFormat() {
  pluginkit::fail(plugincode::imageFormat, QStringLiteral("Use a supported, readable single-frame image."));
}

[[noreturn]] void failImageLimit() {
  pluginkit::fail(plugincode::imageLimit, QStringLiteral("The image exceeds its byte or pixel limit."));
}

void throwIfAttachmentWorkStopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw CancellationError();
}

// The table is built on the first call and only read afterwards. Its keys are lower case, so a
// caller has to lower-case the extension before looking it up.
const QHash<QString, ImageType>& imageTypesByExtension() {
  static const QHash<QString, ImageType> table = {
      {QStringLiteral("jpg"), ImageType::jpeg},  {QStringLiteral("jpeg"), ImageType::jpeg},
      {QStringLiteral("png"), ImageType::png},   {QStringLiteral("gif"), ImageType::gif},
      {QStringLiteral("tif"), ImageType::tiff},  {QStringLiteral("tiff"), ImageType::tiff},
      {QStringLiteral("heic"), ImageType::heic}, {QStringLiteral("heif"), ImageType::heif},
      {QStringLiteral("webp"), ImageType::webp}, {QStringLiteral("bmp"), ImageType::bmp},
  };
  return table;
}

// The accepted type of a format the codec detected from the content.
std::optional<ImageType> detectedImageType(const QByteArray& format) {
  if (format == "jpeg" || format == "jpg") return ImageType::jpeg;
  if (format == "png") return ImageType::png;
  if (format == "gif") return ImageType::gif;
  if (format == "tiff" || format == "tif") return ImageType::tiff;
  if (format == "heic") return ImageType::heic;
  if (format == "heif") return ImageType::heif;
  if (format == "webp") return ImageType::webp;
  if (format == "bmp") return ImageType::bmp;
  return std::nullopt;
}

// width × height ≤ 16777216, without a product that could overflow.
bool withinPixelLimit(qint64 width, qint64 height) {
  if (width < 1 || height < 1) return false;
  // Rounding down keeps the test exact: for a width of 5000 the quotient is 3355, so a height of
  // 3355 passes and 3356 fails. A width above the limit gives 0, which no height of at least 1 can
  // meet.
  const qint64 quotient = width > maximumPixels ? 0 : maximumPixels / width;
  return height <= quotient;
}

}  // namespace

ImageType attachmentImageType(const QString& path) {
  // Only the part after the last dot counts, so "a.b.PNG" is looked up as "png". A name without a
  // dot has an empty suffix and fails below. The file itself is not opened.
  const auto found = imageTypesByExtension().constFind(QFileInfo(path).suffix().toLower());
  if (found == imageTypesByExtension().constEnd()) failImageFormat();
  return *found;
}

QImage decodeAttachmentImage(const QByteArray& bytes, std::optional<ImageType> expected, std::stop_token stop) {
  throwIfAttachmentWorkStopped(stop);
  if (bytes.size() > maximumInputBytes) failImageLimit();
  const std::optional<imagecodec::BytesHeader> header = imagecodec::readHeader(bytes);
  if (!header) failImageFormat();
  const std::optional<ImageType> detected = detectedImageType(header->format);
  if (!detected || header->frames != 1 || !header->size) failImageFormat();
  // The exception works one way: an expected HEIF takes detected HEIC, but an expected HEIC
  // refuses detected HEIF. Without an expected type, any type that detectedImageType knows will
  // pass.
  if (expected && *expected != *detected && !(*expected == ImageType::heif && *detected == ImageType::heic)) {
    failImageFormat();
  }
  if (!withinPixelLimit(header->size->width, header->size->height)) failImageLimit();

  imagecodec::Decoded decoded = imagecodec::decode(bytes);
  // A reader may hand back what it made of a cut-off stream.
  if (decoded.image.isNull() || !decoded.complete) failImageFormat();
  // The first pixel check trusted the size in the header; this one measures the image that was
  // really decoded.
  if (!withinPixelLimit(decoded.image.width(), decoded.image.height())) failImageLimit();
  throwIfAttachmentWorkStopped(stop);
  return std::move(decoded.image);
}

QByteArray encodeAttachmentImage(const QImage& image, ImageType type, std::optional<double> quality,
                                 std::stop_token stop) {
  throwIfAttachmentWorkStopped(stop);
  const auto failEncode = [] {
    pluginkit::fail(plugincode::imageEncode, QStringLiteral("The transformed image could not be encoded."));
  };
  if (image.isNull() || (type != ImageType::jpeg && type != ImageType::png)) failEncode();
  const bool jpeg = type == ImageType::jpeg;
  // RGB32 holds no alpha, as JPEG needs, while the premultiplied format keeps it for PNG. The
  // canvas is null when its memory cannot be had, hence the test after it.
  QImage canvas(image.size(), jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) failEncode();
  // JPEG has no transparency: what was transparent becomes white.
  canvas.fill(jpeg ? QColor(Qt::white) : QColor(Qt::transparent));
  {
    // The block ends the painter before the writer reads the canvas.
    QPainter painter(&canvas);
    // Source mode copies colour and alpha as they are. JPEG keeps the default mode, which blends
    // with the white below, so half-transparent black becomes a middle grey.
    if (!jpeg) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
  // Rounding matters because 0.29 * 100 is slightly below 29 in a double, and a plain cast would
  // give 28. With no quality given, the writer keeps its own default.
  if (quality) writer.setQuality(int(std::lround(*quality * 100)));
  if (!writer.write(canvas)) failEncode();
  throwIfAttachmentWorkStopped(stop);
  // The encoded size is known only after writing, so the whole result is in memory before it can
  // be refused.
  if (bytes.size() > maximumOutputBytes) failImageLimit();
  return bytes;
}

QByteArray compress(const QImage& image, double quality, std::stop_token stop) {
  // Written so that NaN fails too.
  if (!(quality >= 0 && quality <= 1)) {
    pluginkit::fail(plugincode::imageQuality, QStringLiteral("JPEG quality must be between zero and one."));
  }
  return encodeAttachmentImage(image, ImageType::jpeg, quality, stop);
}

QByteArray compress(const QByteArray& bytes, double quality, std::stop_token stop) {
  // The QImage overload tests this again; testing here as well refuses a bad quality before the
  // cost of decoding.
  if (!(quality >= 0 && quality <= 1)) {
    pluginkit::fail(plugincode::imageQuality, QStringLiteral("JPEG quality must be between zero and one."));
  }
  return compress(decodeAttachmentImage(bytes, std::nullopt, stop), quality, stop);
}

QByteArray crop(const QImage& image, qint64 x, qint64 y, qint64 width, qint64 height, std::stop_token stop) {
  // With an image 100 pixels wide and x at 60, a width of 40 passes and 41 fails. A null image
  // measures 0 by 0, so every crop of it is refused.
  const qint64 imageWidth = image.width();
  const qint64 imageHeight = image.height();
  // Subtractions from the image's own size, so no sum can overflow.
  if (!(height > 0 && width > 0 && x >= 0 && y >= 0 && x <= imageWidth && y <= imageHeight && imageWidth - x >= width &&
        imageHeight - y >= height)) {
    pluginkit::fail(plugincode::imageCrop, QStringLiteral("The crop must be inside the image."));
  }
  // The casts lose nothing: the test above holds all four values between 0 and the image's own
  // size, which is an int.
  const QImage cut = image.copy(int(x), int(y), int(width), int(height));
  if (cut.isNull()) pluginkit::fail(plugincode::imageCrop, QStringLiteral("The crop must be inside the image."));
  return encodeAttachmentImage(cut, ImageType::png, std::nullopt, stop);
}

QByteArray crop(const QByteArray& bytes, qint64 x, qint64 y, qint64 width, qint64 height, std::stop_token stop) {
  // The rectangle is tested after decoding, because its bounds depend on the decoded image's size.
  return crop(decodeAttachmentImage(bytes, std::nullopt, stop), x, y, width, height, stop);
}

}  // namespace nv::PluginAttachmentProcessing
