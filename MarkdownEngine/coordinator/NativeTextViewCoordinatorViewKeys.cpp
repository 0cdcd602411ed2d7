// SPDX-License-Identifier: GPL-3.0-or-later
// What the view's task box clicks and key equivalents ask of the coordinator.
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/tables/MarkdownTableCommand.h"

namespace nv {

// Short answers to the view that pass its toggles and keys on to the configuration, the to-do
// reordering, the host's preview key handler and the table commands.
bool NativeTextViewCoordinator::movesDoneTodosAfterToggle() const { return configuration().movesDoneTodosToBottom; }

void NativeTextViewCoordinator::moveDoneTodosAfterToggle(qsizetype location) {
  moveDoneTodosToBottom(platform::Range(location, 0));
}

bool NativeTextViewCoordinator::confirmAndOpenCompletion() {
  const bool completing = (isWikiLinkActive.get && isWikiLinkActive()) || isImageEmbedActive;
  // False when nothing is being completed, no handler is set or the handler declines.
  return completing && onInlinePreviewKey && onInlinePreviewKey(InlinePreviewKey::confirmAndOpen);
}

bool NativeTextViewCoordinator::insertTableRowFromKey() {
  NativeTextView* view = textView();
  if (!view || !tableSource(view->selectedRange().location, view->string())) return false;
  // The key is used up during a composition without adding a row, which would change the text
  // under the marked part.
  if (view->hasMarkedText()) return true;
  view->breakUndoCoalescing();
  applyTableCommand(MarkdownTableCommand::insertRowBelow());
  scheduleFormatStateReport();
  view->breakUndoCoalescing();
  return true;
}

}  // namespace nv
