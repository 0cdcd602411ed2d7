// SPDX-License-Identifier: GPL-3.0-or-later
// Keys, commands, moves and deletions.
#include <QKeyEvent>
#include <utility>

#include "Platform/runtime/QueuedInput.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextBufferPool.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/KeyBindings.h"
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewPrivate.h"
#include "Platform/view/ScrollView.h"

namespace nv::platform {

namespace {

// Turns key events into typed text, commands, deletions and caret moves. A key may arrive first as
// a shortcut override and then as a press; askedKey_ and swallowKey_ carry the outcome from one to
// the other, so that a key equivalent is not run twice. Bound keys pass through doCommand, where
// the delegate may take them, and printable text goes to insertText. Deletions work out a range
// and send it through the change protocol, while moves work out a target from text or layout and
// set it in moveSelection. While input is queued, typed changes wait for a posted event or a time
// limit.
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; }

bool hasCommandModifier(const QKeyEvent& event) { return event.modifiers() & Qt::ControlModifier; }

// Modifier bits lie above the key codes, so the two combine without clashing: Ctrl+A is 0x41 with
// 0x04000000, giving 0x04000041. The keypad bit is dropped, so a key has the same id on either
// part of the keyboard.
int keyId(const QKeyEvent& event) { return event.key() ^ int(event.modifiers() & ~Qt::KeypadModifier); }

// How long typed changes wait, at most, while more keys are queued.
constexpr qint64 deferredTextChangeFrameMs = 40;

}  // namespace

// --- Key events

bool TextView::event(QEvent* event) {
  // A view that is its own window lays out before its repaint as its window would.
  if (event->type() == QEvent::UpdateRequest) layoutShownBeforeRepaint();
  if (event->type() == textCopyEventType()) {
    // Cleared before the work, so that the next change can post its own event.
    textCopyPosted_ = false;
    if (storage_) textbuffers::prepareCopy(storage_->string());
    return true;
  }
  if (event->type() == deferredTextChangeEventType()) {
    // Both flags are reset before the flush, because the flush calls the delegate, whose edits may
    // need to post this event again.
    deferredTextChangePosted_ = false;
    keyBatchOpen_ = false;
    flushDeferredTextChange();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    // Tab and Backtab are commands of the text, not focus moves.
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      // Called directly, because QWidget::event would use the key to move the focus.
      keyPressEvent(key);
      return true;
    }
  }
  // Accepting a shortcut override makes Qt deliver the key as an ordinary press instead of
  // triggering a shortcut. A key left unaccepted stays available to the application's shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (hasCommandModifier(*key)) {
      CurrentEventScope scope(*this, {EventInfo::Type::keyDown, 0, key->modifiers(), {}});
      // Remembered so that the press that follows does not offer the same key to
      // performKeyEquivalent again.
      askedKey_ = keyId(*key);
      if (performKeyEquivalent(key)) {
        // The key has done its work already; keyPressEvent drops the press that accepting the
        // override brings.
        swallowKey_ = keyId(*key);
        event->accept();
        return true;
      }
      if (keybindings::commandFor(*key)) {
        event->accept();
        return true;
      }
    } else if (keybindings::commandFor(*key) ||
               (!key->text().isEmpty() && !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))) {
      // Keys the view takes are not application shortcuts while it has focus.
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void TextView::keyPressEvent(QKeyEvent* event) {
  CurrentEventScope scope(*this, {EventInfo::Type::keyDown, 0, event->modifiers(), {}});
  // Keys handled in one turn are each an undo event of their own, as when they come one by one.
  if (keyBatchOpen_ && undoManager()) undoManager()->closeEventGroupNow();
  // Keys queued for longer than a frame or two: the screen catches up with
  // them first, also when their change was delivered at the end of an
  // earlier turn whose repaint still waits behind these keys.
  if (unshownSince_.isValid() && unshownSince_.elapsed() >= deferredTextChangeFrameMs && isVisible())
    showDeferredTextChange();
  // The flag is for the next key, which then closes this key's undo group before its own edit. The
  // posted event ends the batch, also when no typed change is waiting.
  if (isInputQueued()) {
    keyBatchOpen_ = true;
    postDeferredTextChangeEvent();
  }
  const int id = keyId(*event);
  // A key without a Qt key of its own (id 0) is never one that was swallowed.
  if (swallowKey_ != 0 && swallowKey_ == id) {
    // Both ids are used up by one press, so pressing the same key again is handled afresh.
    swallowKey_ = askedKey_ = 0;
    return;
  }
  const bool asked = askedKey_ == id;
  askedKey_ = 0;
  // A Ctrl key that came without a matching override has not been offered yet, so it is offered
  // here.
  if (hasCommandModifier(*event) && !asked && performKeyEquivalent(event)) return;
  // Bindings come before text, so a bound key runs its command even if it also carries printable
  // text.
  if (const std::optional<Command> command = keybindings::commandFor(*event)) {
    doCommand(*command);
    return;
  }
  // One control character is enough to keep the text out: Ctrl+A, for instance, can carry U+0001,
  // which must not be inserted.
  const QString text = event->text();
  const bool printable = !text.isEmpty() && std::none_of(text.begin(), text.end(),
                                                         [](QChar c) { return c.category() == QChar::Other_Control; });
  // Alt and Meta with a letter belong to menus and the desktop.
  if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
    // In a view that is not editable the key is still consumed, without effect, rather than passed
    // on.
    if (editable_) insertText(text);
    return;
  }
  // An ignored key goes on to the parent widget.
  event->ignore();
}

