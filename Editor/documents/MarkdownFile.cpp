// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/MarkdownFile.h"

#include <QCoreApplication>

#include "Platform/text/Utf8.h"

namespace nv {

// Converts a document between bytes and text, and gives the one decoding error a fixed domain and
// code along with its message.
QString MarkdownFileErrorInfo::domain() { return QStringLiteral("app.norvel.markdown-file"); }

// The argument is ignored while the enum has one value; a second value needs its own code and
// message.
int MarkdownFileErrorInfo::code(MarkdownFileError) { return 1; }

QString MarkdownFileErrorInfo::localizedDescription(MarkdownFileError) {
  return QCoreApplication::translate("MarkdownFile", "The file isn’t valid UTF-8.");
}

platform::Result<QString, MarkdownFileError> MarkdownFile::decode(QByteArrayView bytes) {
  auto text = platform::utf8::decode(bytes);
  if (!text) return MarkdownFileError::invalidUTF8;
  return std::move(*text);
}

QByteArray MarkdownFile::encode(const QString& text) { return text.toUtf8(); }

}  // namespace nv
