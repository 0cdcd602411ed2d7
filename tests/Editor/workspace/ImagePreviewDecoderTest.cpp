// SPDX-License-Identifier: GPL-3.0-or-later
// The image preview decoder over a temporary workspace: where images may be
// read from, the size, pixel and bitmap limits at their edges, the bitmaps
// it makes, cancellation, the coordinated read, and file fingerprints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include "Editor/workspace/ImagePreviewDecoder.h"
#include "Editor/workspace/ImagePreviewFingerprint.h"
#include "Platform/files/FileCoordinator.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"
#include "tests/support/HeifFiles.h"

namespace nv {
namespace {

const ImageDecodeError outside = ImageDecodeError::of(ImagePreviewFailure::outsideWorkspace);
const ImageDecodeError unreadable = ImageDecodeError::of(ImagePreviewFailure::unreadable);
const ImageDecodeError tooLarge = ImageDecodeError::of(ImagePreviewFailure::tooLarge);
const ImageDecodeError unsupported = ImageDecodeError::of(ImagePreviewFailure::unsupported);
const ImageDecodeError missing = ImageDecodeError::of(ImagePreviewFailure::missing);

QByteArray encoded(const QImage& image, const char* format,
                   QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setTransformation(transformation);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return bytes;
}

QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  return image;
}

// The signature and header chunk of a PNG of the given size, and nothing more.
QByteArray pngHeader(quint32 width, quint32 height) {
  QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (quint32 v : {width, height}) {
    char be[4];
    qToBigEndian(v, be);
    bytes.append(be, 4);
  }
  bytes.append("\x08\x06\0\0\0", 5);
  bytes.append("\0\0\0\0", 4);  // checksum
  return bytes;
}

class ImagePreviewDecoderTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path("ws/sub")));
  }
  QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }
  QUrl root() const { return url(QStringLiteral("ws")); }
  ImageDecodeResult thumbnail(const QString& relative) {
    return ImagePreviewDecoder::readCoordinated(url(relative), root(), [] { return false; });
  }
  // Through a decoder's own thread, back on this one.
  ImageDecodeResult decode(ImagePreviewDecoder& decoder, const QString& relative,
                           ImagePreviewDecoder::CancelFlag cancel = std::make_shared<std::atomic_bool>(false)) {
    std::optional<ImageDecodeResult> result;
    QObject context;
    decoder.decode(url(relative), root(), cancel, &context, [&](const ImageDecodeResult& r) { result = r; });
    EXPECT_TRUE(testwait::until([&] { return result.has_value(); }, 30000));
    return result.value_or(ImageDecodeError::cancelled());
  }
  static QSize sizeOf(const ImageDecodeResult& result) { return result.ok() ? result.value().size() : QSize(); }
  static void expectError(const ImageDecodeResult& result, const ImageDecodeError& error) {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), error);
  }
};

TEST_F(ImagePreviewDecoderTest, DecodesBoundedUprightBitmapsOffTheMainThread) {
  const QImage photo = picture(4000, 3000);
  const QByteArray jpeg = encoded(photo, "jpeg");
  write(path("ws/photo.jpg"), jpeg);
  write(path("ws/turned.jpeg"), encoded(photo, "jpeg", QImageIOHandler::TransformationRotate90));
  write(path("ws/small.png"), encoded(picture(300, 200), "png"));
  write(path("ws/cut.jpg"), jpeg.left(jpeg.size() * 2 / 3));

  ImagePreviewDecoder decoder;
  EXPECT_EQ(sizeOf(decode(decoder, QStringLiteral("ws/photo.jpg"))), QSize(2048, 1536));
  EXPECT_EQ(sizeOf(decode(decoder, QStringLiteral("ws/turned.jpeg"))), QSize(1536, 2048));
  EXPECT_EQ(sizeOf(decode(decoder, QStringLiteral("ws/small.png"))), QSize(300, 200));
  expectError(decode(decoder, QStringLiteral("ws/cut.jpg")), unreadable);

  const QByteArray heif = nv::testing::heicBytes(64, 48);
  if (heif.isEmpty()) GTEST_SKIP() << "libheif has no HEVC encoder here";
  write(path("ws/phone.heic"), heif);
  EXPECT_EQ(sizeOf(decode(decoder, QStringLiteral("ws/phone.heic"))), QSize(64, 48));
}

