// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/ViewportLayout.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QScopedValueRollback>
#include <cmath>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/ScrollView.h"

namespace nv {

using platform::LayoutFragment;
using platform::LayoutManager;
using platform::Range;

namespace {

// The em size of `font` in layout units.
qreal emSize(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  // A font sized in points reports a pixel size of -1, so the size is taken from the font it
  // resolves to.
  return QFontInfo(font).pixelSize();
}

qreal fontLineHeight(const QFont& font) {
  const QFontMetricsF metrics(font);
  return metrics.ascent() + metrics.descent() + metrics.leading();
}

}  // namespace

// A style value of zero or less counts as unset. The multiple is applied first, then the minimum,
// then the maximum, so the maximum wins a conflict: a line of 20 with a multiple of 1.5 becomes
// 30, and a maximum of 24 brings it down to 24. The spacing before and after is summed, because it
// is added once per paragraph and not once per line.
ViewportLayout::LineMetrics ViewportLayout::LineMetrics::of(const QFont& font, const platform::ParagraphStyle* style) {
  LineMetrics result;
  result.pointSize = emSize(font);
  result.lineHeight = fontLineHeight(font);
  if (style) {
    if (style->lineHeightMultiple > 0) result.lineHeight *= style->lineHeightMultiple;
    if (style->minimumLineHeight > 0) result.lineHeight = std::max(result.lineHeight, style->minimumLineHeight);
    if (style->maximumLineHeight > 0) result.lineHeight = std::min(result.lineHeight, style->maximumLineHeight);
    result.spacing = style->paragraphSpacing + style->paragraphSpacingBefore;
  }
  return result;
}

// Estimates a paragraph's height without laying it out, from the attributes at its first character
// and its text width in ems. At 16 units per em and a wrap width of 600, 100 ems need 1600 / 600,
// rounded up to 3 lines; with lines of 20 and a spacing of 8 that gives 68. A wrap width of 0
// counts as one line. The cached attribute runs spare a lookup while successive paragraphs stay
// inside them.
qreal ViewportLayout::HeightEstimate::height(qsizetype start, qreal ems) {
  if (!metrics || !fontRun.contains(start) || !styleRun.contains(start)) {
    const QVariant fontValue = text->attribute(platform::AttrKey::font, start, &fontRun);
    const QFont font = fontValue.canConvert<QFont>() ? fontValue.value<QFont>() : platform::TextView::defaultTextFont();
    const QVariant styleValue = text->attribute(platform::AttrKey::paragraphStyle, start, &styleRun);
    std::optional<platform::ParagraphStyle> style;
    if (styleValue.canConvert<platform::ParagraphStyle>()) style = styleValue.value<platform::ParagraphStyle>();
    // A new attribute run often carries the same font and style as the last one, so the costly
    // font metrics are worked out again only when a value differs.
    if (!metrics || font != metricsFont || style != metricsStyle) {
      metrics = LineMetrics::of(font, style ? &*style : nullptr);
      metricsFont = font;
      metricsStyle = std::move(style);
    }
  }
  const qreal lines = wrapWidth > 0 ? std::max<qreal>(1, std::ceil(ems * metrics->pointSize / wrapWidth)) : 1;
  return metrics->spacing + metrics->lineHeight * lines;
}

// The view must not be null, as its storage is read at once. With this object as the connection's
// context, the connection ends when either side is destroyed.
ViewportLayout::ViewportLayout(NativeTextView* view) : textView(view) {
  connect(&view->textStorage(), &platform::TextStorage::didProcessEditing, this,
          &ViewportLayout::storageDidProcessEditing);
}

ViewportLayout::~ViewportLayout() = default;

qsizetype ViewportLayout::textLength() const { return textView ? textView->textStorage().length() : 0; }

bool ViewportLayout::isHidden(qsizetype offset) const {
  return textView && HeadingFolds::foldContaining(offset, textView->headingFolds.visibleBoundaries).has_value();
}

// Gives the visible part of the text in index coordinates, where the first paragraph starts at 0.
// With the clip at 500, a header of 100 and a container origin of 20, the top is 380. The top is
// negative while the header is in sight, so callers clamp it to 0 before asking the index for a
// paragraph.
std::optional<ViewportLayout::VisibleWindow> ViewportLayout::visibleWindow() const {
  NativeTextView* view = textView;
  if (!view) return std::nullopt;
  const qreal originY = view->textContainerOrigin().y();
  if (platform::ScrollView* scrollView = view->enclosingScrollView()) {
    const NativeTextViewContainer* container = NativeTextViewContainer::of(*view);
    const qreal header = container ? container->headerHeight : view->frameView()->mapToDocument(QPointF()).y() - slide;
    const QRectF clip = scrollView->clipBounds();
    const qreal top = clip.y() - header - originY;
    return VisibleWindow{top, top + clip.height(), std::max<qreal>(1, clip.height())};
  }
  if (view->isVisible()) {
    const QRectF visible = view->visibleRect();
    // Without a scroll view the window is at least 800 high, so a small or still unsized view has
    // some text laid out too.
    const qreal h = std::max<qreal>(800, visible.height());
    const qreal top = slide + visible.top() - originY;
    return VisibleWindow{top, top + h, h};
  }
  return std::nullopt;
}

qreal ViewportLayout::currentWrapWidth() const {
  if (!textView) return 0;
  const platform::TextContainer& container = textView->textContainer();
  return std::max<qreal>(0, container.width() - 2 * container.lineFragmentPadding());
}

// One pass that brings the laid-out run in line with what is visible. Two coordinate systems meet
// here: the index's and the layout manager's, with index y = layout y + `slide`. The window (`t`,
// `b`) is in index coordinates, while `runMaxT` and the limits given to extendRun() and
// relayoutDirty() are layout coordinates, hence the `- slide`. The index is synced and the wrap
// width checked first, because every later step looks paragraphs up by height.
void ViewportLayout::maintain() {
  NativeTextView* view = textView;
  if (!view) return;
  // Styling ahead may edit attributes in the middle of a pass, and scrolling
  // the clip from inside a pass reports back here: both wait for the next turn.
  if (isStylingAhead || isMaintaining_) {
    scheduleMaintenance();
    return;
  }
  QScopedValueRollback guard(isMaintaining_, true);
  syncIndex();
  if (currentWrapWidth() != wrapWidth) wrapWidthDidChange();
  const qsizetype n = textLength();
  if (n == 0) {
    const qreal old = slide;
    runStart = runEnd = 0;
    runMaxT = 0;
    // For empty text an empty run is the valid state, and the frame is applied again only if
    // dropping the slide really moved it.
    isRunValid = true;
    dirtyFrom.reset();
    slide = 0;
    if (std::abs(old) > 0.001) reapplyFrame();
    return;
  }
  if (view->configuration().heightBehavior == MarkdownEditorConfiguration::HeightBehavior::fitsContent) {
    // A view as tall as its content needs all its text laid out from the first paragraph, so any
    // run starting elsewhere is replaced and no lower limit applies.
    if (!isRunValid || runStart != 0) {
      place(0, true, 0, unlimitedY);
      return;
    }
    relayoutDirty(unlimitedY);
    if (isRunValid)
      extendRun(unlimitedY);
    else
      place(0, true, 0, unlimitedY);
    return;
  }
  // The shift has to come before the window is read, since it moves the clip the window is
  // computed from.
  if (pendingClipShift != 0) applyPendingClipShift();
  const std::optional<VisibleWindow> window = visibleWindow();
  if (!window) return;
  const auto [t, b, h] = *window;
  measureNearVisibleWindow(t, h);
  if (dirtyFrom) relayoutDirty(b - slide + h);
  const std::optional<qsizetype> above = index.paragraphAt(std::max<qreal>(0, t - h));
  const std::optional<qsizetype> top = index.paragraphAt(std::max<qreal>(0, t));
  if (!above || !top) return;
  const bool live = isLiveScrolling;
  // While the user scrolls live nothing is anchored: the scroll decides where the text is.
  const qsizetype anchor = live ? 0 : *top;
  if (!isRunValid) {
    place(anchor, live, std::max<qreal>(0, t - 0.25 * h), b + 0.25 * h);
    return;
  }
  const std::optional<qreal> runTop = estimatedTop(runStart);
  // The top paragraph is not laid out where the index has it, so a new run is needed. With h =
  // 800, t = 5000, b = 5800 and a run starting at 5400, the new run covers 3400 to 6600, leaving
  // room for more upward scrolling. After a jump elsewhere only a quarter window is added on each
  // side, 4800 to 6000.
  if (!isParagraphSettled(*top)) {
    // The run begins less than a window below the top: the user scrolled up a little.
    if (runTop && t < *runTop && *runTop < t + h)
      place(anchor, live, std::max<qreal>(0, t - 2 * h), b + h);
    else
      place(anchor, live, std::max<qreal>(0, t - 0.25 * h), b + 0.25 * h);
  } else if (live || isParagraphSettled(*above)) {
    // The run is good above, so it only grows downwards, and only when its bottom falls short of
    // the margin: a full window, or a quarter during live scrolling to keep each step small.
    if (runEnd < n) {
      const qreal y = b - slide + (live ? 0.25 * h : h);
      if (y > runMaxT) extendRun(y);
    }
  } else {
    // The top is settled but the paragraph a window above it is not. The run is placed again from
    // two windows up, with the top paragraph as anchor so the visible text stays put.
    place(*top, false, std::max<qreal>(0, t - 2 * h), b + h);
  }
}

// Requests made before the next turn collapse into one. The flag is cleared before the refresh, so
// a pass that has to wait again can schedule another; the guarded pointer covers this object being
// destroyed in between.
void ViewportLayout::scheduleMaintenance() {
  if (isMaintenanceScheduled) return;
  isMaintenanceScheduled = true;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer<ViewportLayout>(this)] {
    if (!self) return;
    self->isMaintenanceScheduled = false;
    if (self->textView) self->textView->refreshViewportLayout();
  });
}

