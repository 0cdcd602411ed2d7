// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/view/ScrollView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/view/LogicalView.h"
#include "Platform/view/SteadyScrollBar.h"

namespace nv::platform {

namespace {

// Scroll bar values are ints; keep them well inside the range.
int scrollerValue(qreal value) { return int(std::lround(std::clamp(value, -1.0e9, 1.0e9))); }

// The scrollable range of the clip origin on one axis: from the document's
// start less the leading inset to its end plus the trailing inset less the
// clip's extent, never below the start.
std::pair<qreal, qreal> originRange(qreal docStart, qreal docEnd, qreal leading, qreal trailing, qreal extent) {
  // A document from 0 to 1000 with insets 10 and 20 and a clip of 300 gives -10 to 720. A document
  // only 100 long would end at -180, so the range shrinks to the single point -10.
  const qreal low = docStart - leading;
  return {low, std::max(low, docEnd + trailing - extent)};
}

// Scrolls a scroll area that is not a ScrollView by whole pixels so that
// `rect` (its viewport coordinates) is visible; answers the movement.
QPoint revealInPlainArea(QAbstractScrollArea* area, const QRectF& rect) {
  const QRectF visible(area->viewport()->rect());
  const auto delta = [](qreal low, qreal high, qreal visibleLow, qreal visibleHigh) -> qreal {
    if (low < visibleLow) return low - visibleLow;
    // Takes the smaller of the two movements, so a rectangle longer than the viewport stops with
    // its start at the edge. For 150 to 400 in a viewport of 0 to 100 that is 150, not 300.
    if (high > visibleHigh) return std::min(high - visibleHigh, low - visibleLow);
    return 0;
  };
  QPoint moved;
  QScrollBar* vertical = area->verticalScrollBar();
  const int oldY = vertical->value();
  vertical->setValue(oldY + int(std::lround(delta(rect.top(), rect.bottom(), visible.top(), visible.bottom()))));
  // The bar clamps to its range, so the movement is read back from it instead of being taken from
  // the request.
  moved.setY(vertical->value() - oldY);
  QScrollBar* horizontal = area->horizontalScrollBar();
  const int oldX = horizontal->value();
  horizontal->setValue(oldX + int(std::lround(delta(rect.left(), rect.right(), visible.left(), visible.right()))));
  moved.setX(horizontal->value() - oldX);
  return moved;
}

// The search starts at the parent, so a scroll area passed in finds the next one around it and
// never itself.
QAbstractScrollArea* enclosingArea(const QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
  }
  return nullptr;
}

// Reveals `rect` (global coordinates) in `area` and every scroll area around it.
bool revealInAreas(QAbstractScrollArea* area, QRectF rect) {
  // Works from the innermost area outwards. Each scroll moves the rectangle on screen, so its
  // global position is worked out again before the next area is asked.
  bool scrolled = false;
  while (area) {
    QWidget* viewport = area->viewport();
    const QRectF local(viewport->mapFromGlobal(rect.topLeft()), rect.size());
    if (auto* scrollView = qobject_cast<ScrollView*>(area)) {
      const QRectF inDocument = local.translated(scrollView->clipOrigin());
      // The call stands before the || so that it still runs when an inner area has already
      // scrolled.
      scrolled = scrollView->scrollRectToVisible(inDocument) || scrolled;
      // The document position is unaffected by scrolling, so subtracting the clip origin, read
      // again after the scroll, gives the new place in the viewport.
      rect.moveTopLeft(viewport->mapToGlobal(inDocument.topLeft() - scrollView->clipOrigin()));
    } else {
      const QPoint moved = revealInPlainArea(area, local);
      scrolled = scrolled || !moved.isNull();
      rect.moveTopLeft(viewport->mapToGlobal(local.topLeft() - QPointF(moved)));
    }
    area = enclosingArea(area);
  }
  return scrolled;
}

}  // namespace

