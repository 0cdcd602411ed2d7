// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of norvel-thumbnailer:
//   norvel-thumbnailer -s SIZE INPUT OUTPUT   a PNG of at most SIZE × SIZE
//   norvel-thumbnailer --html INPUT           the page on standard output
// INPUT is a "file:" URI or a path. Any thread.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <variant>

namespace nv::thumbnailer {

struct ThumbnailRequest {
  int size = 0;  // pixels, 1 to maxThumbnailSize
  QUrl input;
  QString output;
};

struct PageRequest {
  QUrl input;
};

// What the arguments do not allow, as a message for standard error.
struct ArgumentError {
  QString message;
};

using Arguments = std::variant<ThumbnailRequest, PageRequest, ArgumentError>;

inline constexpr int maxThumbnailSize = 4096;

// The request of `arguments` (the program name left out).
Arguments parseArguments(const QStringList& arguments);
// A URI ("file:…", "scheme://…") as it stands; anything else a path,
// absolute against `workingFolder`. Only a "file:" URL names a note.
QUrl inputURL(const QString& argument, const QString& workingFolder);
QString usage();

}  // namespace nv::thumbnailer
