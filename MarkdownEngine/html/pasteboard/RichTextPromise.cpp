#include "MarkdownEngine/html/pasteboard/RichTextPromise.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QUrl>

#include "MarkdownEngine/html/pasteboard/MarkdownPasteboardWriter.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "Platform/pasteboard/RTFWriter.h"
#include "Platform/pasteboard/RichTextImport.h"

namespace nv {
namespace {

// Attachment n is marked in the text as kMarkerStart, n in decimal,
// kMarkerEnd. The text of the HTML (outside its tags) is escaped first, so
// every kMarkerStart left in the text is a marker of ours: kEscape becomes
// kEscape twice, kMarkerStart becomes kEscape and kEscapedMarkerStart. Once
// the markers are replaced, the imported text is unescaped.
constexpr char16_t kMarkerStart = 0xE000;
constexpr char16_t kMarkerEnd = 0xE040;
constexpr char16_t kEscape = 0xE001;
constexpr char16_t kEscapedMarkerStart = 0xE002;
constexpr int kRuleLength = 40;

const QRegularExpression& placeholderPattern() {
  static const QRegularExpression pattern(QStringLiteral("<img src=\"") +
                                          QString::fromUtf16(RichTextPromise::kImagePlaceholderScheme) +
                                          QStringLiteral("(\\d+)\"[^>]*>"));
  return pattern;
}

const QRegularExpression& markerPattern() {
  static const QRegularExpression pattern(QString(QChar(kMarkerStart)) + QStringLiteral("(\\d+)") +
                                          QString(QChar(kMarkerEnd)));
  return pattern;
}

QString escapeMarkerCharacters(const QString& html) {
  if (!html.contains(QChar(kMarkerStart)) && !html.contains(QChar(kEscape))) return html;
  QString escaped;
  escaped.reserve(html.size() + 16);
  bool inTag = false;
  for (QChar c : html) {
    if (c == QLatin1Char('<')) inTag = true;
    if (c == QLatin1Char('>')) inTag = false;
    if (!inTag && c == QChar(kEscape)) {
      escaped += QChar(kEscape);
      escaped += QChar(kEscape);
    } else if (!inTag && c == QChar(kMarkerStart)) {
      escaped += QChar(kEscape);
      escaped += QChar(kEscapedMarkerStart);
    } else {
      escaped += c;
    }
  }
  return escaped;
}

QString imageResourceName(qsizetype index) {
  return QString::fromUtf16(RichTextPromise::kImagePlaceholderScheme) + QString::number(index);
}

// The format of the character at `position`.
QTextCharFormat formatAt(QTextDocument& document, int position) {
  QTextCursor cursor(&document);
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

void placeAttachments(QTextDocument& document, const std::vector<CopiedFile>& files) {
  const QString text = document.toRawText();
  std::vector<QRegularExpressionMatch> matches;
  for (auto it = markerPattern().globalMatch(text); it.hasNext();) matches.push_back(it.next());
  for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
    const int start = int(match->capturedStart());
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(int(match->capturedEnd()), QTextCursor::KeepAnchor);
    bool ok = false;
    const qulonglong index = match->captured(1).toULongLong(&ok);
    if (!ok || index >= files.size()) {
      cursor.removeSelectedText();
      continue;
    }
    const QTextCharFormat format = formatAt(document, start);
    const QString name = imageResourceName(qsizetype(index));
    document.addResource(QTextDocument::ImageResource, QUrl(name), files[index].data);
    QTextImageFormat image;
    image.merge(format);
    image.setName(name);
    cursor.removeSelectedText();
    cursor.insertImage(image);
  }
}

void restoreMarkerCharacters(QTextDocument& document) {
  const QString text = document.toRawText();
  if (!text.contains(QChar(kEscape))) return;
  std::vector<std::pair<int, QChar>> pairs;
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QChar(kEscape)) continue;
    if (text[i + 1] == QChar(kEscape)) {
      pairs.emplace_back(int(i), QChar(kEscape));
      ++i;
    } else if (text[i + 1] == QChar(kEscapedMarkerStart)) {
      pairs.emplace_back(int(i), QChar(kMarkerStart));
      ++i;
    }
  }
  for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
    const QTextCharFormat format = formatAt(document, pair->first);
    QTextCursor cursor(&document);
    cursor.setPosition(pair->first);
    cursor.setPosition(pair->first + 2, QTextCursor::KeepAnchor);
    cursor.insertText(QString(pair->second), format);
  }
}

}  // namespace

RichTextPromise::RichTextPromise(CopiedImages& images, const std::function<QString(const MarkdownHTMLHooks&)>& render) {
  MarkdownHTMLHooks hooks;
  hooks.imageSource = [&images, this](const QString& reference) {
    return MarkdownPasteboardWriter::richTextImageSource(reference, images, files_);
  };
  QString html = escapeMarkerCharacters(render(hooks));
  html.replace(placeholderPattern(), QString(QChar(kMarkerStart)) + QStringLiteral("\\1") + QChar(kMarkerEnd));
  html.replace(QStringLiteral("<hr>"),
               QStringLiteral("<p>") + QString(kRuleLength, QChar(0x2500)) + QStringLiteral("</p>"));
  body_ = std::move(html);
}

const QTextDocument* RichTextPromise::text() {
  if (!textComputed_) {
    textComputed_ = true;
    text_ = platform::richtextimport::documentFromHTML(pasteboardformats::wrapDocument(body_).toUtf8());
    if (text_) {
      placeAttachments(*text_, files_);
      restoreMarkerCharacters(*text_);
    }
  }
  return text_.get();
}

std::optional<QByteArray> RichTextPromise::provideData(const QString& type) {
  if (!pasteboardformats::richText().contains(type)) return std::nullopt;
  const QTextDocument* document = text();
  if (!document) return std::nullopt;
  return platform::rtfwriter::rtf(*document);
}

}  // namespace nv
