// SPDX-License-Identifier: GPL-3.0-or-later
// The Format menu's commands on whole lines and blocks: heading and list
// markers, quotes and callouts, wraps, inserted and fenced blocks, line
// moves and to-do boxes. Every change is a programmatic edit through the
// text view's change check, so it is one undo step.
#include <algorithm>

#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/commands/LineMarker.h"
#include "MarkdownEngine/coordinator/FormatReplacement.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

using LineKindTag = LineMarker::Kind::Tag;

constexpr int lineCommandsMaxHeading = 6;

// One edit replacing the line's marker (quoteEnd to markerEnd) with
// `marker`, or none when it is that already.
void lineCommandsReplaceMarker(QStringView text, const LineMarker& line, const QString& marker,
                               std::vector<MarkdownEdit>& edits) {
  const Range present = Range::fromBounds(line.quoteEnd, line.markerEnd);
  // The replaced range begins after the quote, so a quoted line keeps its quote and its
  // indentation. Skipping equal markers keeps unchanged lines out of the edits.
  if (text.sliced(present.location, present.length) != marker) edits.push_back(MarkdownEdit{present, marker});
}

bool lineCommandsHasQuote(const LineMarker& line) { return line.indentEnd < line.quoteEnd; }

}  // namespace

// Works as a toggle: when all target lines already are headings of the capped level, the marker
// stays empty and they turn into plain lines. A level below 1 removes the markers in any case.
void NativeTextViewCoordinator::applyHeading(int level) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const std::vector<LineMarker> lines = targetLines(text, view->selectedRange());
  QString marker;
  if (level >= 1) {
    const int capped = std::min(level, lineCommandsMaxHeading);
    const bool all = std::all_of(lines.begin(), lines.end(), [capped](const LineMarker& line) {
      return line.kind == LineMarker::Kind::heading(capped);
    });
    // A mixed selection is brought to one level: with level 2, "## a" needs no edit, while "- b"
    // becomes "## b".
    if (!all) marker = QString(capped, u'#') + u' ';
  }
  std::vector<MarkdownEdit> edits;
  for (const LineMarker& line : lines) lineCommandsReplaceMarker(text, line, marker, edits);
  applyEdits(std::move(edits));
}

void NativeTextViewCoordinator::applyLinePrefixes(LinePrefixRule rule) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const std::vector<LineMarker> lines = targetLines(text, view->selectedRange());
  const LineKindTag ruleTag = rule == LinePrefixRule::bullet     ? LineKindTag::bullet
                              : rule == LinePrefixRule::numbered ? LineKindTag::ordered
                                                                 : LineKindTag::todo;
  // The tags are compared without the checked state, so a mix of open and done to-dos counts as
  // all to-dos and loses its markers.
  const bool off =
      std::all_of(lines.begin(), lines.end(), [ruleTag](const LineMarker& line) { return line.kind.tag() == ruleTag; });
  std::vector<MarkdownEdit> edits;
  int number = 1;
  for (const LineMarker& line : lines) {
    QString marker;
    if (!off) {
      switch (rule) {
        case LinePrefixRule::bullet:
          marker = QStringLiteral("- ");
          break;
        case LinePrefixRule::numbered:
          // Numbering starts at 1 for the first target line and replaces numbers already there, so
          // "5. a" and "b" become "1. a" and "2. b".
          marker = QString::number(number++) + QStringLiteral(". ");
          break;
        case LinePrefixRule::todo:
          // A done to-do keeps its "x" when other lines are turned into to-dos around it: "- [x]
          // a" and "b" give "- [x] a" and "- [ ] b".
          marker = line.kind == LineMarker::Kind::todo(true) ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
          break;
      }
    }
    lineCommandsReplaceMarker(text, line, marker, edits);
  }
  applyEdits(std::move(edits));
}

void NativeTextViewCoordinator::toggleBlockquote() {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const std::vector<LineMarker> lines = targetLines(text, view->selectedRange());
  const bool allQuoted = std::all_of(lines.begin(), lines.end(), lineCommandsHasQuote);
  std::vector<MarkdownEdit> edits;
  for (const LineMarker& line : lines) {
    if (allQuoted) {
      // Quotes are removed only when all target lines have one. In a mixed selection the quoted
      // lines stay as they are and the others catch up, so a second call can then remove them all.
      edits.push_back(MarkdownEdit{Range::fromBounds(line.indentEnd, line.quoteEnd), QString()});
    } else if (!lineCommandsHasQuote(line)) {
      edits.push_back(MarkdownEdit{Range(line.content.location, 0), QStringLiteral("> ")});
    }
  }
  applyEdits(std::move(edits));
}

