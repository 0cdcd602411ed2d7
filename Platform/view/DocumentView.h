// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The root of a scroll view's document: the container that holds the text
// view's logical frame, the header and the controls above the text. Its
// frame size is the size of the scrollable document; the scroll view lays
// out again whenever it changes.
//
// A text view that is the scroll view's viewport passes the drags and the
// pointer movements over the document outside its own frame to the handlers
// below, with locations in the document view's coordinates. By default they
// take nothing.
#include "Platform/view/DragInfo.h"
#include "Platform/view/LogicalView.h"

namespace nv::platform {

class DocumentView : public LogicalView {
  Q_OBJECT

 public:
  using LogicalView::LogicalView;

  virtual DragOperation draggingEntered(const DragInfo& drag) { return draggingUpdated(drag); }
  virtual DragOperation draggingUpdated(const DragInfo& /*drag*/) { return DragOperation::none; }
  virtual void draggingExited() {}
  virtual bool performDragOperation(const DragInfo& /*drag*/) { return false; }
  virtual void mouseMoved(QPointF /*location*/, Qt::KeyboardModifiers /*modifiers*/) {}
};

}  // namespace nv::platform
