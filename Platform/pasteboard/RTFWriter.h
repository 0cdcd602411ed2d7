#pragma once
// RTF from a text document: paragraphs with their spacing and indents,
// headings (bold, larger), bold, italic, underlined, struck-out and
// monospaced text, links as hyperlink fields, list items with their
// markers, tables as one line per row with tab-separated cells, and images
// held by the document as PNG or JPEG pictures. Characters outside ASCII
// are written as Unicode escapes.
#include <QByteArray>
#include <QTextDocument>

namespace nv::platform::rtfwriter {

QByteArray rtf(const QTextDocument& document);

}  // namespace nv::platform::rtfwriter