// Starts a new run at the paragraph the index has at `top` and lays it out down to `bottom`, both
// in index coordinates. `slide` is chosen so that the first paragraph lands where the index puts
// it: 4000 in the index and 3900 in the layout give a slide of 100. Unless `noAnchor` is set, the
// clip is then moved by as much as the anchor paragraph moved.
void ViewportLayout::place(qsizetype anchor, bool noAnchor, qreal top, qreal bottom) {
  NativeTextView* view = textView;
  if (!view) return;
  const std::optional<qsizetype> first = index.paragraphAt(top);
  if (!first) return;
  platform::ScrollView* scrollView = view->enclosingScrollView();
  const bool anchored = !noAnchor && scrollView;
  // The anchor's position and the clip origin are read before any layout, because layoutRun()
  // replaces estimated heights with measured ones and so shifts the paragraphs below them.
  const qreal anchorTop = anchored ? index.top(anchor) : 0;
  const QPointF clipOrigin = anchored ? scrollView->clipOrigin() : QPointF();

  invalidateRun();
  const qsizetype n = textLength();
  const qsizetype start = index.start(*first);
  // The text is styled before its first fragment is laid out, as styling can change the attributes
  // that decide its height.
  if (const std::optional<qsizetype> last = index.paragraphAt(bottom)) {
    const qsizetype end = std::min(n, index.start(*last) + index.lengths[size_t(*last)]);
    styleAhead(start, end - start);
  }
  LayoutManager& layout = view->layoutManager();
  layout.ensureLayout(Range(start, 0));
  const LayoutFragment* fragment = layout.fragmentForLocation(start);
  if (!fragment) return;
  const qreal realTop = fragment->layoutFragmentFrame().top();
  const qreal newSlide = index.top(*first) - realTop;
  const qreal moved = std::abs(newSlide - slide);
  slide = newSlide;
  runStart = runEnd = start;
  runMaxT = realTop;
  isRunValid = true;
  dirtyFrom.reset();
  layoutRun(start, realTop, bottom - newSlide);
  if (moved > 0.001) reapplyFrame();
  // The view is checked again because layoutRun() calls out to the styling callback.
  if (!anchored || !textView) return;
  // Measurements above the anchor moved it: the clip moves with it.
  const qreal correction = index.top(anchor) - anchorTop;
  // If heights measured above the anchor push it from 5000 to 5030, the clip scrolls down by 30
  // and the anchor stays at the same place on screen. The frame is brought up to date before the
  // scroll.
  if (std::abs(correction) > 0.01) {
    reapplyFrame();
    scrollView->scrollToPoint(QPointF(clipOrigin.x(), clipOrigin.y() + correction));
  }
}

