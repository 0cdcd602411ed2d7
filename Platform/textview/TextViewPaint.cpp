// SPDX-License-Identifier: GPL-3.0-or-later
// The viewport pass and drawing.
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <limits>
#include <utility>

#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/ScrollView.h"

namespace nv::platform {

void TextView::layoutViewport() {
  if (storage_->length() == 0) {
    layout_->ensureLayout(Range(0, 0));
    layout_->setViewportRange(Range(0, 0));
    return;
  }
  keepAnchorSteady();
  ScrollView* scrollView = enclosingScrollView();
  qsizetype first = NotFound, last = 0;
  QRectF area;
  // Laying out estimated paragraphs above one already shown moves it; the
  // scroll origin follows it and the pass runs again for the moved area.
  for (int pass = 0; pass < 4; ++pass) {
    QRectF visible = visibleRect();
    if (visible.isEmpty()) visible = scrollView ? QRectF() : bounds();
    if (visible.isEmpty()) return;
    area = visible.translated(-textContainerOrigin());
    // Start at the paragraph at the top, measured or estimated; those above stay as they are.
    const qsizetype from = layout_->paragraphAtY(std::max<qreal>(area.top(), 0)).location;
    qsizetype steady = NotFound;
    qreal steadyTop = 0;
    for (qsizetype at = from; scrollView && at < storage_->length();) {
      const QRectF frame = layout_->paragraphFrame(at);
      if (frame.top() > area.bottom()) break;
      if (layout_->fragmentForLocation(at)) {
        steady = at;
        steadyTop = frame.top();
        break;
      }
      at = layout_->paragraphAt(at).end();
    }
    first = NotFound;
    layout_->enumerateFragments(from, LayoutManager::EnumerationOption::ensuresLayout, [&](LayoutFragment& fragment) {
      const QRectF frame = fragment.layoutFragmentFrame();
      if (frame.top() > area.bottom()) return false;
      if (frame.bottom() >= area.top()) {
        if (first == NotFound) first = fragment.rangeInElement().location;
        last = fragment.rangeInElement().end();
      }
      return true;
    });
    const qreal delta = steady == NotFound ? 0 : layout_->paragraphFrame(steady).top() - steadyTop;
    if (delta == 0) break;
    scrollView->scrollToPoint(scrollView->clipOrigin() + QPointF(0, delta));
  }
  if (first != NotFound) {
    anchorLocation_ = first;
    anchorTop_ = layout_->paragraphFrame(first).top();
    anchorVisibleTop_ = area.top();
  }
  layout_->setViewportRange(first == NotFound ? Range(0, 0) : Range::fromBounds(first, last));
}

void TextView::keepAnchorSteady() {
  ScrollView* scrollView = enclosingScrollView();
  if (!anchorsVisibleText_ || !scrollView || anchorLocation_ == NotFound || storage_->length() == 0) return;
  anchorLocation_ = std::min(anchorLocation_, storage_->length());
  const qreal top = layout_->paragraphFrame(anchorLocation_).top();
  const qreal delta = top - anchorTop_;
  anchorTop_ = top;
  if (delta == 0) return;
  // After a scroll of the user's the paragraph at the new top decides.
  const qreal visibleTop = visibleRect().top() - textContainerOrigin().y();
  if (std::abs(visibleTop - anchorVisibleTop_) > 0.5) return;
  anchorVisibleTop_ += delta;
  scrollView->scrollToPoint(scrollView->clipOrigin() + QPointF(0, delta));
}

namespace {

// An edit up to this many units is laid out as soon as it is processed.
constexpr qsizetype eagerLayoutLimit = 16 * 1024;
// A replacement of the whole text longer than this (another note shown in
// the view) is laid out as the viewport needs it, as a long edit is: its
// paragraphs past the shown ones are estimated, and the turn that puts it
// in stays short.
constexpr qsizetype wholeTextEagerLimit = 2048;

}  // namespace

void TextView::afterEditProcessed() {
  const Range edited = editedSinceLayout_;
  editedSinceLayout_ = Range::notFound();
  // Typing relays its paragraph at once, so that positions below it are measured, not estimated.
  const bool wholeText = edited.location == 0 && edited.length == storage_->length();
  const qsizetype limit = wholeText ? wholeTextEagerLimit : eagerLayoutLimit;
  if (!edited.isNotFound() && edited.length <= limit) layout_->ensureLayout(edited);
  displayEditedParagraphs();
  // After the shown paragraphs the edit touched are laid out: they may lie above the anchor.
  keepAnchorSteady();
}

void TextView::noteLayoutInvalidated(Range range) {
  if (layout_->isPastViewport(range)) return;
  if (!range.isNotFound() && storage_->isProcessingEditing() && range.length <= eagerLayoutLimit) {
    invalidatedByEdit_ = invalidatedByEdit_.isNotFound() ? range : invalidatedByEdit_.unionWith(range);
    return;
  }
  update();
}

void TextView::displayEditedParagraphs() {
  const Range invalidated = std::exchange(invalidatedByEdit_, Range::notFound());
  if (invalidated.isNotFound()) return;
  const qsizetype length = storage_->length();
  const Range range = Range::fromBounds(std::min(invalidated.location, length), std::min(invalidated.end(), length));
  if (length == 0 || !enclosingScrollView()) {
    update();
    return;
  }
  // A shown paragraph still to be laid out (its attributes changed) may
  // change its height: it is laid out before the repaint, which then also
  // covers what moved below it.
  const QRectF visible = visibleRect().translated(-textContainerOrigin());
  const qsizetype from = std::max(range.location, layout_->paragraphAtY(std::max<qreal>(visible.top(), 0)).location);
  const qsizetype to = std::min(range.end(), layout_->paragraphAtY(visible.bottom()).end());
  const qreal movedFrom = layout_->takeMovedFrom();
  for (qsizetype at = from; (at < to || at == from) && at < length;) {
    const Range paragraph = layout_->paragraphAt(at);
    if (!layout_->fragmentForLocation(at)) {
      layoutBeforeNextRepaint();
      break;
    }
    if (paragraph.end() <= at) break;
    at = paragraph.end();
  }
  setNeedsDisplayForParagraphs(range, movedFrom);
}

void TextView::layoutBeforeNextRepaint() {
  layoutBeforeRepaint_ = true;
  // The window's repaint request comes before the paint's area is fixed.
  QWidget* top = window();
  if (top == this || top == repaintWatched_) return;
  if (repaintWatched_) repaintWatched_->removeEventFilter(this);
  repaintWatched_ = top;
  top->installEventFilter(this);
}

bool TextView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::UpdateRequest && watched == repaintWatched_) layoutShownBeforeRepaint();
  return QWidget::eventFilter(watched, event);
}

