// SPDX-License-Identifier: GPL-3.0-or-later
// The table options button's placement: on the right border of the table
// cell under the pointer, in an editable view showing rendered tables of a
// current parse; kept in place while the pointer is on it (it sticks out
// into the next cell); over a wide table's overlay, pulled into the part of
// the table that shows. Also the view's accessible children and its
// first-responder changes, which show and hide the in-text controls.
#include <QPointer>

#include "MarkdownEngine/styling/TableHitMap.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/HighlightColorButton.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "MarkdownEngine/view/TableMenuButton.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"

namespace nv {

namespace {

// The button's rectangle for a cell band, in picture coordinates.
QRectF tableMenuButtonRect(const QRectF& band) {
  // The button straddles the cell's right border: for a band ending at 200 it starts at 194.5. It
  // is centred vertically and never taller than the band, so a low row gets a low button.
  const qreal height = std::min(band.height(), TableMenuButton::maximumButtonHeight);
  return QRectF(band.right() - 5.5, band.center().y() - height / 2, TableMenuButton::buttonWidth, height);
}

// The button is on screen: hosted in a scroll view's document, with nothing hidden on the way.
bool tableMenuButtonShows(const TableMenuButton* button) {
  // A button without a host was never placed, so it cannot hold its position.
  if (!button || !button->hostedView) return false;
  const platform::HostedView* hosted = button->hostedView;
  return !hosted->isHiddenOrHasHiddenAncestor() && hosted->enclosingScrollView();
}

}  // namespace

void NativeTextView::hideTableMenuButton() {
  if (TableMenuButton* button = tableMenuButton) button->setButtonHidden(true);
}

// Each refusal hides the button rather than leaving it at an old cell: no pointer, read-only or
// raw source text, an excluded area, or no current table tokens. Then the pointer must lie in the
// visible part of the frame's parent, and a placement must be found. Only past all of these is the
// button created, moved and shown.
void NativeTextView::updateTableMenuButton(std::optional<QPointF> windowPoint, bool forcesRedraw) {
  auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate());
  const QList<MarkdownToken>* tables = coordinator ? coordinator->currentTableTokens() : nullptr;
  const bool excluded = windowPoint && ((isCursorExcluded && isCursorExcluded(*windowPoint)) ||
                                        (isCursorOwnedByOverlay && isCursorOwnedByOverlay(*windowPoint)));
  if (!windowPoint || !isEditable() || configuration().rawSourceMode || excluded || !tables || tables->isEmpty())
    return hideTableMenuButton();
  const platform::LogicalView* superview = frameView() ? frameView()->superview() : nullptr;
  if (!superview || !superview->visibleRect().contains(superview->convertPointFrom(*windowPoint, nullptr)))
    return hideTableMenuButton();
  const std::optional<TableMenuButtonPlacement> placement = tableMenuButtonPlacement(*windowPoint);
  if (!placement) return hideTableMenuButton();

  TableMenuButton* button = tableMenuButton;
  if (!button) {
    button = new TableMenuButton(this);
    button->hostedView = placement->host->addHostedWidget(button, placement->frame);
    // A new button starts hidden, so the showing branch below also raises and paints it the first
    // time.
    button->hostedView->setHidden(true);
    tableMenuButton = button;
  }
  platform::HostedView* hosted = button->hostedView;
  const std::vector<platform::LogicalView*>& siblings = placement->host->subviews();
  // The button has to be the last subview of its host to lie above the rest. This also moves it
  // between hosts when the pointer passes from a table in the text to one in an overlay.
  if (hosted->superview() != placement->host || siblings.empty() || siblings.back() != hosted) {
    placement->host->addSubview(hosted);
    button->raise();
  }
  // The cell is stored with the position because tableMenuButtonPlacement reads it next time to
  // hold the button in place.
  button->cell = placement->cell;
  if (hosted->frame() != placement->frame) hosted->setFrame(placement->frame);
  if (button->isButtonHidden()) {
    button->setButtonHidden(false);
    button->raise();
    button->update();
  } else if (forcesRedraw) {
    button->update();
  }
}