// Lays out text from `offset` until a fragment passes `limit`, in layout coordinates, and moves
// `runEnd` and `runMaxT` along. Each layoutPass() goes as far as it can; the loop then styles more
// text or invalidates a misplaced fragment, and goes on from the offset where the pass stopped.
void ViewportLayout::layoutRun(qsizetype offset, qreal expectedTop, qreal limit) {
  NativeTextView* view = textView;
  if (!view) return;
  const qsizetype n = textLength();
  qsizetype from = offset;
  if (const auto fold = HeadingFolds::foldContaining(offset, view->headingFolds.visibleBoundaries)) {
    from = fold->body.end();
    // A fold that hides everything to the end of the text leaves nothing to lay out, so the run
    // simply reaches the end.
    if (from == n && from != offset) {
      runEnd = from;
      return;
    }
  }
  qsizetype stop = n;
  if (const std::optional<qsizetype> last = index.paragraphAt(limit + slide))
    stop = std::min(n, index.start(*last) + index.lengths[size_t(*last)]);
  qsizetype frontier = styleAhead(from, std::max<qsizetype>(1, stop - from));
  qreal expected = expectedTop;
  qsizetype lastInvalidated = -1;
  while (textView) {
    const RunStop result = layoutPass(from, frontier, lastInvalidated, limit, expected);
    if (result.kind == RunStop::Kind::resume) {
      // The text below the frontier is styled first; a callback that styles nothing ends the run here.
      const qsizetype next = styleAhead(result.offset, std::max<qsizetype>(0, stop - result.offset) + 4096);
      if (next <= result.offset) break;
      frontier = next;
      from = result.offset;
    } else if (result.kind == RunStop::Kind::stale) {
      // Laid out where it was not expected: once more, then it is taken as it is.
      view->layoutManager().invalidateLayout(
          Range::fromBounds(result.offset, std::min(n, std::max(stop, result.offset + 1))));
      lastInvalidated = result.offset;
      from = result.offset;
    } else {
      break;
    }
  }
  cachedElementsEnd = std::max(cachedElementsEnd, runEnd);
}

