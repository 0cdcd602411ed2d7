// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/pasteboard/RichTextPromise.h"

#include <QRegularExpression>

#include "MarkdownEngine/html/pasteboard/HTMLToRTF.h"
#include "MarkdownEngine/html/pasteboard/MarkdownPasteboardWriter.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "MarkdownEngine/html/pasteboard/RichTextMarkers.h"

namespace nv {
namespace {

namespace markers = richtextmarkers;
// Prepares the HTML body once, in the constructor, and converts it to RTF on demand. Rendering
// fills files_ through the image hook and leaves numbered placeholder sources in the HTML; these
// become markers, which stand for elements of files_ by index. Body and file list therefore belong
// together, and neither changes after construction.
constexpr int kRuleLength = 40;

const QRegularExpression& placeholderPattern() {
  // Being static, the expression is built on first use and shared by later copies.
  static const QRegularExpression pattern(QStringLiteral("<img src=\"") +
                                          QString::fromUtf16(RichTextPromise::kImagePlaceholderScheme) +
                                          QStringLiteral("(\\d+)\"[^>]*>"));
  return pattern;
}

// Text of the HTML (outside its tags) that could be read as a marker.
QString escapeMarkerCharacters(const QString& html) {
  if (!html.contains(QChar(markers::kStart)) && !html.contains(QChar(markers::kEscape))) return html;
  QString escaped;
  escaped.reserve(html.size() + 16);
  bool inTag = false;
  for (QChar c : html) {
    if (c == QLatin1Char('<')) inTag = true;
    if (c == QLatin1Char('>')) inTag = false;
    if (!inTag && c == QChar(markers::kEscape)) {
      escaped += QChar(markers::kEscape);
      escaped += QChar(markers::kEscape);
    } else if (!inTag && c == QChar(markers::kStart)) {
      escaped += QChar(markers::kEscape);
      escaped += QChar(markers::kEscapedStart);
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

RichTextPromise::RichTextPromise(CopiedImages& images, const std::function<QString(const MarkdownHTMLHooks&)>& render) {
  MarkdownHTMLHooks hooks;
  hooks.imageSource = [&images, this](const QString& reference) {
    return MarkdownPasteboardWriter::richTextImageSource(reference, images, files_);
  };
  // Escaping has to come before the placeholders are replaced, or the markers inserted next would
  // be escaped as well and read as plain text. For attachment 0 the whole image element then
  // shrinks to kStart, the digit 0 and kEnd.
  QString html = escapeMarkerCharacters(render(hooks));
  html.replace(placeholderPattern(), QString(QChar(markers::kStart)) + QStringLiteral("\\1") + QChar(markers::kEnd));
  html.replace(QStringLiteral("<hr>"),
               QStringLiteral("<p>") + QString(kRuleLength, QChar(0x2500)) + QStringLiteral("</p>"));
  body_ = std::move(html);
}

const QByteArray& RichTextPromise::rtf() {
  // An unset optional means not converted yet, so even an empty result is kept and not made again.
  if (!rtf_) rtf_ = htmlrtf::rtf(pasteboardformats::wrapDocument(body_), files_);
  return *rtf_;
}

std::optional<QByteArray> RichTextPromise::provideData(const QString& type) {
  if (!pasteboardformats::richText().contains(type)) return std::nullopt;
  return rtf();
}

}  // namespace nv
