// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a drag or a clipboard offers the editor's drops: the Markdown and
// text documents among its file URLs, and whether it carries an image.
// File types are told by the file name's extension, lower-cased; no file is
// opened. Main thread only.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace nv {
namespace platform {
class TextView;
}
class NativeTextViewContainer;

namespace editordrops {

// "md", "markdown", "mdown", "txt", "text".
const QSet<QString>& documentFileExtensions();
// "png", "jpg", "jpeg", "gif", "webp", "heic", "tiff", "tif", "bmp", "svg".
const QSet<QString>& imageFileExtensions();
// The PNG type, then the TIFF type.
const QStringList& imagePasteboardTypes();
// The file-URL type that drops of files carry.
QString fileURLType();

// The local file URLs of `data` whose extension is a document's, in order;
// none when the URLs cannot be read.
QList<QUrl> documentFileURLs(const QMimeData* data);
// With file URLs: whether one of them is an image file; without: whether
// `data` carries PNG or TIFF data.
bool pasteboardHasImage(const QMimeData* data);

// Adds the file-URL type, respectively the PNG and TIFF types, to what the
// view takes in drops; what it took already stays.
void ensureFileURLDragType(platform::TextView& view);
void ensureFileURLDragType(NativeTextViewContainer& container);
void ensureImageDragTypes(platform::TextView& view);

}  // namespace editordrops
}  // namespace nv
