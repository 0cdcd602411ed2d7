// SPDX-License-Identifier: GPL-3.0-or-later
// Deferred styling: the text a rebuild or a typography refresh left
// unstyled is styled at once where the viewport layout is about to lay it
// out, and in slices while the user is idle within a reach around the
// viewport; text farther away waits until the viewport comes near it.
// Edits move the deferred ranges.
#include <algorithm>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/runtime/InputIdle.h"
#include "Platform/runtime/MediaTime.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

namespace {

// A slice takes at most this much deferred text, widened to whole blocks.
constexpr qsizetype deferredSliceUnits = 4096;
// A batch starts no slice that would end after this many seconds.
constexpr double deferredBatchSeconds = 0.01;
// No slice runs sooner than this after the last input event.
constexpr double deferredIdleSeconds = 0.3;
// Idle slices style deferred text this far before and after the laid-out run:
// some eight screens of text, so that scrolling on finds it styled, while
// the main thread falls idle soon after a long note opens.
constexpr qsizetype deferredReachUnits = 32 * 1024;

QString deferredSliceKey() { return QStringLiteral("styleDeferredSlice"); }

}  // namespace

// --- DeferredStyleRanges

QList<Range> NativeTextViewCoordinator::DeferredStyleRanges::intersections(Range range) const {
  QList<Range> result;
  for (const Range& deferred : ranges) {
    const Range piece = deferred.intersection(range);
    if (piece.length > 0) result.append(piece);
  }
  return result;
}

std::optional<Range> NativeTextViewCoordinator::DeferredStyleRanges::nextRange(qsizetype position) const {
  for (const Range& deferred : ranges)
    if (deferred.end() > position) return deferred;
  if (ranges.isEmpty()) return std::nullopt;
  return ranges.first();
}

NativeTextViewCoordinator::DeferredStyleRanges NativeTextViewCoordinator::DeferredStyleRanges::adjusted(
    qsizetype location, qsizetype replaced, qsizetype inserted) const {
  const qsizetype delta = inserted - replaced;
  DeferredStyleRanges result;
  for (const Range& deferred : ranges) {
    if (deferred.location < location) {
      const Range before = Range::fromBounds(deferred.location, std::min(location, deferred.end()));
      if (before.length > 0) result.ranges.append(before);
    }
    if (location + replaced < deferred.end()) {
      const Range after =
          Range::fromBounds(std::max(deferred.location, location + replaced) + delta, deferred.end() + delta);
      if (after.length > 0) result.ranges.append(after);
    }
  }
  return result;
}

// --- Scheduling and slices

void NativeTextViewCoordinator::replaceDeferredRanges(const QList<Range>& ranges) {
  deferredStyle.ranges.clear();
  for (const Range& range : ranges)
    if (!range.isNotFound() && range.length > 0) deferredStyle.ranges.append(range);
  std::stable_sort(deferredStyle.ranges.begin(), deferredStyle.ranges.end(),
                   [](const Range& a, const Range& b) { return a.location < b.location; });
}

void NativeTextViewCoordinator::deferStylingOutsideRun(std::vector<Range>& ranges) {
  NativeTextView* view = textView();
  if (!view || configuration_.rawSourceMode) return;
  const ViewportLayout& viewport = view->viewportLayout();
  // Nothing laid out yet: everything is styled as asked.
  if (viewport.runEnd <= viewport.runStart) return;
  const Range run = Range::fromBounds(viewport.runStart, viewport.runEnd);
  QList<Range> deferred = deferredStyle.ranges;
  const qsizetype before = deferred.size();
  std::erase_if(ranges, [&](const Range& range) {
    if (range.isNotFound() || range.length <= 0 || range.intersects(run)) return false;
    deferred.append(range);
    return true;
  });
  if (deferred.size() == before) return;
  replaceDeferredRanges(deferred);
  scheduleDeferredStyling(deferredIdleSeconds);
}

void NativeTextViewCoordinator::scheduleDeferredStyling(double delay) {
  if (deferredStyle.isEmpty() || isDeferredStylingScheduled) return;
  isDeferredStylingScheduled = true;
  // Default mode only: no slice runs while the user drags or a menu tracks.
  platform::Scheduler::instance().performAfter(this, deferredSliceKey(), std::max(0.0, delay),
                                               platform::RunMode::defaultOnly,
                                               [self = QPointer<NativeTextViewCoordinator>(this)] {
                                                 if (self) self->styleDeferredSlice();
                                               });
}

