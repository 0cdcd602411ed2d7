// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatcher of formatting commands, the edit primitive the commands
// share, and the once-per-turn report of the format state.
#include <algorithm>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

namespace {

// Runs `action` with the coordinator's programmatic-edit mark set, then
// restores the mark it had.
template <typename Action>
void formatAsProgrammaticEdit(NativeTextViewCoordinator& coordinator, Action action) {
  // The old value is kept so that a nested call, such as applyEdits inside a command that already
  // set the mark, doesn't clear it for the outer one.
  const bool previous = coordinator.isProgrammaticEdit;
  coordinator.isProgrammaticEdit = true;
  action();
  coordinator.isProgrammaticEdit = previous;
}

// Where `position` lands after the edits (sorted by location): after the
// replacement of an edit that holds it or touches it, else shifted by the
// edits before it.
qsizetype formatEditsMappedPosition(const std::vector<MarkdownEdit>& sorted, qsizetype position) {
  // With "- " inserted at 0 and "**" at 5, position 5 first gains a shift of 2, then touches the
  // second edit and lands at 5 + 2 + 2 = 9.
  qsizetype shift = 0;
  for (const MarkdownEdit& edit : sorted) {
    if (edit.range.end() < position) {
      shift += edit.replacement.size() - edit.range.length;
      continue;
    }
    // The list is sorted, so once an edit starts behind the position no later one can affect it.
    if (edit.range.location > position) break;
    return edit.range.location + shift + edit.replacement.size();
  }
  return position + shift;
}

}  // namespace

void NativeTextViewCoordinator::applyMarkdownFormat(QObject* sender) {
  // A sender of another type, or none, gives a null cast and the call does nothing.
  if (auto* request = qobject_cast<MarkdownFormatRequest*>(sender)) applyFormatCommand(request->command());
}

void NativeTextViewCoordinator::applyFormatCommand(const MarkdownFormatCommand& command) {
  NativeTextView* view = textView();
  // Marked text means an input method is still composing, so the command is dropped and the
  // composition left alone.
  if (!view || view->hasMarkedText()) return;
  // Breaking here and again at the end keeps typing before and after the command out of its undo
  // step.
  view->breakUndoCoalescing();
  using Tag = MarkdownFormatCommand::Tag;
  switch (command.tag()) {
    case Tag::heading:
      applyHeading(command.level());
      break;
    case Tag::setHighlightColor:
      formatAsProgrammaticEdit(*this, [&] { applyHighlightColor(command.highlightColor()); });
      break;
    case Tag::link:
      insertLink(command.text());
      break;
    case Tag::image:
      insertBlock(QStringLiteral("![") + command.alt() + QStringLiteral("](") + command.text() + u')', 0, true, false);
      break;
    case Tag::transformCase:
      transformCase(command.caseTransform());
      break;
    case Tag::callout:
      insertCallout(command.calloutKind());
      break;
    case Tag::tableEdit:
      // The table command is optional; without one nothing is edited, though the state report
      // below is still scheduled.
      if (command.tableCommand()) applyTableCommand(*command.tableCommand());
      break;
    case Tag::copyTable: {
      platform::Pasteboard pasteboard = platform::Pasteboard::general();
      copyTableAtSelection(command.copyFormat(), pasteboard);
      break;
    }
    case Tag::frontMatter:
      insertFrontMatter(command.text());
      break;
    case Tag::insertText:
      // An empty text is ignored, as it would otherwise delete the selection. No wrapper is needed
      // here because applyEdits sets the programmatic mark itself.
      if (!command.text().isEmpty()) applyEdits({MarkdownEdit{view->selectedRange(), command.text()}});
      break;
    case Tag::bulletList:
      applyLinePrefixes(LinePrefixRule::bullet);
      break;
    case Tag::orderedList:
      applyLinePrefixes(LinePrefixRule::numbered);
      break;
    case Tag::todo:
      applyLinePrefixes(LinePrefixRule::todo);
      break;
    case Tag::blockquote:
      toggleBlockquote();
      break;
    case Tag::bold:
      formatAsProgrammaticEdit(*this, [this] { toggleBold(); });
      break;
    case Tag::italic:
      formatAsProgrammaticEdit(*this, [this] { toggleItalic(); });
      break;
    case Tag::strikethrough:
      formatAsProgrammaticEdit(*this, [this] { toggleStrikethrough(); });
      break;
    case Tag::highlight:
      formatAsProgrammaticEdit(*this, [this] { toggleHighlight(); });
      break;
    case Tag::inlineCode:
      formatAsProgrammaticEdit(*this, [this] { toggleInlineCode(); });
      break;
    case Tag::inlineMath:
      wrapSelection(QStringLiteral("$"), QStringLiteral("$"));
      break;
    case Tag::codeBlock:
      insertFencedBlock(QStringLiteral("```"));
      break;
    case Tag::mathBlock:
      insertFencedBlock(QStringLiteral("$$"));
      break;
    case Tag::table:
      insertBlock(QStringLiteral("|  |  |\n| --- | --- |\n|  |  |\n"), 2, false, true);
      break;
    case Tag::horizontalRule:
      formatAsProgrammaticEdit(*this, [this] { insertHorizontalRule(); });
      break;
    case Tag::moveLinesUp:
    case Tag::moveLinesDown: {
      const bool up = command.tag() == Tag::moveLinesUp;
      // The same two commands move a table row when the whole selection lies in one table, and
      // plain lines otherwise.
      if (isSelectionInTable()) {
        applyTableCommand(up ? MarkdownTableCommand::moveRowUp() : MarkdownTableCommand::moveRowDown());
      } else {
        moveLines(up);
      }
      break;
    }
    case Tag::toggleTodoDone:
      toggleTodoDone();
      break;
    case Tag::moveDoneTodosToBottom:
      moveDoneTodosToBottom(view->selectedRange());
      break;
    case Tag::indentLines:
      indentLines(false);
      break;
    case Tag::outdentLines:
      indentLines(true);
      break;
    case Tag::copyCodeBlock: {
      platform::Pasteboard pasteboard = platform::Pasteboard::general();
      copyCodeBlock(view->selectedRange().location, true, pasteboard);
      break;
    }
    case Tag::wikiLink:
      wrapSelection(QStringLiteral("[["), QStringLiteral("]]"));
      break;
    case Tag::footnote:
      insertFootnote();
      break;
    case Tag::renumberFootnotes:
      renumberFootnotes();
      break;
  }
  // This runs after every command, even one that changed nothing; the report itself drops a state
  // equal to the last one.
  scheduleFormatStateReport();
  // The command may have closed the view's window; the coordinator stays.
  if (NativeTextView* after = textView()) after->breakUndoCoalescing();
}

