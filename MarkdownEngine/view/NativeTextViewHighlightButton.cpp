// SPDX-License-Identifier: GPL-3.0-or-later
// The highlight colour button's placement: shown at the end of the closing
// marker of the highlight holding the selection, only while the focused,
// editable view shows that marker and no composition is under way; hidden
// on every other update.
#include <QMenu>
#include <algorithm>

#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/view/HighlightColorButton.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"

namespace nv {

using platform::Range;

namespace {

// The pen's frame for the closing marker's second character `r` (view coordinates).
QRectF highlightButtonFrame(const QRectF& r) { return QRectF(r.right() - 19, r.center().y() - 10, 18, 20); }

}  // namespace

void NativeTextView::updateHighlightColorButton() {
  const auto hide = [this] {
    HighlightColorButton* button = highlightColorButton;
    if (!button) return;
    if (platform::HostedView* hosted = button->hostedView) {
      if (!hosted->isHidden()) hosted->setHidden(true);
    } else if (button->isVisible()) {
      button->hide();
    }
  };
  // The palette takes the keyboard while it is open; the view keeps its place as the focused one.
  const bool paletteOpen =
      highlightColorButton && highlightColorButton->paletteMenu && highlightColorButton->paletteMenu->isVisible();
  auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate());
  if (!isEditable() || configuration().rawSourceMode || hasMarkedText() || !(isFirstResponder() || paletteOpen) ||
      !coordinator)
    return hide();
  const QList<MarkdownToken>* highlights = coordinator->currentHighlightTokens();
  if (!highlights) return hide();

  const Range selection = selectedRange();
  const auto after =
      std::upper_bound(highlights->cbegin(), highlights->cend(), selection.location,
                       [](qsizetype location, const MarkdownToken& token) { return location < token.range.location; });
  if (after == highlights->cbegin()) return hide();
  const MarkdownToken& candidate = *std::prev(after);
  if (selection.location >= candidate.range.end() || selection.end() > candidate.range.end()) return hide();

  if (const std::optional<MarkdownToken> table = cachedTableToken(candidate.contentRange.location))
    if (renderedTable(*table)) return hide();
  if (candidate.markerRanges.empty()) return hide();
  const Range marker = candidate.markerRanges.back();
  if (marker.length <= 1) return hide();

  const std::shared_ptr<LayoutBridge> bridge = layoutBridge.lock();
  if (!bridge) return hide();
  const Range viewport = layoutManager().viewportRange();
  if (!viewport.isNotFound() && !(marker.location < viewport.end() && viewport.location < marker.end())) return hide();
  // A restyle of the span may have left its paragraph to be laid out again.
  layoutManager().ensureLayout(Range(marker.location + 1, 0));
  const QRectF r = bridge->boundingRect(Range(marker.location + 1, 1)).translated(textContainerOrigin());
  if (r.isEmpty()) return hide();
  const QRectF target = highlightButtonFrame(r);
  if (!target.intersects(visibleRect())) return hide();

  HighlightColorButton* button = highlightColorButton;
  if (!button) {
    button = new HighlightColorButton(this);
    if (platform::TextViewFrame* host = frameView()) {
      button->hostedView = host->addHostedWidget(button, target);
    } else {
      button->setParent(this);
    }
    highlightColorButton = button;
  }
  if (platform::HostedView* hosted = button->hostedView) {
    if (hosted->frame() != target) hosted->setFrame(target);
  } else {
    button->setGeometry(target.toAlignedRect());
  }
  const platform::Color tint = configuration().theme.bodyText.withAlphaComponent(0.7);
  if (button->tint() != tint) button->setTint(tint);
  if (platform::HostedView* hosted = button->hostedView) {
    if (hosted->isHidden()) hosted->setHidden(false);
  } else if (!button->isVisible()) {
    button->show();
  }
}

}  // namespace nv
