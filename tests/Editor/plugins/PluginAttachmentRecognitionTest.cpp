// SPDX-License-Identifier: GPL-3.0-or-later
// Text recognition in plugin attachments: the limit, cancellation and
// fallback paths through a scripted engine, and one real line through Tesseract.
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Editor/plugins/PluginAttachmentProcessing.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/runtime/CancellationError.h"

namespace nv {
namespace {

namespace pap = PluginAttachmentProcessing;
using pap::RecognitionLevel;

// Stands in for the engine. perform notes the request's level before it hands the request to
// answer, so levels lists the attempts in order, failed ones included. answer must be set before
// use, since calling an empty std::function throws.
class ScriptedRecognizer final : public pap::TextRecognizer {
 public:
  std::function<std::optional<QStringList>(pap::TextRecognitionRequest&)> answer;
  std::vector<RecognitionLevel> levels;

  std::optional<QStringList> perform(const QImage&, pap::TextRecognitionRequest& request) override {
    levels.push_back(request.level());
    return answer(request);
  }
};

QImage recognitionCanvas() {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Gives the code of a PluginKitError, or an empty string when nothing is thrown. Other exceptions,
// CancellationError among them, pass through and fail the test.
QString recognitionErrorCode(const std::function<void()>& call) {
  try {
    call();
    return {};
  } catch (const PluginKitError& error) {
    return error.code();
  }
}

TEST(PluginAttachmentRecognition, TextUpToItsByteLimit) {
  ScriptedRecognizer engine;
  // 32767 + 1 line feed + 32768: exactly 65536 bytes.
  const QStringList exact = {QString(32767, QLatin1Char('a')), QString(32768, QLatin1Char('b'))};
  engine.answer = [&](pap::TextRecognitionRequest&) { return exact; };
  EXPECT_EQ(pap::recognizeText(recognitionCanvas(), nullptr, {}, engine).toUtf8().size(), 65536);
  // One letter more than the exact case: 32767 + 1 + 32769 = 65537 bytes, so the line feed added
  // between lines counts towards the limit.
  const QStringList over = {QString(32767, QLatin1Char('a')), QString(32769, QLatin1Char('b'))};
  engine.answer = [&](pap::TextRecognitionRequest&) { return over; };
  EXPECT_EQ(recognitionErrorCode([&] { pap::recognizeText(recognitionCanvas(), nullptr, {}, engine); }),
            QLatin1String("image-limit"));
  // An empty list is a successful attempt that found no text and gives an empty string. Only
  // std::nullopt counts as a failed attempt.
  engine.answer = [&](pap::TextRecognitionRequest&) { return QStringList(); };
  EXPECT_EQ(pap::recognizeText(recognitionCanvas(), nullptr, {}, engine), QString());
}

TEST(PluginAttachmentRecognition, FallsBackOnceToFast) {
  ScriptedRecognizer engine;
  engine.answer = [](pap::TextRecognitionRequest& request) -> std::optional<QStringList> {
    if (request.level() == RecognitionLevel::accurate) return std::nullopt;
    return QStringList{QStringLiteral("one"), QStringLiteral("two")};
  };
  EXPECT_EQ(pap::recognizeText(recognitionCanvas(), nullptr, {}, engine), QStringLiteral("one\ntwo"));
  EXPECT_EQ(engine.levels, (std::vector{RecognitionLevel::accurate, RecognitionLevel::fast}));

  ScriptedRecognizer failing;
  failing.answer = [](pap::TextRecognitionRequest&) { return std::nullopt; };
  EXPECT_EQ(recognitionErrorCode([&] { pap::recognizeText(recognitionCanvas(), nullptr, {}, failing); }),
            QLatin1String("image-ocr"));
  // One accurate and one fast attempt; the failure of the second is final and becomes image-ocr.
  EXPECT_EQ(failing.levels.size(), 2u);
}

TEST(PluginAttachmentRecognition, CancellationEndsWithoutAFastAttempt) {
  // Cancelled from another thread while the accurate attempt runs: the
  // running request is told, and no fast attempt follows.
  pap::OCRCancellation token;
  ScriptedRecognizer engine;
  // Written by the recognizing thread and read by the canceller, so it has to be atomic.
  std::atomic<bool> started{false};
  engine.answer = [&](pap::TextRecognitionRequest& request) -> std::optional<QStringList> {
    started = true;
    // The deadline ends the loop even if the cancellation never shows on the request, so a
    // regression fails the test instead of hanging it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request.isCancelled() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    return std::nullopt;
  };
  // Waiting for started makes the cancellation land inside the accurate attempt and not before the
  // call.
  std::thread canceller([&] {
    while (!started) std::this_thread::yield();
    token.cancel();
  });
  EXPECT_THROW(pap::recognizeText(recognitionCanvas(), &token, {}, engine), CancellationError);
  // The join must come before the thread object is destroyed, as destroying a joinable thread
  // terminates the program. EXPECT_THROW, unlike ASSERT_THROW, always goes on to reach it.
  canceller.join();
  EXPECT_EQ(engine.levels, std::vector{RecognitionLevel::accurate});

  // A token cancelled before the call never reaches the engine.
  ScriptedRecognizer untouched;
  untouched.answer = [](pap::TextRecognitionRequest&) { return QStringList{QStringLiteral("x")}; };
  EXPECT_THROW(pap::recognizeText(recognitionCanvas(), &token, {}, untouched), CancellationError);
  EXPECT_TRUE(untouched.levels.empty());

  // A stop request reaches the running engine as well.
  std::stop_source stop;
  ScriptedRecognizer stopped;
  stopped.answer = [&](pap::TextRecognitionRequest& request) -> std::optional<QStringList> {
    // Asking for the stop from inside the answer puts it in the middle of the attempt without a
    // second thread.
    stop.request_stop();
    if (request.isCancelled()) return std::nullopt;
    return QStringList{QStringLiteral("not cancelled")};
  };
  EXPECT_THROW(pap::recognizeText(recognitionCanvas(), nullptr, stop.get_token(), stopped), CancellationError);
  EXPECT_EQ(stopped.levels, std::vector{RecognitionLevel::accurate});
}

TEST(PluginAttachmentRecognition, TesseractReadsALargeEnglishLine) {
  QImage image(640, 110, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner scope destroys the painter, which ends painting before the image is read.
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the glyph height independent of the screen resolution.
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(20, 15, 600, 80), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Quiet river 42"));
  }
  EXPECT_EQ(pap::recognizeText(image), QStringLiteral("Quiet river 42"));
}

// The language packs are recommended, not required: an attempt asks only for
// those installed, and for none when there are none.
TEST(PluginAttachmentRecognition, AsksOnlyForInstalledLanguages) {
  struct Case {
    QStringList installed;
    QString accurate, fast;
  };
  // The result follows a fixed order, not the installed one: jpn and chi_sim give "chi_sim+jpn".
  // The fast level takes only the first of that order, here "chi_sim". A pack outside the three,
  // such as deu, is not asked for.
  const Case cases[] = {
      {{"eng", "chi_sim", "jpn"}, "eng+chi_sim+jpn", "eng"},
      {{"eng"}, "eng", "eng"},
      {{"jpn", "chi_sim"}, "chi_sim+jpn", "chi_sim"},
      {{"deu"}, "", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    for (const QString& language : c.installed) {
      // Opening for writing creates an empty file, which is enough because the expected result
      // depends on the file names. The folder is new for each case, so no pack carries over.
      QFile file(folder.filePath(language + QStringLiteral(".traineddata")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(pap::recognitionLanguages(RecognitionLevel::accurate, folder.path()), c.accurate)
        << c.installed.join(u',').toStdString();
    EXPECT_EQ(pap::recognitionLanguages(RecognitionLevel::fast, folder.path()), c.fast)
        << c.installed.join(u',').toStdString();
  }
}

}  // namespace
}  // namespace nv
