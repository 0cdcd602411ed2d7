// SPDX-License-Identifier: GPL-3.0-or-later
// Source transactions reach the text here: one explicit undo group named by
// the host, whose undo record restores the exact stored and shown text.
#include <QStringList>

#include "MarkdownEngine/commands/MarkdownSourceEdit.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/SourceTransactionHistory.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

// Computes the text and selection that a prepared set of edits will give, together with the edits
// that reverse it, before the view is touched. It then opens an undo group, asks the view to
// accept the change, and hands both states to the history, which registers the step and applies
// it. A missing, disabled or busy undo manager, or one with a group already open, makes it throw
// before anything changes. A refused edit throws after the group has been closed again.
bool NativeTextViewCoordinator::applySourceEdits(const PreparedSourceChange& change, NativeTextView* view,
                                                 const QString& actionName) {
  platform::UndoManager* manager = view ? view->undoManager() : nullptr;
  if (!manager || !manager->isUndoRegistrationEnabled() || manager->isUndoing() || manager->isRedoing() ||
      manager->groupingLevel() != 0)
    throw MarkdownSourceTransactionError::undoUnavailable;

  const bool raw = configuration_.rawSourceMode;
  const QString display = view->string();
  const Range selection = view->selectedRange();
  // In raw mode the shown text is the stored text; otherwise the stored form comes from the last
  // computed storage.
  const SourceTransactionHistory::State before(wikiLinkMetadata, selection, raw ? display : lastComputedStorage,
                                               display);
  QString newDisplay = display;
  // Last edit first: a replacement shifts what follows it, so the ranges of the earlier edits
  // still fit.
  for (auto it = change.edits.crbegin(); it != change.edits.crend(); ++it)
    newDisplay.replace(it->range.location, it->range.length, it->replacement);
  const qsizetype start = SourceTransactionHistory::mapLocation(selection.location, change.edits, 0, selection.length);
  const qsizetype end = SourceTransactionHistory::mapLocation(selection.end(), change.edits, 1, selection.length);
  // Mapped ends that cross give a caret, not a negative length.
  const Range newSelection(start, std::max<qsizetype>(end - start, 0));
  const SourceTransactionHistory::State after(change.metadata, newSelection, change.source, newDisplay);
  QList<MarkdownSourceEdit> inverse;
  qsizetype delta = 0;
  for (const MarkdownSourceEdit& edit : change.edits) {
    // The inverse ranges count in the new text. If 2 characters at 5 become 6, delta is 4, so an
    // edit at 20 is undone at 24.
    inverse.append(MarkdownSourceEdit{Range(edit.range.location + delta, edit.replacement.size()),
                                      display.mid(edit.range.location, edit.range.length)});
    delta += edit.replacement.size() - edit.range.length;
  }

  view->breakUndoCoalescing();
  const bool groupedByEvent = manager->groupsByEvent();
  manager->setGroupsByEvent(false);
  manager->beginUndoGrouping();
  isProgrammaticEdit = true;
  const auto closeGroup = [&] {
    isProgrammaticEdit = false;
    manager->endUndoGrouping();
    manager->setGroupsByEvent(groupedByEvent);
    view->breakUndoCoalescing();
  };
  QList<Range> ranges;
  QStringList replacements;
  for (const MarkdownSourceEdit& edit : change.edits) {
    ranges.append(edit.range);
    replacements.append(edit.replacement);
  }
  // The view is asked with registration off, so the asking itself records no undo step beside the
  // one registered below.
  manager->disableUndoRegistration();
  const bool accepted = view->shouldChangeText(ranges, replacements);
  manager->enableUndoRegistration();
  const auto history = std::make_shared<SourceTransactionHistory>(this, view, manager);
  // Checked before anything is registered: a step that cannot land leaves no empty named step.
  if (!accepted || !history->canApply(change.edits)) {
    closeGroup();
    throw MarkdownSourceTransactionError::editRejected;
  }
  undoRequiresSameMode = true;
  if (!sourceUndoSync) sourceUndoSync = std::make_shared<SourceUndoSync>(this);
  history->registerStep(SourceTransactionHistory::Record{after, change.edits, inverse, before});
  history->apply(change.edits, after);
  manager->setActionName(actionName);
  closeGroup();
  return true;
}

}  // namespace nv
