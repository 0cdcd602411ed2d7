// SPDX-License-Identifier: GPL-3.0-or-later
// The text view's side of viewport-only layout: the lazy viewport layout,
// its refresh, the release of far layout before a change and the
// hidden-fold lookup.
#include <QPointer>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/view/ScrollView.h"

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
  ViewportLayout& layout = viewportLayout();
  layout.maintain();
  // Layout turned estimates into measurements: the frame follows the new content height.
  if (platform::ScrollView* scrollView = enclosingScrollView()) applyOverscroll(scrollView);
  scheduleHeadingFoldButtonsUpdate();
  // Far layout is given back once, half a second after the last refresh.
  layout.pendingReleaseY = releaseY();
  platform::Scheduler::instance().performAfter(&layout, QStringLiteral("releasePending"), 0.5,
                                               platform::RunMode::common, [self = QPointer<ViewportLayout>(&layout)] {
                                                 if (self) self->releasePending();
                                               });
}

bool NativeTextView::shouldChangeText(platform::Range range, const std::optional<QString>& replacement) {
  if (viewportLayout_ && viewportLayout_->cachedElementsEnd - viewportLayout_->runEnd > 20000)
    viewportLayout_->releaseLayout(releaseY());
  return platform::TextView::shouldChangeText(range, replacement);
}

void NativeTextView::platformScrollRangeToVisible(platform::Range range) {
  // Revealed text is placed in estimated coordinates first, so that the scroll lands where it is shown.
  if (viewportLayout_ && !range.isNotFound()) {
    viewportLayout_->invalidateLayout(range.location);
    // Measured heights changed the content height the scroll is bounded by.
    applyOverscroll(enclosingScrollView());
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
