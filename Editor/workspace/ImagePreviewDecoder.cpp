// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/ImagePreviewDecoder.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <limits>

#include "Editor/documents/ImageAssets.h"
#include "Editor/workspace/ImagePreviewCodec.h"
#include "Editor/workspace/PreviewFiles.h"
#include "Platform/files/FileCoordinator.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"

namespace nv {

namespace {

using platform::FileManager;
namespace paths = platform::paths;

// Makes thumbnails on one background thread and hands each result back through the event loop of
// the caller's object. A queued job runs the decode function, by default readCoordinated, which
// checks the location and then calls makeThumbnail inside a coordinated read. That goes from cheap
// tests to costly ones: extension, file size, pixel count from the header, and only then the
// pixels. The cancel flag is looked at between these steps, and every refusal travels back as an
// ImageDecodeError.
constexpr int allocationBackstopMb = 1024;

ImageDecodeResult failed(ImagePreviewFailure reason) { return ImageDecodeError::of(reason); }

// a × b when it fits a signed 64-bit integer.
std::optional<qint64> product(qint64 a, qint64 b) {
  qint64 result = 0;
  // Two sides of 4294967295 multiply to more than a signed 64-bit number holds; wrapped round, the
  // product would be negative and slip under an upper limit.
  if (__builtin_mul_overflow(a, b, &result)) return std::nullopt;
  return result;
}

}  // namespace

ImagePreviewDecoder::ImagePreviewDecoder(DecodeImage decodeImage)
    : decodeImage_(decodeImage ? std::move(decodeImage)
                               : DecodeImage([](const QUrl& url, const QUrl& root, const IsCancelled& cancelled) {
                                   return readCoordinated(url, root, cancelled);
                                 })),
      executor_(std::make_unique<QThreadPool>()) {
  // With a single thread the decodes run one after another, so this decoder never holds the pixels
  // of several pictures in the making.
  executor_->setMaxThreadCount(1);
  // Qt's readers refuse images above a process-wide allocation limit; it
  // stays a backstop above the limits of this decoder (100 million pixels
  // of up to 8 bytes).
  if (QImageReader::allocationLimit() < allocationBackstopMb) QImageReader::setAllocationLimit(allocationBackstopMb);
  executor_->setObjectName(QStringLiteral("ImagePreviewDecoder"));
}

ImagePreviewDecoder::~ImagePreviewDecoder() {
  // Jobs not yet begun are dropped and their `done` is never called; the wait then lets the
  // running one finish, so no job outlives the decoder.
  executor_->clear();
  executor_->waitForDone();
}

void ImagePreviewDecoder::decode(const QUrl& url, const QUrl& root, CancelFlag cancel, QObject* context, Done done) {
  Q_ASSERT(cancel);
  QPointer<QObject> receiver(context);
  // A local copy for the job to capture; naming the member inside the lambda would capture `this`
  // instead.
  DecodeImage decodeImage = decodeImage_;
  executor_->start([=] {
    const IsCancelled cancelled = [cancel] { return cancel->load(); };
    // This value stands when the job was cancelled before it began, so `done` hears of that too.
    ImageDecodeResult result = ImageDecodeError::cancelled();
    if (!cancelled()) {
      result = decodeImage(url, root, cancelled);
      // The bitmap goes when the decode was cancelled meanwhile.
      if (result.ok() && cancelled()) result = ImageDecodeError::cancelled();
    }
    // Without a context object, or once it is gone, the result is dropped and `done` is not
    // called.
    if (!receiver) return;
    QMetaObject::invokeMethod(
        receiver.data(), [done, result] { done(result); }, Qt::QueuedConnection);
  });
}

ImageDecodeResult ImagePreviewDecoder::readCoordinated(const QUrl& url, const QUrl& root,
                                                       const IsCancelled& cancelled) {
  return readCoordinated(url, root, cancelled, platform::FileCoordinator::defaultCoordinator());
}

ImageDecodeResult ImagePreviewDecoder::readCoordinated(const QUrl& url, const QUrl& root, const IsCancelled& cancelled,
                                                       platform::FileCoordinator& coordinator) {
  // Tested before the coordinator is asked, so a URL that is outside the root or missing gets that
  // answer without a coordinated read.
  if (auto location = checkLocation(url, root); !location) return location.error();
  // Filled by the callback, which holds references to these locals and so has to run before
  // coordinateReading returns. Still empty afterwards means no thumbnail was tried.
  std::optional<ImageDecodeResult> kept;
  const auto coordinated = coordinator.coordinateReading(
      url.toLocalFile(), platform::FileCoordinatorReadingOptions::withoutChanges,
      [&](const QString& granted) { kept = makeThumbnail(QUrl::fromLocalFile(granted), root, cancelled); });
  if (!coordinated) return ImageDecodeError::of(coordinated.error());
  if (!kept) return failed(ImagePreviewFailure::unreadable);
  return *kept;
}

platform::Result<void, ImageDecodeError> ImagePreviewDecoder::checkLocation(const QUrl& url, const QUrl& root) {
  // This test comes first, so a URL outside the root gets the same answer whether or not a file
  // exists there.
  if (!previewfiles::liesInside(url, root)) return ImageDecodeError::of(ImagePreviewFailure::outsideWorkspace);
  FileManager& files = FileManager::defaultManager();
  if (!files.itemExists(paths::canonical(url.toLocalFile()))) return ImageDecodeError::of(ImagePreviewFailure::missing);
  const auto attributes = files.attributes(url.toLocalFile(), true);
  if (!attributes) return ImageDecodeError::of(attributes.error());
  // Only a regular file goes on: a folder has no picture to read, and opening a pipe could block
  // the decoding thread.
  if (attributes.value().type != platform::FileType::regular) {
    return ImageDecodeError::of(ImagePreviewFailure::unreadable);
  }
  return {};
}

ImageDecodeResult ImagePreviewDecoder::makeThumbnail(const QUrl& url, const QUrl& root, const IsCancelled& cancelled) {
  if (cancelled()) return ImageDecodeError::cancelled();
  // Checked again because the granted path may differ from the one asked for, and the file may
  // have changed since the first check.
  if (auto location = checkLocation(url, root); !location) return location.error();
  const QString extension = QFileInfo(url.toLocalFile()).suffix().toLower();
  if (!ImageAssets::imageExtensions().contains(extension) || extension == u"svg") {
    return failed(ImagePreviewFailure::unsupported);
  }
  const auto attributes = FileManager::defaultManager().attributes(url.toLocalFile(), true);
  if (!attributes) return ImageDecodeError::of(attributes.error());
  // Has to come before decoding, which reads the whole file into memory.
  if (quint64(attributes.value().size) > maxFileSize) return failed(ImagePreviewFailure::tooLarge);

  const std::optional<imagecodec::Header> header = imagecodec::readHeader(url.toLocalFile());
  if (!header) return failed(ImagePreviewFailure::unreadable);
  const std::optional<qint64> pixels = product(header->width, header->height);
  // A side of 0 is reported as tooLarge as well, not as unreadable. The product is read only after
  // it is known to have fitted.
  if (header->width < 1 || header->height < 1 || !pixels || *pixels > maxPixelCount) {
    return failed(ImagePreviewFailure::tooLarge);
  }
  if (cancelled()) return ImageDecodeError::cancelled();

  imagecodec::Decoded decoded = imagecodec::decode(url.toLocalFile(), thumbnailMaxPixelSize);
  // A partly decoded picture is refused even though it has a bitmap.
  if (decoded.image.isNull() || !decoded.complete) return failed(ImagePreviewFailure::unreadable);
  // Bytes per line include row padding, so this is the memory really taken: 512 × 384 at 4 bytes a
  // pixel is 2048 × 384 = 786432 bytes.
  const std::optional<qint64> bytes = product(decoded.image.bytesPerLine(), decoded.image.height());
  if (decoded.image.width() > thumbnailMaxPixelSize || decoded.image.height() > thumbnailMaxPixelSize || !bytes ||
      *bytes > maxThumbnailBytes) {
    return failed(ImagePreviewFailure::tooLarge);
  }
  // The codec takes no cancel flag, so a cancel that arrives while it works is first noticed here.
  if (cancelled()) return ImageDecodeError::cancelled();
  return std::move(decoded.image);
}

}  // namespace nv