ScrollView::ScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
  Q_ASSERT(isMainThread());
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
  setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal));
  applyScrollerPolicy();
  // Connected only after both bars are installed, since replacing a bar deletes the former one
  // together with its connections.
  connectScroller(verticalScrollBar());
  connectScroller(horizontalScrollBar());
  wheelEndTimer_.setSingleShot(true);
  wheelEndTimer_.setTimerType(Qt::PreciseTimer);
  wheelEndTimer_.setInterval(WheelLiveScrollEndMs);
  // A single-shot timer is no longer active when it fires, so updateLiveScroll sees the wheel as
  // finished unless a slider or a wheel gesture keeps the scroll live.
  connect(&wheelEndTimer_, &QTimer::timeout, this, &ScrollView::updateLiveScroll);
  liveResizeEndTimer_.setSingleShot(true);
  liveResizeEndTimer_.setTimerType(Qt::PreciseTimer);
  liveResizeEndTimer_.setInterval(LiveResizeEndMs);
  // The flag is cleared before the hook runs, so code called from the hook already finds the live
  // resize over.
  connect(&liveResizeEndTimer_, &QTimer::timeout, this, [this] {
    liveResize_ = false;
    viewDidEndLiveResize();
  });
  connect(&EffectiveAppearance::instance(), &EffectiveAppearance::changed, this, [this] {
    if (document_) document_->notifyAppearanceChange();
    viewport()->update();
  });
}

ScrollView::~ScrollView() {
  // The document's hosted widgets go while the viewport still exists.
  delete document_;
}

// Takes ownership of the new document and deletes the old one. The clip origin stays as it was,
// even when it lies outside the new document's range.
void ScrollView::setDocumentView(LogicalView* view) {
  if (view == document_) return;
  if (view) view->removeFromSuperview();  // it may lie inside the old document
  delete document_;
  document_ = nullptr;
  if (view) {
    // host_ has to be set before the hosted widgets are placed, because they find their viewport
    // through it.
    view->host_ = this;
    view->setParent(this);
    document_ = view;
    view->subtreePlaceHostedWidgets();
  }
  reflectScrolledClipView();
  viewport()->update();
  setNeedsLayout();
}

QRectF ScrollView::documentFrame() const { return document_ ? document_->frame() : QRectF(); }

QRectF ScrollView::clipBounds() const { return QRectF(origin_, QSizeF(viewport()->size())); }

// Does not limit the origin to the document's range; a caller who wants that passes the bounds
// through constrainBoundsRect first.
void ScrollView::scrollToPoint(const QPointF& origin) { setOrigin(origin, false); }

// Every change of origin_ ends up here. Infinite and NaN origins are dropped, as is an unchanged
// one. Hosted widgets and, where needed, the bars are updated before the signals, so listeners see
// a consistent state. Movement that came from a bar is not written back to it.
void ScrollView::setOrigin(const QPointF& origin, bool fromScroller) {
  if (!std::isfinite(origin.x()) || !std::isfinite(origin.y()) || origin == origin_) return;
  origin_ = origin;
  placeHostedWidgets();
  viewport()->update();
  if (!fromScroller) reflectScrolledClipView();
  emit clipBoundsDidChange();
  post(ClipBoundsDidChangeNotification);
  // updateLiveScroll has to run before the movement for it to be reported as live.
  if (liveScrolling_) {
    emit didLiveScroll();
    post(DidLiveScrollNotification);
  }
}

void ScrollView::reflectScrolledClipView() {
  // Changing a bar's range or value calls scrollContentsBy, which would take the rounded bar value
  // for a user's scroll and lose the origin's fraction. The rollback restores the former value, so
  // a nested call leaves the guard set for the outer one.
  QScopedValueRollback guard(reflecting_, true);
  const QRectF doc = documentFrame();
  const QSize clip = viewport()->size();
  const auto reflect = [](QScrollBar* bar, std::pair<qreal, qreal> range, qreal value, int page) {
    const int current = scrollerValue(value);
    // The range is widened to hold the current origin, as the bar would otherwise clamp it. With a
    // range of -10 to 720 and an origin of 750, the maximum becomes 750. Rounding outwards keeps
    // fractional ends reachable: 720.4 gives 721.
    bar->setRange(std::min(scrollerValue(std::floor(range.first)), current),
                  std::max(scrollerValue(std::ceil(range.second)), current));
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(int(WheelLineStep));
    bar->setValue(current);
  };
  reflect(verticalScrollBar(), originRange(doc.top(), doc.bottom(), insets_.top, insets_.bottom, clip.height()),
          origin_.y(), clip.height());
  reflect(horizontalScrollBar(), originRange(doc.left(), doc.right(), insets_.left, insets_.right, clip.width()),
          origin_.x(), clip.width());
}

