#include "MarkdownEngine/view/NativeTextView.h"

#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/view/EditorHeadingFoldButton.h"
#include "MarkdownEngine/view/ViewportLayout.h"

namespace nv {

NativeTextView::NativeTextView(QWidget* parent) : platform::TextView(parent) {
  setConfiguration(MarkdownEditorConfiguration::defaults());
}

NativeTextView::~NativeTextView() = default;

void NativeTextView::setConfiguration(const MarkdownEditorConfiguration& configuration) {
  configuration_ = configuration;
  overscrollPercent = configuration.overscroll.percent;
  maxOverscrollPoints = configuration.overscroll.maxPoints;
  minOverscrollPoints = configuration.overscroll.minPoints;
}

}  // namespace nv
