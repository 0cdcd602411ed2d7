// SPDX-License-Identifier: GPL-3.0-or-later
// The viewport layout's side of text edits: every processed edit of the
// view's storage updates the height index, marks the run stale from the
// edited paragraph (or, above the run, owes the clip the move of the run's
// estimated top), adjusts the folds and tells the measurer; and far layout
// is given back on request.
#include <QPointer>
#include <QScopedValueRollback>
#include <utility>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;
using platform::TextStorage;

namespace {

// Below this many cached units beyond the cut, a release is not worth it.
constexpr qsizetype minimumRelease = 20000;
// How long after an edit its paragraphs wait to be measured in the
// background; each key of a run of typing puts it off again.
constexpr double measureAfterEditSeconds = 0.25;

}  // namespace

void ViewportLayout::storageDidProcessEditing(TextStorage* storage) {
  if (isReleasing || ignoresStorageEdits || !storage) {
    indexBuiltDuringEdit = false;
    return;
  }
  textStorageDidEdit(storage->editedRange().location, storage->editedRange().length, storage->changeInLength(),
                     (storage->editedMask() & TextStorage::EditedCharacters) != 0, *storage);
}

void ViewportLayout::textStorageDidEdit(qsizetype location, qsizetype length, qsizetype delta, bool charactersEdited,
                                        TextStorage& storage) {
  NativeTextView* view = textView;
  const bool builtDuringEdit = std::exchange(indexBuiltDuringEdit, false);
  if (!view || location == Range::notFound().location) return;
  const qsizetype L = location, N = length, D = delta;
  if (charactersEdited) {
    if (view->configuration().showsHeadingFoldControls) ++view->headingSourceRevision;
    if (view->headingFolds.adjustForEdit(L, N, D)) {
      // The dropped fold's text shows again: everything is laid out and estimated afresh.
      if (view->headingFolds.sections.empty()) view->layoutManager().setElementFilter(nullptr);
      view->layoutManager().invalidateLayout(view->layoutManager().documentRange());
      rebuildHeightIndex();
      scheduleMaintenance();
      return;
    }
  }
  if (inFlight) editsSinceCut.push_back(StorageEdit{L, N - D, D});
  if (!buffered.empty()) holdMeasurementsThroughEdit(L, N - D, D);
  std::optional<qreal> oldTop;
  if (charactersEdited && isRunValid && L < runStart) oldTop = estimatedTop(runStart);
  const QString& text = storage.string();
  const qsizetype n = text.size();
  if (index.isEmpty() && n == 0) return;
  if (index.totalLength() != n - D) {
    // An index built from this very edit's text (without folds to adjust) stands.
    if (!builtDuringEdit || index.totalLength() != n || !view->headingFolds.sections.empty()) rebuildHeightIndex();
    return;
  }
  HeightEstimate estimate;
  estimate.text = &storage.attributedString();
  estimate.wrapWidth = currentWrapWidth();
  const auto [first, end] = index.applyEdit(L, N, D, charactersEdited, text,
                                            [&](qsizetype start, qreal ems) { return estimate.height(start, ems); });
  if (!view->headingFolds.sections.empty()) {
    for (qsizetype i = first; i < end; ++i) {
      if (isHidden(index.start(i))) index.setHeight(i, 0, true);
    }
  }
  updateTrailingHeight();
  measureCursor = std::min(measureCursor, first);
  if (isRunValid) {
    // Typing at the end of the run's last paragraph (not after its terminator) is inside the run.
    const bool touchesRun = L < runEnd || (L == runEnd && L >= 1 && L <= n &&
                                           !platform::textutil::isParagraphTerminator(text[L - 1].unicode()));
    if (L < runStart) {
      if (charactersEdited) {
        if (oldTop) {
          const qsizetype anchor = std::min(n, std::max(runStart + D, L + N));
          pendingClipShift += estimatedTop(anchor).value_or(0) - *oldTop;
        }
        isRunValid = false;
      }
    } else if (touchesRun) {
      const qsizetype p = platform::textutil::paragraphRange(text, Range(std::min(n, L), 0)).location;
      dirtyFrom = dirtyFrom ? std::min(*dirtyFrom, p) : p;
      runEnd = std::min(n, std::max(runEnd + D, p));
    }
  }
  if (L < cachedElementsEnd) cachedElementsEnd = std::max(L, cachedElementsEnd + D);
  if (!isRunValid || pendingClipShift != 0) scheduleMaintenance();
  // The edited paragraphs are measured once typing pauses, not within the key.
  if (!inFlight)
    platform::Scheduler::instance().performAfter(this, QStringLiteral("measureAfterEdit"), measureAfterEditSeconds,
                                                 platform::RunMode::defaultOnly,
                                                 [self = QPointer<ViewportLayout>(this)] {
                                                   if (self && !self->inFlight) self->measureNextBatch();
                                                 });
}

void ViewportLayout::releaseLayout(qreal y) {
  pendingReleaseY.reset();
  NativeTextView* view = textView;
  if (!view || !isRunValid || dirtyFrom || view->hasMarkedText() || view->isWritingToolsActive()) return;
  const std::optional<qsizetype> k = index.paragraphAt(std::max<qreal>(0, y + slide));
  if (!k) return;
  const qsizetype e = std::max(runStart, index.start(*k) + index.lengths[size_t(*k)]);
  const qsizetype t = std::min(textLength(), cachedElementsEnd);
  if (t - e < minimumRelease) return;
  TextStorage& storage = view->textStorage();
  {
    // An attribute edit over the far text makes the layout manager drop its fragments there.
    QScopedValueRollback releasing(isReleasing, true);
    storage.beginEditing();
    storage.edited(TextStorage::EditedAttributes, Range::fromBounds(e, t), 0);
    storage.endEditing();
  }
  if (e < runEnd) {
    runEnd = e;
    runMaxT = estimatedTop(e).value_or(0) - slide;
  }
  cachedElementsEnd = e;
}

void ViewportLayout::releasePending() {
  if (pendingReleaseY) releaseLayout(*pendingReleaseY);
}

}  // namespace nv
