// SPDX-License-Identifier: GPL-3.0-or-later
// The list of completions offered while a trigger is typed: which ones, the
// selection the keys move, and the insertion the host's list or a key asks for.
#include <QPointer>
#include <algorithm>

#include "MarkdownEngine/commands/CompletionMatch.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"

namespace nv {

using platform::Range;

namespace {

// Ranges that merely touch do not overlap: a token from 5 to 10 and a range from 10 to 12 give
// false.
bool overlapsAny(const QList<MarkdownToken>& tokens, Range range) {
  for (const MarkdownToken& token : tokens) {
    if (token.range.location < range.end() && range.location < token.range.end()) return true;
  }
  return false;
}

}  // namespace

// Recomputes the offer from the text before the caret. Candidates are looked up only while typing
// with a bare caret in an editable view, with no marked text and outside raw source mode; in other
// cases an open offer is closed.
void NativeTextViewCoordinator::updateCompletionOffer(platform::TextView& view, const ParsedDocument& parsed,
                                                      bool typing) {
  const Range selection = view.selectedRange();
  std::optional<CompletionCandidates> candidates;
  if (typing && selection.isEmpty() && view.isEditable() && !view.hasMarkedText() && !configuration_.rawSourceMode) {
    candidates = completionCandidates(selection.location, view.string(), configuration_.completions);
  }
  // A trigger inside a wiki link or image embed is part of that token, so it is not offered.
  if (candidates && (overlapsAny(parsed.wikiLinkTokens, candidates->range) ||
                     overlapsAny(parsed.imageEmbedTokens, candidates->range))) {
    candidates.reset();
  }
  if (!candidates) {
    closeCompletionOffer();
    return;
  }
  QRectF rect;
  if (layoutBridge) rect = layoutBridge->boundingRect(candidates->range).translated(view.textContainerOrigin());
  // A trigger still on offer stays selected as more of it is typed.
  qsizetype selected = 0;
  if (offeredCompletions_) {
    const qsizetype previous = offeredCompletions_->selection;
    if (previous >= 0 && previous < offeredCompletions_->triggers.size()) {
      // The selection follows the trigger, not its position: if the third trigger becomes the
      // second in the new list, index 1 is selected. If it has dropped out, the lookup gives -1
      // and the first is taken.
      selected = std::max<qsizetype>(0, candidates->triggers.indexOf(offeredCompletions_->triggers[previous]));
    }
  }
  offeredCompletions_ = OfferedCompletions{candidates->range, candidates->triggers, selected, rect};
  reportCompletionOffer();
}

void NativeTextViewCoordinator::closeCompletionOffer() {
  if (!offeredCompletions_) return;
  // Cleared before the host is told, so a callback that reenters finds no open offer.
  offeredCompletions_.reset();
  if (onCompletionOffer) onCompletionOffer(std::nullopt);
}

void NativeTextViewCoordinator::reportCompletionOffer() {
  if (!offeredCompletions_ || !onCompletionOffer) return;
  CompletionOffer offer;
  for (const QString& trigger : offeredCompletions_->triggers) {
    offer.items.append(CompletionOffer::Item{trigger, configuration_.completions.value(trigger)});
  }
  offer.selection = offeredCompletions_->selection;
  offer.rect = offeredCompletions_->rect;
  // The host may keep this callback beyond the offer's life. It acts only while the open offer
  // covers the same typed range: one made for 4 to 6 does nothing once another letter has made it
  // 4 to 7. The index refers to the triggers captured here.
  offer.accept = [self = QPointer<NativeTextViewCoordinator>(this), triggers = offeredCompletions_->triggers,
                  typed = offeredCompletions_->typed](qsizetype index) {
    if (!self || !self->offeredCompletions_ || self->offeredCompletions_->typed != typed) return;
    if (index < 0 || index >= triggers.size()) return;
    self->insertOfferedCompletion(self->textView(), triggers[index]);
  };
  onCompletionOffer(offer);
}

// Returns true when the offer has used up the command, and false when the command is left to its
// ordinary handling.
bool NativeTextViewCoordinator::handleCompletionOfferCommand(platform::TextView* view, platform::Command command) {
  using platform::Command;
  if (!offeredCompletions_ || !view) return false;
  const qsizetype count = offeredCompletions_->triggers.size();
  switch (command) {
    case Command::moveUp:
    case Command::moveDown: {
      const qsizetype step = command == Command::moveUp ? -1 : 1;
      // Wraps at both ends. The added count keeps the remainder from going negative: with three
      // triggers, up from 0 gives 2 and down from 2 gives 0.
      offeredCompletions_->selection = ((offeredCompletions_->selection + step) % count + count) % count;
      reportCompletionOffer();
      return true;
    }
    case Command::insertTab:
    case Command::insertNewline:
      // A refused insertion returns false, so the key is not swallowed.
      return insertOfferedCompletion(view, offeredCompletions_->triggers.value(offeredCompletions_->selection));
    case Command::cancelOperation:
      closeCompletionOffer();
      return true;
    default:
      return false;
  }
}

// Replaces the typed trigger with its completion, whether asked by a key or by the host's list.
// Returns false without changing the text if there is no offer, the view is not editable or the
// offer is out of date.
bool NativeTextViewCoordinator::insertOfferedCompletion(platform::TextView* view, const QString& trigger) {
  if (!offeredCompletions_ || !view || !view->isEditable()) return false;
  const auto found = configuration_.completions.constFind(trigger);
  const Range typed = offeredCompletions_->typed;
  const QString text = view->string();
  // The typed trigger must still be what the offer was made for.
  if (found == configuration_.completions.cend() || typed.end() > text.size() ||
      !trigger.startsWith(QStringView(text).sliced(typed.location, typed.length))) {
    closeCompletionOffer();
    return false;
  }
  // Copied before closing, because closing calls the host, which could change the configuration
  // and leave the iterator dangling. The typed range was copied above for a similar reason:
  // closing discards the offer.
  const MarkdownCompletion completion = *found;
  closeCompletionOffer();
  // Breaking coalescing before and after makes the insertion an undo step of its own, so undoing
  // it brings back the typed trigger.
  view->breakUndoCoalescing();
  view->insertText(completion.insert, typed);
  if (platform::UndoManager* undo = view->undoManager()) undo->setActionName(completion.label);
  view->breakUndoCoalescing();
  return true;
}

}  // namespace nv
