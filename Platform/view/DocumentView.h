#pragma once
// The root of a scroll view's document: the container that holds the text
// view's logical frame, the header and the controls above the text. Its
// frame size is the size of the scrollable document; the scroll view lays
// out again whenever it changes.
#include "Platform/view/LogicalView.h"

namespace nv::platform {

class DocumentView : public LogicalView {
  Q_OBJECT

 public:
  using LogicalView::LogicalView;
};

}  // namespace nv::platform
