// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview/thumbnailer/Thumbnailer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QThreadPool>
#include <cstdio>
#include <memory>

#include "App/look/ExportLook.h"
#include "Platform/files/FileWriting.h"
#include "Platform/runtime/Localization.h"
#include "Preview/LookSuite.h"
#include "Preview/PreviewLog.h"
#include "Preview/PreviewProvider.h"
#include "Preview/thumbnailer/PageSnapshot.h"
#include "Preview/thumbnailer/StyledSnapshot.h"

namespace nv::thumbnailer {

namespace {

// Where complaints go once the engine's own output is quieted.
FILE* complaintStream = nullptr;

// The note's page, produced on a worker thread; `done` runs on the main
// thread with the page and the reply's size in pixels, or with none after
// a message.
void producePage(const QUrl& input, std::function<void(std::optional<std::pair<QByteArray, QSize>>)> done) {
  // Captured on the calling thread, so that the worker-thread completion has an object of the main
  // thread to post to.
  auto* application = QCoreApplication::instance();
  PreviewProvider().providePreviewForFileRequest(
      input, [application, done = std::move(done)](platform::FileResult<PreviewReply> reply) mutable {
        std::optional<std::pair<QByteArray, QSize>> page;
        if (!reply) {
          complain(reply.error().localizedDescription());
        } else {
          // The completion runs on a worker thread: the page is produced there.
          const PreviewData data = reply.value().data();
          if (data) {
            const QSizeF size = reply.value().contentSize;
            // The provider gives the size as fractions of a pixel, and a QSize needs whole
            // numbers: a width of 612.5 becomes 613, 612.4 becomes 612.
            page.emplace(data.value(), QSize(qRound(size.width()), qRound(size.height())));
          } else {
            complain(data.error().localizedDescription());
          }
        }
        // Queued, so `done` never runs on the worker. It is posted after a failure as well, with
        // an empty page, because the callers turn that into the exit status.
        QMetaObject::invokeMethod(
            application, [done = std::move(done), page = std::move(page)] { done(page); }, Qt::QueuedConnection);
      });
}

// Encodes in memory, so an encoding failure shows before the output path is touched. Nothing is
// returned if the encoder fails.
std::optional<QByteArray> pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
  return bytes;
}

// `picture` fitted to `size` and written to `output` as a PNG; the exit
// status.
int writeThumbnail(const QImage& picture, int size, const QString& output) {
  const std::optional<QByteArray> png = pngBytes(fitThumbnail(picture, size));
  if (!png) {
    complain(QStringLiteral("the thumbnail could not be encoded"));
    return 1;
  }
  // The status is 1 here too, so a caller can tell a failed write from a finished thumbnail.
  if (const platform::FileResult<void> written = platform::writeAtomically(output, *png); !written) {
    complain(written.error().localizedDescription());
    return 1;
  }
  return 0;
}

// The note's page drawn with the editor's styled text, on this thread.
int drawStyledThumbnail(const ThumbnailRequest& request, const QString& output) {
  QElapsedTimer elapsed;
  elapsed.start();
  // toLocalFile gives an empty path for a URL that is not a "file:" URL, so such an input has no
  // note to name.
  const platform::FileResult<PreviewNote> note = readPreviewNote(request.input.toLocalFile());
  if (!note) {
    complain(note.error().localizedDescription());
    return 1;
  }
  const ExportLook look(false, lookSuite());
  // The width follows from the look and the height is fixed. The page is drawn at this size
  // whatever thumbnail was asked for; only writeThumbnail scales it.
  const QSize pageSize(qRound(previewContentWidth(look)), qRound(previewHeight));
  const QImage page = drawStyledPage(note.value().text, look, pageSize);
  // The log gets the size in UTF-8 bytes and the time in seconds, 250,000,000 ns being 0.25.
  // Fitting and writing the PNG come later and are not in that time.
  PreviewLog::write(
      PreviewLog::line(note.value().text.toUtf8().size(), note.value().cut, double(elapsed.nsecsElapsed()) / 1e9));
  return writeThumbnail(page, request.size, output);
}

}  // namespace

