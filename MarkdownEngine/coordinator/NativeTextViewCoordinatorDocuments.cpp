// SPDX-License-Identifier: GPL-3.0-or-later
// What one editor view keeps per document while the host shows another in
// it: the scroll offset, the selection, the undo history with the text it
// belongs to, and the restore of the offset when the document comes back.
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/runtime/UndoManager.h"

namespace nv {

using platform::Range;
using platform::UndoManager;

namespace {

// With no set given, state is kept for each document; a set that is present but empty keeps none.
bool documentsKeepsState(const std::optional<QSet<QString>>& retained, const QString& id) {
  return !retained || retained->contains(id);
}

}  // namespace

// Reads the view but stores nothing: documentSwitchSnapshot receives the result as `captured` and
// files it. It has to run while documentId_ and the view's text are still those of the document
// being left.
std::optional<NativeTextViewCoordinator::DocumentSelection> NativeTextViewCoordinator::captureLeavingSelection(
    const NativeTextView& view, const std::optional<QSet<QString>>& retained, bool writingToolsActive) const {
  if (!documentId_ || !documentsKeepsState(retained, *documentId_) || writingToolsActive) return std::nullopt;
  // During a composition the text and selection are provisional, so they are not remembered.
  if (view.hasMarkedText() || view.isUpdatingComposition) return std::nullopt;
  const QList<Range> ranges = view.selectedRanges();
  // A lone caret at the start is what a document opens with anyway. Range(0, 0) counts as that,
  // Range(0, 5) does not, and an empty list passes too because all_of is true on nothing.
  const bool atStart = std::all_of(ranges.cbegin(), ranges.cend(), [](Range r) { return r == Range(0, 0); });
  if (atStart) return std::nullopt;
  return DocumentSelection{view.string(), ranges, view.selectionAffinity()};
}

// Drops what is kept for documents outside `retained`. The shown document is spared even if the
// set lacks it, since its state is still in use.
void NativeTextViewCoordinator::pruneRetainedDocuments(const QString& shown,
                                                       const std::optional<QSet<QString>>& retained) {
  if (!retained) return;
  const auto stale = [&](const QString& id) { return id != shown && !retained->contains(id); };
  scrollOffsets.removeIf([&](const auto& entry) { return stale(entry.key()); });
  documentSelections.removeIf([&](const auto& entry) { return stale(entry.key()); });

  // The keys are copied out first because the loop below removes entries from the same containers.
  // Both maps are read, as a document may have a snapshot without a manager or the reverse.
  QSet<QString> keys;
  for (auto it = undoManagers.cbegin(); it != undoManagers.cend(); ++it) keys.insert(it.key());
  for (auto it = undoContentSnapshots.cbegin(); it != undoContentSnapshots.cend(); ++it) keys.insert(it.key());
  for (const QString& key : std::as_const(keys)) {
    // The default key stands in when there is no document id, so it is in no host's set and would
    // otherwise look stale.
    if (!stale(key) || key == defaultUndoKey) continue;
    // A host's manager is shared by every document: the editor's steps for
    // this one already left it at the switch, and the rest is the host's.
    const std::shared_ptr<UndoManager> owned = ownedUndoManagers_.value(key);
    if (UndoManager* manager = undoManagers.value(key); manager && manager == owned.get()) manager->removeAllActions();
    undoManagers.remove(key);
    ownedUndoManagers_.remove(key);
    undoContentSnapshots.remove(key);
  }
}

// Runs before the new text is loaded, because view.string() must still be the leaving text.
// Without a switch it only describes the current text; on a switch it files the leaving document's
// state, points the coordinator at `shown`, and returns the snapshot stored for that document, if
// there is one.
std::optional<NativeTextViewCoordinator::UndoSnapshot> NativeTextViewCoordinator::documentSwitchSnapshot(
    NativeTextView& view, ClampedScrollView& scroll, const QString& shown, const std::optional<QSet<QString>>& retained,
    const std::optional<DocumentSelection>& captured, bool isSwitch, bool oldRawMode) {
  const QString display = view.string();
  // In raw mode the view shows the source itself; otherwise the source is the separately kept
  // storage form.
  const QString source = oldRawMode ? display : lastComputedStorage;
  if (!isSwitch) return UndoSnapshot{source, display, oldRawMode, undoRequiresSameMode};

  const std::optional<QString> leaving = documentId_;
  if (leaving && documentsKeepsState(retained, *leaving))
    undoContentSnapshots.insert(*leaving, UndoSnapshot{source, display, oldRawMode, undoRequiresSameMode});
  // Taken out, not copied: while a document is shown its filed snapshot would go out of date, and
  // leaving it files a new one.
  const std::optional<UndoSnapshot> entering =
      undoContentSnapshots.contains(shown) ? std::optional(undoContentSnapshots.take(shown)) : std::nullopt;
  // Reset only now, because the leaving snapshot above has to record the old value.
  undoRequiresSameMode = false;
  view.applyHeadingFolds({});

  if (leaving) {
    const double y = scroll.clipBounds().top();
    if (captured) {
      documentSelections.insert(*leaving, *captured);
    } else {
      // An older entry would otherwise come back although this visit ended with nothing worth
      // keeping.
      documentSelections.remove(*leaving);
    }
    // Memory obeys the retained set, but the host's callback gets the offset either way and may
    // store it itself.
    if (documentsKeepsState(retained, *leaving)) scrollOffsets.insert(*leaving, y);
    if (onPersistScrollOffset) onPersistScrollOffset(*leaving, y);
  }
  // A host's manager serves every document: steps recorded for the leaving
  // text must never run on the next one. The coordinator's own managers are
  // per document and keep their history.
  if (externalUndoManager) removeEditorUndoActions(*externalUndoManager);
  view.breakUndoCoalescing();

  // The new id and the pending restore must name the same document, or attemptScrollRestore
  // returns at once.
  setDocumentId(shown);
  scheduleScrollRestore(shown);
  didInitialFormatting = false;
  isImageEmbedActive = false;
  WideTableOverlay::removeAll(view);
  // A starting position until the restore runs: with a top inset of 20 the offset is -20, which
  // puts the text just below the inset.
  scroll.scrollToPoint(QPointF(0, -scroll.contentInsets().top));
  scroll.reflectScrolledClipView();
  scroll.clampScrollOffset();
  return entering;
}

void NativeTextViewCoordinator::scheduleScrollRestore(const QString& documentId) {
  pendingScrollRestoreDocumentId = documentId;
  pendingScrollRestoreAttempts = 4;
}

// Does nothing unless a restore is pending for the document now shown. The host's offset wins over
// the one in scrollOffsets; with neither, the request is dropped.
void NativeTextViewCoordinator::attemptScrollRestore(ClampedScrollView& scroll) {
  if (!documentId_ || pendingScrollRestoreDocumentId != documentId_) return;
  const QString id = *documentId_;
  --pendingScrollRestoreAttempts;
  std::optional<double> target = restoreScrollOffset ? restoreScrollOffset(id) : std::nullopt;
  if (!target && scrollOffsets.contains(id)) target = scrollOffsets.value(id);
  if (!target) {
    pendingScrollRestoreDocumentId.reset();
    return;
  }
  auto* container = qobject_cast<NativeTextViewContainer*>(scroll.documentView());
  if (NativeTextView* view = container ? container->textView() : nullptr) view->applyOverscroll(&scroll);
  scroll.scrollToPoint(QPointF(scroll.clipBounds().left(), *target));
  scroll.reflectScrolledClipView();
  scroll.clampScrollOffset();

  const QRectF clip = scroll.clipBounds();
  if (clip.height() > 0) {
    // Measured after the clamp, so it tells whether the content was tall enough. A target of 300
    // with the clip at 299.4 counts as reached. Starting from 4 attempts, an empty text can wait
    // three times; the fourth sees the counter at 0 and ends the restore. With text present, the
    // nearest offset the clamp allows is accepted.
    const bool reached = std::abs(clip.top() - *target) < 1;
    // The text may not have arrived yet: a later update tries again.
    const bool waitsForText = !reached && text.get && text().isEmpty() && pendingScrollRestoreAttempts > 0;
    if (!waitsForText) pendingScrollRestoreDocumentId.reset();
  } else {
    // Without a height there is nothing to measure against, so the scroll view takes over the
    // target and the coordinator stops trying.
    scroll.scheduleScrollRestore(*target);
    pendingScrollRestoreDocumentId.reset();
  }
}

// Removes by target, so steps that others recorded in a shared manager stay.
void NativeTextViewCoordinator::removeEditorUndoActions(UndoManager& manager) const {
  if (NativeTextView* view = textView()) manager.removeAllActions(view);
  if (highlightSelectionUndoTarget) manager.removeAllActions(highlightSelectionUndoTarget.get());
}

// A manager the coordinator owns is emptied whole; one it merely has on file loses just the
// editor's steps. The external manager is handled separately unless it is the filed one, which has
// been dealt with by then.
void NativeTextViewCoordinator::discardDocumentUndoHistory() {
  const QString key = documentId_.value_or(defaultUndoKey.toString());
  UndoManager* filed = undoManagers.value(key);
  const std::shared_ptr<UndoManager> owned = ownedUndoManagers_.value(key);
  if (filed && filed == owned.get()) {
    filed->removeAllActions();
  } else if (filed) {
    removeEditorUndoActions(*filed);
  }
  if (externalUndoManager && externalUndoManager != filed) removeEditorUndoActions(*externalUndoManager);
}

}  // namespace nv