// Walks the fragments from `from`, recording heights and advancing the run, and reports why it
// stopped. `expected` is passed by reference so that the next pass continues from the bottom of
// the last accepted fragment.
ViewportLayout::RunStop ViewportLayout::layoutPass(qsizetype from, qsizetype frontier, qsizetype lastInvalidated,
                                                   qreal limit, qreal& expected) {
  NativeTextView* view = textView;
  const qsizetype n = textLength();
  RunStop result;
  view->layoutManager().enumerateFragments(
      from, LayoutManager::EnumerationOption::ensuresLayout, [&](LayoutFragment& fragment) {
        const QRectF frame = fragment.layoutFragmentFrame();
        const Range range = fragment.rangeInElement();
        // Tested before anything is recorded: a fragment at or past the frontier is not styled
        // yet, and its height could still change.
        if (range.location >= frontier) {
          result = RunStop{RunStop::Kind::resume, range.location};
          return false;
        }
        // Until hidden paragraphs are filtered out of layout, their fragments keep the index's zero.
        if (isHidden(range.location)) {
          runMaxT = expected = frame.bottom();
          return runEnd < n && limit >= frame.bottom();
        }
        // Each fragment has to start where the one before it ended. If 520 is expected and the
        // fragment sits at 508, its position comes from an earlier layout. One that was just
        // invalidated is accepted, which keeps the loop in layoutRun() from repeating forever.
        if (std::abs(frame.top() - expected) > 0.01 && range.location != lastInvalidated) {
          result = RunStop{RunStop::Kind::stale, range.location};
          return false;
        }
        recordFragmentHeight(fragment, range.location, range.end());
        const auto fold = HeadingFolds::foldContaining(range.end(), view->headingFolds.visibleBoundaries);
        // Hidden text after a folded heading counts as covered, so the run continues at the end of
        // the fold's body.
        runEnd = fold ? fold->body.end() : range.end();
        runMaxT = expected = frame.bottom();
        // The fragment that crosses the limit still belongs to the run; the walk stops after it.
        return runEnd < n && limit >= frame.bottom();
      });
  return result;
}

