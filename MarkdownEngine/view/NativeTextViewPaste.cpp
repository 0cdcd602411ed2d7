// SPDX-License-Identifier: GPL-3.0-or-later
// Paste: whatever the clipboard holds is inserted as Markdown. Copied files
// are read only when they are regular files of bounded size, and checking
// Paste reads no file at all. Long HTML is converted on a pool thread; the
// rest runs on the main thread.
#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

#include "MarkdownEngine/configuration/MarkdownListHandler.h"
#include "MarkdownEngine/html/paste/HTMLToMarkdownConverter.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "MarkdownEngine/tables/TableImagePlacement.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "Platform/files/Paths.h"
#include "Platform/pasteboard/FileReading.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

using platform::Range;

namespace {

const QSet<QString>& pasteableTextFileExtensions() {
  static const QSet<QString> extensions{QStringLiteral("md"),  QStringLiteral("markdown"), QStringLiteral("mdown"),
                                        QStringLiteral("mkd"), QStringLiteral("txt"),      QStringLiteral("text")};
  return extensions;
}

// The local paths of the pasteable text files on `data`, in order.
QStringList pasteableTextFilePaths(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (pasteableTextFileExtensions().contains(platform::paths::pathExtension(path).toLower())) paths.append(path);
  }
  return paths;
}

bool isPasteableFileSize(const QString& path) {
  const std::optional<qint64> size = platform::filereading::regularFileSize(path);
  return size && *size <= NativeTextView::maxPastedTextFileSize;
}

// UTF-8 first; else the encoding a byte-order mark names, else Latin-1.
QString decodeTextFile(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
  QStringDecoder decoder(marked.value_or(QStringConverter::Latin1));
  return decoder.decode(bytes);
}

bool isHTMLTagDelimiter(QChar c) {
  return c == u'>' || c == u'/' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

}  // namespace

void NativeTextView::paste() {
  // A second paste while one converts lands after it, as keys do.
  if (pasteConverting_) {
    heldInput_.push_back([this] { paste(); });
    return;
  }
  platform::Pasteboard pasteboard = platform::Pasteboard::general();
  pasteMarkdown(pasteboard);
}

void NativeTextView::pasteMarkdown(platform::Pasteboard& pasteboard) {
  const QMimeData* data = pasteboard.contents();
  if (!isEditable()) {
    readFromMimeData(data, false);
    return;
  }
  if (onPasteImage) {
    const std::optional<QString> image = onPasteImage(pasteboard);
    if (image && !image->isEmpty()) {
      insertPastedImageMarkdown(*image);
      return;
    }
  }
  // Each form that is missing or comes to nothing gives way to the next.
  // Copied text goes in as it was copied; only Markdown made from HTML is
  // tidied.
  const auto insertNormalized = [this](const QString& text, bool converted) {
    const QString normalized = converted ? normalizePastedMarkdown(text) : normalizePastedText(text);
    if (normalized.isEmpty()) return false;
    insertPastedMarkdown(normalized);
    return true;
  };
  if (data && data->hasFormat(pasteboardformats::rawMarkdown()) &&
      insertNormalized(QString::fromUtf8(data->data(pasteboardformats::rawMarkdown())), false))
    return;
  if (data && data->hasHtml()) {
    const QString html = data->html();
    if (isStructuredHTML(html) || HTMLToMarkdownConverter::containsColoredHighlight(html)) {
      if (html.size() >= backgroundPasteSize) {
        pasteConvertedInBackground(html, data->hasFormat(pasteboardformats::plainText()) ? data->text() : QString());
        return;
      }
      const std::optional<QString> markdown = HTMLToMarkdownConverter::convert(html);
      if (markdown && insertNormalized(*markdown, true)) return;
    }
  }
  // Only a text of its own: Qt also offers file URLs as text, and copied
  // files are the next step's.
  if (data && data->hasFormat(pasteboardformats::plainText()) && insertNormalized(data->text(), false)) return;
  if (const std::optional<QString> file = pastedTextFile(data); file && insertNormalized(*file, false)) return;
  readFromMimeData(data, true);
}

