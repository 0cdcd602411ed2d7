// The text view's side of viewport-only layout: the lazy viewport layout,
// its refresh, the managed frame height and the hidden-fold lookup.
#include <QFontMetricsF>
#include <cmath>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/textview/TextViewFrame.h"

namespace nv {

ViewportLayout& NativeTextView::viewportLayout() {
  if (!viewportLayout_) {
    viewportLayout_ = std::make_unique<ViewportLayout>(this);
    // The viewport layout sizes the frame and keeps the visible text in place itself.
    setVerticallyResizable(false);
    setAnchorsVisibleText(false);
  }
  return *viewportLayout_;
}

void NativeTextView::refreshViewportLayout() {
  viewportLayout().maintain();
  applyManagedFrameSize(frame().width());
}

void NativeTextView::applyManagedFrameSize(qreal width) {
  ViewportLayout& layout = viewportLayout();
  const QFontMetricsF metrics(baseFont);
  const qreal lineHeight = metrics.ascent() + metrics.descent() + metrics.leading();
  const qreal insets = 2 * textContainerInset().height();
  const qreal minimum = std::ceil(insets + std::max<qreal>(lineHeight, 0));
  baseContentHeight = std::max(minimum, std::ceil(insets + layout.estimatedHeight().first));
  const qreal height =
      std::max<qreal>(1, std::max<qreal>(0, std::ceil(baseContentHeight + activeBottomOverscroll)) - layout.slide);
  const qreal newWidth = std::max<qreal>(width, 0);
  const QRectF current = frame();
  if (std::abs(newWidth - current.width()) <= 0.5 && std::abs(height - current.height()) <= 0.5) return;
  frameView()->setFrameSize(QSizeF(newWidth, height));
  if (NativeTextViewContainer* container = NativeTextViewContainer::of(*this); container && !container->isRestacking)
    container->restack();
}

void NativeTextView::scrollRangeToVisible(platform::Range range) {
  // Revealed text is placed in estimated coordinates first, so that the scroll lands where it is shown.
  if (viewportLayout_ && !range.isNotFound()) {
    viewportLayout_->invalidateLayout(range.location);
    // Measured heights changed the content height the scroll is bounded by.
    applyManagedFrameSize(frame().width());
  }
  platform::TextView::scrollRangeToVisible(range);
}

std::optional<HeadingFold> NativeTextView::hiddenFold(qsizetype offset) const {
  const HeadingFoldList& folds = headingFolds.visibleBoundaries;
  if (auto fold = HeadingFolds::foldContaining(offset, folds)) return fold;
  if (offset == textStorage().length() && !folds.empty() && folds.back().body.end() == offset) return folds.back();
  return std::nullopt;
}

}  // namespace nv