// Returns the offset up to which text may be laid out. Without a callback there is nothing to wait
// for, so the frontier is unlimited. While the callback runs, `isStylingAhead` makes maintain()
// put itself off and estimatedHeight() skip its relayout.
qsizetype ViewportLayout::styleAhead(qsizetype offset, qsizetype length) {
  if (!styleBeforeLayout || !textView) return largestOffset;
  QScopedValueRollback styling(isStylingAhead, true);
  const auto fold = HeadingFolds::nextFold(offset, textView->headingFolds.visibleBoundaries);
  // Hidden text is never styled ahead; the frontier jumps over it.
  if (fold && offset < fold->body.location) {
    // With offset 100, length 500 and a fold body from 300 to 900, only 100 to 300 is styled. If
    // the callback gets to 300 the answer is 900, otherwise it is the offset it reached.
    const qsizetype reached = styleBeforeLayout(Range(offset, std::min(fold->body.location - offset, length)));
    return reached < fold->body.location ? reached : fold->body.end();
  }
  return styleBeforeLayout(Range(offset, length));
}

// Stores a measured height only if the fragment covers exactly one paragraph of the index; when
// the two disagree about boundaries, the height would go to the wrong paragraph.
void ViewportLayout::recordFragmentHeight(const LayoutFragment& fragment, qsizetype start, qsizetype end) {
  if (index.isEmpty()) return;
  const qsizetype k = *index.paragraphContaining(start);
  if (index.start(k) != start || index.lengths[size_t(k)] != end - start) return;
  qreal height = fragment.layoutFragmentFrame().height();
  // The empty line after a final terminator is the trailing height, not the paragraph's.
  const platform::TypesetParagraph* typeset = fragment.typesetParagraph();
  // For a final paragraph with one line of 20 and an empty line after it, the fragment is 40 high
  // but 20 is recorded. The rest is already counted in `trailingHeight` and would otherwise be
  // added twice.
  if (end == textLength() && typeset && typeset->lines.size() >= 2 && typeset->lines.back().characterRange.isEmpty())
    height = typeset->lines.back().typographicBounds.top();
  if (index.heights[size_t(k)] == height && index.isMeasured[size_t(k)]) return;
  index.setHeight(k, height, true);
}

void ViewportLayout::extendRun(qreal y) {
  if (isRunValid && runEnd < textLength()) layoutRun(runEnd, runMaxT, y);
}

// Lays out the part of the run from the edited place on and keeps what lies before it. It restarts
// at the last laid-out fragment beginning before the dirty offset, whose top is still good. If the
// run starts at or after that offset, or no such fragment is found, the run is marked invalid and
// the caller has to place a new one.
void ViewportLayout::relayoutDirty(qreal limit) {
  if (!dirtyFrom || !textView) return;
  const qsizetype dirty = *dirtyFrom;
  dirtyFrom.reset();
  if (!isRunValid || runStart >= dirty) {
    isRunValid = false;
    return;
  }
  std::optional<std::pair<qsizetype, qreal>> before;
  textView->layoutManager().enumerateFragments(
      dirty, LayoutManager::EnumerationOption::reverse, [&](LayoutFragment& fragment) {
        // Walking backwards, fragments at or after the dirty offset are passed over, and the first
        // earlier one decides the result either way.
        const qsizetype s = fragment.rangeInElement().location;
        if (s >= dirty) return true;
        if (s >= runStart && fragment.state() == LayoutFragment::State::layoutAvailable)
          before.emplace(s, fragment.layoutFragmentFrame().top());
        return false;
      });
  if (before)
    layoutRun(before->first, before->second, limit);
  else
    isRunValid = false;
}

void ViewportLayout::invalidateRun() {
  if (textView && runStart < runEnd) textView->layoutManager().invalidateLayout(Range::fromBounds(runStart, runEnd));
  isRunValid = false;
}

// The run is half open, except that the end of the text belongs to a run that reaches it: in a
// text of 100, the run 40 to 100 contains 100, while the run 40 to 90 does not contain 90. An
// empty run in empty text contains 0.
bool ViewportLayout::runContains(qsizetype offset) const {
  if (!isRunValid) return false;
  return (runStart <= offset && offset < runEnd) || (offset == textLength() && offset == runEnd && offset >= runStart);
}