void NativeTextView::pasteConvertedInBackground(const QString& html, const QString& fallbackText) {
  pasteConverting_ = true;
  const QString document = string();
  const Range selection = selectedRange();
  QPointer<NativeTextView> view(this);
  platform::workqueue::async(platform::workqueue::QualityOfService::userInteractive, [=]() mutable {
    std::optional<QString> markdown = HTMLToMarkdownConverter::convert(html);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [=, view = std::move(view), markdown = std::move(markdown)] {
          if (!view) return;
          view->pasteConverting_ = false;
          // Keys were held, so only some other change (a reload, a command)
          // can have moved the place the paste was for; then it goes where
          // the selection is now.
          if (view->isEditable()) {
            if (view->string() == document) view->setSelectedRange(selection);
            QString text = markdown ? normalizePastedMarkdown(*markdown) : QString();
            if (text.isEmpty()) text = normalizePastedText(fallbackText);
            if (!text.isEmpty()) view->insertPastedMarkdown(text);
          }
          // The paste is a step of its own, not the first of the held keys'.
          if (platform::UndoManager* manager = view->undoManager(); manager && !view->heldInput_.empty())
            manager->closeEventGroupNow();
          view->replayHeldInput();
        },
        Qt::QueuedConnection);
  });
}

bool NativeTextView::holdInputWhilePasting(QEvent* event) {
  if (!pasteConverting_) return false;
  std::shared_ptr<QEvent> copy(event->clone());
  heldInput_.push_back([this, copy] {
    if (copy->type() == QEvent::InputMethod)
      inputMethodEvent(static_cast<QInputMethodEvent*>(copy.get()));
    else
      keyPressEvent(static_cast<QKeyEvent*>(copy.get()));
  });
  event->accept();
  return true;
}

void NativeTextView::replayHeldInput() {
  QPointer<NativeTextView> self(this);
  while (self && !pasteConverting_ && !heldInput_.empty()) {
    const std::function<void()> input = std::move(heldInput_.front());
    heldInput_.pop_front();
    input();
  }
}

void NativeTextView::keyPressEvent(QKeyEvent* event) {
  if (holdInputWhilePasting(event)) return;
  platform::TextView::keyPressEvent(event);
}

QString NativeTextView::normalizePastedMarkdown(const QString& text) {
  static const QRegularExpression bullet(QStringLiteral("^([ \\t]*)[\u2022\u2023\u25E6\u00B7][ \\t]+"),
                                         QRegularExpression::MultilineOption);
  static const QRegularExpression blankLines(QStringLiteral("\\n{3,}"));
  QString normalized = text;
  normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normalized.replace(bullet, QStringLiteral("\\1- "));
  normalized.replace(blankLines, QStringLiteral("\n\n"));
  return normalized.trimmed();
}

QString NativeTextView::normalizePastedText(const QString& text) {
  QString normalized = text;
  normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return normalized;
}

void NativeTextView::insertPastedMarkdown(const QString& text) {
  const Range selection = selectedRange();
  const QString document = string();
  QString pasted = text;
  // One line into a table row: a line break or outer space would split or
  // widen the cell.
  const qsizetype lineStart = selection.location == 0 ? 0 : document.lastIndexOf(u'\n', selection.location - 1) + 1;
  const qsizetype lineEnd = document.indexOf(u'\n', lineStart);
  const QStringView line =
      QStringView(document).sliced(lineStart, (lineEnd < 0 ? document.size() : lineEnd) - lineStart);
  const QString oneLine = pasted.trimmed();
  if (line.trimmed().startsWith(u'|') && !oneLine.isEmpty() && !oneLine.contains(u'\n')) pasted = oneLine;
  pasted = MarkdownListHandler::quotePastedText(pasted, selection.location, document);
  if (endsWithTableRow(pasted)) pasted += u'\n';
  replaceSelectionAsPaste(pasted, selection);
}

