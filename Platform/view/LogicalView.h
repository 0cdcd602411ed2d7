// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A view that is only geometry: a frame in its superview's coordinates
// (fractional points, y downwards), logical subviews, a hidden flag, an
// optional drawing routine and real widgets hosted at logical frames.
//
// A tree of logical views is the document of a ScrollView. No widget is
// ever as large as the document: the scroll view's viewport shows the part
// under its clip origin, draws the views there and moves hosted widgets
// (see HostedView) with every scroll and every frame change. Main thread only.
//
// Ownership: a view is owned by its QObject parent, kept equal to its place
// in a tree. addSubview makes the superview the parent, and a scroll view
// is the parent of its document view; removeFromSuperview leaves the view
// without a parent, owned by the caller. A view outside any tree may have
// any parent (a text view is its frame's). Destroying a view destroys its
// subviews, each once, and takes it out of its superview. A hosted view owns
// its widget, whichever widget shows it.
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QStringView>
#include <vector>

#include "Platform/graphics/Color.h"

class QPainter;
class QWidget;

namespace nv::platform {

class HostedView;
class ScrollView;

class LogicalView : public QObject {
  Q_OBJECT

 public:
  // Posted on the default centre with the view as object after its frame changed.
  static constexpr QStringView FrameDidChangeNotification = u"ViewFrameDidChange";

  explicit LogicalView(const QRectF& frame = {});
  ~LogicalView() override;

  QRectF frame() const { return frame_; }
  // (0, 0, frame width, frame height).
  QRectF bounds() const { return QRectF(QPointF(0, 0), frame_.size()); }
  // Both go through the two virtual setters below; one notification.
  void setFrame(const QRectF& frame);
  virtual void setFrameOrigin(const QPointF& origin);
  virtual void setFrameSize(const QSizeF& size);

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  bool isHiddenOrHasHiddenAncestor() const;

  LogicalView* superview() const { return superview_; }
  const std::vector<LogicalView*>& subviews() const { return subviews_; }
  // Becomes the view's parent; the view moves from any other superview. Later subviews lie above earlier ones.
  void addSubview(LogicalView* view);
  // The view is left without a parent: the caller owns it afterwards.
  void removeFromSuperview();
  bool isDescendantOf(const LogicalView* view) const;

  // Hosts `widget` at `frame` (in this view's coordinates) as a new subview,
  // which owns the widget from then on. Show or hide it through the hosted
  // view, not the widget.
  HostedView* addHostedWidget(QWidget* widget, const QRectF& frame);

  // The scroll view whose document holds this view, or none.
  ScrollView* enclosingScrollView() const;
  // The window showing this view; none while the scroll view is not visible.
  QWidget* window() const;
  bool inLiveResize() const;
  Appearance effectiveAppearance() const;

  // Between views of one document, or to and from window coordinates when
  // `other` is null (only when the view is in a scroll view).
  QPointF convertPoint(const QPointF& point, const LogicalView* to) const;
  QPointF convertPointFrom(const QPointF& point, const LogicalView* from) const;
  QRectF convertRect(const QRectF& rect, const LogicalView* to) const;
  QRectF convertRectFrom(const QRectF& rect, const LogicalView* from) const;
  // Document coordinates: those of the scroll view's clip, where the document view's frame lies.
  QPointF mapToDocument(const QPointF& point) const;
  QPointF mapFromDocument(const QPointF& point) const;
  // Viewport, window and screen coordinates; unchanged when not in a scroll view.
  QPointF mapToViewport(const QPointF& point) const;
  QRectF mapToViewport(const QRectF& rect) const;
  QPointF mapFromViewport(const QPointF& point) const;
  QPointF mapToWindow(const QPointF& point) const;
  QPointF mapToScreen(const QPointF& point) const;
  // The part of the bounds inside every superview and the clip; empty when
  // hidden or not in a scroll view.
  QRectF visibleRect() const;

  // Asks the viewport to repaint the area (own coordinates); all of the bounds without one.
  void setNeedsDisplay();
  void setNeedsDisplay(const QRectF& rect);

  // Paints the view in its own coordinates; subviews are drawn after it.
  virtual void draw(QPainter& painter, const QRectF& dirtyRect);
  // Called on every view of a document after the application's appearance changed.
  virtual void viewDidChangeEffectiveAppearance() {}

 signals:
  void frameDidChange();

 protected:
  // The tree around this view moved into or out of a scroll view, or its
  // geometry on screen changed: hosted views place their widgets.
  virtual void placeHostedWidgets() {}

 private:
  friend class ScrollView;
  LogicalView* root() const;
  void frameChanged(const QRectF& old);
  void subtreePlaceHostedWidgets();
  void notifyAppearanceChange();

  QRectF frame_;
  bool hidden_ = false;
  LogicalView* superview_ = nullptr;
  std::vector<LogicalView*> subviews_;
  ScrollView* host_ = nullptr;  // set on the document view only
  int frameBatch_ = 0;
  QRectF frameBeforeBatch_;
};

}  // namespace nv::platform