// Settled means laid out within the run and in agreement with the index to within half a unit.
// With a slide of 100 and a fragment top of 3900, an index top of 4000.2 passes and 4001 does not.
bool ViewportLayout::isParagraphSettled(qsizetype paragraph) const {
  if (!textView) return false;
  const qsizetype start = index.start(paragraph);
  if (!runContains(start)) return false;
  const LayoutFragment* fragment = textView->layoutManager().fragmentForLocation(start);
  if (!fragment || fragment->state() != LayoutFragment::State::layoutAvailable) return false;
  return std::abs(slide + fragment->layoutFragmentFrame().top() - index.top(paragraph)) < 0.5;
}

void ViewportLayout::syncIndex() {
  if (!textView || index.totalLength() == textLength()) return;
  rebuildHeightIndex();
  // Set after the rebuild, which clears this flag.
  indexBuiltDuringEdit = textView->textStorage().isProcessingEditing();
}

bool ViewportLayout::isHeightIndexCurrent() const {
  return textView && index.totalLength() == textLength() && isWrapWidthCurrent();
}

void ViewportLayout::applyPendingClipShift() {
  const qreal shift = pendingClipShift;
  // Cleared before the scroll, so a pass set off by the scroll cannot apply the same shift again.
  pendingClipShift = 0;
  NativeTextView* view = textView;
  if (!view || !view->enclosingScrollView() || std::abs(shift) <= 0.01) return;
  reapplyFrame();
  scrollClipTo(view->enclosingScrollView()->clipOrigin().y() + shift);
}

// Builds the whole index from estimates and drops everything that rested on the old one. The wrap
// width is stored first because the estimates divide by it, and folds are applied last because
// building knows nothing of them. Measured heights are lost here, so measuring starts over at the
// end.
void ViewportLayout::rebuildHeightIndex() {
  NativeTextView* view = textView;
  if (!view) return;
  ++generation;
  indexBuiltDuringEdit = false;
  inFlight.reset();
  editsSinceCut.clear();
  wrapWidth = currentWrapWidth();
  HeightEstimate estimate;
  estimate.text = &view->textStorage().attributedString();
  estimate.wrapWidth = wrapWidth;
  index = ParagraphHeightIndex::build(view->textStorage().string(),
                                      [&](qsizetype start, qreal ems) { return estimate.height(start, ems); });
  index.applyFolds(view->headingFolds.visibleBoundaries);
  restartAfterIndexChange();
  installEstimateProvider();
  measureNextBatch();
}

// Estimates again only the paragraphs that `restyled` touches and keeps the others' heights. That
// needs unchanged paragraph boundaries and wrap width and no folds; otherwise the whole index is
// rebuilt. With paragraphs at 100 to 125 and 125 to 160, a restyled range of 120 to 130 renews
// both. A range that is not found counts as empty, yet the run still restarts.
void ViewportLayout::reestimateHeights(Range restyled) {
  NativeTextView* view = textView;
  if (!view) return;
  const qsizetype n = textLength();
  const Range range = restyled.isNotFound() ? Range() : restyled.intersection(Range(0, n));
  if (!isHeightIndexCurrent() || index.isEmpty() || !view->headingFolds.visibleBoundaries.empty()) {
    rebuildHeightIndex();
    return;
  }
  // Measurements under way were made with the old attributes.
  ++generation;
  indexBuiltDuringEdit = false;
  inFlight.reset();
  editsSinceCut.clear();
  Range paragraphs(range.location, 0);
  if (range.length > 0) {
    HeightEstimate estimate;
    estimate.text = &view->textStorage().attributedString();
    estimate.wrapWidth = wrapWidth;
    qsizetype k = *index.paragraphContaining(range.location);
    const qsizetype from = index.start(k);
    // The last restyled character is looked up, not the range's end, so a range that stops at a
    // paragraph boundary does not draw in the next paragraph.
    const qsizetype to = index.start(*index.paragraphContaining(range.end() - 1) + 1);
    ParagraphHeightIndex::cut(view->textStorage().string(), from, to, [&](qsizetype start, qsizetype, qreal ems) {
      // `k` advances in step with the cut, which relies on both listing the same paragraphs in the
      // same order. The heights are marked as unmeasured, since they are estimates again.
      index.setHeight(k++, estimate.height(start, ems), false);
    });
    paragraphs = Range::fromBounds(from, to);
  }
  restartAfterIndexChange();
  view->layoutManager().reestimateHeights(paragraphs);
  measureNextBatch();
}

