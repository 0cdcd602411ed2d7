// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting inside table pictures: a press on a picture selects from its
// source offset by character, word or cell and its drags extend the
// selection through the picture under the pointer (a wide table's overlay
// first), else through the text. The selection stays a range of the source;
// tints over the pictures show it.
#include <QPainter>

#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/WideTableOverlay.h"

namespace nv {

using platform::Range;
using platform::SelectionGranularity;

namespace {

// The rest of a press that started on a table picture: every drag extends
// the anchor by the unit under the pointer; the release ends the selecting.
class TableSelectionTracker : public platform::MouseTracker {
 public:
  TableSelectionTracker(Range anchor, SelectionGranularity granularity) : anchor_(anchor), granularity_(granularity) {}

  // The tracker keeps no state between drags: each one joins the fixed anchor with the unit under
  // the pointer, so dragging back shrinks the selection again. With a word anchor of 10..15, a
  // unit of 20..24 gives 10..24, and a later unit of 2..6 gives 2..15.
  void mouseDragged(platform::TextView& base, const platform::MouseEventInfo& event) override {
    // The cast holds because the tracker is private to this file and only
    // NativeTextView::trackTableSelection starts it, on itself.
    auto& view = static_cast<NativeTextView&>(base);
    view.autoscroll(event.location);
    const qsizetype length = view.textStorage().length();
    // -1 stands for a pointer that is over no table picture; the offset then comes from the text
    // layout.
    qsizetype offset = view.tableSourceLocation(event).value_or(-1);
    if (offset < 0) offset = view.characterIndexForInsertionAtPoint(event.location);
    offset = std::clamp<qsizetype>(offset, 0, length);
    const Range unit = view.tableCellRange(offset, granularity_);
    view.setSelectedRanges({anchor_.unionWith(unit)}, platform::Affinity::downstream, true);
  }

  // Sets the same ranges once more, with the last argument now false where the drags passed true.
  void mouseUp(platform::TextView& view, const platform::MouseEventInfo& /*event*/) override {
    view.setSelectedRanges(view.selectedRanges(), view.selectionAffinity(), false);
  }

 private:
  Range anchor_;
  SelectionGranularity granularity_;
};

}  // namespace

// A Shift press only adjusts the present selection and returns; any other press selects its unit
// at once, so a click without a drag is already complete, and then hands over to the tracker.
void NativeTextView::trackTableSelection(const platform::MouseEventInfo& event, qsizetype offset) {
  const qsizetype length = textStorage().length();
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  offset = std::clamp<qsizetype>(offset, 0, length);
  // The selection's start stays put unless the press lies before it, in which case the end does.
  // From 10..20, a press at 5 gives 5..20, one at 14 gives 10..14 and one at 30 gives 10..30.
  if (event.modifiers.testFlag(Qt::ShiftModifier)) {
    const Range current = selectedRange();
    setSelectedRange(offset < current.location ? Range(offset, current.end() - offset)
                                               : Range(current.location, offset - current.location));
    return;
  }
  // Paragraph stands for the whole cell in tableCellRange. Character yields an empty anchor at the
  // offset.
  const SelectionGranularity granularity = event.clickCount >= 3   ? SelectionGranularity::paragraph
                                           : event.clickCount == 2 ? SelectionGranularity::word
                                                                   : SelectionGranularity::character;
  const Range anchor = tableCellRange(offset, granularity);
  setSelectedRanges({anchor}, platform::Affinity::downstream, true);
  beginMouseTracking(std::make_unique<TableSelectionTracker>(anchor, granularity));
}

// The unemphasized colour applies unless the window is key and the view is first responder; within
// that, the view's own selection colour wins over the text attributes when it draws centered
// selections.
platform::Color NativeTextView::tableSelectionColor() const {
  if (isInKeyWindow() && isFirstResponder()) {
    if (drawsCenteredSelection) return selectionBackgroundColor;
    return selectedTextAttributes()
        .get<platform::Color>(platform::AttrKey::backgroundColor)
        .value_or(platform::Color::system(platform::SystemColor::selectedTextBackgroundColor));
  }
  return platform::Color::system(platform::SystemColor::unemphasizedSelectedTextBackgroundColor);
}

// Tints form a pool matched to the placements by position: existing ones are reused, missing ones
// added, and surplus ones hidden but kept. Only areas whose tint changed are redrawn.
void NativeTextView::updateTableSelectionViews() {
  const Range selection = selectedRange();
  struct Placement {
    QRectF frame;
    QList<QRectF> rects;
  };
  QList<Placement> placements;
  // With no selection or in raw source mode the list stays empty, and the last loop then hides
  // every tint.
  if (!selection.isEmpty() && !configuration().rawSourceMode) {
    const QPointF origin = textContainerOrigin();
    for (const RenderedTable& table : renderedTables(selection)) {
      if (table.isWide) continue;
      // The map counts from the table's origin, so the start is negative when the selection begins
      // before the table: selection 5..30 with origin 12 passes -7 and length 25.
      const QList<QRectF> rects = table.map->selectionRects(selection.location - table.origin, selection.length);
      if (rects.isEmpty()) continue;
      if (const std::optional<QRectF> image = characterRect(table.anchor, table.map->imageSize()))
        placements.append(Placement{image->translated(origin), rects});
    }
  }
  const platform::Color color = tableSelectionColor();
  for (qsizetype k = 0; k < placements.size(); ++k) {
    if (size_t(k) == tableSelectionViews.size()) tableSelectionViews.emplace_back();
    TableSelectionView& tint = tableSelectionViews[size_t(k)];
    const Placement& placement = placements[k];
    // A tint coming back from hiding must be painted even if its frame, rectangles and colour are
    // unchanged.
    bool redraw = tint.hidden;
    if (tint.frame != placement.frame) {
      // The old area has to be invalidated before the frame is overwritten, or the tint would stay
      // painted there.
      if (!tint.hidden) setNeedsDisplay(tint.frame);
      tint.frame = placement.frame;
      redraw = true;
    }
    if (tint.rects != placement.rects) {
      tint.rects = placement.rects;
      redraw = true;
    }
    if (!(tint.color == color)) {
      tint.color = color;
      redraw = true;
    }
    tint.hidden = false;
    if (redraw) setNeedsDisplay(tint.frame);
  }
  for (size_t k = size_t(placements.size()); k < tableSelectionViews.size(); ++k) {
    TableSelectionView& tint = tableSelectionViews[k];
    if (tint.hidden) continue;
    tint.hidden = true;
    setNeedsDisplay(tint.frame);
  }
  // The previous selection counts too: when it has just become empty, the overlays need one more
  // redraw to lose their tint.
  if (!selection.isEmpty() || !lastTableSelection.isEmpty()) {
    for (const auto& [id, overlay] : wideTableOverlays) {
      Q_UNUSED(id);
      if (overlay) overlay->tableImageView->setNeedsDisplay();
    }
  }
  lastTableSelection = selection;
}

}  // namespace nv