// Moves the rectangle without resizing it, and takes the clip's extent from the rectangle itself.
// With a range of -10 to 720 for its height, a proposed y of 900 becomes 720. originRange never
// returns an end below its start, which std::clamp requires.
QRectF ScrollView::constrainBoundsRect(const QRectF& proposed) const {
  const QRectF doc = documentFrame();
  const auto [minY, maxY] = originRange(doc.top(), doc.bottom(), insets_.top, insets_.bottom, proposed.height());
  const auto [minX, maxX] = originRange(doc.left(), doc.right(), insets_.left, insets_.right, proposed.width());
  QRectF result = proposed;
  result.moveTo(std::clamp(proposed.x(), minX, maxX), std::clamp(proposed.y(), minY, maxY));
  return result;
}

// Moves each axis no further than needed, then limits the result to the scrollable range. Returns
// whether the origin changed, so a rectangle that is already visible, or that the range keeps out
// of reach, gives false.
bool ScrollView::scrollRectToVisible(const QRectF& rect) {
  const QRectF clip = clipBounds();
  // The visible band leaves out the insets.
  const auto axis = [](qreal low, qreal high, qreal origin, qreal extent, qreal leading, qreal trailing) {
    const qreal bandLow = origin + leading;
    const qreal bandHigh = origin + extent - trailing;
    // A rectangle longer than the band is aligned by its start, even if its end was the part in
    // view.
    if (low < bandLow || high - low > bandHigh - bandLow) return low - leading;
    // With origin 0, extent 300 and insets 10 and 20, the band is 10 to 280. A rectangle from 400
    // to 450 gives 450 - 280 = 170, which puts its end exactly at the band's new end.
    if (high > bandHigh) return high - (extent - trailing);
    return origin;
  };
  const QPointF wanted(
      axis(rect.left(), rect.right(), clip.x(), clip.width(), insets_.left, insets_.right),
      axis(rect.top(), rect.bottom(), clip.y(), clip.height(), insets_.top, std::max(insets_.bottom, coveredBottom_)));
  const QPointF target = constrainBoundsRect(QRectF(wanted, clip.size())).topLeft();
  if (target == origin_) return false;
  setOrigin(target, false);
  return true;
}

// Scrolls nothing by itself; the height takes effect at the next scrollRectToVisible. Negative
// heights count as zero.
void ScrollView::setCoveredBottom(qreal height) { coveredBottom_ = std::max<qreal>(0, height); }

void ScrollView::setContentInsets(const EdgeInsets& insets) {
  if (insets == insets_) return;
  insets_ = insets;
  // New insets change the range, but the clip origin stays where it is.
  reflectScrolledClipView();
  setNeedsLayout();
}

// The setting lives in the viewport widget, so after setViewportWidget the new viewport's own
// value applies.
void ScrollView::setDrawsBackground(bool draws) { viewport()->setAutoFillBackground(draws); }

bool ScrollView::drawsBackground() const { return viewport()->autoFillBackground(); }

void ScrollView::setHasVerticalScroller(bool has) {
  if (has == hasVertical_) return;
  hasVertical_ = has;
  applyScrollerPolicy();
}

void ScrollView::setHasHorizontalScroller(bool has) {
  if (has == hasHorizontal_) return;
  hasHorizontal_ = has;
  applyScrollerPolicy();
}

void ScrollView::setAutohidesScrollers(bool autohides) {
  if (autohides == autohides_) return;
  autohides_ = autohides;
  applyScrollerPolicy();
}

void ScrollView::applyScrollerPolicy() {
  const auto policy = [this](bool has) {
    // A missing scroller stays off whatever the autohide setting says.
    if (!has) return Qt::ScrollBarAlwaysOff;
    return autohides_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
  };
  setVerticalScrollBarPolicy(policy(hasVertical_));
  setHorizontalScrollBarPolicy(policy(hasHorizontal_));
}

void ScrollView::setVerticalScroller(QScrollBar* scrollBar) {
  setVerticalScrollBar(scrollBar);
  // Qt deletes the former bar and its connections with it, so the replacement has to be connected
  // here for dragging to count as live scrolling.
  connectScroller(scrollBar);
  reflectScrolledClipView();
}

