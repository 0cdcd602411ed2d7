// SPDX-License-Identifier: GPL-3.0-or-later
// The view's side of the wide-table overlays: the anchor index, the
// coalesced refresh, the coverage check, the offset carried across a new
// source ID, and following the text view in the container.
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <set>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/TableAnchorIndex.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"

namespace nv {

using platform::Range;

namespace {

// An invalid run becomes an empty range, which holds no location. Asking for the layout creates it
// if needed.
Range wideTablesCurrentRun(NativeTextView& view) {
  const ViewportLayout& layout = view.viewportLayout();
  return layout.isRunValid ? Range(layout.runStart, layout.runEnd - layout.runStart) : Range(0, 0);
}

// The end is exclusive: a run of 100..200 holds 100 but not 200.
bool wideTablesRunHolds(Range run, qsizetype location) { return run.location <= location && location < run.end(); }

}  // namespace

// Created on first use; the view becomes its QObject parent and so deletes it.
TableAnchorIndex& NativeTextView::tableAnchors() {
  if (!tableAnchors_) {
    tableAnchors_ = new TableAnchorIndex(&textStorage());
    tableAnchors_->setParent(this);
  }
  return *tableAnchors_;
}

// The first overlays are made at once, while later refreshes wait for the next turn, so that
// several requests in one turn cost a single update.
void NativeTextView::refreshWideTableOverlays() {
  if (wideTableOverlays.empty()) {
    // Clearing the flag turns an update that is still queued into a no-op, since the queued call
    // checks it.
    pendingWideTableOverlayUpdate = false;
    WideTableOverlay::updateOverlays(*this);
    return;
  }
  if (pendingWideTableOverlayUpdate) return;
  pendingWideTableOverlayUpdate = true;
  QPointer<NativeTextView> weak(this);
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [weak] {
    // The view may be gone by then, or a direct update may already have done the work.
    if (!weak || !weak->pendingWideTableOverlayUpdate) return;
    weak->pendingWideTableOverlayUpdate = false;
    WideTableOverlay::updateOverlays(*weak);
  });
}

// A moved run asks for a refresh only if an overlay's anchor is now outside it or a table anchor
// has newly entered it. With coverage 100..300 and a new run of 200..400, an overlay at 150 or an
// anchor at 350 does so; a table at 250 alone does not.
void NativeTextView::refreshWideTableOverlayCoverage() {
  const Range run = wideTablesCurrentRun(*this);
  if (run == wideTableOverlayCoverage) return;
  bool matters = std::any_of(wideTableOverlays.begin(), wideTableOverlays.end(), [&](const auto& entry) {
    return entry.second && !wideTablesRunHolds(run, entry.second->anchorTextLocation);
  });
  if (!matters) {
    for (const Range& anchor : tableAnchors().currentAnchors()) {
      if (wideTablesRunHolds(run, anchor.location) && !wideTablesRunHolds(wideTableOverlayCoverage, anchor.location)) {
        matters = true;
        break;
      }
    }
  }
  // The new run is recorded here only when no refresh is needed.
  if (matters)
    refreshWideTableOverlays();
  else
    wideTableOverlayCoverage = run;
}

// Keeps a table's horizontal position when its source ID changes: the overlay at the same anchor
// under an outdated ID passes its present offset to the new one.
void NativeTextView::carryOverTableScrollOffset(qsizetype anchor, qint64 sourceID, const QList<Range>& anchors) {
  const platform::TextStorage& storage = textStorage();
  // IDs still found in the text belong to living tables, whose offsets must not be taken away.
  std::set<qint64> current;
  for (const Range& range : anchors) {
    if (range.location < 0 || range.location >= storage.length()) continue;
    if (const std::optional<qint64> id = WideTableOverlay::sourceIDAt(storage, range.location)) current.insert(*id);
  }
  for (const auto& [id, overlay] : wideTableOverlays) {
    // All conditions must hold: a living overlay, a different ID, the same anchor and an ID no
    // longer in the text. The first match ends the search.
    if (!overlay || id == sourceID || overlay->anchorTextLocation != anchor || current.count(id)) continue;
    tableHorizontalScrollOffsets[sourceID] = overlay->clipOrigin().x();
    tableHorizontalScrollOffsets.erase(id);
    return;
  }
}

void NativeTextView::shiftWideTableOverlays(qreal dy) {
  if (!configuration().readingWidth || wideTableOverlays.empty()) return;
  for (const auto& [id, overlay] : wideTableOverlays) {
    Q_UNUSED(id);
    if (overlay) overlay->setOverlayFrame(overlay->overlayFrame().translated(0, dy));
  }
}

// Overlays take the container's full width, and the left inset absorbs the change without going
// below zero: an inset of 30 becomes 50 for dx = 20 and 0 for dx = -50.
void NativeTextView::wideTableHostWidthChanged(qreal dx) {
  if (!configuration().readingWidth || wideTableOverlays.empty()) return;
  platform::LogicalView* container = frameView() ? frameView()->superview() : nullptr;
  if (!container) return;
  const qreal width = container->bounds().width();
  for (const auto& [id, overlay] : wideTableOverlays) {
    Q_UNUSED(id);
    if (!overlay) continue;
    const QRectF frame = overlay->overlayFrame();
    overlay->setOverlayFrame(QRectF(0, frame.y(), width, frame.height()));
    overlay->leftContentInset = std::max(0.0, overlay->leftContentInset + dx);
    overlay->applyLeftContentInset();
  }
}

void NativeTextView::redisplayWideTableOverlays() {
  for (const auto& [id, overlay] : wideTableOverlays) {
    Q_UNUSED(id);
    if (overlay) overlay->tableImageView->setNeedsDisplay();
  }
}

// An empty selection is a caret, so nothing is redrawn when both the old and the new selection
// have length.
void NativeTextView::redisplayWideTableCarets(Range before) {
  const Range now = selectedRange();
  if (!before.isEmpty() && !now.isEmpty()) return;
  for (const auto& [id, overlay] : wideTableOverlays) {
    Q_UNUSED(id);
    if (!overlay) continue;
    // The table's end counts as inside, as in cachedTableToken.
    const std::optional<MarkdownToken> token = cachedTableToken(overlay->anchorTextLocation);
    // While the parse is behind the text every overlay may hold the caret.
    const auto holds = [&](Range selection) {
      return selection.isEmpty() &&
             (!token || token->range.contains(selection.location) || token->range.end() == selection.location);
    };
    // The old place is checked as well as the new one, so that a caret leaving a table is wiped
    // from its picture.
    if (holds(before) || holds(now)) overlay->tableImageView->setNeedsDisplay();
  }
}

// Returns the picture of the first visible overlay under the event, or null.
WideTableImageView* NativeTextView::wideTableOverlay(const platform::MouseEventInfo& event) const {
  platform::TextViewFrame* frame = frameView();
  if (!frame) return nullptr;
  for (const auto& [id, overlay] : wideTableOverlays) {
    Q_UNUSED(id);
    if (!overlay || !overlay->host || overlay->host->isHidden()) continue;
    // The host's bounds are brought into the text view's coordinates, in which the event's
    // location is given.
    const QRectF inView = frame->convertRectFrom(overlay->host->bounds(), overlay->host);
    if (inView.contains(event.location)) return overlay->tableImageView;
  }
  return nullptr;
}

}  // namespace nv
