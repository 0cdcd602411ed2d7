// SPDX-License-Identifier: GPL-3.0-or-later
// Footnotes (a numbered reference with its definition at the end, and
// renumbering in reading order) and the front matter block at the top.
#include <algorithm>

#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/commands/MarkdownFootnotes.h"
#include "MarkdownEngine/coordinator/FormatReplacement.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/extensions/FrontMatterExtension.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

// Turns the footnote commands and the front matter command into text edits on the view. Both
// footnote commands parse one snapshot of the text into marks, with the ranges of its code tokens
// handed in, and collect replacements that refer to that snapshot. applyFootnoteEdits then applies
// them from the end of the text backwards, inside one undo group. Front matter goes through
// applyEdits instead, and only when the text has no such block yet; otherwise the command just
// moves the caret.
std::vector<Range> NativeTextViewCoordinator::footnoteCodeRanges(const QString& text) {
  std::vector<Range> ranges;
  const ChunkedTokenList& code = parseDocument(text)->codeTokens;
  for (qsizetype i = 0; i < code.size(); ++i) ranges.push_back(code.rangeAt(i));
  return ranges;
}

void NativeTextViewCoordinator::applyFootnoteEdits(std::vector<std::pair<Range, QString>> replacements) {
  NativeTextView* view = textView();
  // Returning before the group opens means that a renumbering with nothing to change leaves no
  // empty undo group behind.
  if (!view || replacements.empty()) return;
  platform::UndoManager* undo = view->undoManager();
  if (undo) undo->beginUndoGrouping();
  {
    const ProgrammaticEditScope scope(*this);
    // The ranges all refer to the text before the first edit. Going from the highest location down
    // keeps those still to come valid: changing "9" to "10" at 40 does not move a label at 5.
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const auto& a, const auto& b) { return a.first.location > b.first.location; });
    for (const auto& [range, replacement] : replacements) {
      // The length is read anew for each edit, since earlier replacements change it. An edit that
      // doesn't fit or is refused is skipped alone, and the rest still go in.
      if (range.location < 0 || range.end() > view->textStorage().length()) continue;
      if (!view->shouldChangeText(range, replacement)) continue;
      view->textStorage().replaceCharacters(range, replacement);
      view->didChangeText();
    }
  }
  if (undo) undo->endUndoGrouping();
}

void NativeTextViewCoordinator::insertFootnote() {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const MarkdownFootnotes footnotes(text, footnoteCodeRanges(text));
  const QString number = QString::number(nextFootnoteNumber(footnotes.marks));
  const QString reference = QStringLiteral("[^") + number + u']';
  const QString definition = reference + QStringLiteral(": ");

  // A definition on the last line takes the new one right under it.
  QString separator;
  // The separator ends an unfinished last line and then adds a blank line, so "abc" is followed by
  // two breaks. After a definition the blank line is left out.
  if (!text.isEmpty()) {
    if (!text.endsWith(u'\n')) separator += u'\n';
    // With a final line break, size - 1 falls on that break, so this finds the line it ends and
    // not the empty line behind it.
    const qsizetype lastLine = platform::textutil::lineRange(text, Range(text.size() - 1, 0)).location;
    const bool followsDefinition = !footnotes.marks.empty() && footnotes.marks.back().isDefinition &&
                                   footnotes.marks.back().labelRange.location >= lastLine;
    if (!followsDefinition) separator += u'\n';
  }
  const QString lineEnd = lineEndAt(text, text.size());
  // The end of the selection is used, so selected text stays and the reference follows it.
  const qsizetype insertion = view->selectedRange().end();
  std::vector<std::pair<Range, QString>> edits;
  // With the caret at the end, reference and definition would go in at the same place, so they
  // become one edit: "abc" turns into "abc[^1]", a blank line and "[^1]: ".
  if (insertion >= text.size()) {
    const QString gap = !text.isEmpty() && separator.isEmpty() ? QStringLiteral("\n") : QStringLiteral("\n\n");
    edits.emplace_back(Range(text.size(), 0), convertLineEndings(reference + gap + definition, lineEnd));
  } else {
    edits.emplace_back(Range(insertion, 0), reference);
    edits.emplace_back(Range(text.size(), 0), convertLineEndings(separator + definition, lineEnd));
  }
  applyFootnoteEdits(std::move(edits));
  // The view is fetched again after the edits. The caret goes to the new end of the text, right
  // behind the "[^n]: " just added.
  if (NativeTextView* after = textView()) {
    const Range end(after->textStorage().length(), 0);
    after->setSelectedRange(end);
    after->scrollRangeToVisible(end);
  }
}

void NativeTextViewCoordinator::renumberFootnotes() {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const MarkdownFootnotes footnotes(text, footnoteCodeRanges(text));
  const QHash<QString, QString> numbers = footnoteRenumbering(footnotes.marks);
  std::vector<std::pair<Range, QString>> edits;
  // Each mark is replaced at its own range by the new label for its old one, so swapped numbers
  // can't collide: 2 becomes 1 and 1 becomes 2 without a second pass over changed text. A label
  // without a new number maps to itself and gives no edit.
  for (const MarkdownFootnotes::Mark& mark : footnotes.marks) {
    const QString label = numbers.value(mark.label, mark.label);
    if (label != mark.label) edits.emplace_back(mark.labelRange, label);
  }
  applyFootnoteEdits(std::move(edits));
}

void NativeTextViewCoordinator::insertFrontMatter(const QString& fields) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  if (const std::optional<Range> block = FrontMatterExtension::range(text)) {
    // The end of the last line inside the block, or the second line's start.
    const qsizetype secondLine = platform::textutil::lineRange(text, Range(0, 0)).end();
    const qsizetype closingLine =
        platform::textutil::lineRange(text, Range(std::max<qsizetype>(0, block->end() - 1), 0)).location;
    const platform::textutil::LineBounds inner =
        platform::textutil::lineStartEndContentsEnd(text, Range(std::max<qsizetype>(0, closingLine - 1), 0));
    // In "---", "title: x", "---" with single-character breaks, the second line starts at 4 and
    // the inner line's contents end at 12, so the caret goes to 12. With nothing between the
    // fences the values are 4 and 3, and 4 keeps the caret off the opening line.
    const Range caret(std::max(secondLine, inner.contentsEnd), 0);
    view->setSelectedRange(caret);
    view->scrollRangeToVisible(Range(0, 0));
    return;
  }
  const QString lineEnd = lineEndAt(text, 0);
  QString body = fields;
  // The closing fence needs a line of its own, so non-empty fields must end with a break.
  if (!body.isEmpty() && !body.endsWith(u'\n')) body += u'\n';
  body = convertLineEndings(body, lineEnd);
  const QString opening = QStringLiteral("---") + lineEnd;
  if (!applyEdits({MarkdownEdit{Range(0, 0), opening + body + QStringLiteral("---") + lineEnd + lineEnd}})) return;
  // The caret goes to the end of the first field line: for "title: " after a four-character
  // opening that is 4 + 7 = 11. Empty fields give -1 here, raised to 0, which puts the caret right
  // behind the opening line. This must follow applyEdits, which sets a selection itself.
  const qsizetype firstBreak = body.indexOf(lineEnd);
  view->setSelectedRange(Range(opening.size() + std::max<qsizetype>(0, firstBreak), 0));
  view->scrollRangeToVisible(Range(0, 0));
}

}  // namespace nv