// Puts the run, the pending shift and the measuring state back to their starting values, as all of
// them refer to the old heights. `slide` is left alone; the next place() sets it.
void ViewportLayout::restartAfterIndexChange() {
  updateTrailingHeight();
  isRunValid = false;
  dirtyFrom.reset();
  runStart = runEnd = 0;
  runMaxT = 0;
  pendingClipShift = 0;
  cachedElementsEnd = 0;
  measureCursor = 0;
  measuredNearTop = -unlimitedY;
  buffered.clear();
}

void ViewportLayout::installEstimateProvider() {
  // Paragraphs the layout manager has not laid out sit where the index puts them.
  textView->layoutManager().setHeightEstimateProvider(
      [self = QPointer<ViewportLayout>(this)](Range paragraph) -> std::optional<qreal> {
        // The provider gives no estimate unless the index matches the text's length and has
        // exactly this paragraph. The last paragraph gets the trailing height on top, because its
        // fragment also holds the empty last line.
        if (!self || !self->textView || self->index.isEmpty()) return std::nullopt;
        const ParagraphHeightIndex& index = self->index;
        const qsizetype n = self->textLength();
        if (index.totalLength() != n) return std::nullopt;
        const qsizetype k = *index.paragraphContaining(paragraph.location);
        if (index.start(k) != paragraph.location || index.lengths[size_t(k)] != paragraph.length) return std::nullopt;
        return index.heights[size_t(k)] + (paragraph.end() == n ? index.trailingHeight : 0);
      });
}

// The height of the empty line shown after a final terminator, or in empty text. Text that ends
// without a terminator or in a fold has none. A line of 18.4 is rounded up to 19; with an extra
// spacing of 4 and 8 from the last paragraph's style the result is 31.
void ViewportLayout::updateTrailingHeight() {
  NativeTextView* view = textView;
  if (!view) return;
  const QString& text = view->textStorage().string();
  const qsizetype n = text.size();
  if (n > 0 && (isHidden(n - 1) || !platform::textutil::isParagraphTerminator(text[n - 1].unicode()))) {
    index.trailingHeight = 0;
    return;
  }
  qreal height = std::ceil(fontLineHeight(view->baseFont)) + view->configuration().paragraph.lineHeightExtraSpacing;
  if (n > 0 && !index.isEmpty()) {
    const qsizetype lastStart = index.start(index.count() - 1);
    if (auto style =
            view->textStorage().attributeValue<platform::ParagraphStyle>(platform::AttrKey::paragraphStyle, lastStart))
      height += style->paragraphSpacing;
  }
  index.trailingHeight = height;
}

// Remembers the paragraph at the top of the window by its text offset, since its height position
// changes with the rebuild. If it was at 5000 with the window top at 5030 and is now at 5600, the
// clip goes to 5630 plus the header and container origin. A negative window top works the same way
// and keeps the header in sight.
void ViewportLayout::rebuildHeightIndexKeepingTopParagraph() {
  NativeTextView* view = textView;
  if (!view) return;
  const std::optional<VisibleWindow> window = visibleWindow();
  std::optional<qsizetype> topStart;
  qreal oldTop = 0;
  if (window) {
    if (const auto k = index.paragraphAt(std::max<qreal>(window->top, 0))) {
      topStart = index.start(*k);
      oldTop = index.top(*k);
    }
  }
  rebuildHeightIndex();
  platform::ScrollView* scrollView = view->enclosingScrollView();
  if (!topStart || index.isEmpty() || !scrollView || textLength() == 0) return;
  reapplyFrame();
  const qsizetype k = *index.paragraphContaining(*topStart);
  const NativeTextViewContainer* container = NativeTextViewContainer::of(*view);
  const qreal header = container ? container->headerHeight : 0;
  // The line at the top keeps its distance from the top of its paragraph.
  scrollClipTo(header + view->textContainerOrigin().y() + index.top(k) + (window->top - oldTop));
}

