// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte form of a Markdown document: strict UTF-8 in, the text's exact
// UTF-8 out.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "Platform/runtime/Result.h"

namespace nv {

// The one way a Markdown file cannot be read.
enum class MarkdownFileError { invalidUTF8 };

namespace MarkdownFileErrorInfo {
// "app.norvel.markdown-file"
QString domain();
// 1
int code(MarkdownFileError error);
// "The file isn’t valid UTF-8.", in the current language.
QString localizedDescription(MarkdownFileError error);
}  // namespace MarkdownFileErrorInfo

namespace MarkdownFile {

// The text of a whole file's bytes. Anything that is not well-formed UTF-8,
// anywhere, refuses the whole buffer: nothing is replaced or skipped and no
// other encoding is tried. Line endings and a leading U+FEFF stay as written.
platform::Result<QString, MarkdownFileError> decode(QByteArrayView bytes);

// The UTF-8 code units of `text`: no byte-order mark, no line-ending change,
// nothing added.
QByteArray encode(const QString& text);

}  // namespace MarkdownFile

}  // namespace nv
