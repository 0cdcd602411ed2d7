// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document type of document windows: a file's bytes read strictly as
// UTF-8 into text, and the text's exact bytes back. Reading a large text
// also starts the editor's background pre-parse.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "Editor/documents/MarkdownFile.h"
#include "Platform/files/FileError.h"

namespace nv {

// The bytes handed to and taken from a document; no regular contents for
// anything that is not a regular file (a folder).
struct FileWrapper {
  std::optional<QByteArray> regularFileContents;
  bool operator==(const FileWrapper&) const = default;
};

// Why a file could not become a document: a file error (no regular
// contents gives fileReadCorruptFile) or bytes that are not UTF-8.
struct MarkdownDocumentError {
  std::variant<platform::FileError, MarkdownFileError> reason;

  bool operator==(const MarkdownDocumentError&) const = default;
  // The sentence shown to the user.
  QString localizedDescription() const;
};

struct MarkdownDocument {
  // What the reader is handed: the regular-file contents, if any.
  struct ReadConfiguration {
    std::optional<QByteArray> regularFileContents;
  };

  QString text;

  // Decodes the wrapper's contents and starts the pre-parse of a large text.
  static platform::Result<MarkdownDocument, MarkdownDocumentError> make(const ReadConfiguration& configuration);

  // Exactly MarkdownFile::encode(text).
  FileWrapper fileWrapper() const;

  // "text/markdown" then "text/plain", the same for reading and writing.
  static const QStringList& readableContentTypes();
  static const QStringList& writableContentTypes();
  // Whether the file's type is, or inherits, one of the readable types.
  static bool isReadable(const QString& path);

  bool operator==(const MarkdownDocument&) const = default;
};

}  // namespace nv