void NativeTextViewCoordinator::insertCallout(MarkdownCallout kind) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  const QString header = QStringLiteral("> [!") + callout::rawValue(kind).toUpper() + QStringLiteral("]\n");
  const std::vector<LineMarker> lines = lineMarkers(text, selection);
  const bool hasText = std::any_of(lines.begin(), lines.end(), [](const LineMarker& line) { return !line.isBlank(); });
  // With nothing but blank lines selected there is no text to quote, so a new callout takes the
  // selection's place, with the caret after its "> ".
  if (selection.length == 0 || !hasText) {
    insertBlock(header + QStringLiteral("> "), 0, true, true);
    return;
  }
  const qsizetype start = lines.front().content.location;
  QString opening = convertLineEndings(header, lineEndAt(text, start));
  std::vector<MarkdownEdit> edits;
  for (const LineMarker& line : lines) {
    // A line that is already quoted needs no further "> "; another one would nest it a level
    // deeper.
    if (lineCommandsHasQuote(line)) continue;
    // The first line's "> " joins the header in one insertion, so the order of the two at the same
    // position is never in doubt. For "a\nb" the edits are the header plus "> " at 0, and "> " at
    // 2.
    if (line.content.location == start) {
      opening += QStringLiteral("> ");
    } else {
      edits.push_back(MarkdownEdit{Range(line.content.location, 0), QStringLiteral("> ")});
    }
  }
  // The opening goes to the front to keep the edits in text order.
  edits.insert(edits.begin(), MarkdownEdit{Range(start, 0), opening});
  applyEdits(std::move(edits));
}

void NativeTextViewCoordinator::wrapSelection(const QString& prefix, const QString& suffix) {
  NativeTextView* view = textView();
  if (!view) return;
  const Range selection = view->selectedRange();
  if (selection.length == 0) {
    if (!replacePlainly(*this, *view, selection, prefix + suffix)) return;
    view->setSelectedRange(Range(selection.location + prefix.size(), 0));
    return;
  }
  // Two insertions leave the selected text itself out of the change, and the selection then shifts
  // by the prefix alone, since the suffix lies behind it.
  if (!applyEdits(
          {MarkdownEdit{Range(selection.location, 0), prefix}, MarkdownEdit{Range(selection.end(), 0), suffix}}))
    return;
  view->setSelectedRange(Range(selection.location + prefix.size(), selection.length));
}

// The block replaces the selection. `caretOffset` counts characters of `block` as passed in,
// before the separator and the line end conversion, and has no effect when `caretAtEnd` is set.
void NativeTextViewCoordinator::insertBlock(const QString& block, qsizetype caretOffset, bool caretAtEnd,
                                            bool separated) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  QString separator;
  if (separated && selection.location > 0) {
    const qsizetype lineStart = platform::textutil::lineRange(text, Range(selection.location, 0)).location;
    if (lineStart < selection.location) {
      // Within a line, one break ends the line and the second leaves a blank line before the
      // block. At a line's start a single break is enough, and none is needed after a blank line.
      separator = QStringLiteral("\n\n");
    } else {
      // Here lineStart equals the selection's location, which is above 0, so lineStart - 1 is a
      // valid position in the line before.
      const Range before = platform::textutil::lineRange(text, Range(lineStart - 1, 0));
      if (!lineMarker(text, before).isBlank()) separator = QStringLiteral("\n");
    }
  }
  const QString lineEnd = lineEndAt(text, selection.location);
  const QString inserted = convertLineEndings(separator + block, lineEnd);
  // The part before the caret is converted and measured, because line ends can grow. With the
  // separator "\n\n", the block "```\n\n```\n" and offset 4, the caret offset is 6 for "\n" and 9
  // for "\r\n".
  const qsizetype caret =
      caretAtEnd ? inserted.size() : convertLineEndings(separator + block.left(caretOffset), lineEnd).size();
  if (!replacePlainly(*this, *view, selection, inserted)) return;
  view->setSelectedRange(Range(selection.location + caret, 0));
}

void NativeTextViewCoordinator::insertFencedBlock(const QString& fence) {
  NativeTextView* view = textView();
  if (!view) return;
  const Range selection = view->selectedRange();
  if (selection.length == 0) {
    // An offset of the fence's size plus 1 passes the first line break and puts the caret on the
    // empty line between the fences.
    insertBlock(fence + QStringLiteral("\n\n") + fence + u'\n', fence.size() + 1, false, true);
    return;
  }
  const QString text = view->string();
  const std::vector<LineMarker> lines = lineMarkers(text, selection);
  // The fences enclose whole lines even if the selection starts or ends inside one, as a fence
  // needs a line of its own.
  const qsizetype start = lines.front().content.location;
  const QString lineEnd = lineEndAt(text, start);
  applyEdits({MarkdownEdit{Range(start, 0), fence + lineEnd},
              MarkdownEdit{Range(lines.back().content.end(), 0), lineEnd + fence}});
}

