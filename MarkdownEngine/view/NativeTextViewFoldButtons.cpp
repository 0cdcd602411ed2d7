// SPDX-License-Identifier: GPL-3.0-or-later
// The heading fold buttons of the text view: one per visible heading with a
// non-empty section inside the laid-out run, placed in the margin left of
// the text column, reused by position and updated at most once per turn.
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/view/EditorHeadingFoldButton.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"
#include "Platform/view/ScrollView.h"

namespace nv {

namespace {

// Space between a button and the text column.
constexpr qreal foldButtonGap = 3;

}  // namespace

// Keeps a pool of fold buttons in step with the headings in view. Requests are gathered behind one
// flag and lead to a single updateHeadingFoldButtons on the next turn. That pass walks the
// coordinator's sections between the top and bottom of the visible area, gives each usable heading
// the next button of the pool, and counts them in `used`. hideUnusedHeadingFoldButtons then hides
// the rest and has the container work out the hover again.
void NativeTextView::scheduleHeadingFoldButtonsUpdate() {
  // With controls off, buttons left over still get one update that hides them.
  if (!configuration().showsHeadingFoldControls && headingFoldButtons.empty()) return;
  if (isHeadingFoldUpdateScheduled) return;
  isHeadingFoldUpdateScheduled = true;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer<NativeTextView>(this)] {
    if (!self) return;
    // Cleared before the update, so a request made during it schedules another turn instead of
    // being lost.
    self->isHeadingFoldUpdateScheduled = false;
    self->updateHeadingFoldButtons();
  });
}

void NativeTextView::updateHeadingFoldButtons() {
  NativeTextViewContainer* container = NativeTextViewContainer::of(*this);
  size_t used = 0;
  auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate());
  const HeadingFoldList* sections = coordinator ? coordinator->headingControlSections(headingSourceRevision) : nullptr;
  platform::ScrollView* scrollView = enclosingScrollView();
  // When one of these fails, both offsets stay empty, `used` stays 0 and the last call hides every
  // button.
  const bool shows = configuration().showsHeadingFoldControls && isEditable() && container &&
                     !configuration().rawSourceMode && scrollView && sections && !sections->empty();
  ViewportLayout& layout = viewportLayout();
  const std::optional<qsizetype> startOffset =
      shows ? layout.paragraphStartAtVisibleOffset(scrollView->contentInsets().top) : std::nullopt;
  const std::optional<qsizetype> endOffset =
      shows ? layout.paragraphStartAtVisibleOffset(scrollView->clipBounds().height()) : std::nullopt;
  const QRectF viewFrame = frame();
  const QPointF origin = textContainerOrigin();
  // The left edge, in the container's coordinates. With a text column at 60 and a side of 18 it
  // would be 60 - 18 - 3 = 39. Below 0 the margin is too narrow and no button is shown.
  const qreal x = viewFrame.x() + origin.x() - EditorHeadingFoldButton::side - foldButtonGap;
  if (startOffset && endOffset && x >= 0) {
    const qsizetype length = textStorage().length();
    const platform::Color tint = configuration().theme.bodyText.withAlphaComponent(0.6);
    // The binary search needs the sections in order of heading. With headings at 0, 120 and 300
    // and a start offset of 100, the loop begins at 120.
    auto it = std::lower_bound(sections->begin(), sections->end(), *startOffset,
                               [](const HeadingFold& fold, qsizetype offset) { return fold.heading < offset; });
    for (; it != sections->end() && it->heading <= *endOffset; ++it) {
      const qsizetype k = it->heading;
      // One lookup answers two questions. Given a fold with heading 120 and body from 130, a
      // heading at 150 is skipped because 130 <= 150, while the heading at 120 itself stays and
      // counts as folded further down.
      const auto next = HeadingFolds::nextFold(k, headingFolds.visibleBoundaries);
      if (next && next->body.location <= k) continue;  // inside hidden text
      // The run excludes its end, so a heading at the very end of the text, where k equals both
      // the length and runEnd, needs the second clause.
      const bool inRun =
          (layout.isRunValid && layout.runStart <= k && k < layout.runEnd) || (k == length && k == layout.runEnd);
      if (!inRun) continue;
      const platform::LayoutFragment* fragment = layoutManager().fragmentForLocation(k);
      // Without finished layout and at least one line there is no position to take, so the heading
      // gets no button in this pass.
      if (!fragment || fragment->state() != platform::LayoutFragment::State::layoutAvailable ||
          fragment->textLineFragments().empty())
        continue;
      const QRectF fragmentFrame = fragment->layoutFragmentFrame();
      // Takes the first line only, so the button of a wrapped heading sits beside its top line.
      // Line bounds are relative to the fragment; the offsets bring them into the container's
      // coordinates.
      const QRectF lineRect = fragment->textLineFragments().front().typographicBounds().translated(
          viewFrame.x() + origin.x() + fragmentFrame.x(), viewFrame.y() + origin.y() + fragmentFrame.y());
      const QRectF buttonRect = QRectF(x, lineRect.center().y() - EditorHeadingFoldButton::side / 2,
                                       EditorHeadingFoldButton::side, EditorHeadingFoldButton::side)
                                    .toAlignedRect();
      // Slots are filled in text order, so a button can serve another heading after scrolling. A
      // destroyed button leaves a null slot, which is refilled instead of growing the pool.
      EditorHeadingFoldButton* button = used < headingFoldButtons.size() ? headingFoldButtons[used].data() : nullptr;
      if (!button) {
        button = new EditorHeadingFoldButton(this);
        platform::HostedView* hosted = container->addHostedWidget(button, buttonRect);
        hosted->setClickThrough(true);
        button->hostedView = hosted;
        if (used < headingFoldButtons.size())
          headingFoldButtons[used] = button;
        else
          headingFoldButtons.push_back(button);
      }
      const bool folded = next && next->heading == k;
      button->heading = k;
      // Covers the button, the heading's first line and the gap between them, so the chevron stays
      // while the pointer crosses over.
      button->hoverRect = buttonRect.united(lineRect);
      // From here on each setter is called only on a real difference, which spares needless work
      // on reused buttons.
      if (button->isCollapsed != folded) button->setCollapsed(folded);
      if (button->tint() != tint) button->setTint(tint);
      platform::HostedView* hosted = button->hostedView;
      if (hosted->frame() != buttonRect) hosted->setFrame(buttonRect);
      if (hosted->isHidden()) hosted->setHidden(false);
      ++used;
    }
  }
  hideUnusedHeadingFoldButtons(used, container);
}

void NativeTextView::hideUnusedHeadingFoldButtons(size_t used, NativeTextViewContainer* container) {
  for (size_t i = used; i < headingFoldButtons.size(); ++i) {
    EditorHeadingFoldButton* button = headingFoldButtons[i];
    if (button && button->hostedView && !button->hostedView->isHidden()) {
      // The chevron is switched off before hiding, so a button reused later does not come back
      // with it showing.
      button->setChevronVisible(false);
      button->hostedView->setHidden(true);
    }
  }
  // Buttons may have moved under a resting pointer, which sends no event of its own.
  if (container) container->refreshHeadingFoldHover();
}

}  // namespace nv
