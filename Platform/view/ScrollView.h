// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scroll area over a document of logical views, with the clip origin kept
// in fractional points.
//
// - The clip origin is the document point at the viewport's top-left. It is
//   a qreal: documents far taller than any widget scroll exactly, and
//   scrollToPoint does not clamp (constrainBoundsRect does, for callers that
//   want it). Content insets extend the scrollable range: a top inset of 20
//   allows y = -20.
// - The scroll bars show the origin rounded, over a range widened to include
//   an origin outside the document; a user's scroll bar drag, key or wheel
//   moves the origin.
// - Live scroll (a scroll bar drag, a wheel gesture with phases, or a burst
//   of phase-less wheel events ending 150 ms after the last) is bracketed by
//   willStartLiveScroll and didEndLiveScroll, once each. Live resize (a burst
//   of size changes of the scroll view, ending 200 ms after the last) is
//   bracketed by viewWillStartLiveResize and viewDidEndLiveResize.
// - layout() runs on the turn after the scroll view or its clip was resized
//   and after the document view's frame changed.
// - Wheel events the view does not consume (nothing to scroll on their axis,
//   or scrollWheel answers false) go to the nearest enclosing scroll area.
// - Clip frame and bounds changes are signalled and posted on the default
//   notification centre with the scroll view as object, as are the live
//   scroll signals.
//
// Main thread only.
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPointer>
#include <QSizeF>
#include <QStringView>
#include <QTimer>

#include "Platform/view/EdgeInsets.h"

class QScrollBar;

namespace nv::platform {

class LogicalView;

class ScrollView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr QStringView WillStartLiveScrollNotification = u"ScrollViewWillStartLiveScroll";
  static constexpr QStringView DidLiveScrollNotification = u"ScrollViewDidLiveScroll";
  static constexpr QStringView DidEndLiveScrollNotification = u"ScrollViewDidEndLiveScroll";
  static constexpr QStringView ClipFrameDidChangeNotification = u"ClipViewFrameDidChange";
  static constexpr QStringView ClipBoundsDidChangeNotification = u"ClipViewBoundsDidChange";
  static constexpr int WheelLiveScrollEndMs = 150;
  static constexpr int LiveResizeEndMs = 200;
  // A dimension of intrinsicContentSize that the content does not decide.
  static constexpr qreal NoIntrinsicMetric = -1;
  // Points scrolled per wheel line (mouse wheels without pixel deltas).
  static constexpr qreal WheelLineStep = 20;

  explicit ScrollView(QWidget* parent = nullptr);
  ~ScrollView() override;

  LogicalView* documentView() const { return document_; }
  // Becomes the parent of `view` and deletes the previous document view.
  void setDocumentView(LogicalView* view);

  // The clip: its origin in document coordinates and the viewport's size.
  QPointF clipOrigin() const { return origin_; }
  QRectF clipBounds() const;
  void scrollToPoint(const QPointF& origin);
  // Brings the scroll bars in line with the clip origin and the document.
  void reflectScrolledClipView();
  // `proposed` moved so that its origin lies inside the scrollable range.
  QRectF constrainBoundsRect(const QRectF& proposed) const;
  // Scrolls as little as needed to show `rect` (document coordinates); true when it scrolled.
  bool scrollRectToVisible(const QRectF& rect);

  EdgeInsets contentInsets() const { return insets_; }
  void setContentInsets(const EdgeInsets& insets);
  // The height of floating chrome over the bottom of the clip (a bar the
  // host lays over the content). Reveals keep what they show above it; it
  // neither moves the clip nor changes the scrollable range.
  qreal coveredBottom() const { return coveredBottom_; }
  void setCoveredBottom(qreal height);

  // Whether the viewport fills its background (the palette's base colour) before drawing.
  bool drawsBackground() const;
  void setDrawsBackground(bool draws);

  // Each setter acts only when the value changes.
  bool hasVerticalScroller() const { return hasVertical_; }
  void setHasVerticalScroller(bool has);
  bool hasHorizontalScroller() const { return hasHorizontal_; }
  void setHasHorizontalScroller(bool has);
  bool autohidesScrollers() const { return autohides_; }
  void setAutohidesScrollers(bool autohides);
  // Replace the scroll bars (for example with a ThinScrollBar), keeping live scroll tracking.
  void setVerticalScroller(QScrollBar* scrollBar);
  void setHorizontalScroller(QScrollBar* scrollBar);
  // Replaces the viewport widget, keeping the hosted widgets. A custom
  // viewport handles its own events, except wheel events (routed here) and
  // resizes. One that accepts focus becomes this view's focus proxy, so that
  // clicks on the scroll bars and window activation focus it.
  void setViewportWidget(QWidget* widget);

  // The layout pass; the base places nothing. Subclasses restore scroll positions here.
  virtual void layout() {}
  void setNeedsLayout();
  // Runs a pending layout pass now.
  void layoutIfNeeded();

  // Scrolls by the wheel event's delta, within constrainBoundsRect; answers
  // whether this view consumed it.
  virtual bool scrollWheel(QWheelEvent* event);

  // NoIntrinsicMetric in a dimension the content does not decide (the default for both).
  virtual QSizeF intrinsicContentSize() const;
  void invalidateIntrinsicContentSize();
  QSize sizeHint() const override;

  // The nearest scroll area around this one.
  QAbstractScrollArea* enclosingOuterScrollArea() const;
  // Scrolls the enclosing scroll areas (not this one) to show `rect`, given
  // in this view's document coordinates; true when one of them scrolled.
  bool scrollRectToVisibleInOuter(const QRectF& rect);

  bool isLiveScrolling() const { return liveScrolling_; }
  bool inLiveResize() const { return liveResize_; }
  virtual void viewWillStartLiveResize() {}
  virtual void viewDidEndLiveResize() {}

  // Paints the visible logical views; `dirty` in viewport coordinates.
  void drawDocument(QPainter& painter, const QRectF& dirty);

 signals:
  void willStartLiveScroll();
  void didLiveScroll();
  void didEndLiveScroll();
  void clipFrameDidChange();
  void clipBoundsDidChange();

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class LogicalView;
  void setOrigin(const QPointF& origin, bool fromScroller);
  // The document's frame was `old`.
  void documentFrameChanged(const QRectF& old);
  void placeHostedWidgets();
  void applyScrollerPolicy();
  void connectScroller(QScrollBar* scrollBar);
  bool sliderDown() const;
  void updateLiveScroll();
  void forwardWheel(QWheelEvent* event);
  void post(QStringView name);
  bool canScroll(Qt::Orientation orientation) const;
  QRectF documentFrame() const;

  LogicalView* document_ = nullptr;
  QPointF origin_;
  EdgeInsets insets_;
  qreal coveredBottom_ = 0;
  bool hasVertical_ = false;
  bool hasHorizontal_ = false;
  bool autohides_ = false;
  bool reflecting_ = false;
  bool needsLayout_ = false;
  bool customViewport_ = false;
  QSize lastViewportSize_;
  QSize lastSize_;

  bool liveScrolling_ = false;
  bool wheelPhaseActive_ = false;
  QTimer wheelEndTimer_;
  bool liveResize_ = false;
  QTimer liveResizeEndTimer_;
};

}  // namespace nv::platform