// False means not handled: the key then goes on to the bindings.
bool TextView::performKeyEquivalent(QKeyEvent* /*event*/) { return false; }

// --- Commands

void TextView::doCommand(Command command) {
  // A delegate that returns true has dealt with the command, and the view's own handling is
  // skipped. Calling performCommand directly goes past the delegate.
  if (delegate_ && delegate_->doCommand(this, command)) return;
  performCommand(command);
}

void TextView::performCommand(Command command) {
  switch (command) {
    case Command::insertNewline:
      insertNewline();
      return;
    case Command::insertLineBreak:
      insertLineBreak();
      return;
    case Command::insertTab:
      insertTab();
      return;
    case Command::insertBacktab:
      insertBacktab();
      return;
    case Command::cancelOperation:
      cancelOperation();
      return;
    case Command::deleteBackward:
      deleteBackward();
      return;
    case Command::deleteBackwardByDecomposingPreviousCharacter:
      deleteBackwardByDecomposingPreviousCharacter();
      return;
    case Command::deleteForward:
      deleteForward();
      return;
    case Command::deleteWordBackward:
      deleteWordBackward();
      return;
    case Command::deleteWordForward:
      deleteWordForward();
      return;
    case Command::deleteToBeginningOfLine:
    case Command::deleteToEndOfLine:
      // These two have no method of their own, so the editable check that the other deletions make
      // in theirs is made here.
      if (editable_) deleteRange(rangeForDeletion(command));
      return;
    case Command::selectAll:
      selectAll();
      return;
    case Command::copy:
      copy();
      return;
    case Command::cut:
      cut();
      return;
    case Command::paste:
      paste();
      return;
    case Command::pasteAsPlainText:
      pasteAsPlainText();
      return;
    case Command::undo:
      undo();
      return;
    case Command::redo:
      redo();
      return;
    default:
      // Commands that are neither listed above nor moves are dropped silently.
      if (keybindings::isMove(command)) moveSelection(command);
      return;
  }
}

// Newline, line break and tab are inserted as typed text, so they replace the selection, take the
// typing attributes and can wait with other typed changes.
void TextView::insertNewline() {
  if (editable_) insertText(QStringLiteral("\n"));
}
void TextView::insertLineBreak() {
  // This is U+2028, which breaks the line without being the newline character that insertNewline
  // types.
  if (editable_) insertText(QString(QChar::LineSeparator));
}
void TextView::insertTab() {
  if (editable_) insertText(QStringLiteral("\t"));
}
// Leaves text and selection alone. The key is still consumed, so Backtab does not move the focus
// either.
void TextView::insertBacktab() {}
void TextView::cancelOperation() {}