void NativeTextView::insertPastedImageMarkdown(const QString& markdown) {
  const Range selection = selectedRange();
  const QString text = string();
  // Inside a table the image goes into the cell, or after the table.
  if (const std::optional<MarkdownToken> table = cachedTableToken(selection.location)) {
    if (const auto placement = tableImagePlacement(text, table->range, selection, markdown)) {
      replaceSelectionAsPaste(placement->text, placement->range);
      return;
    }
  }
  const qsizetype end = selection.end();
  const bool startsLine = selection.location == 0 || text.at(selection.location - 1) == u'\n';
  // A lone CR is no line break here.
  const bool endsLine = end >= text.size() || text.at(end) == u'\n' ||
                        (text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n');
  replaceSelectionAsPaste(
      (startsLine ? QString() : QStringLiteral("\n")) + markdown + (endsLine ? QString() : QStringLiteral("\n")),
      selection);
}

void NativeTextView::replaceSelectionAsPaste(const QString& text, Range range) {
  breakUndoCoalescing();
  // The base insertion: the view's own insertText ends compositions and
  // refreshes typography, which the paste does below in its own way.
  platform::TextView::insertText(platform::AttributedString(text), range);
  schedulePendingTypographyRefresh();
  if (platform::UndoManager* manager = undoManager())
    manager->setActionName(QCoreApplication::translate("NativeTextView", "Paste"));
  breakUndoCoalescing();
}

std::optional<QString> NativeTextView::pastedTextFile(const QMimeData* data) {
  for (const QString& path : pasteableTextFilePaths(data)) {
    // A file that is not regular or too large is as unreadable as a missing one.
    if (!isPasteableFileSize(path)) continue;
    const std::optional<QByteArray> bytes = platform::filereading::readAtMost(path, maxPastedTextFileSize);
    if (!bytes) continue;
    return decodeTextFile(*bytes);
  }
  return std::nullopt;
}

bool NativeTextView::hasPastedTextFile(const QMimeData* data) {
  const QStringList paths = pasteableTextFilePaths(data);
  return std::any_of(paths.begin(), paths.end(), isPasteableFileSize);
}

bool NativeTextView::isStructuredHTML(QStringView html) {
  static const char16_t* const structureTags[] = {u"ul", u"ol", u"li",    u"h1",         u"h2",  u"h3", u"h4",
                                                  u"h5", u"h6", u"table", u"blockquote", u"pre", u"hr"};
  static const char16_t* const inlineTags[] = {u"strong", u"em",  u"b", u"i", u"code",
                                               u"mark",   u"del", u"s", u"a", u"u"};
  for (const char16_t* tag : structureTags) {
    if (countHTMLTags(html, QStringView(tag), 1) > 0) return true;
  }
  if (countHTMLTags(html, u"p", 2) < 2) return false;
  for (const char16_t* tag : inlineTags) {
    if (countHTMLTags(html, QStringView(tag), 1) > 0) return true;
  }
  return false;
}

int NativeTextView::countHTMLTags(QStringView html, QStringView tag, int limit) {
  const QString opening = u'<' + tag.toString();
  int count = 0;
  qsizetype from = 0;
  while (count < limit) {
    const qsizetype found = html.indexOf(opening, from, Qt::CaseInsensitive);
    if (found < 0) break;
    const qsizetype after = found + opening.size();
    // A match at the very end has no delimiter after it.
    if (after < html.size() && isHTMLTagDelimiter(html.at(after))) ++count;
    from = after;
  }
  return count;
}

bool NativeTextView::endsWithTableRow(QStringView text) {
  if (text.endsWith(u'\n')) return false;
  QStringView last = text.sliced(text.lastIndexOf(u'\n') + 1);
  while (!last.isEmpty() && (last.front() == u' ' || last.front() == u'\t')) last = last.sliced(1);
  while (!last.isEmpty() && (last.back() == u' ' || last.back() == u'\t')) last.chop(1);
  return last.size() > 2 && last.startsWith(u'|') && last.endsWith(u'|');
}

bool NativeTextView::validateAction(platform::StandardAction action) {
  if (action == platform::StandardAction::paste && isEditable()) {
    const platform::Pasteboard pasteboard = platform::Pasteboard::general();
    const quint64 changeCount = pasteboard.changeCount();
    auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate());
    // Kept only once the coordinator, which tells images, is there.
    if (!coordinator || !pasteFiles_ || pasteFilesChangeCount_ != changeCount) {
      const QMimeData* data = pasteboard.contents();
      pasteFiles_ = data && ((coordinator && coordinator->canPasteImage(*data)) || hasPastedTextFile(data));
      pasteFilesChangeCount_ = changeCount;
    }
    if (*pasteFiles_) return true;
  }
  return platform::TextView::validateAction(action);
}

}  // namespace nv
