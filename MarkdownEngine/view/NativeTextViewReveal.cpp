// SPDX-License-Identifier: GPL-3.0-or-later
// The view's reveal policy in place of the platform's: one reveal can be
// swallowed, a caret in a table picture is revealed by the table's
// geometry, a range keeps a 24 pt margin or is centred (typewriter mode),
// and an editor that fits its content scrolls the scroll area around it.
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/view/ScrollView.h"

namespace nv {

using platform::Range;

// Turns a request to show a range into one scroll of the right scroll view. revealRange picks the
// route: a caret in a rendered table goes by the table's picture, a content-fitting editor goes
// outwards, a plain editor goes to the platform, and the rest is measured here and handed to
// scrollToRect. Rectangles are moved from view to document coordinates by adding the frame's
// origin before they are compared with the clip. Layout around the target has to be brought up to
// date before measuring.
void NativeTextView::scrollRangeToVisible(Range range) { revealRange(range, false); }

// A centred reveal neither obeys nor uses up the one-time suppression.
void NativeTextView::centerSelectionInVisibleArea() { revealRange(selectedRange(), true); }

void NativeTextView::revealRange(Range range, bool centred) {
  // An edit that must not move the view swallows the reveal that follows it.
  if (!centred && suppressAutoRevealOnce) {
    suppressAutoRevealOnce = false;
    return;
  }
  if (range.isNotFound()) return;
  if (revealTableCaret(range)) return;
  const MarkdownEditorConfiguration& config = configuration();
  if (config.heightBehavior == MarkdownEditorConfiguration::HeightBehavior::fitsContent) {
    platformScrollRangeToVisible(range);
    revealInOuterScrollView(range.location);
    return;
  }
  if (!centred && !config.readingWidth) {
    platformScrollRangeToVisible(range);
    return;
  }
  const qsizetype length = textStorage().length();
  // A caret at the end of the text has no character of its own, so the last one stands in: length
  // 10 and location 10 give 9. Empty text gives 0.
  const qsizetype target = std::min(std::max<qsizetype>(length - 1, 0), range.location);
  platform::ScrollView* scrollView = enclosingScrollView();
  if (!scrollView) {
    platformScrollRangeToVisible(range);
    return;
  }
  if (viewportLayout_) viewportLayout_->invalidateLayout(target);
  // Starts from the frame of the whole fragment and narrows it to a line segment if one with a
  // height is found, trying the caret's position before the clamped target. No fragment means no
  // rectangle, and the platform takes over.
  const auto measure = [&]() -> std::optional<QRectF> {
    std::optional<QRectF> rect = fragmentFrameAt(target);
    if (!rect) return std::nullopt;
    // The caret's own line when it has one.
    for (const qsizetype at : {std::min(length, range.location), target}) {
      std::optional<QRectF> segment;
      layoutManager().enumerateSegments(Range(at, 0), platform::LayoutManager::SegmentType::standard, {},
                                        [&](Range, QRectF frame, qreal) {
                                          segment = frame;
                                          return false;
                                        });
      if (segment && segment->height() > 0) {
        rect = segment;
        break;
      }
    }
    return rect->translated(0, frame().y());
  };
  std::optional<QRectF> rect = measure();
  if (!rect) {
    platformScrollRangeToVisible(range);
    return;
  }
  const QRectF clip = scrollView->clipBounds();
  const qreal top = clip.top() + scrollView->contentInsets().top;
  if (rect->top() < top || rect->bottom() > clip.bottom() - scrollView->coveredBottom()) {
    // Far text was placed by estimate: measure again once it is laid out.
    if (viewportLayout_) viewportLayout_->invalidateLayout(target);
    if (const std::optional<QRectF> again = measure()) rect = again;
  }
  // Typewriter mode centres a caret but not a selection with length, which just gets the margin.
  scrollToRect(*scrollView, *rect, centred || (range.isEmpty() && config.typewriterMode));
}

// With a clip from 100 to 500, a top inset of 20 and 50 covered below, the free area runs from 120
// to 450. Given a margin of 24, a rectangle from 460 to 480 scrolls to 480 - 400 + 50 + 24 = 154,
// which puts the free bottom at 504. The top is tested first, so a rectangle overflowing both ends
// shows its start.
void NativeTextView::scrollToRect(platform::ScrollView& scrollView, const QRectF& rect, bool centred) {
  const QRectF clip = scrollView.clipBounds();
  const qreal top = clip.top() + scrollView.contentInsets().top;
  const qreal covered = scrollView.coveredBottom();
  const qreal bottom = clip.bottom() - covered;
  qreal y = 0;
  if (centred) {
    const qreal middle = top + (bottom - top) * 0.5;
    // A point of tolerance keeps repeated centring from scrolling over rounding.
    if (std::abs(rect.center().y() - middle) <= 1) return;
    y = clip.top() + (rect.center().y() - middle);
  } else if (rect.top() < top) {
    y = rect.top() - scrollView.contentInsets().top - revealMargin;
  } else if (rect.bottom() > bottom) {
    y = rect.bottom() - clip.height() + covered + revealMargin;
  } else {
    return;
  }
  auto* clamped = dynamic_cast<ClampedScrollView*>(&scrollView);
  if (clamped) {
    // A scroll position still waiting to be restored is dropped, or it could later undo this
    // reveal.
    clamped->pendingRestoreY.reset();
    clamped->pendingRestoreDeadline.reset();
  }
  applyOverscroll(&scrollView);
  scrollView.scrollToPoint(QPointF(clip.left(), y));
  scrollView.reflectScrolledClipView();
  if (clamped) clamped->clampScrollOffset();
}

// True means the request is dealt with, even if it was just put off; false sends the caller on to
// the ordinary text route. Ranges with length and tables not yet rendered take that route.
bool NativeTextView::revealTableCaret(Range range) {
  if (!range.isEmpty()) return false;
  const std::optional<MarkdownToken> token = cachedTableToken(range.location);
  if (!token) return false;
  if (isUpdatingComposition) {
    // The composition's own update comes first; the reveal follows it.
    deferredCompositionReveal = Range(range.location, 0);
    return true;
  }
  if (viewportLayout_) viewportLayout_->invalidateLayout(token->range.location);
  const std::optional<RenderedTable> table = renderedTable(*token);
  if (!table) return false;
  const std::optional<QRectF> caret = tableSpotRect(*table, range.location);
  if (!caret) return false;
  const QRectF rect = caret->translated(frame().topLeft());
  const MarkdownEditorConfiguration& config = configuration();
  if (config.heightBehavior == MarkdownEditorConfiguration::HeightBehavior::fitsContent)
    scrollOuterScrollView(rect);
  else if (platform::ScrollView* scrollView = enclosingScrollView())
    scrollToRect(*scrollView, rect, config.typewriterMode && config.readingWidth.has_value());
  if (!table->isWide) return true;
  // A wide table scrolls sideways in its overlay.
  WideTableOverlay* overlay = table->overlay;
  if (!overlay) {
    // The update that was waiting is carried out right here, so its flag is cleared first.
    pendingWideTableOverlayUpdate = false;
    WideTableOverlay::updateOverlays(*this);
    // The table fetched earlier still holds the missing overlay, so it is looked up again.
    if (const std::optional<RenderedTable> again = renderedTable(*token)) overlay = again->overlay;
    if (!overlay) return true;
  }
  qreal caretX = 0;
  qreal cellX = 0;
  // Spots count from the table's start: location 120 in a table at 100 is looked up as 20. Without
  // a spot both positions stay 0, the picture's left edge.
  if (const std::optional<qsizetype> index = table->map->spotIndex(range.location - table->origin)) {
    const TableHitMap::Spot& spot = table->map->spots().at(*index);
    caretX = spot.x;
    cellX = table->map->cells().value(spot.cell).band.left();
  }
  overlay->revealCaret(caretX, cellX, 24);
  return true;
}

// Returning false from the callback stops after the first fragment, which is the one wanted.
std::optional<QRectF> NativeTextView::fragmentFrameAt(qsizetype location) {
  std::optional<QRectF> rect;
  layoutManager().enumerateFragments(location, platform::LayoutManager::EnumerationOption::ensuresLayout,
                                     [&](platform::LayoutFragment& fragment) {
                                       rect = fragment.layoutFragmentFrame();
                                       return false;
                                     });
  return rect;
}

void NativeTextView::revealInOuterScrollView(qsizetype location) {
  if (!enclosingScrollView()) return;
  if (const std::optional<QRectF> rect = fragmentFrameAt(location))
    scrollOuterScrollView(rect->translated(0, frame().y()));
}

void NativeTextView::scrollOuterScrollView(const QRectF& rect) {
  // The rectangle is in the document of the editor's own scroll view, which hands it outwards.
  if (platform::ScrollView* scrollView = enclosingScrollView()) scrollView->scrollRectToVisibleInOuter(rect);
}

}  // namespace nv