void ScrollView::setHorizontalScroller(QScrollBar* scrollBar) {
  setHorizontalScrollBar(scrollBar);
  connectScroller(scrollBar);
  reflectScrolledClipView();
}

void ScrollView::connectScroller(QScrollBar* scrollBar) {
  connect(scrollBar, &QAbstractSlider::sliderPressed, this, &ScrollView::updateLiveScroll);
  connect(scrollBar, &QAbstractSlider::sliderReleased, this, [this] {
    // Movement from a bar does not update the ranges while it goes on, so a range widened for an
    // origin outside the document is brought up to date on release.
    reflectScrolledClipView();
    updateLiveScroll();
  });
}

void ScrollView::setViewportWidget(QWidget* widget) {
  // Hosted widgets leave the old viewport before it is deleted.
  LogicalView* document = document_;
  if (document) {
    // document_ stays set while host_ is null, so placing hosted widgets during the swap finds no
    // scroll view and leaves them detached.
    document->host_ = nullptr;
    document->subtreePlaceHostedWidgets();
  }
  setViewport(widget);
  customViewport_ = widget != nullptr;
  // A viewport that takes focus (a text view) is where the scroll view's
  // focus goes: keys and input methods reach it, and a click on a scroll bar
  // leaves focus with it. Any other viewport hands focus to the scroll view.
  if (widget && widget->focusPolicy() != Qt::NoFocus) {
    // setViewport makes the scroll view the viewport's focus proxy. That link must go first, or
    // the two would be each other's proxy.
    widget->setFocusProxy(nullptr);
    setFocusProxy(widget);
  } else {
    setFocusProxy(nullptr);
  }
  // Later resize events are compared with the new viewport's size, not with that of the one it
  // replaced.
  lastViewportSize_ = viewport()->size();
  if (document) {
    document->host_ = this;
    document->subtreePlaceHostedWidgets();
  }
  reflectScrolledClipView();
}

// Repeated requests share one posted event: the flag stays set until the layout runs.
void ScrollView::setNeedsLayout() {
  if (needsLayout_) return;
  needsLayout_ = true;
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void ScrollView::layoutIfNeeded() {
  if (!needsLayout_) return;
  // Cleared before the call, so a request made during layout posts another event instead of being
  // swallowed.
  needsLayout_ = false;
  layout();
}

bool ScrollView::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    const bool handled = QAbstractScrollArea::event(event);
    // Does nothing if layoutIfNeeded was called directly after the event was posted.
    layoutIfNeeded();
    return handled;
  }
  return QAbstractScrollArea::event(event);
}

// Returning false lets the viewport widget handle the event itself, true ends it here. A custom
// viewport therefore paints itself and takes its own input, but wheel events still reach
// wheelEvent, and its resizes are seen by both.
bool ScrollView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Wheel:
      return QAbstractScrollArea::viewportEvent(event);
    case QEvent::Resize:
      resizeEvent(static_cast<QResizeEvent*>(event));
      return !customViewport_;
    default:
      return customViewport_ ? false : QAbstractScrollArea::viewportEvent(event);
  }
}

void ScrollView::paintEvent(QPaintEvent* event) {
  // Qt hands the viewport's paint events to the scroll area, so the painter must be opened on the
  // viewport and not on this widget.
  QPainter painter(viewport());
  drawDocument(painter, event->rect());
}

void ScrollView::drawDocument(QPainter& painter, const QRectF& dirty) {
  if (!document_) return;
  // Carries each view's origin in viewport coordinates down the tree. With the clip origin at y
  // 100 and the document view at 0, a subview at 150 is drawn at 50. A hidden view ends the walk
  // for its whole subtree.
  const std::function<void(LogicalView*, QPointF)> drawView = [&](LogicalView* view, QPointF parentOrigin) {
    if (view->isHidden()) return;
    const QPointF origin = parentOrigin + view->frame().topLeft();
    const QRectF own = dirty.translated(-origin) & view->bounds();
    if (!own.isEmpty()) {
      painter.save();
      painter.translate(origin);
      view->draw(painter, own);
      painter.restore();
    }
    // Subviews are visited even when their parent has nothing to draw, because they may reach
    // beyond its bounds. The copy keeps the loop valid if drawing changes the list.
    const std::vector<LogicalView*> children = view->subviews();
    for (LogicalView* child : children) drawView(child, origin);
  };
  drawView(document_, -origin_);
}

