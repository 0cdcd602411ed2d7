// SPDX-License-Identifier: GPL-3.0-or-later
// The table commands at the selection, the one replacement every table edit
// goes through, and the cells a click into a short source row adds.
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/tables/MarkdownTableEditing.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextUtil.h"

namespace nv {

// Runs table commands on the table at the selection and adds the cells a short source row lacks. A
// command is applied to a parsed copy of the table, which is written out again as a whole, while
// filling cells inserts text at the end of one line. Both finish in replaceText, which asks the
// view first and then changes the text and places the caret.
void NativeTextViewCoordinator::applyTableCommand(const MarkdownTableCommand& command) {
  NativeTextView* view = textView();
  if (!view) return;
  const platform::Range selection = view->selectedRange();
  const QString text = view->string();
  const std::optional<LocatedTable> located = tableSource(selection.location, text);
  if (!located) return;
  if (!selection.isEmpty() && located->range.end() < selection.end()) return;
  applyTableCommand(command, *located, text);
}

// An empty result from the edit leaves the text as it was. The same separator must go to both
// calls at the end, because CR LF makes each line one character longer and so moves the caret
// offset.
void NativeTextViewCoordinator::applyTableCommand(const MarkdownTableCommand& command, const LocatedTable& located,
                                                  const QString& text) {
  MarkdownTableSource table = located.table;
  const std::optional<MarkdownTableCell> cell = tableediting::apply(table, command, located.row, located.column);
  if (!cell) return;
  // A table written with CR LF keeps it.
  const QStringView separator =
      QStringView(text).sliced(located.range.location, located.range.length).contains(u"\r\n") ? u"\r\n" : u"\n";
  replaceText(located.range, tableediting::markdown(table, separator),
              located.range.location + tableediting::caretOffset(table, cell->row, cell->column, separator));
}

// The caret is a position in the text after the replacement. The selection is set once
// didChangeText has run, and the flag returns to its earlier value, not to false, so a call made
// during another programmatic edit does not end it.
bool NativeTextViewCoordinator::replaceText(platform::Range range, const QString& replacement, qsizetype caret) {
  NativeTextView* view = textView();
  if (!view) return false;
  view->breakUndoCoalescing();
  const bool previous = isProgrammaticEdit;
  isProgrammaticEdit = true;
  if (!view->shouldChangeText(range, replacement)) {
    isProgrammaticEdit = previous;
    return false;
  }
  view->textStorage().replaceCharacters(range, replacement);
  view->didChangeText();
  view->setSelectedRange(platform::Range(caret, 0));
  view->breakUndoCoalescing();
  isProgrammaticEdit = previous;
  return true;
}

// Returns the new caret position, or nothing if no text was inserted.
std::optional<qsizetype> NativeTextViewCoordinator::fillMissingTableCells(qsizetype row, qsizetype column,
                                                                          qsizetype tableStart) {
  NativeTextView* view = textView();
  if (!view || !view->isEditable()) return std::nullopt;
  const QString text = view->string();
  if (tableStart < 0 || tableStart > text.size()) return std::nullopt;
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  const MarkdownToken* table = nullptr;
  for (const MarkdownToken& token : parsed->tableTokens) {
    // Compared by line start, so a token that begins further along its line is still found.
    if (platform::textutil::lineRange(text, platform::Range(token.range.location, 0)).location != tableStart) continue;
    table = &token;
    break;
  }
  if (!table) return std::nullopt;
  const qsizetype tableEnd = table->range.end();
  // The delimiter line sits between the header and the first body row.
  const qsizetype target = row == 0 ? 0 : row + 1;
  if (tableStart >= tableEnd) return std::nullopt;

  qsizetype count = 0;
  for (qsizetype lineStart = tableStart;;) {
    const platform::textutil::LineBounds bounds =
        platform::textutil::lineStartEndContentsEnd(text, platform::Range(lineStart, 0));
    const QStringView contents = QStringView(text).sliced(bounds.start, bounds.contentsEnd - bounds.start);
    const QStringView trimmed = platform::textutil::trimmedTabsAndSpaceSeparators(contents);
    if (!trimmed.isEmpty()) {
      if (count == target) {
        // With column 3 and two cells present, 3 + 1 - 2 = 2 cells are missing.
        const qsizetype missing = column + 1 - MarkdownTableSource::splitCells(contents, false).size();
        if (missing < 1) return std::nullopt;
        // Right after the last visible character, ahead of trailing blanks.
        const qsizetype insertion = bounds.start + (trimmed.data() - contents.data()) + trimmed.size();
        // A row without its closing pipe (or a lone character) gets one first.
        const bool closed = trimmed.size() >= 2 && trimmed.endsWith(u'|') && trimmed[trimmed.size() - 2] != u'\\';
        // A pipe after a backslash is cell text and does not close the row.
        const QString prefix = closed ? QString() : QStringLiteral(" |");
        // Two missing cells add "  |  |", and the caret goes 3 + 1 = 4 characters in, plus 2 when
        // the prefix is there.
        const QString inserted = prefix + QStringLiteral("  |").repeated(missing);
        // After the first space of the last added cell.
        const qsizetype caret = insertion + prefix.size() + 3 * (missing - 1) + 1;
        if (!replaceText(platform::Range(insertion, 0), inserted, caret)) return std::nullopt;
        return caret;
      }
      // Blank lines are not counted as rows.
      ++count;
    }
    // Also stops when the line end no longer advances, which would otherwise loop forever.
    if (bounds.end <= lineStart || bounds.end >= tableEnd) return std::nullopt;
    lineStart = bounds.end;
  }
}

}  // namespace nv
