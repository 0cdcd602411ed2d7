// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/documents/MarkdownDocument.h"

#include <QMimeDatabase>

#include "App/look/MarkdownExtensions.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"

namespace nv {

// Turns a file's bytes into a document and back, returning failures as values. make() refuses
// absent contents, lets MarkdownFile::decode judge the bytes, and hands only a decoded text to
// ParsePrefetch before moving it into the document; fileWrapper() goes the other way. The readable
// types come from the MIME database, and isReadable() tests a path against them.
QString MarkdownDocumentError::localizedDescription() const {
  if (const auto* file = std::get_if<platform::FileError>(&reason)) return file->localizedDescription();
  return MarkdownFileErrorInfo::localizedDescription(std::get<MarkdownFileError>(reason));
}

platform::Result<MarkdownDocument, MarkdownDocumentError> MarkdownDocument::make(
    const ReadConfiguration& configuration) {
  // An empty file still has contents, a zero-length array, and goes on to decode; only an absent
  // value is refused here.
  if (!configuration.regularFileContents)
    return MarkdownDocumentError{platform::FileError::file(platform::FileErrorCode::fileReadCorruptFile, {})};
  auto decoded = MarkdownFile::decode(*configuration.regularFileContents);
  if (!decoded) return MarkdownDocumentError{decoded.error()};
  MarkdownEditorConfiguration prefetchConfiguration = MarkdownEditorConfiguration::defaults();
  prefetchConfiguration.extensions = markdownExtensions();
  // Has to come before the return, which moves the text out of decoded.
  ParsePrefetch::start(decoded.value(), prefetchConfiguration);
  return MarkdownDocument{std::move(decoded).value()};
}

FileWrapper MarkdownDocument::fileWrapper() const { return FileWrapper{MarkdownFile::encode(text)}; }

const QStringList& MarkdownDocument::readableContentTypes() {
  // Function-local: built once, thread-safely, on first use.
  static const QStringList types = [] {
    QMimeDatabase database;
    return QStringList{database.mimeTypeForName(QStringLiteral("text/markdown")).name(),
                       database.mimeTypeForName(QStringLiteral("text/plain")).name()};
  }();
  return types;
}

const QStringList& MarkdownDocument::writableContentTypes() { return readableContentTypes(); }

bool MarkdownDocument::isReadable(const QString& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  // inherits() also accepts the type itself, and since source code types descend from text/plain,
  // a .cpp file is readable too.
  for (const QString& name : readableContentTypes())
    if (type.inherits(name)) return true;
  return false;
}

}  // namespace nv
