// SPDX-License-Identifier: GPL-3.0-or-later
// The text view's frame: its height is the estimated content height plus a
// bottom overscroll, never the text system's; with a reading width it is a
// centred column whose text container follows it; a new wrap width owes a
// table re-render, held back during a window's live resize and while text
// is composed.
#include <QFontMetricsF>
#include <QPointer>
#include <QScopedValueRollback>
#include <cmath>

#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/TableWidthRestyler.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/textview/TextViewFrame.h"

namespace nv {

namespace {

bool fitsContent(const MarkdownEditorConfiguration& configuration) {
  return configuration.heightBehavior == MarkdownEditorConfiguration::HeightBehavior::fitsContent;
}

}  // namespace

qreal NativeTextView::lineHeight() const {
  const QFontMetricsF metrics(baseFont);
  return metrics.ascent() + metrics.descent() + metrics.leading();
}

qreal NativeTextView::headerHeight() const {
  const NativeTextViewContainer* container = NativeTextViewContainer::of(*this);
  return container ? container->headerHeight : 0;
}

qreal NativeTextView::clipHeight() const {
  const platform::ScrollView* scrollView = enclosingScrollView();
  return scrollView ? scrollView->clipBounds().height() : 0;
}

// False without a ClampedScrollView, and also during a live resize when the configuration has
// tables rendered throughout it.
bool NativeTextView::isLiveResizeDeferring() const {
  const auto* scrollView = qobject_cast<const ClampedScrollView*>(enclosingScrollView());
  return !configuration().rendersTablesDuringLiveResize && scrollView && scrollView->isLiveResizeActive;
}

// An empty text still gets one line. With insets of 20 in total, a line of 18.4 and an estimate of
// 0, the minimum is ceil(38.4) = 39 and wins over 20.
qreal NativeTextView::measureContentHeight(qreal lineHeight) {
  const qreal insets = 2 * textContainerInset().height();
  const qreal minimum = std::ceil(insets + std::max<qreal>(lineHeight, 0));
  ViewportLayout& layout = viewportLayout();
  if (fitsContent(configuration())) layout.maintain();
  const qreal estimate = layout.estimatedHeight().first;
  return std::max(minimum, std::ceil(insets + estimate));
}

// The result grows with the content. Take a clip of 800, both fractions 0.5, an amount of 400, a
// line of 20 and nothing covered: content of 600 gives t = 0.5 and (380 + 200) * 0.5 = 290, while
// content of 900 caps t at 1 and gives 380.
qreal NativeTextView::bottomOverscroll(qreal contentHeight, qreal clipHeight, qreal lineHeight) const {
  if (fitsContent(configuration())) return 0;
  const auto& policy = configuration().overscroll;
  const qreal d = contentHeight + headerHeight();
  // Room to lift the end of the text above the bars laid over the clip's bottom.
  const platform::ScrollView* scrollView = enclosingScrollView();
  const qreal covered = scrollView ? scrollView->coveredBottom() : 0;
  // Needed only when the text would come under the bars: content of 700 with 60 covered and a
  // margin of 10 exceeds a clip of 760, so the lift is 70.
  const qreal lift = covered > 0 && d + covered + revealMargin > clipHeight ? std::ceil(covered + revealMargin) : 0;
  // The divisor is at least 1, so a clip of zero height does not divide by zero.
  const qreal t = (d - policy.activationStartFraction * clipHeight) /
                  std::max<qreal>(1, policy.activationRangeFraction * clipHeight);
  if (t <= 0) return lift;
  // The minimum wins over a smaller maximum.
  const qreal amount =
      std::max<qreal>(minOverscrollPoints, std::min<qreal>(maxOverscrollPoints, overscrollPercent * clipHeight));
  return std::max(
      lift, std::floor((std::max<qreal>(0, std::floor(amount - lineHeight)) + std::max<qreal>(0, clipHeight - d)) *
                       std::min<qreal>(t, 1)));
}

void NativeTextView::applyOverscroll(platform::ScrollView* scrollView, std::optional<qreal> width) {
  if (!scrollView) return;
  // The overscroll lives in the frame, never in the scroll view's insets.
  platform::EdgeInsets insets = scrollView->contentInsets();
  if (insets.bottom != 0) {
    insets.bottom = 0;
    scrollView->setContentInsets(insets);
  }
  const qreal line = lineHeight();
  const qreal content = measureContentHeight(line);
  const qreal bottom = bottomOverscroll(content, scrollView->clipBounds().height(), line);
  // Both values must be within half a point to stop here; this also keeps repeated calls from
  // setting the frame again over rounding differences.
  if (std::abs(bottom - activeBottomOverscroll) <= 0.5 && std::abs(content - baseContentHeight) <= 0.5) return;
  baseContentHeight = content;
  activeBottomOverscroll = bottom;
  applyManagedFrameSize(width.value_or(frame().width()));
}

// Uses the content height last stored instead of measuring again, so it suits a change of the
// clip, not of the text.
void NativeTextView::updateBottomOverscroll(platform::ScrollView* scrollView) {
  if (!scrollView) return;
  const qreal bottom = bottomOverscroll(baseContentHeight, scrollView->clipBounds().height(), lineHeight());
  if (std::abs(bottom - activeBottomOverscroll) <= 0.5) return;
  activeBottomOverscroll = bottom;
  applyManagedFrameSize(frame().width());
}

// Combines the stored content height and overscroll into the frame. With a reading width set, the
// width passed in is ignored and the column's own is used.
void NativeTextView::applyManagedFrameSize(qreal width) {
  const bool fits = fitsContent(configuration());
  qreal height = std::max<qreal>(0, std::ceil(baseContentHeight + activeBottomOverscroll));
  if (!fits) {
    // The view always fills the visible area below the header.
    const qreal available = clipHeight() - headerHeight();
    if (available > 0) height = std::max(height, available);
  }
  // The slide comes off after the fill to the visible area, so it shortens the view even when that
  // fill set the height.
  height -= viewportLayout().slide;
  const qreal newWidth = configuration().readingWidth ? readingColumnWidth() : std::max<qreal>(width, 0);
  height = std::max<qreal>(height, 1);
  const QRectF current = frame();
  if (std::abs(newWidth - current.width()) <= 0.5 && std::abs(height - current.height()) <= 0.5) return;
  {
    // While this flag is up, a call that comes back into setFrameSize goes straight to the base
    // class instead of starting another round of measuring.
    QScopedValueRollback applying(isApplyingManagedFrameSize, true);
    platform::TextView::setFrameSize(QSizeF(newWidth, height));
  }
  if (NativeTextViewContainer* container = NativeTextViewContainer::of(*this); container && !container->isRestacking)
    container->restack();
  // In this mode the scroll view's own size follows the content, so it has to be asked for again
  // after a change.
  if (fits) {
    if (platform::ScrollView* scrollView = enclosingScrollView()) scrollView->invalidateIntrinsicContentSize();
  }
}

// Without a scroll view the proposed size is taken as it is. Inside one, only a new width is
// accepted, and the height stays managed.
void NativeTextView::setFrameSize(const QSizeF& size) {
  if (isApplyingManagedFrameSize) {
    platform::TextView::setFrameSize(size);
    return;
  }
  if (platform::ScrollView* scrollView = enclosingScrollView()) {
    // A proposed height is the text system's: the managed height is recomputed instead.
    if (size.width() == frame().width()) {
      applyOverscroll(scrollView, size.width());
      return;
    }
    {
      QScopedValueRollback applying(isApplyingManagedFrameSize, true);
      platform::TextView::setFrameSize(QSizeF(size.width(), frame().height()));
    }
    handleTableWidthChange();
    return;
  }
  // No scroll view means nothing to measure against, so the given height becomes the base for
  // later calculations.
  baseContentHeight = std::max<qreal>(size.height(), 0);
  platform::TextView::setFrameSize(size);
}

// With a reading width of 700 and insets of 40 the column is 740: a clip of 1000 leaves it at 740,
// one of 600 narrows it to 544, and one of 150 stops at 200.
qreal NativeTextView::readingColumnWidth() const {
  const qreal insets = 2 * configuration().textInsets.horizontal;
  const qreal column = configuration().readingWidth.value_or(0) + insets;
  // The column shrinks with the available width, but not below 160 pt of text.
  if (readingClipWidth && *readingClipWidth > 0)
    return std::min(column, std::max(insets + 160, *readingClipWidth - 56));
  return std::isfinite(column) ? column : insets + 660;
}

void NativeTextView::resizeContainer(qreal availableWidth) {
  NativeTextViewContainer* container = NativeTextViewContainer::of(*this);
  if (!configuration().readingWidth || !container) return;
  if (container->frame().width() != availableWidth)
    container->setFrameSize(QSizeF(std::max<qreal>(availableWidth, 0), container->frame().height()));
  // This stores the width that readingColumnWidth() works from, so it has to come before the
  // centring below.
  applyReadingWidth(availableWidth);
  // Never negative: a column wider than the clip starts at the left edge. A column of 740 in 1000
  // starts at 130.
  const qreal x = std::floor(std::max<qreal>(0, (availableWidth - readingColumnWidth()) * 0.5));
  const QRectF current = frame();
  if (x != current.x()) frameView()->setFrameOrigin(QPointF(x, current.y()));
  // The wide-table overlays take the container's width and follow the column.
  wideTableHostWidthChanged(x - current.x());
  // applyReadingWidth returns early when the column keeps its width, and then nothing else would
  // end the wait after a live resize.
  if (auto* scrollView = qobject_cast<ClampedScrollView*>(enclosingScrollView());
      scrollView && !scrollView->isLiveResizeActive && scrollView->isAwaitingPostLiveResizeWidthUpdate)
    scrollView->isAwaitingPostLiveResizeWidthUpdate = false;
}

void NativeTextView::applyReadingWidth(qreal availableWidth) {
  if (availableWidth <= 0) return;
  readingClipWidth = availableWidth;
  const qreal width = readingColumnWidth();
  const qreal containerWidth = std::max<qreal>(1, width - 2 * configuration().textInsets.horizontal);
  platform::TextContainer& container = textContainer();
  // A clip that grows beyond the full column changes nothing for the text, so neither layout nor
  // tables are touched.
  if (std::abs(container.width() - containerWidth) <= 0.5) return;
  container.setSize(QSizeF(containerWidth, platform::TextContainer::unlimited));
  applyManagedFrameSize(width);
  handleTableWidthChange();
  // The table update above may be deferred or left to the next turn, but the rewrapped text needs
  // its new height now.
  if (platform::ScrollView* scrollView = enclosingScrollView()) applyOverscroll(scrollView, width);
  refreshViewportLayout();
}

// Three outcomes: held back while a live resize defers tables, applied at once during or just
// after a live resize, otherwise left to the next turn.
void NativeTextView::handleTableWidthChange() {
  platform::ScrollView* scrollView = enclosingScrollView();
  if (!scrollView) return;
  if (isLiveResizeDeferring()) {
    pendingTableWidthChangeUpdate = true;
    return;
  }
  auto* clamped = qobject_cast<ClampedScrollView*>(scrollView);
  if (clamped && (clamped->isLiveResizeActive || clamped->isAwaitingPostLiveResizeWidthUpdate)) {
    applyTableWidthChange();
    if (!clamped->isLiveResizeActive) clamped->isAwaitingPostLiveResizeWidthUpdate = false;
    return;
  }
  scheduleTableWidthChangeUpdate();
}

// Several width changes in one turn share one update. A flag left up by a deferral or a refusal
// also queues nothing here; flushPendingTableWidthChange or unmarkText picks that up.
void NativeTextView::scheduleTableWidthChangeUpdate() {
  if (pendingTableWidthChangeUpdate) return;
  pendingTableWidthChangeUpdate = true;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer<NativeTextView>(this)] {
    // The state is checked again because the view may be gone, the update already flushed, or a
    // live resize begun. In that last case the flag stays up.
    if (!self || !self->pendingTableWidthChangeUpdate || self->isLiveResizeDeferring()) return;
    self->pendingTableWidthChangeUpdate = false;
    self->applyTableWidthChange();
  });
}