void TextView::deleteBackward() {
  if (editable_) deleteRange(rangeForDeletion(Command::deleteBackward));
}
void TextView::deleteBackwardByDecomposingPreviousCharacter() {
  if (editable_) deleteRange(rangeForDeletion(Command::deleteBackwardByDecomposingPreviousCharacter));
}
void TextView::deleteForward() {
  if (editable_) deleteRange(rangeForDeletion(Command::deleteForward));
}
void TextView::deleteWordBackward() {
  if (editable_) deleteRange(rangeForDeletion(Command::deleteWordBackward));
}
void TextView::deleteWordForward() {
  if (editable_) deleteRange(rangeForDeletion(Command::deleteWordForward));
}

// A non-empty selection is the range for whichever command is given; the command matters only for
// a caret. An empty result means there is nothing to delete, and deleteRange then does nothing.
Range TextView::rangeForDeletion(Command command) const {
  const Range selection = selectedRange();
  if (!selection.isEmpty()) return selection;
  const QString& text = storage_->string();
  const qsizetype at = selection.location;
  switch (command) {
    case Command::deleteBackward:
      return Range::fromBounds(textutil::previousGraphemeBoundary(text, at), at);
    case Command::deleteBackwardByDecomposingPreviousCharacter: {
      // Without this, the reads of text[at - 1] below would start before the text.
      if (at == 0) return Range(0, 0);
      const qsizetype cluster = textutil::previousGraphemeBoundary(text, at);
      // One code point, except that CR LF goes as one.
      if (at - cluster == 2 && text[at - 2] == u'\r' && text[at - 1] == u'\n') return Range(cluster, 2);
      // Counts UTF-16 units: a surrogate pair goes whole, anything else as one unit. After "e" and
      // a combining accent at 2, only the accent at 1 goes, where deleteBackward takes the whole
      // cluster.
      const qsizetype size = at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate() ? 2 : 1;
      return Range(at - size, size);
    }
    case Command::deleteForward:
      return Range::fromBounds(at, textutil::nextGraphemeBoundary(text, at));
    case Command::deleteWordBackward:
      return Range::fromBounds(wordBoundary(at, false), at);
    case Command::deleteWordForward:
      return Range::fromBounds(at, wordBoundary(at, true));
    case Command::deleteToBeginningOfLine: {
      // Line means paragraph here, not a wrapped line on screen. In "ab\ncd" a caret at 5 deletes
      // (3, 2); at 3, already the start, it deletes the newline at 2 and so joins the lines.
      const qsizetype start = textutil::paragraphRange(text, Range(at, 0)).location;
      return Range::fromBounds(start == at ? textutil::previousGraphemeBoundary(text, at) : start, at);
    }
    case Command::deleteToEndOfLine: {
      // The contents end lies before the line terminator. In "ab\ncd" a caret at 0 deletes "ab"
      // and keeps the newline; at 2 it deletes the newline itself.
      const qsizetype end = textutil::paragraphStartEndContentsEnd(text, Range(at, 0)).contentsEnd;
      return Range::fromBounds(at, end == at ? textutil::nextGraphemeBoundary(text, at) : end);
    }
    default:
      return Range(at, 0);
  }
}

void TextView::deleteRange(Range range) {
  // Returns before the delegate is asked, so a deletion at the edge of the text announces no
  // change.
  if (range.isEmpty()) return;
  // Passed on as typing, so deletions are recorded and deferred in the same way as typed
  // characters.
  replaceThroughProtocol(range, AttributedString(), true);
}

void TextView::selectAll() {
  if (!selectable_) return;
  setSelectedRange(Range(0, storage_->length()));
}

void TextView::undo() {
  UndoManager* manager = undoManager();
  if (!manager) return;
  // The composition ends and the typing record closes before the undo manager runs, so later
  // typing does not join a record from before the undo.
  if (hasMarkedText()) unmarkText();
  breakUndoCoalescing();
  // The view being undone is held in a shared slot. The former value is put back afterwards so
  // that nested calls unwind properly, and the QPointer turns null should that view be destroyed
  // meanwhile.
  const QPointer<TextView> outer = std::exchange(undoingTextView(), this);
  manager->undo();
  undoingTextView() = outer;
}

