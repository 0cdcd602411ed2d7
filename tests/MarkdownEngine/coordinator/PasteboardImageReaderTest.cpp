// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard image reader on clipboard contents made in the test: image
// files told by name alone, PNG answered as it is, TIFF and other image
// types converted, nothing but image data handed to the decoders, and an
// image offered from the clipboard's types alone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "MarkdownEngine/coordinator/PasteboardImageReader.h"

namespace nv {
namespace {

QByteArray readerEncodedImage(const char* format, QColor colour = Qt::red) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format)) << format;
  return bytes;
}

QImage readerDecodedPNG(const std::optional<QByteArray>& bytes) {
  if (!bytes) return {};
  EXPECT_TRUE(bytes->startsWith("\x89PNG")) << "not PNG data";
  return QImage::fromData(*bytes, "PNG");
}

TEST(PasteboardImageReaderTest, ImageFilesAreToldByTheirNameWithoutOpeningThem) {
  // Nothing exists at these paths: the extension alone decides.
  QMimeData image;
  image.setUrls({QUrl::fromLocalFile(QStringLiteral("/nowhere/notes.md")),
                 QUrl::fromLocalFile(QStringLiteral("/nowhere/shot.PNG")),
                 QUrl::fromLocalFile(QStringLiteral("/nowhere/other.jpg"))});
  EXPECT_EQ(PasteboardImageReader::imageFileURL(image), QUrl::fromLocalFile(QStringLiteral("/nowhere/shot.PNG")));
  EXPECT_TRUE(PasteboardImageReader::canPasteImage(image));

  // A document, a name without extension and a web URL name no image file;
  // the PNG data beside them is answered byte for byte, not re-encoded.
  const QByteArray png = readerEncodedImage("PNG") + QByteArray("trailing bytes kept");
  QMimeData documents;
  documents.setUrls({QUrl::fromLocalFile(QStringLiteral("/nowhere/notes.txt")),
                     QUrl::fromLocalFile(QStringLiteral("/nowhere/README")),
                     QUrl(QStringLiteral("https://example.com/a.png"))});
  documents.setData(QStringLiteral("image/png"), png);
  EXPECT_EQ(PasteboardImageReader::imageFileURL(documents), std::nullopt);
  EXPECT_EQ(PasteboardImageReader::imageData(documents), png);
}

TEST(PasteboardImageReaderTest, ImageDataComesFromTheFirstFlavourThatGivesAnImage) {
  // Empty PNG data gives way to the TIFF data, converted.
  QMimeData tiff;
  tiff.setData(QStringLiteral("image/png"), QByteArray());
  tiff.setData(QStringLiteral("image/tiff"), readerEncodedImage("TIFF", Qt::blue));
  const QImage fromTiff = readerDecodedPNG(PasteboardImageReader::imageData(tiff));
  ASSERT_EQ(fromTiff.size(), QSize(4, 3));
  EXPECT_EQ(fromTiff.pixelColor(0, 0), QColor(Qt::blue));

  // Undecodable TIFF gives way to the data's own image.
  QMimeData own;
  own.setData(QStringLiteral("image/tiff"), QByteArray("not a tiff"));
  QImage green(2, 2, QImage::Format_RGB32);
  green.fill(Qt::green);
  own.setImageData(green);
  EXPECT_EQ(readerDecodedPNG(PasteboardImageReader::imageData(own)).pixelColor(1, 1), QColor(Qt::green));

  // Any other image type is decoded from its content.
  QMimeData jpeg;
  jpeg.setData(QStringLiteral("image/jpeg"), readerEncodedImage("BMP"));
  EXPECT_EQ(readerDecodedPNG(PasteboardImageReader::imageData(jpeg)).size(), QSize(4, 3));
}

// canPasteImage answers from the types alone (it is asked whenever the menus
// are checked): image types are offered even when their data would not
// decode or is too large, and imageData then finds nothing.
TEST(PasteboardImageReaderTest, NothingButImageTypesWithinTheSizeLimitReachesTheDecoders) {
  struct Case {
    const char* name;
    QString type;
    QByteArray data;
    bool offered;
  };
  const QByteArray bmp = readerEncodedImage("BMP");
  QByteArray oversized = bmp;
  oversized.append(QByteArray(PasteboardImageReader::maxImageDataSize, '\0'));
  const Case cases[] = {
      {"plain text only", QStringLiteral("text/plain"), QByteArray("just words"), false},
      {"image data under a type that is no image type", QStringLiteral("application/octet-stream"), bmp, false},
      {"image data over the size limit", QStringLiteral("image/bmp"), oversized, true},
      {"PNG data over the size limit", QStringLiteral("image/png"), oversized, true},
      {"an image type whose data is no image", QStringLiteral("image/jpeg"), QByteArray("not a picture"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData data;
    data.setData(c.type, c.data);
    EXPECT_EQ(PasteboardImageReader::imageData(data), std::nullopt);
    EXPECT_EQ(PasteboardImageReader::canPasteImage(data), c.offered);
  }
  QMimeData own;
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::green);
  own.setImageData(image);
  EXPECT_TRUE(PasteboardImageReader::canPasteImage(own)) << "the data's own image";
}

TEST(PasteboardImageReaderTest, PNGDataOfAnImage) {
  QImage image(3, 5, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30, 128));
  const QImage back = readerDecodedPNG(PasteboardImageReader::pngData(image));
  ASSERT_EQ(back.size(), QSize(3, 5));
  EXPECT_EQ(back.pixelColor(2, 4).alpha(), 128);
  EXPECT_EQ(PasteboardImageReader::pngData(QImage()), std::nullopt);
}

}  // namespace
}  // namespace nv