void NativeTextViewCoordinator::moveLines(bool up) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  Range covered = selection;
  // A line break that ends the selection is left out, so the line after it cannot be counted as
  // part of the block.
  if (covered.length > 0 && text[covered.end() - 1] == u'\n') covered.length -= 1;
  const Range block = platform::textutil::lineRange(text, covered);
  Range neighbour;
  if (up) {
    if (block.location == 0) return;
    neighbour = platform::textutil::lineRange(text, Range(block.location - 1, 0));
  } else {
    // A block that reaches the end of the text has no line below to trade places with; this also
    // covers an empty text.
    if (block.end() >= text.size()) return;
    neighbour = platform::textutil::lineRange(text, Range(block.end(), 0));
  }
  const Range whole =
      Range::fromBounds(std::min(block.location, neighbour.location), std::max(block.end(), neighbour.end()));
  const QString lineEnd = lineEndAt(text, whole.location);
  // Whether the text of the whole stretch ends in a break is noted here, so that the last line
  // keeps that property after the swap. The stretch is not empty, as a neighbour was found.
  const bool endsWithBreak = text[whole.end() - 1] == u'\n';

  platform::TextStorage& storage = view->textStorage();
  const auto attributesAtEnd = [&](const platform::AttributedString& part) {
    return part.length() > 0 ? part.attributesAt(part.length() - 1) : view->typingAttributes();
  };
  // The parts are taken with their attributes, so the styling travels with the lines.
  platform::AttributedString top = storage.substring(up ? block : neighbour);
  platform::AttributedString bottom = storage.substring(up ? neighbour : block);
  // The upper part must end in a break or the two would run together. In "a\nb", moving "b" up
  // gives it the break, and the code below takes it from "a", which makes "b\na".
  if (!top.string().endsWith(u'\n')) top.append(platform::AttributedString(lineEnd, attributesAtEnd(top)));
  if (endsWithBreak && !bottom.string().endsWith(u'\n')) {
    bottom.append(platform::AttributedString(lineEnd, attributesAtEnd(bottom)));
  } else if (!endsWithBreak) {
    // The break may be longer than one character, as with "\r\n", so its length is looked up
    // before it is cut.
    const qsizetype breakLength = lineBreakLengthEndingAt(bottom.string(), bottom.length());
    if (breakLength > 0) bottom.replaceCharacters(Range(bottom.length() - breakLength, breakLength), QString());
  }
  // Must be read before the append, since it gives the block's new start when moving down.
  const qsizetype topLength = top.length();
  top.append(bottom);

  const ProgrammaticEditScope scope(*this);
  if (!view->shouldChangeText(whole, top.string())) return;
  storage.replaceCharacters(whole, top);
  view->didChangeText();
  const qsizetype blockStart = up ? whole.location : whole.location + topLength;
  // The selection keeps its distance from the block's start. In "a\nb\n" with the caret at 1,
  // moving down puts the block at 2 and the caret at 3, still right after "a".
  const Range moved(blockStart + (selection.location - block.location), selection.length);
  view->setSelectedRange(moved);
  view->scrollRangeToVisible(moved);
}

void NativeTextViewCoordinator::toggleTodoDone() {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  std::vector<LineMarker> todos;
  for (const LineMarker& line : lineMarkers(text, selection))
    if (line.kind.tag() == LineKindTag::todo) todos.push_back(line);
  if (todos.empty()) return;
  // One open to-do is enough to check them all; boxes are cleared only when all of them are done.
  // Those already in the wanted state get no edit.
  const bool check =
      std::any_of(todos.begin(), todos.end(), [](const LineMarker& line) { return !line.kind.checked(); });
  std::vector<MarkdownEdit> edits;
  // The box's character stands 3 places after the quote, behind "- [". In "> - [ ] a" the quote
  // ends at 2, so the edit replaces the character at 5.
  for (const LineMarker& line : todos)
    if (line.kind.checked() != check)
      edits.push_back(MarkdownEdit{Range(line.quoteEnd + 3, 1), check ? QStringLiteral("x") : QStringLiteral(" ")});
  platform::UndoManager* undo = view->undoManager();
  if (!configuration().movesDoneTodosToBottom || !undo) {
    applyEdits(std::move(edits));
    return;
  }
  // Checking and moving form one undo step. Each box edit swaps one character for one, so the
  // selection read before it still covers the same lines when the move begins. Without an undo
  // manager the move is left out.
  undo->beginUndoGrouping();
  applyEdits(std::move(edits));
  moveDoneTodosToBottom(selection);
  undo->endUndoGrouping();
}

}  // namespace nv