void TextView::layoutShownBeforeRepaint() {
  if (!layoutBeforeRepaint_ || storage_->isProcessingEditing()) return;
  layoutBeforeRepaint_ = false;
  if (!isVisible()) return;
  const Appearance appearance = effectiveAppearance();
  if (layout_->appearance() != appearance) layout_->setAppearance(appearance);
  layoutViewport();
  const qreal movedFrom = layout_->takeMovedFrom();
  if (movedFrom == std::numeric_limits<qreal>::infinity()) return;
  const QRectF visible = visibleRect();
  const qreal movedTop = std::max(visible.top(), movedFrom + textContainerOrigin().y() - 1);
  if (movedTop < visible.bottom())
    setNeedsDisplay(QRectF(visible.left(), movedTop, visible.width(), visible.bottom() - movedTop));
}

void TextView::setNeedsDisplayForParagraphs(Range range, qreal movedFrom) {
  const qsizetype length = storage_->length();
  if (length == 0 || !enclosingScrollView()) {
    update();
    return;
  }
  const QRectF visible = visibleRect().translated(-textContainerOrigin());
  const qsizetype start = std::min(range.location, length);
  qreal top = layout_->paragraphFrame(start).top();
  qreal bottom = layout_->paragraphFrame(std::min(range.end(), length)).bottom();
  if (top > visible.bottom() && movedFrom > visible.bottom()) return;
  // What a fragment draws past its frame (a mark's overhang) is redrawn with it.
  if (top <= visible.bottom() && bottom >= visible.top()) {
    const qsizetype shownFrom = std::max(start, layout_->paragraphAtY(std::max<qreal>(visible.top(), 0)).location);
    layout_->enumerateFragments(shownFrom, {}, [&](LayoutFragment& fragment) {
      const Range paragraph = fragment.rangeInElement();
      if (paragraph.location > range.end() || paragraph.location > length) return false;
      if (fragment.state() != LayoutFragment::State::layoutAvailable) return true;
      const QRectF frame = fragment.layoutFragmentFrame();
      if (frame.top() > visible.bottom()) return false;
      const QRectF surface = fragment.renderingSurfaceBounds().translated(frame.topLeft());
      top = std::min(top, surface.top());
      bottom = std::max(bottom, surface.bottom());
      return true;
    });
  }
  if (movedFrom <= visible.bottom()) {
    top = std::min(top, movedFrom);
    bottom = visible.bottom();
  }
  // A pixel of slack either way for antialiased edges.
  const QRectF area(visible.left(), top - 1, visible.width(), bottom - top + 2);
  const QRectF shown = area & visible;
  if (!shown.isEmpty()) setNeedsDisplay(shown.translated(textContainerOrigin()));
}

void TextView::setVerticallyResizable(bool resizable) {
  verticallyResizable_ = resizable;
  sizeToUsedHeight();
}

