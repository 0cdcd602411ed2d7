// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/view/HostedView.h"

#include <cmath>

#include "Platform/view/ScrollView.h"

namespace nv::platform {

namespace {

// Widget coordinates are ints; keep far-away positions well inside them.
int widgetCoordinate(qreal value) { return int(std::lround(std::clamp(value, -1.0e9, 1.0e9))); }

}  // namespace

HostedView::HostedView(QWidget* widget, const QRectF& frame) : LogicalView(frame), widget_(widget) {
  // The widget stays hidden until placeHostedWidgets gives it a viewport; shown without a parent,
  // it would be a window of its own.
  if (widget_) widget_->hide();
}

// The QPointer turns null when Qt has already destroyed the widget, for example along with its
// parent, so it is not deleted twice.
HostedView::~HostedView() { delete widget_.data(); }

void HostedView::setClickThrough(bool clickThrough) {
  if (widget_) widget_->setAttribute(Qt::WA_TransparentForMouseEvents, clickThrough);
}

bool HostedView::isClickThrough() const { return widget_ && widget_->testAttribute(Qt::WA_TransparentForMouseEvents); }

void HostedView::placeHostedWidgets() {
  if (!widget_) return;
  ScrollView* scrollView = enclosingScrollView();
  if (!scrollView) {
    widget_->hide();
    // Without a parent, the widget outlives the viewport it was in.
    if (widget_->parentWidget()) widget_->setParent(nullptr);
    return;
  }
  QWidget* viewport = scrollView->viewport();
  // setParent hides the widget, so the visibility check has to come after it.
  if (widget_->parentWidget() != viewport) widget_->setParent(viewport);
  const QRectF area = mapToViewport(bounds());
  const QRect geometry(widgetCoordinate(area.x()), widgetCoordinate(area.y()), widgetCoordinate(area.width()),
                       widgetCoordinate(area.height()));
  if (widget_->geometry() != geometry) widget_->setGeometry(geometry);
  const bool visible = !isHiddenOrHasHiddenAncestor();
  // isVisibleTo leaves out whether the viewport itself is shown.
  if (widget_->isVisibleTo(viewport) != visible) widget_->setVisible(visible);
}

}  // namespace nv::platform
