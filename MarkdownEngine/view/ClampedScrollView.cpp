// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/ClampedScrollView.h"

#include <cmath>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "Platform/textview/TextViewFrame.h"

namespace nv {

namespace {

// Holds the clip view's vertical position inside the content while layout, wheel input and live
// resizes move it. All corrections end in clampScrollOffset, which may first refresh the text
// view's overscroll and then moves the clip only if its y is out of range. A requested position is
// kept as pending state that each layout pass retries until it is reached, times out or is
// cancelled by the wheel. A live resize saves the position at its start and puts it back at its
// end, after a postponed table width change has been dealt with.
constexpr int restoreLayouts = 8;
constexpr std::chrono::milliseconds restoreTimeout{1000};

}  // namespace

ClampedScrollView::ClampedScrollView(QWidget* parent)
    : platform::ScrollView(parent), clock([] { return std::chrono::steady_clock::now(); }) {}

ClampedScrollView::~ClampedScrollView() = default;

void ClampedScrollView::scrollClipTo(qreal y) {
  scrollToPoint(QPointF(clipOrigin().x(), y));
  reflectScrolledClipView();
}

// Within one clip height of the content's end the overscroll is applied first, and the content
// height is read again because that call may change it. With content 1000, clip height 400 and no
// inset, y 700 becomes 600. Content of 300 gives a lower limit of -100, which is raised to minY,
// so short content rests at the top.
void ClampedScrollView::clampScrollOffset() {
  platform::LogicalView* document = documentView();
  if (fitsContent || !document) return;
  const qreal minY = -contentInsets().top;
  auto* container = qobject_cast<NativeTextViewContainer*>(document);
  qreal documentHeight = container ? container->contentHeight() : document->bounds().height();
  const QRectF clip = clipBounds();
  if (container && container->textView() && clip.bottom() > documentHeight - clip.height()) {
    container->textView()->applyOverscroll(this);
    documentHeight = container->contentHeight();
  }
  const qreal clamped = std::min(std::max(minY, documentHeight - clip.height()), std::max(minY, clip.y()));
  if (clamped != clip.y()) scrollClipTo(clamped);
}

// A second request replaces the first and starts with a full count and a new deadline.
void ClampedScrollView::scheduleScrollRestore(qreal y) {
  if (fitsContent) return;
  pendingRestoreY = y;
  pendingRestoreLayouts = restoreLayouts;
  pendingRestoreDeadline = clock() + restoreTimeout;
}

void ClampedScrollView::cancelScrollRestore() {
  pendingRestoreY.reset();
  pendingRestoreDeadline.reset();
}

// The container must match the clip's width exactly. The text view must match the container only
// when no reading width is configured, since a reading width lets the two differ.
bool ClampedScrollView::needsPostLiveResizeWidthUpdate() const {
  auto* container = qobject_cast<NativeTextViewContainer*>(documentView());
  NativeTextView* view = container ? container->textView() : nullptr;
  const qreal clipWidth = clipBounds().width();
  if (!view || !std::isfinite(clipWidth) || clipWidth < 0) return false;
  if (container->bounds().width() != clipWidth) return true;
  return !view->configuration().readingWidth && view->frame().width() != container->bounds().width();
}

QSizeF ClampedScrollView::intrinsicContentSize() const {
  if (auto* container = qobject_cast<NativeTextViewContainer*>(documentView()); fitsContent && container)
    return QSizeF(NoIntrinsicMetric, container->contentHeight());
  return platform::ScrollView::intrinsicContentSize();
}

void ClampedScrollView::layout() {
  platform::ScrollView::layout();
  if (!pendingRestoreY) return;
  // The deadline is tested before the height, so a view that stays without height still drops an
  // old request at its next layout after the deadline.
  if (pendingRestoreDeadline && clock() > *pendingRestoreDeadline) {
    cancelScrollRestore();
    return;
  }
  if (clipBounds().height() <= 0) return;
  // Only passes with a usable clip height count as attempts. For target 900 with content 1000 and
  // clip height 400, the clamp stops at 600 and the request stays pending with 7 passes left; once
  // the content has grown to 1300 or more, 900 is reached.
  --pendingRestoreLayouts;
  auto* container = qobject_cast<NativeTextViewContainer*>(documentView());
  if (container && container->textView()) container->textView()->applyOverscroll(this);
  const qreal target = *pendingRestoreY;
  scrollClipTo(target);
  clampScrollOffset();
  // Reached, or out of attempts; otherwise the next layout pass tries again.
  if (std::abs(clipOrigin().y() - target) < 1.0 || pendingRestoreLayouts <= 0) cancelScrollRestore();
}

bool ClampedScrollView::scrollWheel(QWheelEvent* event) {
  // The user's scrolling wins over a pending restore.
  cancelScrollRestore();
  // Fitting its content, the editor lets the area around it scroll.
  if (fitsContent) return false;
  const bool consumed = platform::ScrollView::scrollWheel(event);
  clampScrollOffset();
  return consumed;
}

void ClampedScrollView::viewWillStartLiveResize() {
  platform::ScrollView::viewWillStartLiveResize();
  isLiveResizeActive = true;
  isAwaitingPostLiveResizeWidthUpdate = false;
  if (!fitsContent) scrollYBeforeLiveResize = clipOrigin().y();
}

void ClampedScrollView::viewDidEndLiveResize() {
  platform::ScrollView::viewDidEndLiveResize();
  // Cleared before the table check below, which would otherwise find this scroll view still
  // resizing and leave the table update pending.
  isLiveResizeActive = false;
  auto* container = qobject_cast<NativeTextViewContainer*>(documentView());
  if (NativeTextView* view = container ? container->textView() : nullptr; view && view->pendingTableWidthChangeUpdate) {
    auto* clamped = qobject_cast<ClampedScrollView*>(view->enclosingScrollView());
    if (view->configuration().rendersTablesDuringLiveResize || !clamped || !clamped->isLiveResizeActive) {
      view->pendingTableWidthChangeUpdate = false;
      view->applyTableWidthChange();
    }
  }
  // Measured after the table update, so that any width it changes is taken into account.
  isAwaitingPostLiveResizeWidthUpdate = needsPostLiveResizeWidthUpdate();
  if (!fitsContent && scrollYBeforeLiveResize) {
    scrollClipTo(*scrollYBeforeLiveResize);
    clampScrollOffset();
  }
  scrollYBeforeLiveResize.reset();
}

}  // namespace nv