void TextView::redo() {
  UndoManager* manager = undoManager();
  if (!manager) return;
  if (hasMarkedText()) unmarkText();
  breakUndoCoalescing();
  // The same slot and the same restoring as in undo, so both directions present this view while
  // the manager works.
  const QPointer<TextView> outer = std::exchange(undoingTextView(), this);
  manager->redo();
  undoingTextView() = outer;
}

// --- Moves

qsizetype TextView::wordBoundary(qsizetype location, bool forward) const {
  // Skips characters outside words first, then the word itself, so a move never stops between the
  // two. In "one, two", forward from 3 gives 8; backward from 8 gives 5, and from 5 gives 0.
  const QString& text = storage_->string();
  qsizetype i = location;
  if (forward) {
    while (i < text.size() && !isWordCharacter(text[i])) ++i;
    while (i < text.size() && (isWordCharacter(text[i]) || text[i].isLowSurrogate())) ++i;
  } else {
    while (i > 0 && !isWordCharacter(text[i - 1])) --i;
    while (i > 0 && (isWordCharacter(text[i - 1]) || text[i - 1].isLowSurrogate())) --i;
  }
  return i;
}

// Finds the laid-out line that shows the caret and hands back its fragment and the caret's
// rectangle in container coordinates. Null means no caret rectangle or no fragment; in the second
// case the rectangle has been set all the same.
const LineFragment* TextView::caretLine(qsizetype location, LayoutFragment** fragment, QRectF* caret) {
  const QRectF rect = caretRectForLocation(location, affinity_);
  if (rect.isNull()) return nullptr;
  *caret = rect.translated(-textContainerOrigin());
  LayoutFragment* found = layout_->fragmentForLocation(std::min(location, std::max<qsizetype>(0, storage_->length())));
  // At the end of the text there may be no fragment to find, so the one holding the last character
  // serves.
  if (!found && location == storage_->length() && location > 0) found = layout_->fragmentForLocation(location - 1);
  if (!found) return nullptr;
  *fragment = found;
  // Line bounds are relative to their fragment, so the caret's middle is made relative to it too.
  const qreal y = caret->center().y() - found->layoutFragmentFrame().y();
  const LineFragment* best = nullptr;
  for (const LineFragment& line : found->textLineFragments()) {
    const QRectF bounds = line.typographicBounds();
    // The first line stays as the fallback if none contains y. The lower edge is excluded, so a
    // point on the border of two lines belongs to the lower one.
    if (!best || (y >= bounds.top() && y < bounds.bottom())) best = &line;
    if (y >= bounds.top() && y < bounds.bottom()) break;
  }
  return best;
}

qsizetype TextView::indexOnLine(const LayoutFragment& fragment, const LineFragment& line, qreal x) const {
  const QRectF bounds = line.typographicBounds();
  const qsizetype local = line.characterIndexForPoint(QPointF(x - bounds.x(), line.glyphOrigin().y()));
  // The line answers with an index inside its fragment: 7 in a fragment starting at 100 is
  // position 107 in the text.
  return fragment.rangeInElement().location + local;
}