void NativeTextView::flushPendingTableWidthChange() {
  if (!pendingTableWidthChangeUpdate || isLiveResizeDeferring()) return;
  // Cleared before the call, since applyTableWidthChange raises it again when the restyler
  // refuses.
  pendingTableWidthChangeUpdate = false;
  applyTableWidthChange();
}

// Without a reading width the tables are rendered on every call; with one, only when the
// container's width differs from the width they were last rendered for.
void NativeTextView::applyTableWidthChange() {
  bool rerenders = true;
  if (!configuration().readingWidth) {
    tableRestyleWrapWidth.reset();
  } else {
    const std::optional<qreal> newWidth = textContainer().width();
    if (newWidth == tableRestyleWrapWidth)
      rerenders = false;
    else
      tableRestyleWrapWidth = newWidth;
  }
  auto* restyler = dynamic_cast<TableWidthRestyler*>(delegate());
  std::optional<QList<platform::Range>> rerendered;
  if (rerenders && restyler) {
    rerendered = restyler->rerenderTablesForWidth();
    if (!restyler->restyleForWidthChange()) {
      // Refused for now: owed again, re-rendered by the next trigger.
      pendingTableWidthChangeUpdate = true;
      // With the width forgotten, the next call finds a difference and renders, instead of taking
      // the tables as done.
      tableRestyleWrapWidth.reset();
    }
    // New table renderings can change the content height, so the frame is measured again at the
    // same width.
    if (platform::ScrollView* scrollView = enclosingScrollView()) applyOverscroll(scrollView, frame().width());
  }
  // The wide-table overlays follow the new width, for the tables just re-rendered.
  pendingWideTableOverlayUpdate = false;
  WideTableOverlay::updateOverlays(*this, rerendered);
}