std::optional<NativeTextView::TableMenuButtonPlacement> NativeTextView::tableMenuButtonPlacement(
    QPointF windowPoint) const {
  // Keeping the current place while the pointer is on the button.
  if (TableMenuButton* button = tableMenuButton; tableMenuButtonShows(button) && button->cell) {
    platform::HostedView* hosted = button->hostedView;
    const QPointF inButton = hosted->convertPointFrom(windowPoint, nullptr);
    const TableMenuCell& cell = *button->cell;
    if (button->activeArea().contains(inButton)) {
      // The text may have changed since the button was placed, so a table must still begin at
      // exactly the stored origin.
      if (const std::optional<RenderedTable> table = renderedTableAt(cell.origin);
          table && table->origin == cell.origin) {
        const qsizetype columns = table->map->columnCount();
        // The cells form one flat list, row by row: 12 cells in 3 columns make 4 rows, and row 2,
        // column 1 is at index 7. The divisor is at least 1, so a map without columns does not
        // divide by zero.
        const qsizetype rows = table->map->cells().size() / std::max<qsizetype>(1, columns);
        if (cell.column >= 0 && cell.column < columns && cell.row >= 0 && cell.row < rows) {
          const QRectF band = table->map->cells().at(cell.row * columns + cell.column).band;
          const auto frame = tableMenuButtonFrame(band, *table);
          // The old place holds only if computing it afresh gives the same host and frame. A table
          // that moved or scrolled falls through to the search by pointer.
          if (frame && frame->first == hosted->superview() && frame->second == hosted->frame())
            return TableMenuButtonPlacement{cell, frame->first, frame->second};
        }
      }
    }
  }

  // The table under the point: an overlay's first, else the view's.
  TableHitMapRef map;
  qsizetype anchor = 0;
  QPointF imagePoint;
  bool inOverlay = false;
  for (const auto& [id, overlay] : wideTableOverlays) {
    Q_UNUSED(id);
    if (!overlay || !overlay->host || overlay->host->isHidden()) continue;
    const platform::HostedView* host = overlay->host;
    // The visible part of the host is compared in window coordinates, so an overlay scrolled out
    // of view does not claim the pointer.
    if (!host->convertRect(host->visibleRect(), nullptr).contains(windowPoint)) continue;
    inOverlay = true;
    WideTableImageView* image = overlay->tableImageView;
    map = image->picture ? tableHitMap(image->picture) : nullptr;
    const QWidget* clip = overlay->viewport();
    const QRectF clipInWindow(clip->mapTo(clip->window(), QPointF(0, 0)), QSizeF(clip->size()));
    // Once an overlay holds the pointer the search ends there: on its scroller, outside the
    // viewport, there is no button, and the text beneath is not tried.
    if (!map || !clipInWindow.contains(windowPoint)) return std::nullopt;
    imagePoint = image->convertPointFrom(windowPoint, nullptr);
    anchor = overlay->anchorTextLocation;
    break;
  }
  if (!inOverlay) {
    const platform::TextViewFrame* frame = frameView();
    if (!frame) return std::nullopt;
    const std::optional<TablePointHit> hit = renderedTableAtPoint(frame->convertPointFrom(windowPoint, nullptr), false);
    if (!hit) return std::nullopt;
    map = hit->map;
    anchor = hit->anchor;
    imagePoint = hit->point;
  }

  for (const TableHitMap::Cell& cell : map->cells()) {
    if (!cell.band.contains(imagePoint)) continue;
    const std::optional<RenderedTable> table = renderedTableAt(anchor);
    // Row and column are meaningful only in the map they were read from, so a table rendered anew
    // in between gives no placement.
    if (!table || table->map != map) return std::nullopt;
    const auto frame = tableMenuButtonFrame(cell.band, *table);
    if (!frame) return std::nullopt;
    return TableMenuButtonPlacement{TableMenuCell{table->origin, cell.row, cell.column}, frame->first, frame->second};
  }
  return std::nullopt;
}

