// Background measuring: batches of unmeasured paragraphs go to the
// HeightMeasurer; results that still fit the text replace the estimates,
// and the visible text is kept in place by moving `slide` and the clip
// together. Results wait while the user scrolls live.
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/view/ScrollView.h"

namespace nv {

using platform::Range;

namespace {

constexpr qsizetype batchParagraphs = 200;

}  // namespace

std::optional<qsizetype> ViewportLayout::firstUnmeasuredParagraph() const {
  const qsizetype n = index.count();
  if (n == 0) return std::nullopt;
  const qsizetype cursor = std::clamp<qsizetype>(measureCursor, 0, n);
  for (qsizetype k = cursor; k < n; ++k)
    if (!index.isMeasured[size_t(k)]) return k;
  for (qsizetype k = 0; k < cursor; ++k)
    if (!index.isMeasured[size_t(k)]) return k;
  return std::nullopt;
}

void ViewportLayout::measureNextBatch() {
  NativeTextView* view = textView;
  if (inFlight || !view) return;
  const std::optional<qsizetype> f = firstUnmeasuredParagraph();
  if (!f) return;
  const qsizetype n = index.count();
  qsizetype bound = n;
  const qsizetype s = index.start(*f);
  if (const auto fold = HeadingFolds::nextFold(s, view->headingFolds.visibleBoundaries))
    if (const auto k = index.paragraphContaining(fold->body.location)) bound = std::min(*k, n - 1);
  const qsizetype end = std::min(bound, *f + batchParagraphs);
  if (end - 1 < *f) return;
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
                   [self = QPointer<ViewportLayout>(this)](const HeightMeasurer::Result& result) {
                     if (self) self->handleMeasurement(result);
                   });
}

void ViewportLayout::handleMeasurement(const HeightMeasurer::Result& result) {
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
  if (isLiveScrolling)
    buffered.emplace_back(result, shift);
  else
    applyMeasurement(result, shift);
  measureNextBatch();
}

void ViewportLayout::applyMeasurement(const HeightMeasurer::Result& result, qsizetype shift) {
  NativeTextView* view = textView;
  if (result.generation != generation || !view) return;
  std::optional<qsizetype> anchor;
  qreal oldTop = 0;
  if (isRunValid && !index.isEmpty()) {
    anchor = *index.paragraphContaining(runStart);
    oldTop = index.top(*anchor);
  }
  for (const HeightMeasurer::Paragraph& entry : result.paragraphs) {
    const qsizetype h = result.start + shift + entry.offset;
    const std::optional<qsizetype> p = index.paragraphContaining(h);
    if (!p || index.start(*p) != h || index.lengths[size_t(*p)] != entry.length) continue;
    // The run's own fragment heights win, and hidden paragraphs keep their zero.
    if (runContains(h) || isHidden(h)) continue;
    if (index.heights[size_t(*p)] == entry.height && index.isMeasured[size_t(*p)]) continue;
    index.setHeight(*p, entry.height, true);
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
  const auto held = std::exchange(buffered, {});
  for (const auto& [result, shift] : held) applyMeasurement(result, shift);
  if (textView) textView->refreshViewportLayout();
}

}  // namespace nv
