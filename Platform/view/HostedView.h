// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A logical view that shows a real widget at its frame: the widget is a
// child of the enclosing scroll view's viewport, placed at the frame's
// viewport rectangle (rounded) after every scroll and every frame change of
// the view or its superviews, and shown exactly while the view and its
// superviews are not hidden and the view is in a scroll view. The hosted
// view owns the widget.
#include <QPointer>
#include <QWidget>

#include "Platform/view/LogicalView.h"

namespace nv::platform {

class HostedView : public LogicalView {
  Q_OBJECT

 public:
  HostedView(QWidget* widget, const QRectF& frame);
  ~HostedView() override;

  QWidget* widget() const { return widget_.data(); }
  // Clicks pass through the widget to what lies below it.
  void setClickThrough(bool clickThrough);
  bool isClickThrough() const;

 protected:
  void placeHostedWidgets() override;

 private:
  QPointer<QWidget> widget_;
};

}  // namespace nv::platform
