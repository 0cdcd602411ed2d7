// SPDX-License-Identifier: GPL-3.0-or-later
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
// decodes both. Text recognition runs Tesseract's LSTM engine: "accurate"
// reads the image at full size with the English, Simplified Chinese and
// Japanese packs together (there is no automatic language detection), "fast"
// with English alone on the image scaled to at most 2000 pixels on its
// longer side.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <mutex>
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

enum class RecognitionLevel { accurate, fast };

// One recognition attempt; cancelling it tells the engine to stop.
class TextRecognitionRequest {
 public:
  explicit TextRecognitionRequest(RecognitionLevel level) : level_(level) {}
  RecognitionLevel level() const { return level_; }
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  RecognitionLevel level_;
  std::atomic<bool> cancelled_{false};
};

// The engine behind recognizeText: the lines it found in reading order, or
// nothing when the attempt failed (a cancelled request included).
class TextRecognizer {
 public:
  virtual ~TextRecognizer() = default;
  virtual std::optional<QStringList> perform(const QImage& image, TextRecognitionRequest& request) = 0;
};

// The Tesseract engine, with the language packs installed of those it asks
// for; with none installed every attempt fails and the log says which
// packages are missing.
TextRecognizer& tesseractRecognizer();

// The Tesseract languages an attempt asks for, of those whose
// `<language>.traineddata` is in `dataFolder`: English, Simplified Chinese and
// Japanese for the accurate level, English alone (else the first installed)
// for the fast one; "" when none is installed.
QString recognitionLanguages(RecognitionLevel level, const QString& dataFolder);

// Cancels one recognition from any thread: idle, active while an attempt
// runs, cancelled for good once cancel() was called.
class OCRCancellation {
 public:
  OCRCancellation() = default;
  OCRCancellation(const OCRCancellation&) = delete;
  OCRCancellation& operator=(const OCRCancellation&) = delete;

  void cancel();
  bool isCancelled() const;
  // Makes `request` the active one; false when the token is cancelled.
  bool activate(std::shared_ptr<TextRecognitionRequest> request);
  void deactivate();

 private:
  mutable std::mutex lock_;
  bool cancelled_ = false;
  std::shared_ptr<TextRecognitionRequest> activeRequest_;
};

// The recognised lines joined by line feeds, at most 65536 bytes of UTF-8;
// "" for an image without text. The fast level is tried once when the
// accurate one failed without being cancelled; both failing is "image-ocr".
QString recognizeText(const QImage& image, OCRCancellation* cancellation, std::stop_token stop,
                      TextRecognizer& recognizer);
QString recognizeText(const QImage& image, OCRCancellation* cancellation, std::stop_token stop = {});
QString recognizeText(const QImage& image, std::stop_token stop = {});
QString recognizeText(const QByteArray& bytes, std::stop_token stop = {});

}  // namespace nv::PluginAttachmentProcessing