void ScrollView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The view and its viewport are checked separately: a scroll bar that appears changes the
  // viewport's size but not the view's, and does not count as a live resize.
  if (size() != lastSize_) {
    const bool first = !lastSize_.isValid();
    lastSize_ = size();
    // Only a shown view is resized live; the sizes it gets while being set up do not count.
    if (!first && isVisible()) {
      if (!liveResize_) {
        liveResize_ = true;
        viewWillStartLiveResize();
      }
      // Restarted with every change of size, so the live resize ends only once the size has stayed
      // the same for the whole interval.
      liveResizeEndTimer_.start();
    }
    setNeedsLayout();
  }
  if (viewport()->size() != lastViewportSize_) {
    lastViewportSize_ = viewport()->size();
    placeHostedWidgets();
    reflectScrolledClipView();
    viewport()->update();
    emit clipFrameDidChange();
    post(ClipFrameDidChangeNotification);
    // The size is part of the clip bounds, so they are reported as changed although the origin is
    // the same.
    emit clipBoundsDidChange();
    post(ClipBoundsDidChangeNotification);
    setNeedsLayout();
  }
}

void ScrollView::scrollContentsBy(int, int) {
  if (reflecting_) return;
  QPointF origin = origin_;
  // Only an axis whose bar differs from the rounded origin is taken over. With y at 10.4 and the
  // vertical bar at 10, a horizontal scroll leaves y at 10.4.
  if (horizontalScrollBar()->value() != scrollerValue(origin.x())) origin.setX(horizontalScrollBar()->value());
  if (verticalScrollBar()->value() != scrollerValue(origin.y())) origin.setY(verticalScrollBar()->value());
  setOrigin(origin, true);
}

bool ScrollView::canScroll(Qt::Orientation orientation) const {
  const QRectF doc = documentFrame();
  const QSize clip = viewport()->size();
  if (orientation == Qt::Vertical) {
    const auto [low, high] = originRange(doc.top(), doc.bottom(), insets_.top, insets_.bottom, clip.height());
    // The current origin widens the range, so a view scrolled past a short document's range can
    // still be scrolled back.
    return std::min(low, origin_.y()) < std::max(high, origin_.y());
  }
  const auto [low, high] = originRange(doc.left(), doc.right(), insets_.left, insets_.right, clip.width());
  return std::min(low, origin_.x()) < std::max(high, origin_.x());
}

bool ScrollView::scrollWheel(QWheelEvent* event) {
  QPointF delta;  // added to the origin
  if (!event->pixelDelta().isNull()) {
    delta = -QPointF(event->pixelDelta());
  } else {
    // Qt reports 120 per wheel notch. With three scroll lines set, an angle of -120 moves the
    // origin by three line steps towards the end.
    delta = -QPointF(event->angleDelta()) / 120.0 * QApplication::wheelScrollLines() * WheelLineStep;
  }
  const Qt::ScrollPhase phase = event->phase();
  bool consumed = false;
  if (delta.isNull()) {
    // Events without movement belong to this view while its gesture is active, or when a gesture
    // begins and either axis can scroll.
    consumed =
        wheelPhaseActive_ || (phase == Qt::ScrollBegin && (canScroll(Qt::Vertical) || canScroll(Qt::Horizontal)));
  } else {
    // The axis with the larger movement decides, vertical on a tie. Direction plays no part, so at
    // the document's end the event is still consumed and the outer area does not start to move.
    consumed = canScroll(std::abs(delta.y()) >= std::abs(delta.x()) ? Qt::Vertical : Qt::Horizontal);
  }
  if (!consumed) return false;

  if (phase == Qt::NoScrollPhase) {
    // Plain wheels send no end event, so the timer, restarted with each event, stands in for it.
    wheelEndTimer_.start();
  } else if (phase != Qt::ScrollEnd) {
    wheelPhaseActive_ = true;
  }
  // Runs before the origin moves, so the start of the live scroll is announced ahead of its first
  // movement; the end is announced after the last one.
  updateLiveScroll();
  if (!delta.isNull()) setOrigin(constrainBoundsRect(clipBounds().translated(delta)).topLeft(), false);
  if (phase == Qt::ScrollEnd) {
    wheelPhaseActive_ = false;
    updateLiveScroll();
  }
  return true;
}