void TextView::sizeToUsedHeight() {
  ScrollView* scrollView = enclosingScrollView();
  if (!verticallyResizable_ || !scrollView || !frameView_) return;
  const QRectF frame = frameView_->frame();
  const qreal topInDocument = frameView_->mapToDocument(QPointF()).y();
  const qreal height =
      std::max(layout_->usedHeight() + 2 * inset_.height(), scrollView->clipBounds().height() - topInDocument);
  if (height != frame.height()) frameView_->setFrameSize(QSizeF(frame.width(), height));
  LogicalView* document = scrollView->documentView();
  if (!document || document == frameView_.data()) return;
  qreal bottom = 0;
  for (const LogicalView* view : document->subviews()) bottom = std::max(bottom, view->frame().bottom());
  if (frameView_->superview() != document)
    bottom = std::max(bottom, frameView_->convertRect(frameView_->bounds(), document).bottom());
  if (bottom != document->frame().height()) document->setFrameSize(QSizeF(document->frame().width(), bottom));
}

void TextView::paintEvent(QPaintEvent* event) {
  unshownSince_.invalidate();
  {
    QPainter painter(this);
    // A few areas apart (the edited line, a label's corner) are drawn each
    // alone rather than everything between them.
    const QRegion& region = event->region();
    const bool apart = region.rectCount() > 1 && region.rectCount() <= 4;
    ScrollView* scrollView = enclosingScrollView();
    for (const QRect& rect : apart ? region : QRegion(event->rect())) {
      if (scrollView)
        scrollView->drawDocument(painter, rect);
      else
        drawText(painter, rect);
    }
  }
  emit paintFinished();
}

void TextView::drawText(QPainter& painter, const QRectF& dirty) {
  const Appearance appearance = effectiveAppearance();
  if (layout_->appearance() != appearance) layout_->setAppearance(appearance);
  layoutViewport();
  // A height that changed only now moved what lies below it: what of that
  // this pass does not cover is drawn by the next.
  const qreal movedFrom = layout_->takeMovedFrom();
  if (movedFrom < std::numeric_limits<qreal>::infinity()) {
    const QRectF visible = visibleRect();
    const qreal movedTop = std::max(visible.top(), movedFrom + textContainerOrigin().y());
    const QRectF moved(visible.left(), movedTop, visible.width(), visible.bottom() - movedTop);
    if (!moved.isEmpty() && !dirty.contains(moved)) setNeedsDisplay(moved);
  }
  const QColor background = backgroundColor_.resolved(appearance);
  if (background.alpha() > 0) painter.fillRect(dirty & bounds(), background);
  const QPointF origin = textContainerOrigin();

  // The selection, beneath the text.
  std::optional<Color> selectionColor = selectedTextAttributes_.get<Color>(AttrKey::backgroundColor);
  if (selectionColor && selectionColor->systemColor() == SystemColor::selectedTextBackgroundColor &&
      !(hasFocus() && isInKeyWindow())) {
    selectionColor = Color::system(SystemColor::unemphasizedSelectedTextBackgroundColor);
  }
  if (selectionColor) {
    const QColor color = selectionColor->resolved(appearance);
    for (Range range : selection_) {
      if (range.isEmpty()) continue;
      layout_->enumerateSegments(range, LayoutManager::SegmentType::selection, {}, [&](Range, QRectF frame, qreal) {
        painter.fillRect(frame.translated(origin), color);
        return true;
      });
    }
  }

  // The fragments the dirty area meets.
  const QRectF area = dirty.translated(-origin);
  const Range viewport = layout_->viewportRange();
  if (storage_->length() > 0 || viewport.location == 0) {
    layout_->enumerateFragments(std::min(viewport.location, storage_->length()), {}, [&](LayoutFragment& fragment) {
      // Past the area the walk ends, laid out or not.
      if (fragment.state() != LayoutFragment::State::layoutAvailable)
        return layout_->paragraphFrame(fragment.rangeInElement().location).top() <= area.bottom();
      const QRectF frame = fragment.layoutFragmentFrame();
      if (frame.top() > area.bottom() && frame.top() > 0) return false;
      const QRectF surface = fragment.renderingSurfaceBounds().translated(frame.topLeft());
      if (surface.intersects(area)) {
        painter.save();
        painter.setClipRect(dirty, Qt::IntersectClip);
        fragment.draw(painter, origin + frame.topLeft());
        painter.restore();
      }
      return true;
    });
  }

  // Carets.
  if (editable_ && hasFocus() && blinkOn_) {
    const QColor caret = insertionPointColor_.resolved(appearance);
    for (const CaretIndicator* indicator : indicators_) {
      if (!indicator->isHidden() && indicator->frame().intersects(dirty)) painter.fillRect(indicator->frame(), caret);
    }
  }
  // Where a drop would go.
  if (dropLocation_ != NotFound) {
    const QRectF rect = caretRectForLocation(dropLocation_, Affinity::downstream);
    painter.fillRect(rect, insertionPointColor_.resolved(appearance));
  }
}

}  // namespace nv::platform
