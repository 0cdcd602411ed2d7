// SPDX-License-Identifier: GPL-3.0-or-later
// Indenting and outdenting lines, changing the case of what the reader
// sees, and copying the code of a fenced block.
#include <QAction>
#include <QLocale>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "MarkdownEngine/commands/LineMarker.h"
#include "MarkdownEngine/coordinator/FindText.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/pasteboard/PasteboardItem.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

// `text` in the current locale's upper or lower case, or with the first
// letter of every word upper case and the rest lower case.
QString lineToolsTransformed(const QString& text, MarkdownCaseTransform transform) {
  const QLocale locale;
  switch (transform) {
    case MarkdownCaseTransform::uppercase:
      return locale.toUpper(text);
    case MarkdownCaseTransform::lowercase:
      return locale.toLower(text);
    case MarkdownCaseTransform::capitalize:
      break;
  }
  // Capitalizing rebuilds the text run by run between word boundaries. Spaces and punctuation are
  // runs too and are appended like words, so nothing between two words is lost.
  QString result;
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
  qsizetype start = 0;
  while (start < text.size()) {
    words.setPosition(start);
    qsizetype end = words.toNextBoundary();
    // toNextBoundary gives -1 when there is no further boundary. Taking the rest of the text then
    // keeps `end` beyond `start`, so the loop moves on and `word` is never empty.
    if (end <= start) end = text.size();
    const QString word = text.mid(start, end - start);
    // A letter outside the basic plane takes two UTF-16 units. Both go into the upper-case part,
    // since a lone surrogate has no case mapping and the pair would be split between the two
    // calls.
    const qsizetype first = word.front().isHighSurrogate() && word.size() > 1 ? 2 : 1;
    if (word.front().isLetter() || (first == 2 && QChar::isLetter(QChar::surrogateToUcs4(word[0], word[1])))) {
      result += locale.toUpper(word.left(first)) + locale.toLower(word.mid(first));
    } else {
      result += locale.toLower(word);
    }
    start = end;
  }
  return result;
}

// A block opened by a code fence ("```" or "~~~" after at most three spaces).
bool lineToolsIsFenced(QStringView text, const MarkdownToken& token) {
  // The slice is taken without a check, so the token's range must lie within `text`; both have to
  // come from the same parse.
  QStringView rest = text.sliced(token.range.location, token.range.length);
  for (int i = 0; i < 3 && rest.startsWith(u' '); ++i) rest = rest.sliced(1);
  return rest.startsWith(u"```") || rest.startsWith(u"~~~");
}

}  // namespace

// Adds a tab to each target line or, with `outdent`, takes away one step of leading space. The
// loop only collects edits in offsets of the unchanged text, so a tab for one line does not shift
// the offsets of the next; applyEdits gets them all at once.
void NativeTextViewCoordinator::indentLines(bool outdent) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  if (tableSource(selection.location, text)) return;
  std::vector<MarkdownEdit> edits;
  for (const LineMarker& line : targetLines(text, selection)) {
    // When the quote prefix reaches beyond the indent, the edit goes behind the prefix, so the
    // line stays quoted and its content moves. Otherwise it goes to the start of the content.
    const qsizetype at = line.indentEnd < line.quoteEnd ? line.quoteEnd : line.content.location;
    if (!outdent) {
      edits.push_back(MarkdownEdit{Range(at, 0), QStringLiteral("\t")});
      continue;
    }
    // A line with nothing after that point has nothing to take away. The check also keeps text[at]
    // inside the line.
    if (at >= line.content.end()) continue;
    if (text[at] == u'\t') {
      edits.push_back(MarkdownEdit{Range(at, 1), QString()});
    } else if (text[at] == u' ') {
      // One outdent takes a tab or at most two spaces: three leading spaces become one, and a
      // single space is removed alone. The bound stops the second look from reaching past the
      // line's content.
      const bool two = at + 1 < line.content.end() && text[at + 1] == u' ';
      edits.push_back(MarkdownEdit{Range(at, two ? 2 : 1), QString()});
    }
  }
  applyEdits(std::move(edits));
}