void ViewportLayout::wrapWidthDidChange() { rebuildHeightIndexKeepingTopParagraph(); }

// Returns the height with the trailing line first and without it second. Dirty text near the
// window is laid out beforehand, so its measured heights enter the total.
std::pair<qreal, qreal> ViewportLayout::estimatedHeight() {
  if (dirtyFrom && !isStylingAhead) {
    if (const auto window = visibleWindow()) relayoutDirty(window->bottom - slide + window->height);
  }
  syncIndex();
  const qreal total = index.totalHeight();
  return {total + index.trailingHeight, total};
}

std::optional<qreal> ViewportLayout::estimatedTop(qsizetype offset) const {
  if (index.isEmpty()) return std::nullopt;
  return index.top(*index.paragraphContaining(std::max<qsizetype>(0, offset)));
}

// The reverse of the conversion in visibleWindow(): an index y of 380 with an origin of 20 and a
// header of 100 gives a clip y of 500.
std::optional<qreal> ViewportLayout::clipY(qreal y) const {
  NativeTextView* view = textView;
  if (!view) return std::nullopt;
  const qreal originY = view->textContainerOrigin().y();
  if (const NativeTextViewContainer* container = NativeTextViewContainer::of(*view))
    return y + originY + container->headerHeight;
  return y + originY + (view->frameView()->mapToDocument(QPointF()).y() - slide);
}

std::optional<qsizetype> ViewportLayout::paragraphStartAtVisibleOffset(qreal dy) {
  syncIndex();
  const std::optional<VisibleWindow> window = visibleWindow();
  if (!window) return std::nullopt;
  const std::optional<qsizetype> k = index.paragraphAt(std::max<qreal>(0, window->top + dy));
  if (!k) return std::nullopt;
  return index.start(*k);
}

// Makes sure the text at `offset` is laid out, and returns early if the run already holds it. An
// offset inside a fold stands for its heading, because hidden text has no place of its own.
void ViewportLayout::invalidateLayout(qsizetype offset) {
  NativeTextView* view = textView;
  if (!view) return;
  syncIndex();
  qsizetype target = std::clamp<qsizetype>(offset, 0, textLength());
  if (const auto fold = view->hiddenFold(target)) target = fold->heading;
  const std::optional<VisibleWindow> window = visibleWindow();
  // The stale part of the run is laid out again only as far as the screen
  // reaches: a target beyond it is reached by extending the run or placing
  // a new one, never by laying out (and styling) all the text in between.
  if (dirtyFrom && window) relayoutDirty(window->bottom - slide + window->height);
  if (runContains(target)) return;
  const std::optional<qreal> top = estimatedTop(target);
  if (!top) return;
  const qreal h = window ? window->height : 800;
  // A target up to three windows below the run is reached by extending it. With h = 800 and the
  // run ending at 6000 in index coordinates, a target at 8000 extends it to 8800, while one at
  // 9000 gets a new run from 7400 to 10600.
  if (isRunValid && target >= runEnd && 3 * h > *top - (runMaxT + slide)) {
    extendRun(*top - slide + h);
    if (runContains(target)) return;
  }
  // Two windows above the target: a view scrolled to show it keeps a window
  // above its top laid out, which would otherwise place the run again.
  place(0, true, std::max<qreal>(0, *top - 2 * h), *top + 2 * h);
}

// Overscroll is applied before the managed frame size, and the container restacks last, once the
// view has its new frame.
void ViewportLayout::reapplyFrame() {
  NativeTextView* view = textView;
  if (!view) return;
  if (platform::ScrollView* scrollView = view->enclosingScrollView()) view->applyOverscroll(scrollView);
  view->applyManagedFrameSize(view->frame().width());
  if (NativeTextViewContainer* container = NativeTextViewContainer::of(*view)) container->restack();
}

void ViewportLayout::scrollClipTo(qreal y) {
  if (!textView) return;
  if (platform::ScrollView* scrollView = textView->enclosingScrollView())
    scrollView->scrollToPoint(QPointF(scrollView->clipOrigin().x(), y));
}

}  // namespace nv
