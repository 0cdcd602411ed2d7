// The viewport pass and drawing.
#include <QPaintEvent>
#include <QPainter>

#include "Platform/textview/TextView.h"
#include "Platform/view/ScrollView.h"

namespace nv::platform {

void TextView::layoutViewport() {
  if (storage_->length() == 0) {
    layout_->ensureLayout(Range(0, 0));
    layout_->setViewportRange(Range(0, 0));
    return;
  }
  QRectF visible = visibleRect();
  if (visible.isEmpty()) visible = enclosingScrollView() ? QRectF() : bounds();
  if (visible.isEmpty()) return;
  const QRectF area = visible.translated(-textContainerOrigin());
  // Start at the laid-out fragment at the top, else lay out from the text's top.
  qsizetype from = 0;
  if (LayoutFragment* top = layout_->fragmentForPoint(QPointF(0, std::max<qreal>(area.top(), 0)))) {
    from = top->rangeInElement().location;
  }
  qsizetype first = NotFound, last = 0;
  layout_->enumerateFragments(from, LayoutManager::EnumerationOption::ensuresLayout, [&](LayoutFragment& fragment) {
    const QRectF frame = fragment.layoutFragmentFrame();
    if (frame.top() > area.bottom()) return false;
    if (frame.bottom() >= area.top()) {
      if (first == NotFound) first = fragment.rangeInElement().location;
      last = fragment.rangeInElement().end();
    }
    return true;
  });
  layout_->setViewportRange(first == NotFound ? Range(0, 0) : Range::fromBounds(first, last));
}

void TextView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (ScrollView* scrollView = enclosingScrollView()) {
    scrollView->drawDocument(painter, event->rect());
    return;
  }
  drawText(painter, event->rect());
}

void TextView::drawText(QPainter& painter, const QRectF& dirty) {
  const Appearance appearance = effectiveAppearance();
  if (layout_->appearance() != appearance) layout_->setAppearance(appearance);
  layoutViewport();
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
      if (fragment.state() != LayoutFragment::State::layoutAvailable) return true;
      const QRectF frame = fragment.layoutFragmentFrame();
      if (frame.top() > area.bottom() && frame.top() > 0) return false;
      const QRectF surface = fragment.renderingSurfaceBounds().translated(frame.topLeft());
      if (surface.intersects(area)) {
        painter.save();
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