TEST_F(ImagePreviewDecoderTest, CancellationIsCheckedAroundTheExpensiveStep) {
  write(path("ws/small.png"), encoded(picture(300, 200), "png"));
  ImagePreviewDecoder decoder;
  auto raised = std::make_shared<std::atomic_bool>(true);
  expectError(decode(decoder, QStringLiteral("ws/small.png"), raised), ImageDecodeError::cancelled());

  // Raised while the bitmap is made: the third check, after it, cancels.
  int checks = 0;
  const auto result =
      ImagePreviewDecoder::makeThumbnail(url(QStringLiteral("ws/small.png")), root(), [&] { return ++checks > 2; });
  expectError(result, ImageDecodeError::cancelled());
  EXPECT_EQ(checks, 3);
}

TEST_F(ImagePreviewDecoderTest, FileSizeLimitIsInclusive) {
  for (const qint64 size : {qint64(ImagePreviewDecoder::maxFileSize), qint64(ImagePreviewDecoder::maxFileSize) + 1}) {
    // A sparse file of zeros: past the size test it is no image at all.
    write(path("ws/big.png"), QByteArray());
    ASSERT_EQ(::truncate(QFile::encodeName(path("ws/big.png")).constData(), size), 0);
    expectError(thumbnail(QStringLiteral("ws/big.png")),
                size > qint64(ImagePreviewDecoder::maxFileSize) ? tooLarge : unreadable);
  }
}

TEST_F(ImagePreviewDecoderTest, PixelLimitsComeFromTheHeaderAlone) {
  const struct {
    quint32 width, height;
    bool tooLarge;
  } cases[] = {
      {10000, 10000, false}, {10001, 10000, true}, {0, 10, true}, {10, 0, true}, {0xFFFFFFFF, 0xFFFFFFFF, true},
  };
  for (const auto& c : cases) {
    write(path("ws/header.png"), pngHeader(c.width, c.height));
    const auto result = thumbnail(QStringLiteral("ws/header.png"));
    // Past the pixel test, the missing pixel data makes the file unreadable.
    expectError(result, c.tooLarge ? tooLarge : unreadable);
  }
}

