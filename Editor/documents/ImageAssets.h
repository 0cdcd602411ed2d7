// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Images placed next to documents: where pasted, dropped and inserted
// images go, their never-overwriting names, and the Markdown image links
// to them. Paths are absolute local paths; nothing here keeps state.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

#include "Editor/documents/ImageAssetLocation.h"
#include "Platform/files/FileError.h"

class QDateTime;
class QMimeData;

namespace nv::ImageAssets {

// "assets", the usual folder name of `ImageAssetLocation::namedSubfolder`.
QString folderName();

// The lower-case extensions, without the dot, of the files that count as
// images: png, jpg, jpeg, gif, webp, heic, tiff, tif, bmp, svg.
const QSet<QString>& imageExtensions();

// Whether pasting `mime` should insert images rather than text: an image
// file among its local files, or PNG or TIFF data with no rich text beside
// it and no plain text but a blank one or one absolute URL on one line.
bool pasteIsImage(const QMimeData& mime);

// The Markdown of the images on `mime` placed for the document at
// `documentPath`, one blank line between them; nothing when `mime` holds no
// usable image. Image files are placed as `embedFile` does; otherwise PNG
// data, or TIFF data turned into PNG, becomes a new file named after `now`.
platform::FileResult<std::optional<QString>> embed(const QMimeData& mime, const QString& documentPath,
                                                   const ImageAssetLocation& location, const QDateTime& now);

// Places the image file at `path` and answers its Markdown image text.
platform::FileResult<QString> embedFile(const QString& path, const QString& documentPath,
                                        const ImageAssetLocation& location);

// Writes `bytes` to a new file "image-" + `now` as yyyyMMdd-HHmmss (local
// time), numbered when taken, with `extension` (none when empty), in the
// location's folder, and answers its Markdown image text. An existing file
// is never replaced.
platform::FileResult<QString> embedImageData(const QByteArray& bytes, const QString& extension,
                                             const QString& documentPath, const ImageAssetLocation& location,
                                             const QDateTime& now);

// The path the document should link to: `path` itself when it lies inside
// the document's folder or the location's folder (links resolved for the
// latter), else a copy in the location's folder under a free name.
platform::FileResult<QString> place(const QString& path, const QString& documentPath,
                                    const ImageAssetLocation& location);

// `text` with "\", "[" and "]" escaped by a backslash, for the brackets of
// an image link.
QString escapedAlternativeText(QString text);

// "![name](reference)", the name the file's without extension with "\", "["
// and "]" escaped.
QString markdown(const QString& path, const QString& folder);

// The percent-encoded path of `path`, relative when it lies below `folder`,
// else absolute; never with "..".
QString reference(const QString& path, const std::optional<QString>& folder);

// Whether `path` lies inside the document's folder, at any depth; links are
// not resolved.
bool isInsideDocumentFolder(const QString& path, const QString& documentPath);

// Whether `text` is a valid URL by the strict parser and has a scheme (a
// text holding a space is none).
bool parsesAsURLWithScheme(const QString& text);

// The image file inside `folder` that the embed name `name` stands for
// (percent-escapes decoded, links resolved), or nothing for a name that
// could reach outside the folder, has a URL scheme or no image extension.
std::optional<QString> file(const QString& name, const std::optional<QString>& folder);

}  // namespace nv::ImageAssets
