// SPDX-License-Identifier: GPL-3.0-or-later
// Background measuring: batches of unmeasured paragraphs near the visible
// window go to the HeightMeasurer (the rest of a long note keeps its
// estimates until the user comes near it); results that still fit the text
// replace the estimates, and the visible text is kept in place by moving
// `slide` and the clip together. Results wait while the user scrolls live, and are otherwise
// applied together at most every `heldResultsSeconds`: each application
// moves the frame and the scroll bar, which a whole note's worth of batches
// would do hundreds of times on the main thread.
#include <algorithm>
#include <utility>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/MediaTime.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/view/ScrollView.h"

namespace nv {

using platform::Range;

namespace {

// Results arriving sooner than this after the last application wait for the next one.
constexpr double heldResultsSeconds = 0.5;

QString heldResultsKey() { return QStringLiteral("applyHeldMeasurements"); }

// Where a result's paragraphs start and end in the text, `shift` applied.
Range resultRange(const HeightMeasurer::Result& result, qsizetype shift) {
  if (result.paragraphs.empty()) return Range(result.start + shift, 0);
  const HeightMeasurer::Paragraph& last = result.paragraphs.back();
  return Range::fromBounds(result.start + shift, result.start + shift + last.offset + last.length);
}

}  // namespace

std::pair<qsizetype, qsizetype> ViewportLayout::paragraphsInMeasureReach() const {
  const qsizetype n = index.count();
  const std::optional<VisibleWindow> window = visibleWindow();
  if (!window || n == 0) return {0, n};
  const std::optional<qsizetype> top = index.paragraphAt(std::max<qreal>(0, window->top));
  const std::optional<qsizetype> bottom = index.paragraphAt(std::max<qreal>(0, window->bottom));
  if (!top || !bottom) return {0, n};
  const qsizetype from = index.start(*top) - measureReachUnits;
  const qsizetype to = index.start(*bottom + 1) + measureReachUnits;
  const qsizetype first = from <= 0 ? 0 : index.paragraphContaining(from).value_or(0);
  const qsizetype end = to >= index.totalLength() ? n : index.paragraphContaining(to).value_or(n - 1) + 1;
  return {first, end};
}

std::optional<qsizetype> ViewportLayout::firstUnmeasuredParagraph() const {
  const auto [first, end] = paragraphsInMeasureReach();
  if (first >= end) return std::nullopt;
  const qsizetype cursor = std::clamp<qsizetype>(measureCursor, first, end);
  // Paragraphs whose results are held count as measured.
  const auto search = [&](qsizetype from, qsizetype to) -> std::optional<qsizetype> {
    for (qsizetype k = from; k < to; ++k) {
      if (index.isMeasured[size_t(k)]) continue;
      const qsizetype start = index.start(k);
      const auto held = std::find_if(buffered.begin(), buffered.end(), [&](const auto& each) {
        const Range covered = resultRange(each.first, each.second);
        return covered.location <= start && start < covered.end();
      });
      if (held == buffered.end()) return k;
      const std::optional<qsizetype> past = index.paragraphContaining(resultRange(held->first, held->second).end() - 1);
      k = std::max(k, past.value_or(k));
    }
    return std::nullopt;
  };
  if (const auto k = search(cursor, end)) return k;
  return search(first, cursor);
}

void ViewportLayout::measureNearVisibleWindow(qreal top, qreal height) {
  // Typing scrolls a line at most: its paragraph is measured once it pauses.
  if (std::abs(top - measuredNearTop) < height / 2) return;
  measuredNearTop = top;
  if (!inFlight) measureNextBatch();
}

void ViewportLayout::measureNextBatch() {
  NativeTextView* view = textView;
  if (inFlight || !view) return;
  const std::optional<qsizetype> f = firstUnmeasuredParagraph();
  if (!f) return;
  const qsizetype n = index.count();
  qsizetype bound = paragraphsInMeasureReach().second;
  const qsizetype s = index.start(*f);
  if (const auto fold = HeadingFolds::nextFold(s, view->headingFolds.visibleBoundaries))
    if (const auto k = index.paragraphContaining(fold->body.location)) bound = std::min(*k, n - 1);
  // The batch is the run of unmeasured paragraphs from `f`: after an edit
  // that is the edited paragraph, not the thousand measured ones after it.
  const qsizetype limit = std::min(bound, *f + std::max<qsizetype>(1, measureBatchParagraphs));
  if (limit - 1 < *f) return;
  qsizetype end = *f + 1;
  while (end < limit && !index.isMeasured[size_t(end)]) ++end;
  const qsizetype lead = *f > 0 ? index.lengths[size_t(*f - 1)] : 0;
  const qsizetype copyEnd = index.start(end) + (end < n ? index.lengths[size_t(end)] : 0);
  const Range copied = Range::fromBounds(s - lead, copyEnd);
  const platform::TextStorage& storage = view->textStorage();
  if (storage.length() < copied.end()) return;
  inFlight = copied;
  editsSinceCut.clear();
  measureCursor = end;
  const platform::TextContainer& container = view->textContainer();
  HeightMeasurer::Request request;
  request.start = s;
  request.leadingSkip = lead;
  request.hasTrailingContext = end < n;
  request.usesFontLeading = view->layoutManager().usesFontLeading();
  request.generation = generation;
  request.width = container.width();
  request.lineFragmentPadding = container.lineFragmentPadding();
  measurer.measure(storage.substring(copied), request,
                   [self = QPointer<ViewportLayout>(this)](HeightMeasurer::Result result) {
                     if (self) self->handleMeasurement(std::move(result));
                   });
}

void ViewportLayout::handleMeasurement(HeightMeasurer::Result result) {
  if (result.generation != generation || !inFlight) return;
  qsizetype u = inFlight->location, t = inFlight->end();
  inFlight.reset();
  qsizetype shift = 0;
  for (const StorageEdit& edit : editsSinceCut) {
    const qsizetype l = edit.location, o = edit.oldLength, d = edit.delta;
    if (l + o > u || (o == 0 && l == u)) {
      if (l < t) {
        // The copied text changed: measured again from the batch's first paragraph.
        editsSinceCut.clear();
        if (const auto k = index.paragraphContaining(result.start + shift)) measureCursor = std::min(measureCursor, *k);
        measureNextBatch();
        return;
      }
      continue;
    }
    u += d;
    t += d;
    shift += d;
  }
  editsSinceCut.clear();
  const double now = platform::mediaTime();
  if (isLiveScrolling || now - lastMeasurementApplied < heldResultsSeconds) {
    buffered.emplace_back(std::move(result), shift);
    if (!isLiveScrolling && !platform::Scheduler::instance().isPending(this, heldResultsKey()))
      platform::Scheduler::instance().performAfter(
          this, heldResultsKey(), heldResultsSeconds - (now - lastMeasurementApplied), platform::RunMode::defaultOnly,
          [self = QPointer<ViewportLayout>(this)] {
            if (self) self->applyHeldMeasurements();
          });
  } else {
    lastMeasurementApplied = now;
    applyMeasurement(result, shift);
  }
  measureNextBatch();
}

void ViewportLayout::applyHeldMeasurements() {
  platform::Scheduler::instance().cancel(this, heldResultsKey());
  lastMeasurementApplied = platform::mediaTime();
  applyMeasurements(std::exchange(buffered, {}));
  if (!inFlight) measureNextBatch();
}

void ViewportLayout::holdMeasurementsThroughEdit(qsizetype location, qsizetype oldLength, qsizetype delta) {
  // As for the batch in flight: an edit before a result moves it, one that
  // touches its text drops it, and its paragraphs are measured again.
  std::vector<std::pair<HeightMeasurer::Result, qsizetype>> kept;
  for (auto& [result, shift] : buffered) {
    const Range covered = resultRange(result, shift);
    if (location + oldLength > covered.location || (oldLength == 0 && location == covered.location)) {
      if (location < covered.end()) {
        if (const auto k = index.paragraphContaining(covered.location)) measureCursor = std::min(measureCursor, *k);
        continue;
      }
    } else {
      shift += delta;
    }
    kept.emplace_back(std::move(result), shift);
  }
  buffered = std::move(kept);
}

void ViewportLayout::applyMeasurement(const HeightMeasurer::Result& result, qsizetype shift) {
  applyMeasurements({{result, shift}});
}

void ViewportLayout::applyMeasurements(const std::vector<std::pair<HeightMeasurer::Result, qsizetype>>& results) {
  NativeTextView* view = textView;
  const auto current = [this](const auto& each) { return each.first.generation == generation; };
  if (!view || std::none_of(results.begin(), results.end(), current)) return;
  std::optional<qsizetype> anchor;
  qreal oldTop = 0;
  if (isRunValid && !index.isEmpty()) {
    anchor = *index.paragraphContaining(runStart);
    oldTop = index.top(*anchor);
  }
  for (const auto& [result, shift] : results) {
    if (result.generation != generation) continue;
    // A result's paragraphs follow one another: the next one is looked for
    // right after the last one found before the index is searched.
    qsizetype next = -1, nextStart = 0;
    for (const HeightMeasurer::Paragraph& entry : result.paragraphs) {
      const qsizetype h = result.start + shift + entry.offset;
      std::optional<qsizetype> p;
      if (next >= 0 && next < index.count() && nextStart == h) {
        p = next;
      } else {
        p = index.paragraphContaining(h);
        if (!p || index.start(*p) != h) continue;
      }
      next = *p + 1;
      nextStart = h + index.lengths[size_t(*p)];
      if (index.lengths[size_t(*p)] != entry.length) continue;
      // The run's own fragment heights win, and hidden paragraphs keep their zero.
      if (runContains(h) || isHidden(h)) continue;
      if (index.heights[size_t(*p)] == entry.height && index.isMeasured[size_t(*p)]) continue;
      index.setHeight(*p, entry.height, true);
    }
  }
  if (anchor) {
    const qreal diff = index.top(*anchor) - oldTop;
    if (std::abs(diff) > 0.01) {
      shiftContent(diff);
      return;
    }
  }
  if (platform::ScrollView* scrollView = view->enclosingScrollView()) view->applyOverscroll(scrollView);
}

void ViewportLayout::shiftContent(qreal delta) {
  NativeTextView* view = textView;
  if (!view) return;
  platform::ScrollView* scrollView = view->enclosingScrollView();
  const qreal old = slide;
  slide += delta;
  if (!scrollView) {
    if (std::abs(slide - old) > 0.001) reapplyFrame();
    return;
  }
  view->applyOverscroll(scrollView);
  reapplyFrame();
  const QPointF origin = scrollView->clipOrigin();
  scrollView->scrollToPoint(QPointF(origin.x(), origin.y() + delta));
  scrollView->reflectScrolledClipView();
}

void ViewportLayout::setLiveScrolling(bool live) {
  const bool ended = isLiveScrolling && !live;
  isLiveScrolling = live;
  if (!ended) return;
  applyHeldMeasurements();
  if (textView) textView->refreshViewportLayout();
}

}  // namespace nv
