// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns an image file of a workspace into a bounded preview bitmap off the
// main thread: the file must lie inside the workspace, exist, be a regular
// file with an image extension, and stay within the size, pixel and bitmap
// limits; it is read inside file coordination, without changes. Each decoder
// runs one decode at a time on a thread of its own.
#include <QImage>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

#include "Editor/workspace/ImagePreviewFailure.h"
#include "Platform/files/FileError.h"

class QObject;
class QThreadPool;

namespace nv {

namespace platform {
class FileCoordinator;
}

// How a decode ended without an image: a named failure, a cancellation, or
// a file error passed on unchanged.
struct ImageDecodeError {
  enum class Kind { failure, cancelled, file };
  Kind kind = Kind::failure;
  ImagePreviewFailure failure = ImagePreviewFailure::unreadable;  // when failure
  platform::FileError file;                                       // when file

  static ImageDecodeError of(ImagePreviewFailure reason) { return {Kind::failure, reason, {}}; }
  static ImageDecodeError cancelled() { return {Kind::cancelled, ImagePreviewFailure::unreadable, {}}; }
  static ImageDecodeError of(platform::FileError error) {
    return {Kind::file, ImagePreviewFailure::unreadable, std::move(error)};
  }
  bool operator==(const ImageDecodeError&) const = default;
};

using ImageDecodeResult = platform::Result<QImage, ImageDecodeError>;

class ImagePreviewDecoder {
 public:
  using CancelFlag = std::shared_ptr<std::atomic_bool>;
  using IsCancelled = std::function<bool()>;
  using DecodeImage = std::function<ImageDecodeResult(const QUrl& url, const QUrl& root, const IsCancelled&)>;
  using Done = std::function<void(const ImageDecodeResult&)>;

  static constexpr quint64 maxFileSize = 134'217'728;   // inclusive
  static constexpr qint64 maxPixelCount = 100'000'000;  // inclusive; both sides at least 1
  static constexpr int thumbnailMaxPixelSize = 2048;
  static constexpr qint64 maxThumbnailBytes = 33'554'432;  // inclusive

  explicit ImagePreviewDecoder(DecodeImage decodeImage = nullptr);  // readCoordinated when null
  // Waits for the decode that runs; queued ones are dropped.
  ~ImagePreviewDecoder();
  ImagePreviewDecoder(const ImagePreviewDecoder&) = delete;
  ImagePreviewDecoder& operator=(const ImagePreviewDecoder&) = delete;

  // Decodes on the decoder's thread after the decodes queued before it, then
  // calls `done` on the thread of `context`, unless `context` is gone by then.
  // Raising `cancel` ends the decode at its next check with a cancellation.
  void decode(const QUrl& url, const QUrl& root, CancelFlag cancel, QObject* context, Done done);

  // The decode of every decoder: the location checked, then the thumbnail
  // made inside a coordinated read without changes.
  static ImageDecodeResult readCoordinated(const QUrl& url, const QUrl& root, const IsCancelled& cancelled);
  static ImageDecodeResult readCoordinated(const QUrl& url, const QUrl& root, const IsCancelled& cancelled,
                                           platform::FileCoordinator& coordinator);
  // Strictly inside the workspace ("/" holds every other path), existing, a
  // regular file.
  static platform::Result<void, ImageDecodeError> checkLocation(const QUrl& url, const QUrl& root);
  static ImageDecodeResult makeThumbnail(const QUrl& url, const QUrl& root, const IsCancelled& cancelled);

 private:
  DecodeImage decodeImage_;
  std::unique_ptr<QThreadPool> executor_;
};

}  // namespace nv
