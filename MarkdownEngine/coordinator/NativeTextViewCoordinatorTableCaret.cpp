// SPDX-License-Identifier: GPL-3.0-or-later
// Keys in tables drawn as pictures: arrows, Tab and Shift-Tab move from
// cell to cell (Tab in the last cell adds a row), leave the table at its
// edges, and a deletion next to a "<br>" removes the whole tag. Also the
// table lookups the text view asks of the coordinator.
#include <QRegularExpression>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/coordinator/TableCaretCommand.h"
#include "MarkdownEngine/tables/TableDisplayModel.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Command;
using platform::Range;

namespace {

// Answers caret and delete keys while the caret is in a rendered table. A caret command is turned
// into a move, the table's map finds the target from an offset relative to the table's origin, and
// the result is carried out as a caret placement, a new row or an exit from the table. The
// returned flag tells the caller whether the key is used up; on false the view still has to act on
// it. Up and down share a remembered horizontal position, which lasts while the caret stays where
// the last such move put it.
const QRegularExpression& lineBreakTagPattern() {
  static const QRegularExpression pattern(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// An empty result makes moveCaretInTable decline the command.
std::optional<TableCaretMove> tableCaretMoveFor(TableCaretCommand command) {
  switch (command) {
    case TableCaretCommand::tab:
      return TableCaretMove::nextCell;
    case TableCaretCommand::backtab:
      return TableCaretMove::previousCell;
    case TableCaretCommand::left:
      return TableCaretMove::left;
    case TableCaretCommand::right:
      return TableCaretMove::right;
    case TableCaretCommand::up:
      return TableCaretMove::up;
    case TableCaretCommand::down:
      return TableCaretMove::down;
    case TableCaretCommand::other:
      break;
  }
  return std::nullopt;
}

// The table's end without its trailing line breaks.
qsizetype tableContentEnd(const RenderedTable& table, const QString& text) {
  // Clamped to the text, as the loop below reads the character before the end.
  qsizetype end = std::min(table.range.end(), text.size());
  while (end > table.range.location && (text[end - 1] == u'\n' || text[end - 1] == u'\r')) --end;
  return end;
}

}  // namespace

const QList<MarkdownToken>* NativeTextViewCoordinator::currentTableTokens() const {
  const ParsedDocument* parsed = currentParsedDocument();
  return parsed ? &parsed->tableTokens : nullptr;
}

std::optional<qsizetype> NativeTextViewCoordinator::fillCellsForClick(qsizetype row, qsizetype column,
                                                                      qsizetype tableStart) {
  return fillMissingTableCells(row, column, tableStart);
}

// False does not always mean that nothing happened: for stepFrom the caret has already been moved,
// and the view then performs the key from the new place.
bool NativeTextViewCoordinator::moveCaretInTable(TableCaretCommand command, platform::TextView* view) {
  auto* native = dynamic_cast<NativeTextView*>(view);
  const std::optional<TableCaretMove> move = tableCaretMoveFor(command);
  if (!native || native != textView() || !move || !view->isEditable() || view->hasMarkedText() ||
      isWritingToolsActive())
    return false;
  const Range selection = view->selectedRange();
  const bool isArrow = command != TableCaretCommand::tab && command != TableCaretCommand::backtab;
  // Arrows with a selection are left to the view. Tab and Shift-Tab go on, provided both ends of
  // the selection lie in the same table.
  if (isArrow && selection.length != 0) return false;
  const std::optional<RenderedTable> table = native->renderedTableAt(selection.location);
  const std::optional<RenderedTable> tableAtEnd = native->renderedTableAt(selection.end());
  if (!table || !tableAtEnd || table->range != tableAtEnd->range) return false;

  const qsizetype offset = selection.location - table->origin;
  const bool vertical = command == TableCaretCommand::up || command == TableCaretCommand::down;
  // The goal belongs only to the caret it was made for.
  std::optional<double> goalX;
  if (vertical && tableGoal && tableGoal->caret == selection.location) goalX = tableGoal->x;
  // Dropped for each command that gets this far, so a sideways move or Tab ends the vertical run;
  // a successful up or down stores it again below.
  tableGoal.reset();

  const TableCaretTarget target = table->map->caretTarget(*move, offset, goalX);
  const auto placeCaret = [&](qsizetype location) {
    view->setSelectedRange(Range(location, 0));
    native->revealRange(view->selectedRange(), false);
  };
  switch (target.kind) {
    case TableCaretTarget::Kind::moveTo: {
      placeCaret(table->origin + target.source);
      if (vertical) {
        // A goal carried over is kept unchanged, so passing through a short cell does not pull the
        // column sideways. The first vertical move takes the x of the spot it starts from.
        double x = 0;
        if (goalX)
          x = *goalX;
        else if (const std::optional<qsizetype> spot = table->map->spotIndex(offset))
          x = table->map->spots().at(*spot).x;
        // The caret is read back from the view, so the comparison at the next key uses the place
        // where it really ended up.
        tableGoal = TableGoal{view->selectedRange().location, x};
      }
      return true;
    }
    case TableCaretTarget::Kind::stepFrom:
      // The view performs the key from there.
      view->setSelectedRange(Range(table->origin + target.source, 0));
      return false;
    case TableCaretTarget::Kind::pastLastCell:
      appendTableRow(*table, *view);
      return true;
    // Nowhere to go, but the key counts as handled, so the view does not act on it.
    case TableCaretTarget::Kind::beforeFirstCell:
      return true;
    case TableCaretTarget::Kind::exitBefore:
    case TableCaretTarget::Kind::exitAfter: {
      const QString text = view->string();
      const std::optional<qsizetype> exit = target.kind == TableCaretTarget::Kind::exitBefore
                                                ? caretBeforeTable(*table, text)
                                                : caretAfterTable(*table, text);
      if (!exit) return false;
      placeCaret(*exit);
      return true;
    }
    case TableCaretTarget::Kind::unhandled:
      break;
  }
  return false;
}

// Inserts before the table's trailing line breaks, so those stay behind the new row. Two columns
// give "|  |  |". The caret offsets are computed from where the row will start once the line break
// stands before it, which makes them positions in the changed text. Without such an offset nothing
// is inserted.
bool NativeTextViewCoordinator::appendTableRow(const RenderedTable& table, platform::TextView& view) {
  const QString text = view.string();
  const qsizetype end = tableContentEnd(table, text);
  const QStringView tableText = QStringView(text).mid(table.range.location, end - table.range.location);
  const QString lineBreak = tableText.contains(u"\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString row = QStringLiteral("|");
  for (qsizetype column = 0; column < table.map->columnCount(); ++column) row += QStringLiteral("  |");
  const MarkdownStyler::RowCarets carets = MarkdownStyler::rowCaretOffsets(row, end + lineBreak.size());
  if (carets.isEmpty() || carets.first().isEmpty()) return false;
  if (!replaceText(Range(end, 0), lineBreak + row, carets.first().last())) return false;
  if (auto* native = dynamic_cast<NativeTextView*>(&view)) native->revealRange(view.selectedRange(), false);
  return true;
}

// Gives the end of the line before the table, or nothing when the table starts the text. A CR LF
// pair is stepped over whole: for an origin of 10 the result is 8 after CR LF and 9 after a single
// LF. Origin 1 is handled apart, since two characters cannot be read before it.
std::optional<qsizetype> NativeTextViewCoordinator::caretBeforeTable(const RenderedTable& table, const QString& text) {
  const qsizetype origin = table.origin;
  if (origin <= 0) return std::nullopt;
  if (origin == 1) return 0;
  return QStringView(text).mid(origin - 2, 2) == u"\r\n" ? origin - 2 : origin - 1;
}

// Gives the start of the line after the table. When no line break follows the last row there is no
// such line, the result is empty, and moveCaretInTable leaves the key to the view.
std::optional<qsizetype> NativeTextViewCoordinator::caretAfterTable(const RenderedTable& table, const QString& text) {
  const qsizetype contentEnd = tableContentEnd(table, text);
  const qsizetype lineEnd = platform::textutil::lineRange(text, Range(contentEnd, 0)).end();
  if (contentEnd < lineEnd && lineEnd <= text.size()) return lineEnd;
  return std::nullopt;
}

// Acts when the caret touches the tag on the side being deleted. With "<br/>" at 12 to 17, a
// backward deletion needs the caret at 17 and a forward one needs it at 12; elsewhere the result
// is false and no text changes. Word deletions follow the same rule.
bool NativeTextViewCoordinator::deleteLineBreakTag(Command command, platform::TextView* view) {
  const bool backward = command == Command::deleteBackward ||
                        command == Command::deleteBackwardByDecomposingPreviousCharacter ||
                        command == Command::deleteWordBackward;
  const bool forward = command == Command::deleteForward || command == Command::deleteWordForward;
  auto* native = dynamic_cast<NativeTextView*>(view);
  if ((!backward && !forward) || !native || native != textView() || !view->isEditable() || view->hasMarkedText() ||
      isWritingToolsActive() || !lineBreakTagPattern().isValid())
    return false;
  const Range selection = view->selectedRange();
  if (selection.length != 0) return false;
  const qsizetype caret = selection.location;
  const std::optional<MarkdownToken> token = native->cachedTableToken(caret);
  // A table not currently rendered shows its source, so the ordinary deletion applies there.
  if (!token || !native->renderedTable(*token)) return false;
  const QString text = view->string();
  const Range search = platform::textutil::lineRange(text, Range(caret, 0)).intersection(token->range);
  // The text is cut at the end but not at the start, so the match positions remain positions in
  // the document.
  QRegularExpressionMatchIterator matches = lineBreakTagPattern().globalMatch(text.left(search.end()), search.location);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    const qsizetype start = match.capturedStart();
    const qsizetype end = match.capturedEnd();
    if ((backward && end == caret) || (forward && start == caret)) {
      // With the tag selected, one backward deletion removes it whichever direction was asked for.
      view->setSelectedRange(Range(start, end - start));
      // The plain deletion: the editor's own deleteBackward would act on folds first.
      view->platform::TextView::deleteBackward();
      return true;
    }
  }
  return false;
}

}  // namespace nv
