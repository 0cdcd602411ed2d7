// SPDX-License-Identifier: GPL-3.0-or-later
// The line and block format actions: heading level, list and quote
// prefixes, links, images, code blocks and thematic breaks.
#include <algorithm>

#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/coordinator/FormatReplacement.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;
namespace textutil = platform::textutil;

namespace {

// The deepest heading Markdown has.
constexpr int lineFormatMaxHeadingLevel = 6;

// The selected lines and the line break ending the last of them ("" when none).
struct LineFormatLines {
  // The range includes the last line's break, so a replacement for it has to put the break back.
  Range range;
  QString text;
  QString lineBreak;
};

LineFormatLines lineFormatSelectedLines(const QString& text, Range selection) {
  // For "ab\r\n" the contents end at 2 and the line at 4, so the break kept is "\r\n" as written,
  // not a plain "\n".
  const textutil::LineBounds bounds = textutil::lineStartEndContentsEnd(text, selection);
  const Range range = Range::fromBounds(bounds.start, bounds.end);
  return {range, text.mid(range.location, range.length), text.mid(bounds.contentsEnd, bounds.end - bounds.contentsEnd)};
}

// "\n" when the selection starts after its line's start, else "".
QString lineFormatLeadingBreak(const QString& text, Range selection) {
  const qsizetype lineStart = textutil::lineStartEndContentsEnd(text, Range(selection.location, 0)).start;
  return lineStart < selection.location ? QStringLiteral("\n") : QString();
}

}  // namespace

void NativeTextViewCoordinator::applyHeadingLevel(int level) {
  NativeTextView* view = textView();
  if (!view || level < 0) return;
  level = std::min(level, lineFormatMaxHeadingLevel);
  const QString text = view->string();
  const LineFormatLines lines = lineFormatSelectedLines(text, view->selectedRange());
  // For "## Title\n" and level 3, trimming and dropping the "#" signs leaves "Title". The
  // replacement is "### Title\n" and the selection becomes 4 to 9. The selected lines are treated
  // as one text, so just one prefix is written.
  QStringView content = textutil::trimmedWhitespaceAndNewlines(lines.text);
  while (content.startsWith(u'#')) content = content.sliced(1);
  content = textutil::trimmedSpacesAndTabs(content);
  const QString prefix = QString(level, u'#') + u' ';
  const QString replacement = prefix + content.toString() + lines.lineBreak;
  const qsizetype found = lines.text.indexOf(content);
  // This is where the content stands in the old text, 3 to 8 in that example; the prefix size
  // tells where it starts in the replacement.
  const Range kept = found < 0 ? Range() : Range(lines.range.location + found, content.size());
  if (!replaceKeepingText(*this, *view, lines.range, replacement, prefix.size(), kept)) return;
  view->setSelectedRange(Range(lines.range.location + prefix.size(), content.size()));
}

void NativeTextViewCoordinator::applyLinePrefix(const QString& prefix) {
  NativeTextView* view = textView();
  if (!view || prefix.isEmpty()) return;
  const QString text = view->string();
  const LineFormatLines lines = lineFormatSelectedLines(text, view->selectedRange());
  const QStringView trimmed = textutil::trimmedNewlines(lines.text);
  // The trimmed view points into lines.text, so the distance between the two pointers is the
  // number of characters cut at the front. An empty view need not point there, so 0 is used for
  // it.
  const qsizetype trimmedStart = trimmed.isEmpty() ? 0 : trimmed.data() - lines.text.constData();
  // A prefix already present is dropped and written again, so a repeated call does not double it:
  // "- a" stays "- a". Only the start of the first line is looked at.
  const qsizetype dropped = trimmed.startsWith(prefix) ? prefix.size() : 0;
  const QStringView rest = trimmed.sliced(dropped);
  const QString replacement = prefix + rest.toString() + lines.lineBreak;
  const Range kept(lines.range.location + trimmedStart + dropped, rest.size());
  if (!replaceKeepingText(*this, *view, lines.range, replacement, prefix.size(), kept)) return;
  view->setSelectedRange(Range(lines.range.location + prefix.size(), rest.size()));
}

