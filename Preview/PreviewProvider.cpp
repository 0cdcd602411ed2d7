// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview/PreviewProvider.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "Platform/runtime/PerformOnMain.h"
#include "Preview/LookSuite.h"
#include "Preview/NoteHead.h"
#include "Preview/NoteText.h"
#include "Preview/PreviewLog.h"

namespace nv {

namespace {

// The medium reading width at the reference size of 16 points.
constexpr double mediumReadingWidth = 660;

}  // namespace

// Answers a request in two stages. A pool task fetches the look values and the width on the main
// thread, then completes with a reply that holds a producer instead of a page. Calling the
// producer reads the note, builds the page and logs it. The producer carries the look values
// already fetched, so page and size agree even if the settings change in between.
void PreviewProvider::providePreviewForFileRequest(const QUrl& fileURL, Completion completion) const {
  // Copied so that the task does not capture the provider, which may be gone before the task runs.
  const platform::UserDefaults* suite = suite_;
  QThreadPool::globalInstance()->start([suite, fileURL, completion = std::move(completion)] {
    struct Sized {
      LookValues values;
      double width = 0;
    };
    const Sized sized = platform::performOnMain([suite] {
      Sized made;
      // lookSuite asserts the main thread, so the fallback is resolved in here and not before the
      // task starts.
      made.values = lookValues(suite ? *suite : lookSuite());
      made.width = previewContentWidth(ExportLook::make(false, made.values));
      return made;
    });
    const QString title = previewTitle(fileURL);
    PreviewReply reply;
    reply.contentSize = QSizeF(sized.width, previewHeight);
    reply.title = title;
    reply.data = makePreviewData(fileURL, sized.values, title);
    completion(std::move(reply));
  });
}

QString previewTitle(const QUrl& fileURL) {
  const QString name = fileURL.fileName(QUrl::FullyDecoded);
  const qsizetype dot = name.lastIndexOf(u'.');
  // A name without a dot gives -1 and stays whole.
  return dot > 0 ? name.left(dot) : name;
}

double previewContentWidth(const ExportLook& look) {
  // At 16 points this gives 660, at 20 points 825, so the total widths are 812 and 977.
  const double reading = look.readingWidth.value_or(look.typography.fontSize * mediumReadingWidth / 16);
  return reading + previewWidthMargin;
}

platform::FileResult<PreviewNote> readPreviewNote(const QString& path) {
  platform::FileResult<NoteHead> head = readHead(path, previewReadLimit);
  if (!head) return head.error();
  PreviewNote note{decodeNoteText(head.value().bytes, head.value().cut), head.value().cut};
  // Only a cut note is repaired, because the repair may drop text from the end.
  if (note.cut) note.text = repairCutNote(note.text);
  return note;
}

PreviewDataProducer makePreviewData(const QUrl& fileURL, const LookValues& values, const QString& title) {
  // Everything is captured by value, since the producer may run long after the request has
  // returned.
  return [fileURL, values, title]() -> PreviewData {
    QElapsedTimer elapsed;
    elapsed.start();
    const QString path = fileURL.toLocalFile();
    platform::FileResult<PreviewNote> note = readPreviewNote(path);
    if (!note) return note.error();
    const QString& text = note.value().text;
    const bool cut = note.value().cut;
    // Capturing by reference works because this call waits for the page before the locals go away.
    const QByteArray page = platform::performOnMain([&] {
      const ExportLook look = ExportLook::make(false, values);
      return ExportPage::html(text, title, path, look, true, cut).toUtf8();
    });
    // The size logged is that of the decoded, possibly repaired text as UTF-8, not of the bytes
    // read. The time includes reading the note and waiting for the main thread.
    PreviewLog::write(PreviewLog::line(text.toUtf8().size(), cut, double(elapsed.nsecsElapsed()) / 1e9));
    return page;
  };
}

}  // namespace nv
