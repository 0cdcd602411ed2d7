// SPDX-License-Identifier: GPL-3.0-or-later
// A rewrite run over the shown text: started and ended by a rewriting
// service through the text view's delegate. While it runs the editor's
// rules stand back; at its end the stored form reaches the host.
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

void NativeTextViewCoordinator::writingToolsWillBegin(platform::TextView* view) {
  const Range selection = view->selectedRange();
  resetWritingToolsState();
  isWritingToolsActive_ = true;
  wtStartDocumentId = documentId_;
  if (selection.length >= 1) wtInitialSelectionRange = selection;
  observeWritingToolsUndo(view->undoManager());
}

void NativeTextViewCoordinator::resetWritingToolsState() {
  isWritingToolsActive_ = false;
  wtStartDocumentId.reset();
  wtChildWindow = nullptr;
  wtInitialChildOrigin.reset();
  wtInitialSelectionRange.reset();
  wtDetectedMode = WTMode::unknown;
  wtUndoneDuringSession = false;
  wtPostUndoSnapshot.reset();
  removeWritingToolsUndoObservers();
  // Edits announced during the run are never reported.
  pendingEditCount = 0;
  pendingEditedRange.reset();
  pendingTextMutation.reset();
}

void NativeTextViewCoordinator::observeWritingToolsUndo(platform::UndoManager* manager) {
  removeWritingToolsUndoObservers();
  if (!manager) return;
  wtUndoObserverTokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      platform::UndoManager::DidUndoChangeNotification.toString(), manager,
      [self = QPointer<NativeTextViewCoordinator>(this)](const platform::Notification&) {
        if (!self || !self->textView() || !self->isWritingToolsActive_) return;
        self->wtUndoneDuringSession = true;
        self->wtPostUndoSnapshot = self->textView()->string();
      }));
}

void NativeTextViewCoordinator::removeWritingToolsUndoObservers() {
  for (const platform::NotificationCenter::Token token : wtUndoObserverTokens)
    platform::NotificationCenter::defaultCenter().removeObserver(token);
  wtUndoObserverTokens.clear();
}

void NativeTextViewCoordinator::writingToolsDidEnd(platform::TextView* view) {
  const bool wasActive = isWritingToolsActive_;
  const std::optional<QString> startDocument = wtStartDocumentId;
  const std::optional<QString> postUndo = wtUndoneDuringSession ? wtPostUndoSnapshot : std::nullopt;
  resetWritingToolsState();
  if (!wasActive) return;
  if (startDocument && documentId_ != startDocument) return;

  const QString display = postUndo ? *postUndo : view->string();
  WikiLinkService::State stored = WikiLinkService::makeStorageState(display, wikiLinkMetadata, &view->textStorage());
  wikiLinkMetadata = stored.metadata;
  auto* nativeView = qobject_cast<NativeTextView*>(view);
  if (postUndo && nativeView) rebuildDocument(stored.text, nativeView, false, false, std::nullopt, false);
  // The write-back's own bookkeeping: a keystroke right after the run
  // converts from this text, not from the one before the run.
  lastComputedStorage = stored.text;
  previousDisplayLength = -1;
  // One turn later, with the host's undo registration off around the write.
  scheduleBindingWrite(stored.text);
  if (nativeView && nativeView == textView()) nativeView->schedulePendingTypographyRefresh();
}

QList<Range> NativeTextViewCoordinator::writingToolsIgnoredRanges(platform::TextView* view, Range enclosing) {
  using Tag = MarkdownTokenKind::Tag;
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(view->string());
  QList<Range> ranges;
  for (const MarkdownToken& token : parsed->tokens) {
    switch (token.kind.tag()) {
      case Tag::link:
      case Tag::wikiLink:
      case Tag::codeBlock:
      case Tag::inlineCode:
      case Tag::blockLatex:
      case Tag::inlineLatex:
      case Tag::imageEmbed:
      case Tag::imageLink:
      case Tag::table: {
        const Range clipped = token.range.intersection(enclosing);
        if (clipped.length > 0) ranges.append(clipped);
        break;
      }
      default:
        break;
    }
  }
  return ranges;
}

}  // namespace nv