void NativeTextViewCoordinator::styleDeferredSlice() {
  isDeferredStylingScheduled = false;
  NativeTextView* view = textView();
  if (deferredStyle.isEmpty() || !view || configuration_.rawSourceMode) return;

  const double idle = deferredStylingIdleSeconds ? deferredStylingIdleSeconds()
                                                 : platform::InputIdle::instance().secondsSinceLastInput();
  double delay = 0;
  if (idle < deferredIdleSeconds) {
    // Waits exactly until the user has been idle long enough.
    delay = deferredIdleSeconds - idle;
  } else {
    const auto now = [this] { return deferredStylingClock ? deferredStylingClock() : platform::mediaTime(); };
    const std::shared_ptr<const ParsedDocument> parsed = parseDocument(view->string());
    const double deadline = now() + deferredBatchSeconds;
    double lastDuration = 0;
    do {
      const std::optional<Range> next = nextDeferredRangeNearViewport();
      if (!next) break;
      const double started = now();
      const qsizetype start = blockRange(next->location).value_or(Range(next->location, 0)).location;
      qsizetype end = next->location + std::min(next->length, deferredSliceUnits);
      if (const std::optional<Range> last = blockRange(std::max(next->location, end - 1)))
        end = std::max(end, last->end());
      isStylingDeferredSlice = true;
      restyleDocument({Range::fromBounds(start, end)}, std::nullopt);
      isStylingDeferredSlice = false;
      lastDuration = now() - started;
    } while (!deferredStyle.isEmpty() && now() + lastDuration < deadline);
    // Nothing deferred is near: the next slice waits for the viewport to move.
    if (!nextDeferredRangeNearViewport()) return;
  }
  if (!deferredStyle.isEmpty() && !isDeferredStylingScheduled) scheduleDeferredStyling(delay);
}

std::optional<Range> NativeTextViewCoordinator::nextDeferredRangeNearViewport() {
  NativeTextView* view = textView();
  if (deferredStyle.isEmpty() || !view) return std::nullopt;
  const ViewportLayout& viewport = view->viewportLayout();
  const qsizetype length = view->string().size();
  const Range near = Range::fromBounds(std::max<qsizetype>(0, viewport.runStart - deferredReachUnits),
                                       std::min(length, viewport.runEnd + deferredReachUnits));
  // After the run first, reading on; then the nearest before it.
  const QList<Range> pieces = deferredStyle.intersections(near);
  for (const Range& piece : pieces)
    if (piece.end() > viewport.runEnd) return piece;
  if (pieces.isEmpty()) return std::nullopt;
  return pieces.last();
}

qsizetype NativeTextViewCoordinator::styleDeferredRanges(Range beforeLayoutOf) {
  NativeTextView* view = textView();
  if (deferredStyle.isEmpty() || !view || configuration_.rawSourceMode) return ViewportLayout::largestOffset;

  const qsizetype location = beforeLayoutOf.location;
  const auto widened = [this](Range range) {
    const qsizetype start = blockRange(range.location).value_or(Range(range.location, 0)).location;
    qsizetype end = range.end();
    if (const std::optional<Range> last = blockRange(std::max(range.location, range.end() - 1)))
      end = std::max(end, last->end());
    return Range::fromBounds(start, end);
  };
  if (!deferredStyle.intersections(beforeLayoutOf).isEmpty()) {
    QList<Range> ranges;
    for (const Range& piece : deferredStyle.intersections(widened(beforeLayoutOf))) ranges.append(widened(piece));
    isStylingBeforeLayout = true;
    restyleDocument(ranges, std::nullopt);
    isStylingBeforeLayout = false;
  }
  // The viewport may have moved near text the idle slices left.
  if (!deferredStyle.isEmpty() && !isStylingDeferredSlice) scheduleDeferredStyling(deferredIdleSeconds);
  for (const Range& deferred : std::as_const(deferredStyle.ranges))
    if (deferred.end() > location) return std::max(deferred.location, location);
  return ViewportLayout::largestOffset;
}

void NativeTextViewCoordinator::deferredStyleStorageDidProcessEditing(platform::TextStorage* storage) {
  if (deferredStyle.isEmpty() || !storage) return;
  if (!(storage->editedMask() & platform::TextStorage::EditedCharacters)) return;
  const Range edited = storage->editedRange();
  if (edited.isNotFound()) return;
  deferredStyle = deferredStyle.adjusted(edited.location, edited.length - storage->changeInLength(), edited.length);
}

std::optional<Range> NativeTextViewCoordinator::blockRange(qsizetype position) {
  NativeTextView* view = textView();
  if (!view) return std::nullopt;
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(view->string());
  const BlockList& blocks = parsed->blocks;
  qsizetype low = 0;
  qsizetype high = blocks.size();
  while (low < high) {
    const qsizetype middle = low + (high - low) / 2;
    const Range range = blocks.at(middle).range;
    if (range.end() <= position) {
      low = middle + 1;
    } else if (range.location > position) {
      high = middle;
    } else {
      return range;
    }
  }
  return std::nullopt;
}

}  // namespace nv
