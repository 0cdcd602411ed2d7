// SPDX-License-Identifier: GPL-3.0-or-later
// The image service of plugin host requests: the type table, the bounded
// decoder of untrusted bytes, and the JPEG and PNG encoders of compress and crop.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Editor/plugins/PluginAttachmentProcessing.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/workspace/ImagePreviewCodec.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/HeifFiles.h"

namespace nv {
namespace {

namespace pap = PluginAttachmentProcessing;
using pap::ImageType;

// The tests feed small images, made on the spot or assembled byte by byte, to the decoder and to
// crop and compress, and compare the error code that comes back. The table tests share one
// pattern: a call goes through this helper, which gives the code of a PluginKitError, or an empty
// string when the call returned normally. Rows expecting "" are therefore the ones that must
// succeed. Other exceptions pass through, which is why cancellation is tested separately. The
// output of crop and compress is decoded again and judged by its size and pixels.
QString attachmentErrorCode(const std::function<void()>& call) {
  try {
    call();
    return {};
  } catch (const PluginKitError& error) {
    EXPECT_TRUE(error.path().isEmpty());
    return error.code();
  }
}

// A format Qt has no writer for shows up here, with the writer's message, instead of as a puzzling
// decode error later.
QByteArray attachmentImageBytes(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
  return bytes;
}

QImage filledImage(int width, int height, QColor color, QImage::Format format = QImage::Format_ARGB32) {
  QImage image(width, height, format);
  image.fill(color);
  return image;
}

// The result of loading is not checked here. Bytes that can't be read leave a null image, which
// then fails the caller's size check.
QImage decodedOutput(const QByteArray& bytes) {
  QImage image;
  image.loadFromData(bytes);
  return image;
}

// A 1×1 GIF of `frames` frames.
QByteArray gifOfFrames(int frames) {
  // The length is given because the bytes contain zeros, and without it the array would end at the
  // first one.
  QByteArray bytes("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 19);
  for (int i = 0; i < frames; ++i) {
    bytes.append("!\xf9\x04\x00\x0a\x00\x00\x00", 8);
    bytes.append(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
  }
  return bytes.append(';');
}

// An uncompressed grey TIFF of `pages` pages of 1×1 pixel.
QByteArray tiffOfPages(int pages) {
  // The file is a header followed by one block per page. Each block holds a directory, then its
  // pixel, and points to the next block.
  QByteArray bytes("II*\0", 4);
  const auto u16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
  const auto u32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  u32(8);
  constexpr int entries = 9;
  // A directory takes a 2-byte entry count, 12 bytes for each entry and a 4-byte link to the next
  // one, so 2 + 108 + 4 = 114 bytes.
  const int ifdSize = 2 + entries * 12 + 4;
  for (int page = 0; page < pages; ++page) {
    // Blocks follow each other every 116 bytes. Page 0 starts at 8 with its pixel at 122, and page
    // 1 starts at 124.
    const quint32 ifdStart = 8 + page * (ifdSize + 2);
    const quint32 pixel = ifdStart + ifdSize;
    u16(entries);
    // TIFF wants the tags in ascending order. Values are matched to tags by position, so both
    // tables must change together.
    const quint16 tags[entries][2] = {{256, 3}, {257, 3}, {258, 3}, {259, 3}, {262, 3},
                                      {273, 4}, {277, 3}, {278, 3}, {279, 4}};
    const quint32 values[entries] = {1, 1, 8, 1, 1, pixel, 1, 1, 1};
    for (int e = 0; e < entries; ++e) {
      // Each entry is 2 + 2 + 4 + 4 = 12 bytes, the size counted in ifdSize.
      u16(tags[e][0]);
      u16(tags[e][1]);
      u32(1);
      u32(values[e]);
    }
    // The link skips the pixel and its pad byte, and 0 ends the chain. The pad byte keeps the next
    // directory at an even offset, as TIFF requires.
    u32(page + 1 < pages ? pixel + 2 : 0);
    bytes.append("\x80\x00", 2);  // the pixel, and a pad byte
  }
  return bytes;
}

// A PNG signature and header of any size, without pixel data.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
  // No pixel data follows, so an answer about the size has to come from the header alone. That
  // lets a test claim huge dimensions with only a few bytes.
  QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores numbers with the highest byte first, so they are swapped before their memory is
  // copied.
  quint32 big[2] = {qToBigEndian(width), qToBigEndian(height)};
  bytes.append(reinterpret_cast<const char*>(big), 8);
  bytes.append("\x08\x06\0\0\0", 5);
  bytes.append("\0\0\0\0", 4);
  return bytes;
}

// A JPEG with an EXIF orientation tag inserted after its start marker.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation) {
  // The text is split because "\x22" directly followed by the E of "Exif" would be read as one
  // longer hex escape. The segment length of 0x22 is 34: the 26 bytes after the marker here, plus
  // the 2 and 6 appended below.
  QByteArray exif(
      "\xFF\xE1\x00\x22"
      "Exif\0\0"
      "II*\0\x08\0\0\0"
      "\x01\0"
      "\x12\x01\x03\0\x01\0\0\0",
      28);
  exif.append(reinterpret_cast<const char*>(&orientation), 2);
  exif.append("\0\0\0\0\0\0", 6);
  // The first two bytes are the start marker, and the new segment has to come right after it.
  return jpeg.left(2) + exif + jpeg.mid(2);
}

TEST(PluginAttachmentProcessing, TypeTableAndEveryTypeDecodes) {
  const std::vector<std::pair<const char*, ImageType>> extensions = {
      {"a.jpg", ImageType::jpeg},  {"a.jpeg", ImageType::jpeg},       {"a.png", ImageType::png},
      {"a.gif", ImageType::gif},   {"a.tif", ImageType::tiff},        {"a.tiff", ImageType::tiff},
      {"a.heic", ImageType::heic}, {"a.heif", ImageType::heif},       {"a.webp", ImageType::webp},
      {"a.bmp", ImageType::bmp},   {"dir/PHOTO.JPG", ImageType::jpeg}};
  // Only the extension decides. Its case doesn't matter, and neither does a folder in front of the
  // name.
  for (const auto& [path, type] : extensions) EXPECT_EQ(pap::attachmentImageType(QString::fromLatin1(path)), type);
  // For "a.jpg.svg" the last extension counts, so the name is refused.
  for (const char* path : {"a.txt", "photo", "a.md", "a.jpg.svg"}) {
    EXPECT_EQ(attachmentErrorCode([&] { pap::attachmentImageType(QString::fromLatin1(path)); }),
              QLatin1String("image-format"))
        << path;
  }

  const QImage picture = filledImage(40, 30, QColor(20, 120, 200));
  struct Sample {
    QByteArray bytes;
    ImageType type;
    QSize size;
  };
  const std::vector<Sample> samples = {{attachmentImageBytes(picture, "jpeg"), ImageType::jpeg, QSize(40, 30)},
                                       {attachmentImageBytes(picture, "png"), ImageType::png, QSize(40, 30)},
                                       {attachmentImageBytes(picture, "tiff"), ImageType::tiff, QSize(40, 30)},
                                       {attachmentImageBytes(picture, "webp"), ImageType::webp, QSize(40, 30)},
                                       {attachmentImageBytes(picture, "bmp"), ImageType::bmp, QSize(40, 30)},
                                       {gifOfFrames(1), ImageType::gif, QSize(1, 1)},
                                       {tiffOfPages(1), ImageType::tiff, QSize(1, 1)}};
  for (const Sample& sample : samples) {
    EXPECT_EQ(pap::decodeAttachmentImage(sample.bytes, sample.type).size(), sample.size) << int(sample.type);
    // Without an expected type the decoder has to recognise the format from the bytes alone.
    EXPECT_EQ(pap::decodeAttachmentImage(sample.bytes, std::nullopt).size(), sample.size) << int(sample.type);
  }
}

TEST(PluginAttachmentProcessing, HeicAndHeifByBrand) {
  const QByteArray heic = nv::testing::heicBytes(64, 48);
  // The helper gives no bytes when the HEVC encoder is absent, so the test is skipped instead of
  // failing on the machine's setup.
  if (heic.isEmpty()) GTEST_SKIP() << "libheif has no HEVC encoder here";
  const QByteArray heif = nv::testing::heifBytes(64, 48);
  EXPECT_EQ(pap::decodeAttachmentImage(heic, ImageType::heic).size(), QSize(64, 48));
  // An expected HEIF takes HEIC; an expected HEIC takes no HEIF.
  EXPECT_EQ(pap::decodeAttachmentImage(heic, ImageType::heif).size(), QSize(64, 48));
  EXPECT_EQ(pap::decodeAttachmentImage(heif, ImageType::heif).size(), QSize(64, 48));
  EXPECT_EQ(attachmentErrorCode([&] { pap::decodeAttachmentImage(heif, ImageType::heic); }),
            QLatin1String("image-format"));
}

TEST(PluginAttachmentProcessing, DecodeEdges) {
  const QByteArray png = attachmentImageBytes(filledImage(8, 8, Qt::red), "png");
  const QByteArray jpeg = attachmentImageBytes(filledImage(64, 64, Qt::green, QImage::Format_RGB32), "jpeg");
  // Zeros after the end of the PNG bring it to the exact limit without changing the picture. One
  // more byte then tests the length check alone.
  const QByteArray paddedToLimit = png + QByteArray(pap::maximumInputBytes - png.size(), '\0');
  // One byte per pixel keeps this image at 16 MiB in memory, where a 32-bit format would need four
  // times as much.
  const QByteArray square4096 =
      attachmentImageBytes(filledImage(4096, 4096, Qt::gray, QImage::Format_Grayscale8), "png");
  struct Row {
    const char* name;
    QByteArray bytes;
    std::optional<ImageType> expected;
    const char* code;
  };
  // Damaged files must not give a partial picture. The JPEG keeps two thirds of its bytes, so its
  // header is intact and the pixel data ends early. The PNG loses only its last 12 bytes, the
  // closing chunk, and is still refused. A width of 0 counts as a size error, not a format error.
  const std::vector<Row> rows = {
      {"16777216 bytes", paddedToLimit, ImageType::png, ""},
      {"16777217 bytes", paddedToLimit + '\0', ImageType::png, "image-limit"},
      {"4096 × 4096", square4096, ImageType::png, ""},
      {"4097 × 4096 header", pngHeaderOnly(4097, 4096), ImageType::png, "image-limit"},
      {"width 0 header", pngHeaderOnly(0, 10), std::nullopt, "image-limit"},
      {"animated GIF", gifOfFrames(2), ImageType::gif, "image-format"},
      {"two-page TIFF", tiffOfPages(2), ImageType::tiff, "image-format"},
      {"PNG expected as JPEG", png, ImageType::jpeg, "image-format"},
      {"JPEG cut short", jpeg.left(jpeg.size() * 2 / 3), ImageType::jpeg, "image-format"},
      {"PNG cut short", png.left(png.size() - 12), ImageType::png, "image-format"},
      {"not an image", QByteArray("plain text, not a picture"), std::nullopt, "image-format"},
      {"empty", QByteArray(), std::nullopt, "image-format"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(attachmentErrorCode([&] { pap::decodeAttachmentImage(row.bytes, row.expected); }),
              QLatin1String(row.code))
        << row.name;
  }
  std::stop_source stop;
  // The stop is requested before the call, so the image must not be returned even though it is
  // valid.
  stop.request_stop();
  EXPECT_THROW(pap::decodeAttachmentImage(png, ImageType::png, stop.get_token()), CancellationError);
}

TEST(PluginAttachmentProcessing, HeaderOverTheLimitMakesNoPixels) {
  // The count also includes decodes made by earlier tests in the same process, so only differences
  // are compared.
  const int before = imagecodec::pixelDecodeCount();
  // 65536 × 65536 is 2^32 pixels. A product kept in 32 bits would wrap to 0 and pass as a tiny
  // image.
  EXPECT_EQ(attachmentErrorCode([&] { pap::decodeAttachmentImage(pngHeaderOnly(65536, 65536), std::nullopt); }),
            QLatin1String("image-limit"));
  EXPECT_EQ(imagecodec::pixelDecodeCount(), before);
  pap::decodeAttachmentImage(attachmentImageBytes(filledImage(4, 4, Qt::red), "png"), ImageType::png);
  // A good image raises the count by one, which shows that the unchanged count above means
  // something.
  EXPECT_EQ(imagecodec::pixelDecodeCount(), before + 1);
}

TEST(PluginAttachmentProcessing, OperationEdges) {
  const QImage image = filledImage(20, 10, Qt::blue);
  // NaN makes each comparison false, so a check for "below 0 or above 1" would let it through. The
  // quality has to be shown to lie inside the range.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    std::function<void()> call;
    const char* code;
  };
  // The image is 20 × 10, so x 16 with width 5 ends at 21 and y 6 with height 5 ends at 11, both
  // one too far. The huge width would overflow when added to x 1, so the bounds can't be checked
  // by a plain sum. A crop of bytes can be judged only once the image size is known, so unreadable
  // bytes give the format error even with an empty rectangle.
  const std::vector<Row> rows = {
      {"crop width 0", [&] { pap::crop(image, 0, 0, 0, 5); }, "image-crop"},
      {"crop height 0", [&] { pap::crop(image, 0, 0, 5, 0); }, "image-crop"},
      {"negative x", [&] { pap::crop(image, -1, 0, 5, 5); }, "image-crop"},
      {"negative y", [&] { pap::crop(image, 0, -1, 5, 5); }, "image-crop"},
      {"one past the width", [&] { pap::crop(image, 16, 0, 5, 5); }, "image-crop"},
      {"one past the height", [&] { pap::crop(image, 0, 6, 5, 5); }, "image-crop"},
      {"huge width", [&] { pap::crop(image, 1, 0, std::numeric_limits<qint64>::max(), 5); }, "image-crop"},
      {"whole image", [&] { pap::crop(image, 0, 0, 20, 10); }, ""},
      {"quality 0", [&] { pap::compress(image, 0.0); }, ""},
      {"quality 1", [&] { pap::compress(image, 1.0); }, ""},
      {"quality -0.01", [&] { pap::compress(image, -0.01); }, "image-quality"},
      {"quality 1.01", [&] { pap::compress(image, 1.01); }, "image-quality"},
      {"quality NaN", [&] { pap::compress(image, nan); }, "image-quality"},
      // The quality of bytes is checked before they are decoded.
      {"bytes with quality NaN", [&] { pap::compress(QByteArray("no image"), nan); }, "image-quality"},
      {"bytes with a good quality", [&] { pap::compress(QByteArray("no image"), 0.5); }, "image-format"},
      {"bytes cropped outside", [&] { pap::crop(QByteArray("no image"), 0, 0, 0, 0); }, "image-format"},
  };
  for (const Row& row : rows) EXPECT_EQ(attachmentErrorCode(row.call), QLatin1String(row.code)) << row.name;
}

TEST(PluginAttachmentProcessing, RotatedJpegIsCroppedAndCompressedAsDisplayed) {
  // Stored 40 × 20, red on the left and blue on the right; the tag turns it
  // a quarter clockwise, so it shows 20 × 40 with red on top.
  QImage stored(40, 20, QImage::Format_RGB32);
  stored.fill(Qt::blue);
  // The first 20 columns become red. Red has to end up on top, so the turn's direction is tested
  // along with the swapped size.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) stored.setPixel(x, y, qRgb(255, 0, 0));
  const QByteArray jpeg = withOrientation(attachmentImageBytes(stored, "jpeg"), 6);
  const QImage shown = pap::decodeAttachmentImage(jpeg, ImageType::jpeg);
  ASSERT_EQ(shown.size(), QSize(20, 40));

  // The rectangle is in the coordinates of the picture as shown, where the upper 20 rows are red.
  const QImage top = decodedOutput(pap::crop(jpeg, 0, 0, 20, 20));
  ASSERT_EQ(top.size(), QSize(20, 20));
  // JPEG changes colours a little, so the channels are compared with wide margins and at points
  // away from the red and blue border.
  EXPECT_GT(qRed(top.pixel(10, 10)), 200);
  EXPECT_LT(qBlue(top.pixel(10, 10)), 60);
  const QImage compressed = decodedOutput(pap::compress(jpeg, 0.8));
  ASSERT_EQ(compressed.size(), QSize(20, 40));
  EXPECT_GT(qRed(compressed.pixel(10, 5)), 200);
  // Row 35 exists only in the turned picture, as the stored one has 20 rows.
  EXPECT_GT(qBlue(compressed.pixel(10, 35)), 200);
}

TEST(PluginAttachmentProcessing, TransparencyWhiteInJpegKeptInPng) {
  QImage half(10, 10, QImage::Format_ARGB32);
  half.fill(Qt::transparent);
  // Columns 5 to 9 become opaque black, while columns 0 to 4 stay transparent.
  for (int y = 0; y < 10; ++y)
    for (int x = 5; x < 10; ++x) half.setPixel(x, y, qRgba(0, 0, 0, 255));
  const QByteArray png = attachmentImageBytes(half, "png");

  const QImage jpeg = decodedOutput(pap::compress(png, 1.0));
  ASSERT_EQ(jpeg.size(), QSize(10, 10));
  // Qt::transparent has black as its colour, so just dropping the alpha would make this pixel
  // black. It is white only if the image is blended onto white first.
  EXPECT_GT(qGray(jpeg.pixel(1, 5)), 240);
  EXPECT_LT(qGray(jpeg.pixel(8, 5)), 15);

  // The rectangle covers the whole image, so the crop shows just what the output format does to
  // the alpha.
  const QImage cropped = decodedOutput(pap::crop(png, 0, 0, 10, 10));
  ASSERT_EQ(cropped.size(), QSize(10, 10));
  // PNG loses nothing, so exact values can be expected here.
  EXPECT_EQ(qAlpha(cropped.pixel(1, 5)), 0);
  EXPECT_EQ(qAlpha(cropped.pixel(8, 5)), 255);
}

}  // namespace
}  // namespace nv