// Finds the position nearest goalX one line up or down, first among the wrapped lines of the same
// paragraph, then in the neighbouring fragment. If movedBy is given, it receives the distance
// between the line middles, which pageTarget adds up.
qsizetype TextView::verticalTarget(qsizetype from, bool down, qreal goalX, qreal* movedBy) {
  LayoutFragment* fragment = nullptr;
  QRectF caret;
  const LineFragment* line = caretLine(from, &fragment, &caret);
  if (!line) return down ? storage_->length() : 0;
  const auto& lines = fragment->textLineFragments();
  // The line pointer from caretLine points into this same list, so the difference is its index.
  const auto index = line - lines.data();
  auto answer = [&](LayoutFragment& f, const LineFragment& l) {
    if (movedBy) {
      const qreal y = f.layoutFragmentFrame().y() + l.typographicBounds().center().y();
      *movedBy = std::abs(y - caret.center().y());
    }
    return indexOnLine(f, l, goalX);
  };
  if (down && index + 1 < qsizetype(lines.size())) return answer(*fragment, lines[size_t(index + 1)]);
  if (!down && index > 0) return answer(*fragment, lines[size_t(index - 1)]);
  // The neighbouring visible paragraph.
  const Range paragraph = fragment->rangeInElement();
  LayoutFragment* next = nullptr;
  // The second test leaves out an empty last paragraph, below which there is nothing to look for.
  if (down && paragraph.end() <= storage_->length() && paragraph.end() > paragraph.location) {
    layout_->enumerateFragments(paragraph.end(), LayoutManager::EnumerationOption::ensuresLayout,
                                [&](LayoutFragment& f) {
                                  // The callback returns false to stop after the first fragment;
                                  // this test rejects it if it is not wholly past the current
                                  // paragraph.
                                  if (f.rangeInElement().location >= paragraph.end()) next = &f;
                                  return false;
                                });
  } else if (!down && paragraph.location > 0) {
    layout_->enumerateFragments(paragraph.location - 1,
                                LayoutManager::EnumerationOptions(LayoutManager::EnumerationOption::ensuresLayout) |
                                    LayoutManager::EnumerationOption::reverse,
                                [&](LayoutFragment& f) {
                                  if (f.rangeInElement().end() <= paragraph.location) next = &f;
                                  return false;
                                });
  }
  if (!next || next->textLineFragments().empty()) {
    // A distance of 0 tells pageTarget that there is no further line, so it stops and takes the
    // edge of the document.
    if (movedBy) *movedBy = 0;
    return down ? storage_->length() : 0;
  }
  const auto& nextLines = next->textLineFragments();
  // A paragraph's extra line counts only for the last paragraph.
  const LineFragment* target = nullptr;
  if (down) {
    target = &nextLines.front();
  } else {
    for (auto it = nextLines.rbegin(); it != nextLines.rend(); ++it) {
      if (!it->isExtraLine() || next->rangeInElement().end() == storage_->length()) {
        target = &*it;
        break;
      }
    }
    // Reached when the paragraph above has nothing but extra lines; its first line is better than
    // no target.
    if (!target) target = &nextLines.front();
  }
  return answer(*next, *target);
}

qsizetype TextView::pageTarget(qsizetype from, bool down, qreal goalX) {
  // The line nearest to a page away; a page is the visible height less one line, which stays in view.
  const qreal line = std::max<qreal>(caretRectForLocation(from, affinity_).height(), 1);
  // Never less than one line, so a very low view still moves. A height of 300 with lines of 20
  // gives 280; a height of 30 gives 20 instead of 10.
  const qreal page = std::max(visibleRect().height() - line, line);
  qreal moved = 0;
  qsizetype at = from;
  for (int guard = 0; guard < 10000; ++guard) {
    qreal step = 0;
    const qsizetype next = verticalTarget(at, down, goalX, &step);
    // The edge of the document, or a line that could not be measured, ends the walk; step starts
    // at 0 for the case where verticalTarget leaves it unset.
    if (next == at || step <= 0) return next;
    // Stops short when the next line would miss the page by more than the current one. With a page
    // of 280 and 270 moved, a step of 40 misses by 30 against 10 and is not taken; a step of 20
    // ties at 10 and is.
    if (moved + step > page && moved + step - page > page - moved) break;
    at = next;
    moved += step;
    if (moved >= page) break;
  }
  return at;
}

qsizetype TextView::lineBoundary(qsizetype location, bool end, Affinity* affinity) {
  LayoutFragment* fragment = nullptr;
  QRectF caret;
  const LineFragment* line = caretLine(location, &fragment, &caret);
  const QString& text = storage_->string();
  if (!line) {
    // Without a laid-out line the paragraph stands in for it, and the affinity stays as the caller
    // set it.
    const auto bounds = textutil::paragraphStartEndContentsEnd(text, Range(location, 0));
    return end ? bounds.contentsEnd : bounds.start;
  }
  const qsizetype base = fragment->rangeInElement().location;
  const Range range = line->characterRange().shifted(base);
  if (!end) {
    *affinity = Affinity::downstream;
    return range.location;
  }
  qsizetype result = range.end();
  const auto paragraph = textutil::paragraphStartEndContentsEnd(text, Range(std::min(range.location, text.size()), 0));
  if (result >= paragraph.contentsEnd) {
    result = std::max(range.location, paragraph.contentsEnd);
    *affinity = Affinity::downstream;
  } else {
    *affinity = Affinity::upstream;
  }
  return result;
}