// The limit itself counts as small: 512 is drawn with styled text, 513 by the web engine.
bool drawsWithStyledText(const ThumbnailRequest& request) { return request.size <= styledThumbnailLimit; }

void run(const ThumbnailRequest& request, std::function<void(int)> exit) {
  // A relative output is resolved now, before any work is queued, so a later change of the current
  // folder cannot move it.
  const QString output = QDir::current().absoluteFilePath(request.output);
  if (drawsWithStyledText(request)) {
    // On the event loop's first turn: an exit before it runs would be lost.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [request, output, exit] { exit(drawStyledThumbnail(request, output)); },
        Qt::QueuedConnection);
    return;
  }
  // The web engine starts while the page is made.
  auto snapshot = std::make_shared<PageSnapshot>();
  // This function returns long before the page is ready. The callbacks share ownership of the
  // snapshot and so keep it alive until the picture has been handled.
  producePage(
      request.input, [snapshot, size = request.size, output, exit](std::optional<std::pair<QByteArray, QSize>> page) {
        // producePage has already written the message, so only the status is left to give.
        if (!page) return exit(1);
        snapshot->draw(page->first, page->second, [snapshot, size, output, exit](std::optional<QImage> picture) {
          if (!picture) {
            complain(QStringLiteral("the page could not be drawn"));
            return exit(1);
          }
          exit(writeThumbnail(*picture, size, output));
        });
      });
}

void run(const PageRequest& request, std::function<void(int)> exit) {
  producePage(request.input, [exit](std::optional<std::pair<QByteArray, QSize>> page) {
    if (!page) return exit(1);
    // fwrite may only fill the stream's buffer, so a full disk or a closed pipe can first show in
    // fflush. Both must succeed for status 0.
    const bool written =
        std::fwrite(page->first.constData(), 1, size_t(page->first.size()), stdout) == size_t(page->first.size()) &&
        std::fflush(stdout) == 0;
    if (!written) complain(QStringLiteral("the page could not be written to standard output"));
    exit(written ? 0 : 1);
  });
}

void complain(const QString& message) {
  // The fallback serves until quietEngineOutput has run, and also after it failed to move the
  // stream.
  FILE* stream = complaintStream ? complaintStream : stderr;
  std::fprintf(stream, "norvel-thumbnailer: %s\n", message.toLocal8Bit().constData());
  // The time limit in main ends the process with _exit, which flushes no streams; without this the
  // message could be lost.
  std::fflush(stream);
}

void quietEngineOutput() {
  const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // The original standard error is duplicated before dup2 replaces it. The copy gets a descriptor
  // of 3 or higher, clear of the standard ones, and closes on exec so helper processes do not
  // inherit it.
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  FILE* stream = saved >= 0 ? ::fdopen(saved, "w") : nullptr;
  // complaintStream is set only once every step has worked; otherwise standard error stays as it
  // was. dup2 leaves descriptor 2 open across exec, so helper processes write to /dev/null too.
  if (nothing >= 0 && stream && ::dup2(nothing, STDERR_FILENO) >= 0) {
    complaintStream = stream;
  } else if (stream) {
    // fclose also closes `saved`, so the descriptor is closed directly only when fdopen gave no
    // stream.
    std::fclose(stream);
  } else if (saved >= 0) {
    ::close(saved);
  }
  if (nothing >= 0) ::close(nothing);
}

void installSystemLanguage() {
  for (const QString& language : QLocale::system().uiLanguages()) {
    // The list is in order of preference, so English ends the search: with "fr-FR", "en-US",
    // "de-DE", German is not tried even if French has no translations.
    if (language.startsWith(u"en")) return;
    if (platform::Localization::setLanguage(language)) return;
  }
}

}  // namespace nv::thumbnailer
