// SPDX-License-Identifier: GPL-3.0-or-later
// Folded heading sections in the text view: installing a fold set while the
// visible text stays where it was, hiding folded paragraphs from layout,
// keeping carets out of hidden text and opening a fold a delete key reaches.
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"
#include "Platform/view/ScrollView.h"

namespace nv {

using platform::Range;

// The order matters: the anchor is taken under the old folds, then the new set goes in, then the
// layout is rebuilt around the anchor, and only then is the selection read. An equal fold set
// returns at once, without a relayout or a call to the coordinator.
void NativeTextView::applyHeadingFolds(const HeadingFoldList& folds) {
  if (folds == headingFolds.sections) return;
  ViewportLayout& layout = viewportLayout();
  platform::ScrollView* scrollView = enclosingScrollView();
  const std::optional<qsizetype> anchor =
      layout.paragraphStartAtVisibleOffset(scrollView ? scrollView->contentInsets().top : 0);
  headingFolds.setSections(folds);
  layoutManager().setElementFilter(headingFolds.sections.empty() ? nullptr : this);
  layout.relayoutAfterFoldChange(anchor);
  const Range selection = selectedRange();
  // Only a bare caret is moved out to its heading; a selection with length stays as it is, even
  // across hidden text.
  if (selection.isEmpty()) {
    if (const auto fold = hiddenFold(selection.location)) setSelectedRange(Range(fold->heading, 0));
  }
  if (auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate())) coordinator->headingFoldsDidChange();
}

// Only the element's start decides, so a paragraph that begins outside the folds is laid out
// whole. An element without a range is let through.
bool NativeTextView::shouldEnumerate(const platform::TextElement& element) {
  if (headingFolds.sections.empty() || element.elementRange.isNotFound()) return true;
  return !HeadingFolds::foldContaining(element.elementRange.location, headingFolds.visibleBoundaries);
}

// Direction comes from comparing the proposed caret with the present one. With a hidden body of 18
// to 40 in a longer text, going from 17 to 20 lands on 40, while going from 40 to 39 lands at the
// end of the heading's text.
QList<Range> NativeTextView::adjustSelectionForFolds(const QList<Range>& ranges) const {
  if (headingFolds.sections.empty()) return ranges;
  QList<Range> adjusted = ranges;
  const QString& text = textStorage().string();
  const qsizetype current = selectedRange().location;
  for (Range& range : adjusted) {
    if (!range.isEmpty()) continue;
    const auto fold = hiddenFold(range.location);
    if (!fold) continue;
    // A body that runs to the end of the text has no visible place after it, so the caret goes to
    // the heading from either side.
    if (current >= range.location || fold->body.end() >= text.size()) {
      range.location = platform::textutil::paragraphStartEndContentsEnd(text, Range(fold->heading, 0)).contentsEnd;
    } else {
      range.location = fold->body.end();
    }
  }
  return adjusted;
}

// True means a fold was opened and nothing deleted: the callers then skip the base deletion, and
// it takes another key press to remove text.
bool NativeTextView::unfoldForDeletion(bool backward) {
  if (headingFolds.sections.empty() || hasMarkedText()) return false;
  const QString& text = textStorage().string();
  const Range selection = selectedRange();
  if (!selection.isEmpty() || selection.location > text.size()) return false;
  qsizetype reached = 0;
  if (backward) {
    reached = selection.location - 1;
  } else {
    // Forward deletion reaches the next paragraph only from the end of this one's contents. In "#
    // A\nbody" a caret at 3 reaches 4; a caret at 2 leaves the folds alone.
    const auto line = platform::textutil::paragraphStartEndContentsEnd(text, Range(selection.location, 0));
    if (selection.location != line.contentsEnd) return false;
    reached = line.end;
  }
  if (!HeadingFolds::foldContaining(reached, headingFolds.visibleBoundaries)) return false;
  HeadingFoldList kept;
  // Each fold whose body holds the reached place is dropped, nested ones included, since one left
  // closed would keep it hidden.
  for (const HeadingFold& fold : headingFolds.sections) {
    if (!fold.body.contains(reached)) kept.push_back(fold);
  }
  applyHeadingFolds(kept);
  return true;
}

void NativeTextView::deleteBackward() {
  if (!unfoldForDeletion(true)) platform::TextView::deleteBackward();
}

void NativeTextView::deleteWordBackward() {
  if (!unfoldForDeletion(true)) platform::TextView::deleteWordBackward();
}

void NativeTextView::deleteForward() {
  if (!unfoldForDeletion(false)) platform::TextView::deleteForward();
}

void NativeTextView::deleteWordForward() {
  if (!unfoldForDeletion(false)) platform::TextView::deleteWordForward();
}

void ViewportLayout::relayoutAfterFoldChange(std::optional<qsizetype> anchor) {
  NativeTextView* view = textView;
  if (!view) return;
  view->layoutManager().invalidateLayout(view->layoutManager().documentRange());
  rebuildHeightIndex();
  if (platform::ScrollView* scrollView = view->enclosingScrollView()) {
    reapplyFrame();
    if (anchor) {
      qsizetype target = *anchor;
      // The anchor may itself have just been folded away; its heading then takes its place at the
      // top.
      if (const auto fold = view->hiddenFold(target)) target = fold->heading;
      if (const auto top = estimatedTop(target)) {
        if (const auto y = clipY(*top)) {
          scrollClipTo(*y - scrollView->contentInsets().top);
          scrollView->reflectScrolledClipView();
        }
      }
    }
    if (auto* clamped = qobject_cast<ClampedScrollView*>(scrollView)) clamped->clampScrollOffset();
  }
  // This follows the scrolling, so that the viewport refreshed is the one finally shown.
  view->refreshViewportLayout();
  view->pendingWideTableOverlayUpdate = false;
  view->synchronizeWideTableOverlays();
}

}  // namespace nv