qsizetype TextView::skipHiddenParagraphs(qsizetype location, bool forward) {
  // Without an element filter no paragraph is hidden, and an empty text has none to look at.
  if (!layout_->elementFilter() || storage_->length() == 0) return location;
  const QString& text = storage_->string();
  // The paragraph the caret belongs to (at the very end: the last one).
  const Range paragraph = textutil::paragraphRange(text, Range(std::min(location, text.size() - 1), 0));
  // Looks at the first fragment the layout yields from this paragraph on. If it is the paragraph
  // itself, the location is fine as it is; otherwise the caret goes to the start of the next shown
  // paragraph or the contents end of the previous one. Empty if there is none that way.
  auto nearest = [&](bool ahead) -> std::optional<qsizetype> {
    std::optional<qsizetype> found;
    const auto options = ahead ? LayoutManager::EnumerationOptions()
                               : LayoutManager::EnumerationOptions(LayoutManager::EnumerationOption::reverse);
    layout_->enumerateFragments(paragraph.location, options, [&](LayoutFragment& fragment) {
      const Range range = fragment.rangeInElement();
      if (range == paragraph) {
        found = location;
      } else if (ahead) {
        found = range.location;
      } else {
        found = textutil::paragraphStartEndContentsEnd(text, Range(range.location, 0)).contentsEnd;
      }
      return false;
    });
    return found;
  };
  // Onwards in the move's direction, else back the other way.
  if (const auto target = nearest(forward)) return *target;
  if (const auto target = nearest(!forward)) return *target;
  // With nothing shown in either direction, the location is kept.
  return location;
}

qsizetype TextView::moveTarget(Command command, qsizetype from, Affinity* affinity) {
  const qsizetype target = horizontalTarget(command, from, affinity);
  // NotFound is the sign that the command is not a horizontal one. Vertical moves pick their lines
  // from laid-out fragments and do not go through the skip below.
  if (target == NotFound) return verticalMoveTarget(command, from);
  if (target == from) return target;
  return skipHiddenParagraphs(target, target > from);
}

// Resets the affinity to downstream first; of these moves only the end of a wrapped line changes
// it to upstream.
qsizetype TextView::horizontalTarget(Command command, qsizetype from, Affinity* affinity) {
  const QString& text = storage_->string();
  *affinity = Affinity::downstream;
  switch (command) {
    case Command::moveLeft:
    case Command::moveBackward:
    case Command::moveLeftAndModifySelection:
      return textutil::previousGraphemeBoundary(text, from);
    case Command::moveRight:
    case Command::moveForward:
    case Command::moveRightAndModifySelection:
      return textutil::nextGraphemeBoundary(text, from);
    case Command::moveWordLeft:
    case Command::moveWordLeftAndModifySelection:
      return wordBoundary(from, false);
    case Command::moveWordRight:
    case Command::moveWordRightAndModifySelection:
      return wordBoundary(from, true);
    case Command::moveToBeginningOfLine:
    case Command::moveToBeginningOfLineAndModifySelection:
      return lineBoundary(from, false, affinity);
    case Command::moveToEndOfLine:
    case Command::moveToEndOfLineAndModifySelection:
      return lineBoundary(from, true, affinity);
    case Command::moveToBeginningOfDocument:
    case Command::moveToBeginningOfDocumentAndModifySelection:
      return 0;
    case Command::moveToEndOfDocument:
    case Command::moveToEndOfDocumentAndModifySelection:
      return text.size();
    default:
      return NotFound;
  }
}

qsizetype TextView::verticalMoveTarget(Command command, qsizetype from) {
  const bool down = command == Command::moveDown || command == Command::moveDownAndModifySelection ||
                    command == Command::pageDown || command == Command::pageDownAndModifySelection;
  // Set only when empty, so successive vertical moves keep aiming at the first column: passing a
  // short line does not pull the caret to the left for good.
  if (!goalX_) {
    LayoutFragment* fragment = nullptr;
    QRectF caret;
    // Only the caret's rectangle is wanted, so the result is not checked; with no rectangle the
    // goal is 0.
    caretLine(from, &fragment, &caret);
    goalX_ = caret.x();
  }
  const bool page = command == Command::pageUp || command == Command::pageDown ||
                    command == Command::pageUpAndModifySelection || command == Command::pageDownAndModifySelection;
  return page ? pageTarget(from, down, *goalX_) : verticalTarget(from, down, *goalX_, nullptr);
}

