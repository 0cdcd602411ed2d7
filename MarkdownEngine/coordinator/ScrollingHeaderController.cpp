// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/ScrollingHeaderController.h"

#include <QEasingCurve>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/coordinator/ScrollingHeaderHostingView.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"

namespace nv {

namespace {

// Height changes this small are applied without animation.
constexpr qreal headerSnapDistance = 0.5;

// Ease in, ease out: the cubic Bézier through (0.42, 0) and (0.58, 1).
QEasingCurve headerEaseInEaseOut() {
  // The segment starts at (0, 0) on its own; the third point is its end and has to be (1, 1), so
  // that progress finishes exactly on the target height.
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

}  // namespace

ScrollingHeaderController::ScrollingHeaderController() = default;

// The observers capture `this`, and QObject's own destructor would drop them only after the
// members they use are gone, so they are cut here first.
ScrollingHeaderController::~ScrollingHeaderController() {
  stopHeightAnimation();
  disconnect(clipFrameObserver);
  disconnect(hostFrameObserver);
  disconnect(containerFrameObserver_);
  disconnect(fittingSizeObserver_);
}

// Builds the header inside its hosting view and the clip, wires the observers, then lays out once
// and pushes the resulting height. The container is held weakly in each observer, as it may be
// destroyed before the controller.
void ScrollingHeaderController::install(QWidget* header, bool expanded, NativeTextViewContainer& container,
                                        qreal collapsedHeight) {
  const qreal width = container.bounds().width();
  auto* clip = new QWidget;
  auto* hosting = new ScrollingHeaderHostingView(header);
  hosting->setParent(clip);
  hosting->show();
  hostingView = hosting;
  clipView = container.addHostedWidget(clip, QRectF(0, 0, width, 0));

  // Exactly one rule starts active. The constant is filled in even when expanded, but has no
  // effect until its rule is switched on.
  equalityConstraint = HeightConstraint{expanded, 0};
  constantConstraint = HeightConstraint{!expanded, std::max<qreal>(0, collapsedHeight)};
  lastExpanded = expanded;

  QPointer<NativeTextViewContainer> weakContainer(&container);
  clipFrameObserver = connect(clipView, &platform::LogicalView::frameDidChange, this, [this, weakContainer] {
    if (weakContainer) clipFrameDidChange(*weakContainer);
  });
  containerFrameObserver_ = connect(&container, &platform::LogicalView::frameDidChange, this, [this, weakContainer] {
    if (weakContainer) layoutHeader(*weakContainer);
  });
  fittingSizeObserver_ =
      connect(hosting, &ScrollingHeaderHostingView::fittingSizeDidChange, this, [this, weakContainer] {
        if (weakContainer) layoutHeader(*weakContainer);
      });

  layoutHeader(container);
  // An expanded header that already has a height, say 180, is pinned to the constant 180, which
  // can be animated. With a height of 0 the equality rule stays on, so the clip follows the
  // hosting view once the header gets a size.
  const qreal laidOut = clipView->frame().height();
  if (expanded && laidOut > 0) {
    constantConstraint->constant = laidOut;
    equalityConstraint->isActive = false;
    constantConstraint->isActive = true;
  }
  hostFrameObserver = connect(hosting, &ScrollingHeaderHostingView::frameDidChange, this, [this, weakContainer] {
    if (weakContainer) hostFrameDidChange(*weakContainer);
  });
  pushHeaderHeight(headerHeight(), container);
}

void ScrollingHeaderController::snapToFittingHeight(NativeTextViewContainer& container) {
  if (!isSnapWindowOpen() || lastExpanded != true || !hostingView || !constantConstraint ||
      !constantConstraint->isActive)
    return;
  // Widgets have whole-number widths, so the container's width is rounded, the same way as in
  // layoutHeader.
  const qreal natural = hostingView->fittingHeight(int(std::lround(container.bounds().width())));
  if (natural <= 0) return;
  // An animation under way is cancelled first; its next value would otherwise overwrite the
  // constant set here.
  if (std::abs(natural - constantConstraint->constant) > headerSnapDistance) {
    cancelAnimation();
    constantConstraint->constant = natural;
  }
  // Checked apart from the constant, since the clip may still have an older height even when the
  // constant already matches.
  if (clipView && std::abs(clipView->frame().height() - constantConstraint->constant) > headerSnapDistance)
    layoutHeader(container);
}

// A change of state starts a new animation from the height now on screen; a repeated call while
// expanded does nothing, as growth of the header is followed in hostFrameDidChange.
void ScrollingHeaderController::setExpanded(bool expanded, NativeTextViewContainer& container, qreal collapsedHeight) {
  if (!equalityConstraint || !constantConstraint || !clipView || !hostingView) return;
  const qreal collapsed = std::max<qreal>(0, collapsedHeight);
  if (lastExpanded != expanded) {
    lastExpanded = expanded;
    const qreal current = clipView->frame().height();
    equalityConstraint->isActive = false;
    constantConstraint->isActive = true;
    // The constant becomes the animation's start value, so it first takes the clip's current
    // height. Reversed at 120 on the way from 40 to 200, the header moves back from 120 without a
    // jump.
    setConstant(current, container);
    if (expanded) {
      // With a natural height of 30 and a collapsed height of 40 the target is 40, so expanding
      // never ends below the collapsed height.
      const qreal natural = hostingView->fittingHeight(int(std::lround(container.bounds().width())));
      animateHeight(std::max(collapsed, natural), container);
    } else {
      animateHeight(collapsed, container);
    }
    return;
  }
  if (expanded || !constantConstraint->isActive) return;
  // Still collapsed: follow a changed collapsed height.
  if (animationToken == settledToken) {
    if (std::abs(constantConstraint->constant - collapsed) > headerSnapDistance) setConstant(collapsed, container);
  } else if (animationTargetHeight && std::abs(*animationTargetHeight - collapsed) > headerSnapDistance) {
    // Restarted only when the target itself moved by more than the snap distance; repeated calls
    // with the same collapsed height leave the running animation alone.
    animateHeight(collapsed, container);
  }
}

// Observers and rules go before the views, so that nothing reacts to the frames changing during
// removal. A later setExpanded returns early until install is called again.
void ScrollingHeaderController::uninstall(NativeTextViewContainer& container) {
  cancelAnimation();
  disconnect(clipFrameObserver);
  disconnect(hostFrameObserver);
  disconnect(containerFrameObserver_);
  disconnect(fittingSizeObserver_);
  clipFrameObserver = {};
  hostFrameObserver = {};
  lastExpanded.reset();
  equalityConstraint.reset();
  constantConstraint.reset();
  // Released while the hosting view still exists: it is a child of the clip's widget, and Qt
  // deletes children together with their parent.
  if (hostingView) hostingView->releaseRootView();
  hostingView = nullptr;
  if (platform::HostedView* clip = clipView.data()) {
    // Cleared before the removal, so code run by it finds no clip to lay out.
    clipView = nullptr;
    clip->removeFromSuperview();
    delete clip;
  }
  pushHeaderHeight(0, container);
}

void ScrollingHeaderController::setRootView(QWidget* header) {
  if (hostingView) hostingView->setRootView(header);
}

QWidget* ScrollingHeaderController::rootView() const { return hostingView ? hostingView->rootView() : nullptr; }

// Each call takes a new token, which makes the completion of any earlier call stale. From tokens 3
// and 3 it goes to 4 with 3 settled, and finishHeightAnimation(4) settles 4.
void ScrollingHeaderController::animateHeight(qreal target, NativeTextViewContainer& container) {
  if (!constantConstraint) return;
  stopHeightAnimation();
  const int token = ++animationToken;
  animationTargetHeight = target;
  const qreal distance = std::abs(target - constantConstraint->constant);
  QPointer<NativeTextViewContainer> weakContainer(&container);
  if (distance <= headerSnapDistance) {
    setConstant(target, container);
    // Completions arrive on a later turn, like those of a finished animation.
    QTimer::singleShot(0, this, [this, token, weakContainer] { finishHeightAnimation(token, weakContainer.data()); });
    return;
  }
  auto* animation = new QVariantAnimation(this);
  animation->setDuration(int(std::lround(animationDuration * 1000)));
  animation->setEasingCurve(headerEaseInEaseOut());
  animation->setStartValue(constantConstraint->constant);
  animation->setEndValue(target);
  connect(animation, &QVariantAnimation::valueChanged, this, [this, weakContainer](const QVariant& value) {
    if (weakContainer && constantConstraint) setConstant(value.toReal(), *weakContainer);
  });
  connect(animation, &QVariantAnimation::finished, this, [this, animation, token, weakContainer] {
    if (animation_ == animation) animation_ = nullptr;
    finishHeightAnimation(token, weakContainer.data());
  });
  // Stored before the start, so that stopHeightAnimation can find it and the finished handler can
  // tell it from a later animation.
  animation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ScrollingHeaderController::finishHeightAnimation(int token, NativeTextViewContainer* container) {
  if (token != animationToken) return;
  // Settled even when the container is gone; only the scroll offset, which may lie out of range
  // after the height changed, needs the container.
  settledToken = token;
  animationTargetHeight.reset();
  if (!container) return;
  if (auto* scroll = qobject_cast<ClampedScrollView*>(container->enclosingScrollView())) scroll->clampScrollOffset();
}

// The step that carries a layout to the text: setConstant lays out the clip, its frame change
// arrives here, and the new height is pushed to the container, once for each animated value that
// moves it by more than 0.1.
void ScrollingHeaderController::clipFrameDidChange(NativeTextViewContainer& container) {
  const qreal height = headerHeight();
  if (std::abs(height - container.headerHeight) > 0.1) pushHeaderHeight(height, container);
}

// Follows the header's natural height while expanded under the constant rule. Collapsed, the
// hosting view may change size behind the clip without effect.
void ScrollingHeaderController::hostFrameDidChange(NativeTextViewContainer& container) {
  if (lastExpanded != true || !constantConstraint || !constantConstraint->isActive || !hostingView) return;
  const qreal natural = hostingView->height();
  // During an animation the comparison is with its target, not the height reached so far. Moving
  // from 40 to 200 and now at 120, a natural height of 200 changes nothing, while 240 starts a new
  // animation.
  const qreal current =
      animationToken != settledToken && animationTargetHeight ? *animationTargetHeight : constantConstraint->constant;
  if (natural <= 0 || std::abs(natural - current) <= headerSnapDistance) return;
  if (container.inLiveResize() || !container.window() || isSnapWindowOpen()) {
    stopHeightAnimation();
    // Both tokens move to a new equal value, so a completion still waiting is stale and no
    // animation counts as in flight.
    animationToken += 2;
    settledToken = animationToken;
    animationTargetHeight.reset();
    setConstant(natural, container);
    return;
  }
  animateHeight(natural, container);
}

qreal ScrollingHeaderController::headerHeight() const {
  if (constantConstraint && constantConstraint->isActive) return constantConstraint->constant;
  if (clipView) return clipView->frame().height();
  return 0;
}

QVariantAnimation* ScrollingHeaderController::heightAnimation() const { return animation_.data(); }

void ScrollingHeaderController::layoutHeader(NativeTextViewContainer& container) {
  if (!clipView || !hostingView) return;
  const qreal width = container.bounds().width();
  const int widgetWidth = int(std::lround(width));
  // The hosting view keeps its natural height; the clip cuts it off.
  hostingView->setFrame(QRect(0, 0, widgetWidth, hostingView->fittingHeight(widgetWidth)));
  // Setting the hosting view's frame can run observers that come back into this controller, so the
  // views are checked again and the rules are read only afterwards.
  if (!clipView || !hostingView) return;
  qreal height = clipView->frame().height();
  if (constantConstraint && constantConstraint->isActive)
    height = constantConstraint->constant;
  else if (equalityConstraint && equalityConstraint->isActive)
    height = hostingView->height();
  clipView->setFrame(QRectF(0, 0, width, height));
}

// The height is stored before the text view is resized and the container restacked, so both work
// with the new value. Differences up to 0.01 are stored without a new layout.
void ScrollingHeaderController::pushHeaderHeight(qreal height, NativeTextViewContainer& container) {
  const qreal previous = container.headerHeight;
  container.headerHeight = height;
  if (std::abs(height - previous) <= 0.01) return;
  if (NativeTextView* view = container.textView()) {
    if (platform::ScrollView* scroll = container.enclosingScrollView()) view->updateBottomOverscroll(scroll);
    view->applyManagedFrameSize(view->frameView()->frame().width());
  }
  container.restack();
}

// Needs constantConstraint to be set; callers check it or run only after install.
void ScrollingHeaderController::setConstant(qreal height, NativeTextViewContainer& container) {
  constantConstraint->constant = height;
  layoutHeader(container);
}

void ScrollingHeaderController::stopHeightAnimation() {
  QVariantAnimation* animation = animation_.data();
  animation_ = nullptr;
  if (!animation) return;
  // Disconnected before stop(), so that neither a last value nor a finished signal reaches the
  // controller. The animation deletes itself once stopped.
  animation->disconnect(this);
  animation->stop();
}

void ScrollingHeaderController::cancelAnimation() {
  stopHeightAnimation();
  // The fresh number also outdates the zero-delay completion of animateHeight, which stopping the
  // animation does not remove: with token 4 in flight both become 5, and the late call with 4
  // returns at once.
  settledToken = ++animationToken;
  animationTargetHeight.reset();
}

bool ScrollingHeaderController::isSnapWindowOpen() const {
  // Without a deadline the window is closed. A passed deadline needs no clearing, as it is
  // compared with the clock at each call.
  return snapHeightChangesUntil && *snapHeightChangesUntil > std::chrono::steady_clock::now();
}

}  // namespace nv