void ScrollView::wheelEvent(QWheelEvent* event) {
  if (scrollWheel(event)) {
    event->accept();
  } else {
    forwardWheel(event);
  }
}

void ScrollView::forwardWheel(QWheelEvent* event) {
  QAbstractScrollArea* outer = enclosingOuterScrollArea();
  if (!outer) {
    // An ignored event is passed on by Qt to the parent widget.
    event->ignore();
    return;
  }
  QWidget* target = outer->viewport();
  // Outer and inner viewports have different origins, so the position is converted through global
  // coordinates.
  const QPointF global = viewport()->mapToGlobal(event->position());
  QWheelEvent forwarded(target->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(),
                        event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source());
  QCoreApplication::sendEvent(target, &forwarded);
  // Handled here either way, so that the event does not also climb to the outer area by itself.
  event->accept();
}

bool ScrollView::sliderDown() const {
  return verticalScrollBar()->isSliderDown() || horizontalScrollBar()->isSliderDown();
}

// Live scrolling lasts while a slider is held, a wheel gesture is active or the wheel timer runs.
// Signals go out only when the combined state changes, so overlapping sources give one start and
// one end.
void ScrollView::updateLiveScroll() {
  const bool active = sliderDown() || wheelPhaseActive_ || wheelEndTimer_.isActive();
  if (active == liveScrolling_) return;
  liveScrolling_ = active;
  if (active) {
    emit willStartLiveScroll();
    post(WillStartLiveScrollNotification);
  } else {
    emit didEndLiveScroll();
    post(DidEndLiveScrollNotification);
  }
}

QSizeF ScrollView::intrinsicContentSize() const { return QSizeF(NoIntrinsicMetric, NoIntrinsicMetric); }

// Makes the surrounding layout ask for sizeHint again.
void ScrollView::invalidateIntrinsicContentSize() { updateGeometry(); }

QSize ScrollView::sizeHint() const {
  QSize hint = QAbstractScrollArea::sizeHint();
  const QSizeF intrinsic = intrinsicContentSize();
  const int frame = 2 * frameWidth();
  // A negative dimension keeps Qt's own hint. Others are rounded up so that content is not cut:
  // 40.3 becomes 41, plus the frame on both sides.
  if (intrinsic.width() >= 0) hint.setWidth(int(std::ceil(intrinsic.width())) + frame);
  if (intrinsic.height() >= 0) hint.setHeight(int(std::ceil(intrinsic.height())) + frame);
  return hint;
}

QAbstractScrollArea* ScrollView::enclosingOuterScrollArea() const { return enclosingArea(this); }

// Takes document coordinates and turns them into global ones for the areas outside. This view
// itself does not scroll.
bool ScrollView::scrollRectToVisibleInOuter(const QRectF& rect) {
  QAbstractScrollArea* outer = enclosingOuterScrollArea();
  if (!outer) return false;
  return revealInAreas(outer, QRectF(viewport()->mapToGlobal(rect.topLeft() - origin_), rect.size()));
}

void ScrollView::placeHostedWidgets() {
  if (document_) document_->subtreePlaceHostedWidgets();
}

void ScrollView::documentFrameChanged(const QRectF& old) {
  reflectScrolledClipView();
  const QRectF now = documentFrame();
  if (old.topLeft() == now.topLeft() && old.width() == now.width()) {
    // Only the height changed: the strip between the two bottoms, which a
    // long document growing below the clip never shows.
    const qreal top = std::min(old.bottom(), now.bottom());
    const QRectF strip(now.left(), top, now.width(), std::max(old.bottom(), now.bottom()) - top);
    const QRect shown = strip.translated(-origin_).toAlignedRect().adjusted(-1, -1, 1, 1);
    // If the bottom moves from 500 to 700 with the clip origin at 100 and a viewport 300 high, the
    // strip lies at 400 to 600 and nothing is repainted.
    if (shown.intersects(viewport()->rect())) viewport()->update(shown);
  } else {
    viewport()->update();
  }
  setNeedsLayout();
}

void ScrollView::post(QStringView name) { NotificationCenter::defaultCenter().post(name.toString(), this); }

}  // namespace nv::platform
