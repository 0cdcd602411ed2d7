// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file manager's preview of a note: a reply sized from the appearance
// settings at once, and the page itself (the export page of the note's
// head, in preview mode) only when its data are asked for. It reads the
// note and the appearance suite and writes nothing. Requests may come from
// any thread; the look and the page are built on the main thread, whose
// event loop must run while a request or a data producer off it waits.
#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <functional>

#include "App/look/LookValues.h"
#include "Platform/files/FileError.h"

namespace nv {

namespace platform {
class UserDefaults;
}
struct ExportLook;

// The page's bytes, or the error that opening or reading the note gave.
using PreviewData = platform::FileResult<QByteArray>;
using PreviewDataProducer = std::function<PreviewData()>;

struct PreviewReply {
  QSizeF contentSize;  // points
  QString contentType = QStringLiteral("text/html");
  QString textEncoding = QStringLiteral("UTF-8");
  QString title;
  // Builds the page when called, on the calling thread.
  PreviewDataProducer data;
};

inline constexpr double previewWidthMargin = 152;  // points beside the reading width
inline constexpr double previewHeight = 900;       // points

class PreviewProvider {
 public:
  using Completion = std::function<void(platform::FileResult<PreviewReply>)>;

  // Reads the application's appearance suite (lookSuite).
  PreviewProvider() = default;
  // Reads `suite`, which outlives every request.
  explicit PreviewProvider(const platform::UserDefaults& suite) : suite_(&suite) {}

  // Returns at once. A task reads the look values and builds the look on
  // the main thread, then calls `completion` exactly once, on the task's
  // thread, with the reply; no page is built until its data are asked for.
  void providePreviewForFileRequest(const QUrl& fileURL, Completion completion) const;

 private:
  const platform::UserDefaults* suite_ = nullptr;
};

// The reply's title: the file name without its last extension
// ("Report.final.md" → "Report.final"; ".md" stays ".md").
QString previewTitle(const QUrl& fileURL);
// The reading width plus the margin; for the window width, the medium
// reading width at the look's font size plus the margin. Points.
double previewContentWidth(const ExportLook& look);
// The text a preview shows of the note at `path`: at most previewReadLimit
// bytes read, decoded, and repaired when the note held more; or the error
// that opening or reading it gave.
struct PreviewNote {
  QString text;
  bool cut = false;
};
platform::FileResult<PreviewNote> readPreviewNote(const QString& path);
// The data producer of a reply: reads the note (readPreviewNote), builds the page on the main
// thread from `values`, writes the log line and answers the page's UTF-8
// bytes. An unreadable note fails with its file error and logs nothing.
PreviewDataProducer makePreviewData(const QUrl& fileURL, const LookValues& values, const QString& title);

}  // namespace nv
