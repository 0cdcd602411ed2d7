// The view's index of tables shown in horizontally scrolling overlays.
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/TableAnchorIndex.h"
#include "Platform/text/TextStorage.h"

namespace nv {

TableAnchorIndex& NativeTextView::tableAnchors() {
  if (!tableAnchors_) {
    tableAnchors_ = new TableAnchorIndex(&textStorage());
    tableAnchors_->setParent(this);
  }
  return *tableAnchors_;
}

}  // namespace nv