// Applies a batch of edits as one change of the text. All ranges refer to the text as it is at the
// call, in any order, and callers must not count in the effects of the other edits. The result is
// true only when the view accepted the change.
bool NativeTextViewCoordinator::applyEdits(std::vector<MarkdownEdit> edits) {
  NativeTextView* view = textView();
  if (!view || edits.empty()) return false;
  platform::TextStorage& storage = view->textStorage();
  const qsizetype length = storage.length();
  // Every range is checked before anything is touched, so one bad range rejects the whole batch
  // instead of leaving it half applied.
  for (const MarkdownEdit& edit : edits)
    if (edit.range.location < 0 || edit.range.length < 0 || edit.range.end() > length) return false;
  // A stable sort keeps insertions at the same location in the caller's order. The loop below runs
  // backwards, so the one listed first also ends up first in the text.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const MarkdownEdit& a, const MarkdownEdit& b) { return a.range.location < b.range.location; });
  // The span reaches the furthest end: with an insertion listed after a
  // replacement at the same location, the last edit need not end last.
  qsizetype spanEnd = 0;
  for (const MarkdownEdit& edit : edits) spanEnd = std::max(spanEnd, edit.range.end());
  const platform::Range span = platform::Range::fromBounds(edits.front().range.location, spanEnd);

  // The edits are made on a copy of the span, so the view sees a single replacement, and the text
  // between the edits keeps its attributes.
  platform::AttributedString copy = storage.substring(span);
  // Working from the back keeps the ranges in front valid. Shifting turns a location in the text
  // into one in the copy: with a span that starts at 10, an edit at 20 happens at 10.
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    // New text takes the attributes of the character at the edit's start, or of the last character
    // for an edit at the very end. An empty text has no character to ask, so the typing attributes
    // serve.
    const platform::AttributeDict attributes =
        length == 0 ? view->typingAttributes() : storage.attributesAt(std::min(edit->range.location, length - 1));
    copy.replaceCharacters(edit->range.shifted(-span.location),
                           platform::AttributedString(edit->replacement, attributes));
  }
  // The selection is read before the change, while its offsets still match the ranges of the
  // edits. The mapping relies on the sort above.
  const platform::Range selection = view->selectedRange();
  const qsizetype start = formatEditsMappedPosition(edits, selection.location);
  const qsizetype end = formatEditsMappedPosition(edits, selection.end());
  const platform::Range mapped(start, std::max<qsizetype>(0, end - start));

  bool changed = false;
  formatAsProgrammaticEdit(*this, [&] {
    // A refusal leaves text and selection as they were and the result false. The mapped selection
    // is set last because its offsets count in the new text.
    if (!view->shouldChangeText(span, copy.string())) return;
    storage.replaceCharacters(span, copy);
    view->didChangeText();
    view->setSelectedRange(mapped);
    changed = true;
  });
  return changed;
}

void NativeTextViewCoordinator::scheduleFormatStateReport() {
  // The flag folds many calls within one turn into a single report. Without a callback nothing is
  // scheduled.
  if (!onFormatStateChange || isFormatStateReportScheduled) return;
  isFormatStateReportScheduled = true;
  platform::Scheduler::instance().performNextTurn(
      platform::RunMode::common, [weak = QPointer<NativeTextViewCoordinator>(this)] {
        if (!weak) return;
        // Cleared before the early returns and the callback: left set, it would block all later
        // reports, and a change made by the callback could not schedule its own.
        weak->isFormatStateReportScheduled = false;
        NativeTextView* view = weak->textView();
        if (!view || !weak->onFormatStateChange) return;
        // The state is worked out now and not when it was scheduled, so it shows the selection
        // after all the changes of the turn.
        const MarkdownFormatState state = weak->formatState(view->selectedRange(), view->string());
        if (weak->lastFormatState == state) return;
        // Stored before the callback runs, so the next report is compared with the state being
        // delivered.
        weak->lastFormatState = state;
        // A copy: the host may replace its callback while it runs.
        const auto report = weak->onFormatStateChange;
        report(state);
      });
}

}  // namespace nv