void NativeTextViewCoordinator::toggleQuotePrefix() {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  // Several selected lines are judged and changed at the first line alone.
  const qsizetype lineStart = textutil::lineStartEndContentsEnd(text, selection).start;
  const QString quote = QStringLiteral("> ");
  if (QStringView(text).sliced(lineStart).startsWith(quote)) {
    if (!replacePlainly(*this, *view, Range(lineStart, quote.size()), QString())) return;
    // The caret moves back with the removed quote but not before the line: with the line at 10 and
    // the caret at 11, 11 - 2 would be 9, so 10 is used.
    view->setSelectedRange(Range(std::max(lineStart, selection.location - quote.size()), 0));
    return;
  }
  if (!replacePlainly(*this, *view, Range(lineStart, 0), quote)) return;
  // Adding the quote keeps the selected length, whereas removing it leaves a plain caret.
  view->setSelectedRange(Range(selection.location + quote.size(), selection.length));
}

void NativeTextViewCoordinator::insertLink(const QString& url) {
  NativeTextView* view = textView();
  if (!view) return;
  const Range selection = view->selectedRange();
  const QString closing = QStringLiteral("](") + url + u')';
  if (selection.length == 0) {
    if (!replacePlainly(*this, *view, selection, u'[' + closing)) return;
    // The caret goes between the brackets, where the link's text is typed.
    view->setSelectedRange(Range(selection.location + 1, 0));
    return;
  }
  const QString before = view->string();
  applyEdits({MarkdownEdit{Range(selection.location, 0), QStringLiteral("[")},
              MarkdownEdit{Range(selection.end(), 0), closing}});
  if (view->string() == before) return;
  // The old end is moved by the "[" and by the closing part. With "text" selected at 0 and an
  // empty URL the result "[text]()" ends at 8, and the caret goes to 7, between the parentheses,
  // for the URL to be typed.
  const qsizetype end = selection.end() + 1 + closing.size();
  view->setSelectedRange(Range(url.isEmpty() ? end - 1 : end, 0));
}

void NativeTextViewCoordinator::insertImage(const QString& url) {
  NativeTextView* view = textView();
  if (!view) return;
  const Range selection = view->selectedRange();
  // The selected text is replaced and not used as the description, which stays empty; the caret
  // ends up after the image.
  const QString image = QStringLiteral("![](") + url + u')';
  if (!replacePlainly(*this, *view, selection, image)) return;
  view->setSelectedRange(Range(selection.location + image.size(), 0));
}

void NativeTextViewCoordinator::insertCodeBlock() {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  const QString lineEnd = lineEndAt(text, selection.location);
  // The opening is converted on its own so that its size gives the caret's position. At 3 in the
  // middle of a line with "\n" breaks it is "\n```\n", 5 characters, and the caret goes to 8, the
  // empty line inside the block.
  const QString opening =
      convertLineEndings(lineFormatLeadingBreak(text, selection) + QStringLiteral("```\n"), lineEnd);
  const QString block = opening + convertLineEndings(QStringLiteral("\n```\n"), lineEnd);
  if (!replacePlainly(*this, *view, selection, block)) return;
  view->setSelectedRange(Range(selection.location + opening.size(), 0));
}

void NativeTextViewCoordinator::insertHorizontalRule() {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  const QString rule = convertLineEndings(lineFormatLeadingBreak(text, selection) + QStringLiteral("---\n"),
                                          lineEndAt(text, selection.location));
  if (!replacePlainly(*this, *view, selection, rule)) return;
  // The rule ends with its own break, so the caret lands after that break, ready for further text.
  view->setSelectedRange(Range(selection.location + rule.size(), 0));
}

}  // namespace nv
