// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIME types of a copy and the page around copied HTML.
#include <QString>
#include <QStringList>

namespace nv::pasteboardformats {

// The selection's own Markdown; the editor's paste prefers it to HTML.
inline QString rawMarkdown() { return QStringLiteral("application/x-norvel-markdown"); }
// A binary property list holding the HTML page and its local images.
inline QString webArchive() { return QStringLiteral("application/x-norvel-webarchive"); }
inline QString html() { return QStringLiteral("text/html"); }
inline QString plainText() { return QStringLiteral("text/plain"); }
// A copied table as comma-separated values.
inline QString commaSeparatedValues() { return QStringLiteral("text/csv"); }
// The rich text, under both names in use for RTF.
inline QStringList richText() { return {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}; }

inline constexpr char16_t kDocumentHead[] = u"<html><head><meta charset=\"utf-8\"></head><body>";
inline constexpr char16_t kDocumentTail[] = u"</body></html>";

// An HTML fragment as a page of its own.
inline QString wrapDocument(const QString& fragment) {
  return QString::fromUtf16(kDocumentHead) + fragment + QString::fromUtf16(kDocumentTail);
}

}  // namespace nv::pasteboardformats
