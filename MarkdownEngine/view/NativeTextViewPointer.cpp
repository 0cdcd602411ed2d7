// SPDX-License-Identifier: GPL-3.0-or-later
// The pointer over the text: the arrow over task boxes and overlay
// scrollers, the hand over links of read-only text, and an I-beam in the
// colours of a highlighted span when the configuration asks for one.
#include <QScrollBar>

#include "MarkdownEngine/view/InvertedIBeamCursor.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/TableMenuButton.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/layout/LayoutManager.h"

namespace nv {

using platform::Range;

// Chooses the cursor for a mouse position by going from the most specific owner to the most
// general one. Overlays, excluded areas, the table button, task boxes and scrollers can each end
// the search early; otherwise the platform sets its cursor and the link or ink colour rules
// override it. The link and colour rules both read the attributes of the character under the point
// through textAttributes. Points arrive in view coordinates and are shifted by the text
// container's origin before the layout is asked.
void NativeTextView::updatePointer(const platform::MouseEventInfo& event) {
  const QPointF windowPoint = event.windowLocation;
  if (isCursorOwnedByOverlay && isCursorOwnedByOverlay(windowPoint)) return;
  if (isCursorExcluded && isCursorExcluded(windowPoint)) {
    // Read-only text leaves the cursor as it is here, while editable text drops its I-beam for the
    // arrow.
    if (isEditable()) setCursor(Qt::ArrowCursor);
    return;
  }
  if (tableMenuButton && tableMenuButton->window() && tableMenuButton->isVisible()) {
    const QPointF inButton = tableMenuButton->mapFromGlobal(mapToGlobal(widgetFromView(event.location)));
    // The hit area is the button less 2 points on each side, cut to what is visible of it. A
    // button 20 wide therefore answers from 2 to 18, and a part clipped away by a parent does not
    // hold the cursor.
    const QRectF area = QRectF(tableMenuButton->rect()).adjusted(2, 2, -2, -2) &
                        QRectF(tableMenuButton->visibleRegion().boundingRect());
    if (area.contains(inButton)) return;
  }
  if (isEditable() && (isPointerOverTaskCheckbox(event.location) || isPointerOverOverlayScroller(event.location))) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  // The platform's choice has to come first, since the calls below replace it.
  platform::TextView::updatePointer(event);
  updateReadOnlyCursor(event.location);
  if (!isEditable()) return;
  if (const std::optional<std::pair<QColor, QColor>> colors = spanInkColors(event.location)) {
    if (const QCursor* recoloured = InvertedIBeamCursor::cursor(colors->first, colors->second)) setCursor(*recoloured);
  }
}

bool NativeTextView::isPointerOverTaskCheckbox(QPointF point) {
  const QPointF p = point - textContainerOrigin();
  const platform::LayoutFragment* fragment = layoutManager().fragmentForPoint(p);
  if (!fragment) return false;
  const Range range = fragment->rangeInElement();
  // A fragment without characters has no range in which to look for a task box.
  if (range.isNotFound() || range.length <= 0) return false;
  return taskCheckbox(p, range).has_value();
}

bool NativeTextView::isPointerOverOverlayScroller(QPointF point) {
  const QPoint global = mapToGlobal(widgetFromView(point)).toPoint();
  for (const auto& [id, overlay] : wideTableOverlays) {
    // Overlays can be gone, detached or hidden while still in the map, so each is checked before
    // its scroller is asked.
    if (!overlay || !overlay->parentWidget() || overlay->isHidden()) continue;
    const QScrollBar* scroller = overlay->horizontalScrollBar();
    if (!scroller || !scroller->isVisible()) continue;
    if (scroller->rect().contains(scroller->mapFromGlobal(global))) return true;
  }
  return false;
}

void NativeTextView::updateReadOnlyCursor(QPointF point) {
  if (!isSelectable() || isEditable()) return;
  setCursor(hasLink(point) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool NativeTextView::hasLink(QPointF point) {
  const std::optional<platform::AttributeDict> attributes = textAttributes(point);
  return attributes && attributes->contains(platform::AttrKey::link);
}

// Finds the fragment, then the line whose typographic bounds hold the point, then the character in
// that line. Empty text, a point outside each line and an index past the paragraph's end all give
// no attributes, so blank space beside a link does not count as the link.
std::optional<platform::AttributeDict> NativeTextView::textAttributes(QPointF point) {
  if (textStorage().length() == 0) return std::nullopt;
  const QPointF p = point - textContainerOrigin();
  const platform::LayoutFragment* fragment = layoutManager().fragmentForPoint(p);
  if (!fragment) return std::nullopt;
  const QPointF inFragment = p - fragment->layoutFragmentFrame().topLeft();
  for (const platform::LineFragment& line : fragment->textLineFragments()) {
    const QRectF bounds = line.typographicBounds();
    if (!bounds.contains(inFragment)) continue;
    // The index belongs to the line's own attributed string, not to the whole document, and is
    // looked up there.
    const qsizetype index = line.characterIndexForPoint(inFragment - bounds.topLeft());
    const platform::AttributedString& paragraph = line.attributedString();
    if (index < 0 || index >= paragraph.length()) return std::nullopt;
    return paragraph.attributesAt(index);
  }
  return std::nullopt;
}

std::optional<std::pair<QColor, QColor>> NativeTextView::spanInkColors(QPointF point) {
  if (!configuration().cursorFollowsSpanInk) return std::nullopt;
  const std::optional<platform::AttributeDict> attributes = textAttributes(point);
  if (!attributes) return std::nullopt;
  const std::optional<platform::Color> background =
      attributes->get<platform::Color>(platform::AttrKey::backgroundColor);
  const std::optional<platform::Color> foreground =
      attributes->get<platform::Color>(platform::AttrKey::foregroundColor);
  if (!background || !foreground) return std::nullopt;
  // Resolved as drawn, in the view's appearance.
  const platform::Appearance appearance = effectiveAppearance();
  const QColor ink = foreground->resolved(appearance).toRgb();
  const QColor halo = background->resolved(appearance).toRgb();
  const QColor body = configuration().theme.bodyText.resolved(appearance).toRgb();
  // Text whose ink equals the body colour keeps the ordinary I-beam even on a background. All
  // three colours were converted to RGB first, because QColor also compares the colour model and
  // equal colours in different models would differ.
  if (!ink.isValid() || !halo.isValid() || !body.isValid() || ink == body) return std::nullopt;
  return std::make_pair(ink, halo);
}

}  // namespace nv