TEST_F(ImagePreviewDecoderTest, OnlyRegularImageFilesInsideTheWorkspaceAreRead) {
  const QByteArray png = encoded(picture(30, 20), "png");
  write(path("ws/Photo.PNG"), png);
  write(path("ws/sub/x.png"), png);
  write(path("ws/diagram.svg"), "<svg xmlns='http://www.w3.org/2000/svg'/>");
  write(path("ws/diagram.SVG"), "<svg xmlns='http://www.w3.org/2000/svg'/>");
  write(path("ws/vector.png"), "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
  write(path("ws/notes.txt"), png);
  write(path("ws/words.jpg"), "These bytes are no picture at all.");
  write(path("outside.png"), png);
  ASSERT_TRUE(QDir().mkpath(path("ws/album.png")));
  ASSERT_TRUE(QDir().mkpath(path("ws2")));
  write(path("ws2/x.png"), png);
  ASSERT_TRUE(QFile::link(path("outside.png"), path("ws/link.png")));
  const struct {
    const char* file;
    std::optional<ImageDecodeError> error;
  } cases[] = {
      {"ws/Photo.PNG", std::nullopt},
      {"ws/sub/../sub/x.png", std::nullopt},
      {"ws/diagram.svg", unsupported},
      {"ws/diagram.SVG", unsupported},
      {"ws/notes.txt", unsupported},
      {"ws/vector.png", unreadable},
      {"ws/words.jpg", unreadable},
      {"ws/album.png", unreadable},
      {"ws/gone.png", missing},
      {"ws/link.png", outside},
      {"ws", outside},
      {"ws2/x.png", outside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto result = thumbnail(QString::fromLatin1(c.file));
    if (c.error) {
      expectError(result, *c.error);
    } else {
      EXPECT_EQ(sizeOf(result), QSize(30, 20));
    }
  }
  EXPECT_TRUE(ImagePreviewDecoder::checkLocation(url(QStringLiteral("ws/Photo.PNG")), QUrl::fromLocalFile("/")).ok())
      << "\"/\" holds every other path";
  EXPECT_EQ(ImagePreviewDecoder::checkLocation(QUrl(QStringLiteral("https://example.org/x.png")), root()).error(),
            outside);
}

// A coordinator that answers an error, or says yes without running the accessor.
class ReadRefusingCoordinator final : public platform::FileCoordinator {
 public:
  explicit ReadRefusingCoordinator(std::optional<platform::FileError> error) : error_(std::move(error)) {}
  platform::FileResult<void> coordinateReading(const QString&, platform::FileCoordinatorReadingOptions,
                                               const Accessor&) override {
    if (error_) return *error_;
    return {};
  }
  platform::FileResult<void> coordinateWriting(const QString&, platform::FileCoordinatorWritingOptions,
                                               const Accessor&) override {
    return {};
  }
  platform::FileResult<void> coordinateWriting(const QString&, platform::FileCoordinatorWritingOptions, const QString&,
                                               platform::FileCoordinatorWritingOptions, const PairAccessor&) override {
    return {};
  }

 private:
  std::optional<platform::FileError> error_;
};

TEST_F(ImagePreviewDecoderTest, TheCoordinatorsAnswerDecides) {
  write(path("ws/small.png"), encoded(picture(30, 20), "png"));
  const auto error = platform::FileError::posix(EACCES, path("ws/small.png"));
  ReadRefusingCoordinator refusing(error);
  ReadRefusingCoordinator idle(std::nullopt);
  const auto never = [] { return false; };
  expectError(ImagePreviewDecoder::readCoordinated(url(QStringLiteral("ws/small.png")), root(), never, refusing),
              ImageDecodeError::of(error));
  expectError(ImagePreviewDecoder::readCoordinated(url(QStringLiteral("ws/small.png")), root(), never, idle),
              unreadable);
}

TEST_F(ImagePreviewDecoderTest, FingerprintsFollowTheFileOnDisk) {
  const QString file = path("ws/a.png");
  const auto setTime = [](const QString& f, qint64 seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(f).constData(), times, 0), 0);
  };
  write(file, "pixels");
  setTime(file, 1000000);
  const auto first = ImagePreviewFingerprint::of(QUrl::fromLocalFile(file));
  EXPECT_EQ(first, ImagePreviewFingerprint::of(QUrl::fromLocalFile(file)));
  ASSERT_TRUE(first.size && first.modifiedNs && first.fileSystem && first.inode && first.permissions);

  write(file, "PIXELS");  // same size, new date
  EXPECT_NE(first, ImagePreviewFingerprint::of(QUrl::fromLocalFile(file)));
  setTime(file, 1000000);
  write(path("ws/b.png"), "pixels");
  setTime(path("ws/b.png"), 1000000);
  write(file, "pixels");
  setTime(file, 1000000);
  EXPECT_EQ(first, ImagePreviewFingerprint::of(QUrl::fromLocalFile(file)));
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
  EXPECT_NE(first, ImagePreviewFingerprint::of(QUrl::fromLocalFile(file)));
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), *first.permissions), 0);
  // Same bytes and date in another file.
  ASSERT_EQ(::rename(QFile::encodeName(path("ws/b.png")).constData(), QFile::encodeName(file).constData()), 0);
  const auto replaced = ImagePreviewFingerprint::of(QUrl::fromLocalFile(file));
  EXPECT_NE(first, replaced);
  EXPECT_NE(first.inode, replaced.inode);

  const auto gone = ImagePreviewFingerprint::of(QUrl::fromLocalFile(path("ws/gone.png")));
  EXPECT_EQ(gone, ImagePreviewFingerprint::of(QUrl::fromLocalFile(path("ws/sub/../gone.png"))));
  EXPECT_FALSE(gone.size || gone.modifiedNs || gone.fileSystem || gone.inode || gone.permissions);
}

TEST(ImagePreviewFailure, MessagesReadInEnglish) {
  EXPECT_EQ(errorDescription(ImagePreviewFailure::missing), QStringLiteral("The image no longer exists."));
  EXPECT_EQ(errorDescription(ImagePreviewFailure::unsupported),
            QStringLiteral("This image format cannot be previewed."));
  EXPECT_EQ(errorDescription(ImagePreviewFailure::unreadable), QStringLiteral("The image could not be read."));
  EXPECT_EQ(errorDescription(ImagePreviewFailure::tooLarge), QStringLiteral("The image exceeds the preview limits."));
  EXPECT_EQ(errorDescription(ImagePreviewFailure::outsideWorkspace),
            QStringLiteral("The image is outside this workspace."));
}

}  // namespace
}  // namespace nv
