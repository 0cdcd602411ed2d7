// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/NativeTextView.h"

#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/tables/TableStyling.h"
#include "MarkdownEngine/view/EditorDrops.h"
#include "MarkdownEngine/view/EditorHeadingFoldButton.h"
#include "MarkdownEngine/view/TableSelectionView.h"
#include "MarkdownEngine/view/ViewportLayout.h"

namespace nv {

NativeTextView::NativeTextView(QWidget* parent) : platform::TextView(parent) {
  MarkdownStyler::installTableStyling();
  setConfiguration(MarkdownEditorConfiguration::defaults());
  // Files and images dropped on the text.
  editordrops::ensureFileURLDragType(*this);
  editordrops::ensureImageDragTypes(*this);
}

// The layout manager outlives this part of the view: it must not ask a filter that is gone.
NativeTextView::~NativeTextView() { layoutManager().setElementFilter(nullptr); }

void NativeTextView::setConfiguration(const MarkdownEditorConfiguration& configuration) {
  configuration_ = configuration;
  overscrollPercent = configuration.overscroll.percent;
  maxOverscrollPoints = configuration.overscroll.maxPoints;
  minOverscrollPoints = configuration.overscroll.minPoints;
}

}  // namespace nv
