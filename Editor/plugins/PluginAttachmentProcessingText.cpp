// SPDX-License-Identifier: GPL-3.0-or-later
// Text recognition in plugin attachments: the two attempts, their
// cancellation, the byte limit of the text, and the Tesseract engine.
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <mutex>

#include "Editor/plugins/PluginAttachmentProcessing.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/runtime/CancellationError.h"

namespace nv::PluginAttachmentProcessing {

namespace {

// Reads text from an image in at most two attempts, accurate and then fast. Each attempt has its
// own request object, registered with the OCRCancellation if there is one, so that a cancel from
// another thread sets a flag the running engine polls. The engine answers a failure and a cancel
// alike with nothing, so recognizeText tests the stop token and the cancellation again after an
// attempt to tell them apart. The shorter overloads all end in the one that takes a recognizer.
constexpr qsizetype maximumTextBytes = 65536;
constexpr int fastLongerSide = 2000;

// Where Tesseract reads its language data: TESSDATA_PREFIX, else Debian's folder.
QString tesseractDataFolder() {
  const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
  return prefix.isEmpty() ? QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") : prefix;
}

// Holds no data: each call makes its own engine, so nothing carries over from one attempt to the
// next.
class TesseractRecognizer final : public TextRecognizer {
 public:
  std::optional<QStringList> perform(const QImage& image, TextRecognitionRequest& request) override {
    const bool accurate = request.level() == RecognitionLevel::accurate;
    // This format has four bytes to a pixel, which is the 4 passed to SetImage below.
    QImage source = image.convertToFormat(QImage::Format_RGBA8888);
    // An image of 4000 by 1000 becomes 2000 by 500; one already within the limit is not enlarged.
    if (!accurate && std::max(source.width(), source.height()) > fastLongerSide) {
      source = source.scaled(fastLongerSide, fastLongerSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (source.isNull()) return std::nullopt;
    tesseract::TessBaseAPI api;
    // Nothing of the engine's chatter reaches the log.
    api.SetVariable("debug_file", "/dev/null");
    const QString folder = tesseractDataFolder();
    const QString languages = recognitionLanguages(request.level(), folder);
    if (languages.isEmpty()) {
      // The warning is given once per process, and names the folder of the first attempt that
      // found no language.
      static std::once_flag told;
      std::call_once(told, [&] {
        qWarning(
            "Text recognition is off: no Tesseract language data in %s (install tesseract-ocr-eng, "
            "tesseract-ocr-chi-sim or tesseract-ocr-jpn)",
            qPrintable(folder));
      });
      return std::nullopt;
    }
    if (api.Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0) return std::nullopt;
    api.SetImage(source.constBits(), source.width(), source.height(), 4, int(source.bytesPerLine()));
    // The resolution belongs to the image already set, so this has to follow SetImage.
    api.SetSourceResolution(300);
    tesseract::ETEXT_DESC monitor;
    // The engine takes a plain function pointer, so the lambda captures nothing and gets the
    // request through cancel_this. The request must outlive Recognize, which the caller's
    // reference ensures.
    monitor.cancel = [](void* request, int) { return static_cast<TextRecognitionRequest*>(request)->isCancelled(); };
    monitor.cancel_this = &request;
    // The second test counts a cancel that came too late for the engine to stop, so a cancelled
    // request never returns lines.
    if (api.Recognize(&monitor) != 0 || request.isCancelled()) return std::nullopt;
    QStringList lines;
    // Without an iterator the list stays empty, which means success with no text, unlike the
    // nullopt of a failure.
    std::unique_ptr<tesseract::ResultIterator> line(api.GetIterator());
    if (line) {
      do {
        std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        // In a do-while loop, continue goes to the condition, so Next still moves on to the
        // following line.
        if (!text) continue;
        const QString trimmed = QString::fromUtf8(text.get()).trimmed();
        if (!trimmed.isEmpty()) lines << trimmed;
      } while (line->Next(tesseract::RIL_TEXTLINE));
    }
    api.End();
    return lines;
  }
};

}  // namespace

QString recognitionLanguages(RecognitionLevel level, const QString& dataFolder) {
  QStringList installed;
  for (const char* language : {"eng", "chi_sim", "jpn"}) {
    if (QFileInfo(QDir(dataFolder).filePath(QString::fromLatin1(language) + QStringLiteral(".traineddata"))).isFile())
      installed << QLatin1String(language);
  }
  // With all three installed this gives "eng+chi_sim+jpn" for accurate and "eng" for fast; with
  // Japanese alone, both levels get "jpn".
  if (level == RecognitionLevel::accurate || installed.isEmpty()) return installed.join(u'+');
  return installed.first();
}

TextRecognizer& tesseractRecognizer() {
  static TesseractRecognizer recognizer;
  return recognizer;
}

void OCRCancellation::cancel() {
  std::shared_ptr<TextRecognitionRequest> request;
  {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    // The request is taken out under the lock and cancelled after it is released. cancelled_ stays
    // set, so later calls to activate are refused.
    request = std::move(activeRequest_);
    activeRequest_.reset();
  }
  if (request) request->cancel();
}

bool OCRCancellation::isCancelled() const {
  std::lock_guard guard(lock_);
  return cancelled_;
}

bool OCRCancellation::activate(std::shared_ptr<TextRecognitionRequest> request) {
  std::lock_guard guard(lock_);
  // Test and store share one lock with cancel(), so a cancel is either seen here or finds the
  // stored request; none falls in between.
  if (cancelled_) return false;
  activeRequest_ = std::move(request);
  return true;
}

void OCRCancellation::deactivate() {
  std::lock_guard guard(lock_);
  activeRequest_.reset();
}

QString recognizeText(const QImage& image, OCRCancellation* cancellation, std::stop_token stop,
                      TextRecognizer& recognizer) {
  const auto throwIfCancelled = [&] {
    if (stop.stop_requested() || (cancellation && cancellation->isCancelled())) throw CancellationError();
  };
  const auto attempt = [&](RecognitionLevel level) {
    throwIfCancelled();
    const auto request = std::make_shared<TextRecognitionRequest>(level);
    if (cancellation && !cancellation->activate(request)) throw CancellationError();
    // Clears the active request on every way out, exceptions included. It is declared before
    // onStop and so destroyed after it: the stop callback is gone before the token forgets the
    // request.
    struct Deactivation {
      OCRCancellation* token;
      ~Deactivation() {
        if (token) token->deactivate();
      }
    } deactivation{cancellation};
    throwIfCancelled();
    // A stop request reaches the running engine too.
    std::stop_callback onStop(stop, [&] { request->cancel(); });
    return recognizer.perform(image, *request);
  };

  std::optional<QStringList> lines = attempt(RecognitionLevel::accurate);
  if (!lines) {
    // An attempt that failed because it was cancelled must end here and not start the fast one.
    throwIfCancelled();
    lines = attempt(RecognitionLevel::fast);
    if (!lines) {
      throwIfCancelled();
      pluginkit::fail(plugincode::imageOcr, QStringLiteral("Text recognition could not process the image."));
    }
  }
  throwIfCancelled();
  QStringList kept;
  qsizetype total = 0;
  for (const QString& line : *lines) {
    throwIfCancelled();
    // Each line after the first adds one byte for its line feed: "ab" and "é" count 2, then 1 + 2,
    // in total 5. Counting before joining means no oversized text is built.
    total += line.toUtf8().size() + (kept.isEmpty() ? 0 : 1);
    if (total > maximumTextBytes) {
      pluginkit::fail(plugincode::imageLimit, QStringLiteral("Recognized text exceeds its byte limit."));
    }
    kept << line;
  }
  QString text = kept.join(QLatin1Char('\n'));
  throwIfCancelled();
  return text;
}

QString recognizeText(const QImage& image, OCRCancellation* cancellation, std::stop_token stop) {
  return recognizeText(image, cancellation, stop, tesseractRecognizer());
}

QString recognizeText(const QImage& image, std::stop_token stop) {
  return recognizeText(image, nullptr, stop, tesseractRecognizer());
}

QString recognizeText(const QByteArray& bytes, std::stop_token stop) {
  return recognizeText(decodeAttachmentImage(bytes, std::nullopt, stop), nullptr, stop, tesseractRecognizer());
}

}  // namespace nv::PluginAttachmentProcessing
