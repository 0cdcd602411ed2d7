// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/EditorDrops.h"

#include <QMimeData>
#include <algorithm>

#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "Platform/files/Paths.h"
#include "Platform/pasteboard/FileURLs.h"
#include "Platform/textview/TextView.h"

namespace nv::editordrops {

namespace {

// Tells which dragged or pasted data the editor can use, judging files by extension and other data
// by its MIME types. The query functions take the paths from platform::localFileURLs and look up
// their lower-cased extensions in fixed sets, so entries in those sets must be lower case and
// without a dot. The ensure functions register the matching types on a view, using the same type
// lists.
QString lowerExtension(const QString& path) { return platform::paths::pathExtension(path).toLower(); }

}  // namespace

// Built on the first call and kept for the life of the process, so callers may hold the reference.
const QSet<QString>& documentFileExtensions() {
  static const QSet<QString> extensions{QStringLiteral("md"), QStringLiteral("markdown"), QStringLiteral("mdown"),
                                        QStringLiteral("txt"), QStringLiteral("text")};
  return extensions;
}

const QSet<QString>& imageFileExtensions() {
  static const QSet<QString> extensions{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                        QStringLiteral("tiff"), QStringLiteral("tif"),  QStringLiteral("bmp"),
                                        QStringLiteral("svg")};
  return extensions;
}

const QStringList& imagePasteboardTypes() {
  static const QStringList types{QStringLiteral("image/png"), QStringLiteral("image/tiff")};
  return types;
}

QString fileURLType() { return QStringLiteral("text/uri-list"); }

QList<QUrl> documentFileURLs(const QMimeData* data) {
  QList<QUrl> documents;
  if (!data) return documents;
  for (const QString& path : platform::localFileURLs(*data)) {
    // "Notes.MD" is accepted as "md", while a path with an extension outside the set is skipped
    // without ending the loop.
    if (documentFileExtensions().contains(lowerExtension(path))) documents.append(QUrl::fromLocalFile(path));
  }
  return documents;
}

bool pasteboardHasImage(const QMimeData* data) {
  if (!data) return false;
  const QStringList files = platform::localFileURLs(*data);
  // Files decide alone when there are any: a drag of report.pdf that also carries PNG data gives
  // false, because the formats are looked at only when the file list is empty.
  if (!files.isEmpty()) {
    return std::any_of(files.begin(), files.end(),
                       [](const QString& path) { return imageFileExtensions().contains(lowerExtension(path)); });
  }
  const QStringList& types = imagePasteboardTypes();
  return std::any_of(types.begin(), types.end(), [data](const QString& type) { return data->hasFormat(type); });
}

void ensureFileURLDragType(platform::TextView& view) { view.registerForDraggedTypes({fileURLType()}); }

// The container is registered separately from the text view, so registering one does not cover the
// other.
void ensureFileURLDragType(NativeTextViewContainer& container) { container.registerForDraggedTypes({fileURLType()}); }

void ensureImageDragTypes(platform::TextView& view) { view.registerForDraggedTypes(imagePasteboardTypes()); }

}  // namespace nv::editordrops