void TextView::moveSelection(Command command) {
  if (!selectable_) return;
  // A caret move would tear the selection away from the composition, so moves wait until it has
  // ended.
  if (hasMarkedText()) return;
  const Range selection = selectedRange();
  const bool extend = keybindings::extendsSelection(command);
  const bool vertical =
      command == Command::moveUp || command == Command::moveDown || command == Command::moveUpAndModifySelection ||
      command == Command::moveDownAndModifySelection || command == Command::pageUp || command == Command::pageDown ||
      command == Command::pageUpAndModifySelection || command == Command::pageDownAndModifySelection;
  const bool page = command == Command::pageUp || command == Command::pageDown ||
                    command == Command::pageUpAndModifySelection || command == Command::pageDownAndModifySelection;
  const bool document = command == Command::moveToBeginningOfDocument || command == Command::moveToEndOfDocument ||
                        command == Command::moveToBeginningOfDocumentAndModifySelection ||
                        command == Command::moveToEndOfDocumentAndModifySelection;
  const bool down = command == Command::moveDown || command == Command::pageDown ||
                    command == Command::moveDownAndModifySelection || command == Command::pageDownAndModifySelection;
  Affinity affinity = Affinity::downstream;
  Range result;
  bool headAtStart = false;
  // The moving end, where the move starts and where it lands.
  qsizetype head = selection.location;
  qsizetype moved = NotFound;
  // A selection stores only its bounds, so headAtStart_ tells which end moves. With 5 to 9 and the
  // head at 9, a move to 2 keeps the anchor 5 and gives 2 to 5, with the head now at the start.
  if (extend) {
    const qsizetype anchor =
        selection.isEmpty() ? selection.location : (headAtStart_ ? selection.end() : selection.location);
    head = selection.isEmpty() ? selection.location : (headAtStart_ ? selection.location : selection.end());
    moved = moveTarget(command, head, &affinity);
    result = Range::fromBounds(std::min(anchor, moved), std::max(anchor, moved));
    headAtStart = moved < anchor;
  } else if (!selection.isEmpty() && (command == Command::moveLeft || command == Command::moveBackward)) {
    // With a selection, a plain left or right collapses it to that side and steps over no
    // character.
    result = Range(selection.location, 0);
  } else if (!selection.isEmpty() && (command == Command::moveRight || command == Command::moveForward)) {
    result = Range(selection.end(), 0);
  } else {
    // A downward move leaves from the selection's end and the other moves from its start.
    head = selection.isEmpty() ? selection.location : (vertical && down ? selection.end() : selection.location);
    moved = moveTarget(command, head, &affinity);
    result = Range(moved, 0);
  }
  // Measured before the selection changes, because affinity_ still belongs to the old caret.
  const QRectF before = page ? caretRectForLocation(head, affinity_) : QRectF();
  verticalMove_ = vertical;
  setSelectedRanges({result}, affinity, false);
  verticalMove_ = false;
  // Kept for the next extending move, which reads from it which end is the moving one.
  headAtStart_ = headAtStart;
  // Ordinary moves only request a reveal; page and document moves scroll right here.
  if (!page && !document) {
    requestAutomaticReveal();
    return;
  }
  // A page move scrolls as far as the caret moved, so that it keeps its place on screen.
  const QRectF after = page ? caretRectForLocation(moved, affinity) : QRectF();
  ScrollView* scrollView = enclosingScrollView();
  // Document moves leave both rectangles null and skip this. For a page move from top 220 to top
  // 500 the visible area shifts by 280, as far as the document's bounds allow.
  if (scrollView && !before.isNull() && !after.isNull() && after.top() != before.top()) {
    const QRectF clip = scrollView->clipBounds();
    scrollView->scrollToPoint(
        scrollView->constrainBoundsRect(clip.translated(0, after.top() - before.top())).topLeft());
  }
  // The moved end shows at once, also when the scroll stopped at the document's edge.
  if (moved != NotFound) scrollRangeToVisible(Range(moved, 0));
}

}  // namespace nv::platform
