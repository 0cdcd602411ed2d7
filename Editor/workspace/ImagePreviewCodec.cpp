// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/ImagePreviewCodec.h"

#include <libheif/heif.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <climits>
#include <memory>

namespace nv::imagecodec {

namespace {

// Reads image sizes and pixels through libheif or Qt's image readers, chosen by the first bytes
// and not by the file name. The header functions make no pixels; the decoding ones end in
// decodeHeif or decodeBytes, which also scale the result and tell whether it is complete. The path
// forms give libheif only what it says it supports, while the byte forms also give it files it is
// unsure of. Vector formats are refused on every path through Qt. The bytes of a HEIF file have to
// stay alive as long as its context, since libheif reads them in place.
constexpr qint64 headBytes = 64;

bool isHeif(const QByteArray& head) {
  return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size())) ==
         heif_filetype_yes_supported;
}

// Any ISO image file libheif may read, a "mif1" HEIF included, which it
// answers only "maybe" for.
bool isIsoImage(const QByteArray& head) {
  return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size())) != heif_filetype_no;
}

// The PNG header's size as written, so that a width of 0 is told as such.
std::optional<Header> pngHeader(const QByteArray& head) {
  // After the 8-byte signature come the chunk's length at 8 and its type at 12, then width and
  // height as big-endian 32-bit numbers at 16 and 20, hence the 24 bytes needed.
  if (!head.startsWith("\x89PNG\r\n\x1a\n") || head.size() < 24 || head.mid(12, 4) != "IHDR") return std::nullopt;
  return Header{qFromBigEndian<quint32>(head.constData() + 16), qFromBigEndian<quint32>(head.constData() + 20)};
}

bool isVector(const QByteArray& format) { return format == "svg" || format == "svgz" || format == "pdf"; }

// Qt's readers give back what they made of a cut-off file with a warning
// only; the end of the bytes tells whether the file was whole.
bool endsWhole(const QByteArray& format, const QByteArray& bytes) {
  // A marker that is not found counts as -1, so a file with neither compares -1 with -1 and is not
  // whole.
  if (format == "jpeg" || format == "jpg") {
    // The end-of-image marker after the last start of scan (an embedded
    // thumbnail ends with one of its own, before the picture's scans).
    return bytes.lastIndexOf("\xFF\xD9") > bytes.lastIndexOf("\xFF\xDA");
  }
  // The closing IEND chunk carries no data, so its checksum is the same four bytes in each PNG.
  // Bytes that follow the chunk do not matter.
  if (format == "png") return bytes.contains(QByteArray("IEND\xAE\x42\x60\x82", 8));
  if (format == "gif") return bytes.endsWith(';');
  return true;
}

QImage scaledToFit(const QImage& image, int maxSide) {
  if (image.width() <= maxSide && image.height() <= maxSide) return image;
  // The inner call works out the size: 4000 × 2 with a limit of 512 gives 512 × 0, which
  // expandedTo raises to 512 × 1. The outer call can then ignore the ratio, as the size already
  // keeps it.
  return image.scaled(image.size().scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One deleter for the three libheif types; the overload picks the release function that belongs to
// the pointer.
struct HeifDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
  void operator()(heif_image* i) const { heif_image_release(i); }
};
using HeifContext = std::unique_ptr<heif_context, HeifDeleter>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifDeleter>;
using HeifImage = std::unique_ptr<heif_image, HeifDeleter>;

// The primary image of a HEIF file read into `bytes`, which must outlive it.
HeifHandle heifPrimary(HeifContext& context, const QByteArray& bytes) {
  // The context belongs to the caller, so it lives on beside the returned handle, and is still
  // freed there when a later step fails.
  context.reset(heif_context_alloc());
  if (!context) return nullptr;
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
          .code != heif_error_Ok) {
    return nullptr;
  }
  heif_image_handle* handle = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok) return nullptr;
  return HeifHandle(handle);
}

// Held per thread, so it needs no lock and decodes on other threads do not disturb the count.
thread_local int pixelDecodes = 0;