// Turns a cell band in picture coordinates into a host and a frame in that host. A table with an
// overlay uses the overlay host's parent; a table in the text uses the text view's frame.
std::optional<std::pair<platform::LogicalView*, QRectF>> NativeTextView::tableMenuButtonFrame(
    const QRectF& band, const RenderedTable& table) const {
  const QRectF rect = tableMenuButtonRect(band);
  if (WideTableOverlay* overlay = table.overlay; overlay && overlay->host && overlay->host->superview()) {
    platform::HostedView* host = overlay->host;
    platform::LogicalView* superview = host->superview();
    // The picture view's coordinates run top-down like the picture's.
    const QRectF r = superview->convertRectFrom(rect, overlay->tableImageView);
    // The overlay's clip: the part of the table that shows.
    const QRectF visible = QRectF(overlay->viewport()->geometry()).translated(host->frame().topLeft());
    // With 300 points showing and a button 12 wide, a cell border far to the right still gets its
    // button at 288. A cell scrolled off to the left, or a visible part narrower than the button,
    // yields none.
    const qreal x = std::min(visible.right() - r.width(), r.left());
    if (x < visible.left()) return std::nullopt;
    return std::make_pair(superview, QRectF(x, r.top(), r.width(), r.height()));
  }
  // A wide table is shown by its overlay, so until that exists there is nowhere to put the button.
  if (table.isWide) return std::nullopt;
  const std::optional<QRectF> image = characterRect(table.anchor, table.map->imageSize());
  platform::TextViewFrame* frame = frameView();
  if (!image || !frame) return std::nullopt;
  // The picture's place is in text container coordinates, so the container's origin is added to
  // reach the frame's.
  return std::make_pair(static_cast<platform::LogicalView*>(frame),
                        rect.translated(image->topLeft() + textContainerOrigin()));
}

QList<QObject*> NativeTextView::accessibilityChildren() const {
  QList<QObject*> children = platform::TextView::accessibilityChildren();
  const auto listed = [this](QWidget* button, platform::HostedView* hosted) {
    // Only buttons hosted in this view's own frame are listed; one placed over a wide table has
    // another parent and is left out.
    return button && hosted && !hosted->isHidden() && hosted->superview() == frameView();
  };
  if (TableMenuButton* button = tableMenuButton; button && listed(button, button->hostedView)) children.append(button);
  if (HighlightColorButton* button = highlightColorButton; button && listed(button, button->hostedView))
    children.append(button);
  return children;
}

bool NativeTextView::becomeFirstResponder() {
  if (!platform::TextView::becomeFirstResponder()) return false;
  // The call runs later on the main thread, when the view may already be destroyed; the weak
  // pointer then turns it into nothing.
  QPointer<NativeTextView> weak(this);
  platform::Scheduler::mainAsync([weak] {
    if (weak) weak->refreshInTextControls();
  });
  return true;
}

bool NativeTextView::resignFirstResponder() {
  if (!platform::TextView::resignFirstResponder()) return false;
  // While a popup takes the focus, the button and the pen stay, since the menu may have been
  // opened from them.
  if (isLosingFocusToPopup) return true;
  hideTableMenuButton();
  if (HighlightColorButton* pen = highlightColorButton) {
    if (platform::HostedView* hosted = pen->hostedView)
      hosted->setHidden(true);
    else
      pen->hide();
  }
  QPointer<NativeTextView> weak(this);
  // The highlight depends on isFirstResponder, so it is worked out again once the change of
  // responder is complete.
  platform::Scheduler::mainAsync([weak] {
    if (!weak) return;
    weak->updateSelectionHighlightView();
    weak->setNeedsDisplay();
  });
  return true;
}

}  // namespace nv
