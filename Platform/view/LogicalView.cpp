// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/view/LogicalView.h"

#include <QWidget>
#include <algorithm>

#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/view/HostedView.h"
#include "Platform/view/ScrollView.h"

namespace nv::platform {

// A new view has neither superview nor host. Until it joins a tree in a scroll view, mapping to
// viewport, window or screen gives document coordinates, and requests to repaint do nothing.
LogicalView::LogicalView(const QRectF& frame) : frame_(frame) { Q_ASSERT(isMainThread()); }

LogicalView::~LogicalView() {
  // Subviews first, while this view is still whole.
  std::vector<LogicalView*> children;
  // Emptying the list and clearing each child's superview_ keeps the child's own destructor from
  // erasing itself from a vector that is being walked here.
  children.swap(subviews_);
  for (LogicalView* child : children) {
    child->superview_ = nullptr;
    delete child;
  }
  if (superview_) {
    auto& siblings = superview_->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // Clears the scroll view's pointer when its document is destroyed directly, so that it neither
  // draws nor deletes this view afterwards.
  if (host_ && host_->document_ == this) host_->document_ = nullptr;
}

// The two virtual setters stay silent while frameBatch_ is above zero, and the outermost setFrame
// reports the whole change once. The counter, unlike a flag, lets an override call setFrame again:
// the inner call neither overwrites frameBeforeBatch_ nor notifies.
void LogicalView::setFrame(const QRectF& frame) {
  if (frameBatch_++ == 0) frameBeforeBatch_ = frame_;
  setFrameOrigin(frame.topLeft());
  setFrameSize(frame.size());
  if (--frameBatch_ == 0 && frame_ != frameBeforeBatch_) frameChanged(frameBeforeBatch_);
}

void LogicalView::setFrameOrigin(const QPointF& origin) {
  if (frame_.topLeft() == origin) return;
  const QRectF old = frame_;
  frame_.moveTopLeft(origin);
  if (frameBatch_ == 0) frameChanged(old);
}

void LogicalView::setFrameSize(const QSizeF& size) {
  if (frame_.size() == size) return;
  const QRectF old = frame_;
  frame_.setSize(size);
  if (frameBatch_ == 0) frameChanged(old);
}

// Repaints and hosted widgets need a scroll view, but the signal and the notification at the end
// go out without one too. Callers pass the frame from before the change, since frame_ already
// holds the new one.
void LogicalView::frameChanged(const QRectF& old) {
  if (ScrollView* scrollView = enclosingScrollView()) {
    if (superview_) {
      if (old.topLeft() == frame_.topLeft() && old.width() == frame_.width()) {
        // Only the height changed: what lies over both frames stays, and a
        // long text growing below the viewport repaints nothing.
        const qreal top = frame_.top() + std::min(old.height(), frame_.height());
        // With the top at 20 and a height going from 100 to 160, the repainted strip runs from 120
        // to 180 in the superview's coordinates; shrinking back gives the same strip.
        const qreal bottom = frame_.top() + std::max(old.height(), frame_.height());
        superview_->setNeedsDisplay(QRectF(frame_.left(), top, frame_.width(), bottom - top));
      } else {
        // The old area must be repainted to uncover what lay beneath, the new one to show the
        // view.
        superview_->setNeedsDisplay(old);
        superview_->setNeedsDisplay(frame_);
      }
    } else if (!host_) {
      scrollView->viewport()->update();
    }
    subtreePlaceHostedWidgets();
    // The document redraws what its change of frame covers or uncovers.
    if (host_) scrollView->documentFrameChanged(old);
  }
  emit frameDidChange();
  NotificationCenter::defaultCenter().post(FrameDidChangeNotification.toString(), this);
}

void LogicalView::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  if (superview_) {
    superview_->setNeedsDisplay(frame_);
  } else if (ScrollView* scrollView = enclosingScrollView()) {
    scrollView->viewport()->update();
  }
  // Hiding applies to the whole subtree, so hosted widgets at any depth below must check their
  // visibility again.
  subtreePlaceHostedWidgets();
}

bool LogicalView::isHiddenOrHasHiddenAncestor() const {
  for (const LogicalView* view = this; view; view = view->superview_) {
    if (view->hidden_) return true;
  }
  return false;
}

void LogicalView::addSubview(LogicalView* view) {
  Q_ASSERT(view && view != this && !isDescendantOf(view));
  // Repeats the assertion for builds without it: adding a view to itself or to its own descendant
  // would make a cycle, and the walks up superview_ would not end.
  if (!view || view == this || isDescendantOf(view)) return;
  // Leaves the old place first, be it a superview or a scroll view's document. A view that is
  // already a subview here is taken out as well and appended again, which puts it on top.
  if (view->superview_ || view->host_) view->removeFromSuperview();
  view->superview_ = this;
  view->setParent(this);
  subviews_.push_back(view);
  view->subtreePlaceHostedWidgets();
  setNeedsDisplay(view->frame_);
}

void LogicalView::removeFromSuperview() {
  if (host_) {
    // The document view leaves its scroll view.
    ScrollView* scrollView = host_;
    host_ = nullptr;
    scrollView->document_ = nullptr;
    setParent(nullptr);
    scrollView->viewport()->update();
    // With host_ cleared, the subtree no longer finds a scroll view, so hosted views hide their
    // widgets and take them out of the viewport.
    subtreePlaceHostedWidgets();
    return;
  }
  if (!superview_) return;
  LogicalView* parent = superview_;
  parent->setNeedsDisplay(frame_);
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  superview_ = nullptr;
  setParent(nullptr);
  subtreePlaceHostedWidgets();
}

// A view counts as a descendant of itself, and a null argument gives false.
bool LogicalView::isDescendantOf(const LogicalView* view) const {
  for (const LogicalView* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

HostedView* LogicalView::addHostedWidget(QWidget* widget, const QRectF& frame) {
  auto* hosted = new HostedView(widget, frame);
  addSubview(hosted);
  return hosted;
}

LogicalView* LogicalView::root() const {
  const LogicalView* view = this;
  while (view->superview_) view = view->superview_;
  return const_cast<LogicalView*>(view);
}

ScrollView* LogicalView::enclosingScrollView() const { return root()->host_; }

QWidget* LogicalView::window() const {
  ScrollView* scrollView = enclosingScrollView();
  return scrollView && scrollView->isVisible() ? scrollView->window() : nullptr;
}

bool LogicalView::inLiveResize() const {
  ScrollView* scrollView = enclosingScrollView();
  return scrollView && scrollView->inLiveResize();
}

Appearance LogicalView::effectiveAppearance() const { return EffectiveAppearance::instance().of(window()); }

// Adds the frame origins from this view up to and including the root. Point (5, 5) in a view at
// (10, 20) inside a document view at (0, 8) becomes (15, 33).
QPointF LogicalView::mapToDocument(const QPointF& point) const {
  QPointF result = point;
  for (const LogicalView* view = this; view; view = view->superview_) result += view->frame_.topLeft();
  return result;
}

// Views are only translated against each other, so subtracting this view's origin in the document
// undoes mapToDocument.
QPointF LogicalView::mapFromDocument(const QPointF& point) const { return point - mapToDocument(QPointF(0, 0)); }

// With the clip origin at (0, 30), document point (15, 33) lies at (15, 3) in the viewport.
QPointF LogicalView::mapToViewport(const QPointF& point) const {
  const ScrollView* scrollView = enclosingScrollView();
  return mapToDocument(point) - (scrollView ? scrollView->clipOrigin() : QPointF());
}

QRectF LogicalView::mapToViewport(const QRectF& rect) const {
  return QRectF(mapToViewport(rect.topLeft()), rect.size());
}

QPointF LogicalView::mapFromViewport(const QPointF& point) const {
  const ScrollView* scrollView = enclosingScrollView();
  return mapFromDocument(point + (scrollView ? scrollView->clipOrigin() : QPointF()));
}

QPointF LogicalView::mapToWindow(const QPointF& point) const {
  const ScrollView* scrollView = enclosingScrollView();
  if (!scrollView) return mapToDocument(point);
  const QWidget* viewport = scrollView->viewport();
  return viewport->mapTo(viewport->window(), mapToViewport(point));
}

QPointF LogicalView::mapToScreen(const QPointF& point) const {
  const ScrollView* scrollView = enclosingScrollView();
  if (!scrollView) return mapToDocument(point);
  return scrollView->viewport()->mapToGlobal(mapToViewport(point));
}

// Views of one tree convert through document coordinates, which needs no scroll view. Views of
// different trees meet in window coordinates, and a null target stops there.
QPointF LogicalView::convertPoint(const QPointF& point, const LogicalView* to) const {
  if (to && to->root() == root()) return to->mapFromDocument(mapToDocument(point));
  const QPointF inWindow = mapToWindow(point);
  if (!to) return inWindow;
  const ScrollView* scrollView = to->enclosingScrollView();
  // A target outside any scroll view has its document coordinates stand for window coordinates,
  // matching what mapToWindow does for such a view.
  if (!scrollView) return to->mapFromDocument(inWindow);
  const QWidget* viewport = scrollView->viewport();
  return to->mapFromViewport(viewport->mapFrom(viewport->window(), inWindow));
}

QPointF LogicalView::convertPointFrom(const QPointF& point, const LogicalView* from) const {
  if (from) return from->convertPoint(point, this);
  const ScrollView* scrollView = enclosingScrollView();
  if (!scrollView) return mapFromDocument(point);
  const QWidget* viewport = scrollView->viewport();
  return mapFromViewport(viewport->mapFrom(viewport->window(), point));
}

QRectF LogicalView::convertRect(const QRectF& rect, const LogicalView* to) const {
  return QRectF(convertPoint(rect.topLeft(), to), rect.size());
}

QRectF LogicalView::convertRectFrom(const QRectF& rect, const LogicalView* from) const {
  return QRectF(convertPointFrom(rect.topLeft(), from), rect.size());
}

QRectF LogicalView::visibleRect() const {
  const ScrollView* scrollView = enclosingScrollView();
  if (!scrollView || isHiddenOrHasHiddenAncestor()) return {};
  const QRectF clip(mapFromDocument(scrollView->clipOrigin()), scrollView->clipBounds().size());
  const QRectF visible = bounds() & clip;
  return visible.isEmpty() ? QRectF() : visible;
}

void LogicalView::setNeedsDisplay() { setNeedsDisplay(bounds()); }

void LogicalView::setNeedsDisplay(const QRectF& rect) {
  ScrollView* scrollView = enclosingScrollView();
  if (!scrollView || rect.isEmpty()) return;
  QWidget* viewport = scrollView->viewport();
  // Cutting the area to the viewport before rounding keeps far-away document positions out of
  // integer coordinates. The aligned rectangle then covers partly touched pixels: 10.4 to 20.2
  // becomes 10 to 21.
  const QRectF area = mapToViewport(rect) & QRectF(viewport->rect());
  if (!area.isEmpty()) viewport->update(area.toAlignedRect());
}

void LogicalView::draw(QPainter&, const QRectF&) {}

// Walks the live list of subviews, so an override of placeHostedWidgets must not add or remove
// subviews of the views being walked.
void LogicalView::subtreePlaceHostedWidgets() {
  placeHostedWidgets();
  for (LogicalView* child : subviews_) child->subtreePlaceHostedWidgets();
}

void LogicalView::notifyAppearanceChange() {
  viewDidChangeEffectiveAppearance();
  // Iterates over a copy because the hook may add or remove subviews, which would invalidate
  // iterators into subviews_.
  const std::vector<LogicalView*> children = subviews_;
  for (LogicalView* child : children) child->notifyAppearanceChange();
}

}  // namespace nv::platform