// Changes the case of the visible pieces of the selection, or of the word at the caret, and leaves
// the markup between them as it is. Each changed piece becomes an edit of its own, so nothing
// outside the pieces is rewritten.
void NativeTextViewCoordinator::transformCase(MarkdownCaseTransform transform) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  const Range range =
      selection.length > 0 ? selection : platform::textutil::doubleClickWordRange(text, selection.location);
  if (range.length == 0) return;
  const std::shared_ptr<const FindText> visible = findText(text);
  const QList<Range> pieces = FindText::segmentsIntersecting(range, visible->sourceStarts, visible->lengths);
  QString joined;
  for (const Range& piece : pieces) joined += text.mid(piece.location, piece.length);
  // The pieces are changed as one string so that a word split by markup stays one word.
  // Capitalizing "he**llo**" works on "hello" and gives back "He" and "llo"; piece by piece it
  // would become "He**Llo**".
  const QString transformed = lineToolsTransformed(joined, transform);
  // The joined result can be cut at the old piece lengths only if its length is unchanged. Upper
  // case may lengthen text, as when "straße" (6) becomes "STRASSE" (7); each piece is then
  // transformed by itself.
  const bool sameLength = transformed.size() == joined.size();

  std::vector<MarkdownEdit> edits;
  qsizetype offset = 0;
  qsizetype change = 0;
  for (const Range& piece : pieces) {
    const QString old = text.mid(piece.location, piece.length);
    const QString now = sameLength ? transformed.mid(offset, piece.length) : lineToolsTransformed(old, transform);
    // Moves on before the unchanged piece is skipped, or the pieces after it would be cut from the
    // wrong place.
    offset += piece.length;
    if (now == old) continue;
    change += now.size() - old.size();
    edits.push_back(MarkdownEdit{piece, now});
  }
  // With nothing to change, or with the edits refused, the selection stays where it was.
  if (edits.empty() || !applyEdits(std::move(edits))) return;
  // The selection keeps its start and grows or shrinks by the total change, so it covers the same
  // words: 6 selected units that became 7 give a length of 7. A bare caret goes back to its old
  // offset instead of selecting the word.
  view->setSelectedRange(selection.length > 0 ? Range(selection.location, selection.length + change)
                                              : Range(selection.location, 0));
}

// Finds the first fenced block that holds `location`, working from the view's present text. Code
// blocks without a fence are passed over.
std::optional<MarkdownToken> NativeTextViewCoordinator::codeBlockToken(qsizetype location) {
  NativeTextView* view = textView();
  if (!view) return std::nullopt;
  const QString text = view->string();
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  for (const auto& [index, token] : parsed->codeBlockTokensWithIndices.indexed()) {
    if (!lineToolsIsFenced(text, token)) continue;
    const Range range = token.range;
    if (range.contains(location)) return token;
    // A block that closes the document without a final newline also counts when the caret stands
    // right behind it. For a block from 10 to 30, location 30 matches only if text[29] is not a
    // newline; otherwise 30 already belongs to the next line.
    if (range.length > 0 && range.end() == location && text[range.end() - 1] != u'\n') return token;
  }
  return std::nullopt;
}

// Puts the code between the fences on the pasteboard as plain text. With `useSelection` the start
// of the selection replaces `location`. It returns false, with the pasteboard untouched, when
// there is no view or no fenced block at that place.
bool NativeTextViewCoordinator::copyCodeBlock(qsizetype location, bool useSelection, platform::Pasteboard& pasteboard) {
  NativeTextView* view = textView();
  if (!view) return false;
  const std::optional<MarkdownToken> token = codeBlockToken(useSelection ? view->selectedRange().location : location);
  if (!token) return false;
  const QString text = view->string();
  QString code = text.mid(token->contentRange.location, token->contentRange.length);
  // Drops one line ending, the one before the closing fence: "a\n\n" is copied as "a\n". The
  // two-character ending is tested first, or a "\r" would be left behind.
  if (code.endsWith(QStringLiteral("\r\n"))) {
    code.chop(2);
  } else if (code.endsWith(u'\n')) {
    code.chop(1);
  }
  pasteboard.clearContents();
  auto item = std::make_unique<platform::PasteboardItem>();
  item->setStringForType(pasteboardformats::plainText(), code);
  pasteboard.writeItem(std::move(item));
  return true;
}

void NativeTextViewCoordinator::didChooseCopyCode(QObject* sender) {
  const auto* action = qobject_cast<QAction*>(sender);
  if (!action) return;
  const QVariant data = action->data();
  // The offset must be stored as one of these integer types. Without the check, an action with no
  // data would convert to 0 and copy a block at the start of the document.
  switch (data.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      break;
    default:
      return;
  }
  platform::Pasteboard pasteboard = platform::Pasteboard::general();
  copyCodeBlock(data.toLongLong(), false, pasteboard);
}

}  // namespace nv
