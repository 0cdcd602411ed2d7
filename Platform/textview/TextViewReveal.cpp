// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic and explicit reveal of text in the enclosing scroll views.
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/ScrollView.h"

namespace nv::platform {

// Requests coalesce: the flag stays set until the queued call runs, so several in a row give one
// scroll, made for the selection as it stands then, not as it was when asked.
void TextView::requestAutomaticReveal() {
  if (revealRequested_) return;
  revealRequested_ = true;
  QPointer<TextView> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->runAutomaticReveal();
      },
      Qt::QueuedConnection);
}

void TextView::runAutomaticReveal() {
  if (!revealRequested_) return;
  // Cleared before the scroll, so that a request raised while scrolling queues another run instead
  // of being lost.
  revealRequested_ = false;
  scrollRangeToVisible(selectedRange());
}

void TextView::scrollRangeToVisible(Range range) {
  if (range.isNotFound()) return;
  range = range.intersection(Range(0, storage_->length()));
  // Lays out what the scroll may show: a visible height above the range's start and below its end.
  const qreal reach = enclosingScrollView() ? enclosingScrollView()->clipBounds().height() : 0;
  qreal covered = 0;
  // The fragment that brings the sum up to the reach is still laid out: with a reach of 600 and
  // fragments 250 high, the walk stops after the third, at 750. Without a scroll view the reach is
  // 0 and one fragment ends it.
  layout_->enumerateFragments(
      range.location, LayoutManager::EnumerationOption::ensuresLayout | LayoutManager::EnumerationOption::reverse,
      [&](LayoutFragment& fragment) {
        covered += fragment.layoutFragmentFrame().height();
        return covered < reach;
      });
  covered = 0;
  layout_->enumerateFragments(range.end(), LayoutManager::EnumerationOption::ensuresLayout,
                              [&](LayoutFragment& fragment) {
                                covered += fragment.layoutFragmentFrame().height();
                                return covered < reach;
                              });
  QRectF target;
  if (range.isEmpty()) {
    target = caretRectForLocation(range.location, affinity_);
    // The start and the end of the text show with the inset around them.
    if (!target.isNull() && range.location == 0) target.setTop(std::min<qreal>(target.top(), 0));
    // In an empty text location 0 is also the end, so the caret's rectangle grows both ways.
    if (!target.isNull() && range.location == storage_->length()) target.setBottom(target.bottom() + inset_.height());
  } else {
    // The two walks above go outward from the range's ends and can leave its middle without
    // layout.
    layout_->ensureLayout(range);
    layout_->enumerateSegments(range, LayoutManager::SegmentType::standard, {}, [&](Range, QRectF frame, qreal) {
      target = frame.translated(textContainerOrigin());
      // Stops at the first segment, so a longer selection is revealed by its beginning.
      return false;
    });
  }
  if (target.isNull()) return;
  ScrollView* scrollView = enclosingScrollView();
  if (!scrollView) return;
  const QRectF inDocument(frameView_->mapToDocument(target.topLeft()), target.size());
  scrollView->scrollRectToVisible(inDocument);
  scrollView->scrollRectToVisibleInOuter(inDocument);
}

void TextView::centerSelectionInVisibleArea() {
  ScrollView* scrollView = enclosingScrollView();
  if (!scrollView) return;
  const Range range = selectedRange();
  const QRectF caret = caretRectForLocation(range.location, affinity_);
  if (caret.isNull()) return;
  const QPointF center = frameView_->mapToDocument(caret.center());
  const QSizeF clip = scrollView->clipBounds().size();
  // Keeps the horizontal origin. A caret centred at 1000 in a clip 600 high asks for a top of 700,
  // before constraining.
  scrollView->scrollToPoint(
      scrollView
          ->constrainBoundsRect(QRectF(QPointF(scrollView->clipOrigin().x(), center.y() - clip.height() / 2), clip))
          .topLeft());
}

}  // namespace nv::platform
