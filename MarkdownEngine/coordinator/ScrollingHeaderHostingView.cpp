// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/ScrollingHeaderHostingView.h"

#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace nv {

// The layout has no margins or spacing, so the root view covers this widget's whole rectangle, and
// setRootView then puts the first root in by the same path as a later swap.
ScrollingHeaderHostingView::ScrollingHeaderHostingView(QWidget* rootView) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setRootView(rootView);
}

void ScrollingHeaderHostingView::setRootView(QWidget* view) {
  if (view == rootView_) return;
  releaseRootView();
  rootView_ = view;
  if (!view) return;
  layout()->addWidget(view);
  view->show();
}

// rootView_ is a QPointer, so a header that its host has already deleted reads as null here and
// nothing is touched. The field is cleared before the widget is detached.
void ScrollingHeaderHostingView::releaseRootView() {
  QWidget* old = rootView_.data();
  rootView_ = nullptr;
  if (!old) return;
  layout()->removeWidget(old);
  old->hide();
  old->setParent(nullptr);
}

int ScrollingHeaderHostingView::fittingHeight(int width) const {
  const QWidget* view = rootView_.data();
  if (!view) return 0;
  const int height = view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
  return std::max(0, height);
}

void ScrollingHeaderHostingView::setFrame(const QRect& frame) {
  if (geometry() == frame) return;
  setGeometry(frame);
  emit frameDidChange();
}

bool ScrollingHeaderHostingView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Qt sends LayoutRequest when the layout needs to be redone, for example after the header calls
  // updateGeometry(). The signal goes out only after the base class has dealt with the event.
  if (event->type() == QEvent::LayoutRequest) emit fittingSizeDidChange();
  return handled;
}

}  // namespace nv