// Ending a composition is a chance to do table work still owed. It waits for the next turn and
// tests the conditions anew; if one fails, the flag stays up for a later trigger.
void NativeTextView::unmarkText() {
  platform::TextView::unmarkText();
  markedTextDrawing.reset();
  schedulePendingTypographyRefresh();
  if (!pendingTableWidthChangeUpdate) return;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer<NativeTextView>(this)] {
    if (!self || !self->pendingTableWidthChangeUpdate) return;
    if (self->configuration().rawSourceMode || self->hasMarkedText() || self->isUpdatingComposition) return;
    auto* restyler = dynamic_cast<TableWidthRestyler*>(self->delegate());
    if (!restyler || restyler->isRebuildingDocument() || restyler->isWritingToolsActive() ||
        self->isWritingToolsActive())
      return;
    if (self->isLiveResizeDeferring()) return;
    self->pendingTableWidthChangeUpdate = false;
    self->applyTableWidthChange();
  });
}

// One further screen below the visible part, in the text container's coordinates: a visible bottom
// of 1800, an origin of 20 and a height of 800 give 2580.
qreal NativeTextView::releaseY() const {
  const QRectF visible = visibleRect();
  return visible.bottom() - textContainerOrigin().y() + std::max(clipHeight(), visible.height());
}

}  // namespace nv
