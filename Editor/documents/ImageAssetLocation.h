// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the image files of a document go.
#include <QString>
#include <QUrl>

#include "Platform/files/FileError.h"

namespace nv {

struct ImageAssetLocation {
  enum class Kind {
    namedSubfolder,     // the subfolder `name` of the document's folder
    sharedFolder,       // the one existing folder `folder` for every document
    besideDocument,     // the document's folder itself
    documentSubfolder,  // the subfolder named after the document without its extension
  };

  Kind kind = Kind::besideDocument;
  QString name;  // namedSubfolder
  QUrl folder;   // sharedFolder

  static ImageAssetLocation namedSubfolder(const QString& name) { return {Kind::namedSubfolder, name, {}}; }
  static ImageAssetLocation sharedFolder(const QUrl& folder) { return {Kind::sharedFolder, {}, folder}; }
  static ImageAssetLocation besideDocument() { return {Kind::besideDocument, {}, {}}; }
  static ImageAssetLocation documentSubfolder() { return {Kind::documentSubfolder, {}, {}}; }

  // The folder for the document at `documentPath`; creates nothing. A name
  // that is empty or blank, "." or "..", or holds "/", ":" or a control or
  // format character is refused with fileWriteInvalidFileName, as is a
  // shared folder that is not an absolute file URL of a folder; a shared
  // folder that cannot be read gives the file system's error.
  platform::FileResult<QString> directory(const QString& documentPath) const;

  bool operator==(const ImageAssetLocation&) const = default;
};

}  // namespace nv