Decoded decodeHeif(const QByteArray& bytes, int maxSide) {
  ++pixelDecodes;
  HeifContext context;
  HeifHandle handle = heifPrimary(context, bytes);
  if (!handle) return {};
  heif_image* raw = nullptr;
  // libheif applies the rotation and mirroring the file asks for.
  if (heif_decode_image(handle.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
      heif_error_Ok) {
    return {};
  }
  HeifImage image(raw);
  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (!pixels || width < 1 || height < 1) return {};
  // The view owns nothing: it points into the plane held by `image`, and takes libheif's stride
  // because rows may be padded beyond width × 4 bytes.
  const QImage view(pixels, width, height, stride, QImage::Format_RGBA8888);
  QImage result = scaledToFit(view, maxSide);
  // A picture that needed no scaling comes back still sharing the view's pixels, which are freed
  // with `image` on return, so it is copied. A scaled one has memory of its own.
  if (result.constBits() == view.constBits()) result = view.copy();
  return {result, true};
}

Decoded decodeBytes(QByteArray bytes, int maxSide) {
  if (isHeif(bytes.left(headBytes))) return decodeHeif(bytes, maxSide);

  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const QByteArray format = reader.format();
  if (format.isEmpty() || isVector(format)) return {};
  const QSize size = reader.size();
  // This is the size before the orientation is applied, but a square limit holds either way round:
  // 4000 × 3000 with a limit of 512 becomes 512 × 384, or 384 × 512 once turned.
  if (size.isValid() && (size.width() > maxSide || size.height() > maxSide)) {
    reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  }
  ++pixelDecodes;
  QImage image = reader.read();
  if (image.isNull()) return {};
  // Scales again for a picture whose reader gave no size beforehand; one already within the limit
  // passes through unchanged.
  return {scaledToFit(image, maxSide), endsWhole(format, bytes)};
}

}  // namespace

std::optional<Header> readHeader(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Peeking leaves the position at the start, so readAll or Qt's reader below still gets the whole
  // file.
  const QByteArray head = file.peek(headBytes);
  if (isHeif(head)) {
    const QByteArray bytes = file.readAll();
    HeifContext context;
    HeifHandle handle = heifPrimary(context, bytes);
    if (!handle) return std::nullopt;
    return Header{heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())};
  }
  if (std::optional<Header> png = pngHeader(head)) return png;
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  const QSize size = reader.size();
  if (format.isEmpty() || isVector(format) || !size.isValid()) return std::nullopt;
  return Header{size.width(), size.height()};
}

Decoded decode(const QString& path, int maxSide) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  // A read that fails partway leaves a shortened array, which must not be decoded as if it were
  // the file.
  if (file.error() != QFileDevice::NoError) return {};
  return decodeBytes(bytes, maxSide);
}

std::optional<BytesHeader> readHeader(const QByteArray& bytes) {
  const QByteArray head = bytes.left(headBytes);
  if (isIsoImage(head)) {
    BytesHeader header;
    const heif_brand brand = heif_main_brand(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    // The name comes from the main brand alone; an ISO image of another brand, such as AVIF, gives
    // nothing.
    if (brand == heif_heic || brand == heif_heix || brand == heif_heim || brand == heif_heis) {
      header.format = "heic";
    } else if (brand == heif_mif1) {
      header.format = "heif";
    } else {
      return std::nullopt;
    }
    HeifContext context;
    HeifHandle handle = heifPrimary(context, bytes);
    if (!handle) return std::nullopt;
    header.frames = heif_context_get_number_of_top_level_images(context.get());
    header.size = Header{heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())};
    return header;
  }
  // QBuffer wants a pointer to a non-const array; the copy shares its data with `bytes` until one
  // of them is written to.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  BytesHeader header;
  header.format = reader.format();
  if (header.format.isEmpty() || isVector(header.format)) return std::nullopt;
  header.frames = reader.imageCount();
  // The numbers written in a PNG win over the reader's. An image without a known size still gets a
  // header, with `size` left empty, where the path form gives nothing.
  if (std::optional<Header> png = pngHeader(head)) {
    header.size = png;
  } else if (const QSize size = reader.size(); size.isValid()) {
    header.size = Header{size.width(), size.height()};
  }
  return header;
}

Decoded decode(const QByteArray& bytes) {
  // Uses the wider test, so a file libheif answers only "maybe" for is decoded by it too;
  // decodeBytes would pass that file to Qt. INT_MAX as the limit means no scaling.
  if (isIsoImage(bytes.left(headBytes))) return decodeHeif(bytes, INT_MAX);
  return decodeBytes(bytes, INT_MAX);
}

int pixelDecodeCount() { return pixelDecodes; }

}  // namespace nv::imagecodec
