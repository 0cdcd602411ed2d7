// SPDX-License-Identifier: GPL-3.0-or-later
// Every selection change of the text view: ends moved off the middle of a
// CR LF, carets moved out of folded text, and the selection drawn by an
// overlay whose rectangles sit centred on the glyphs of each line.
#include <QPainter>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/TableSelectionView.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/PointerLocation.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

namespace {

// Passes each selection change through two corrections, line breaks first and folds second, before
// the platform stores it, then refreshes what is drawn from it. The highlight is a separate
// overlay: its rectangles are computed from the viewport's segments, kept relative to the visible
// rectangle and painted after the text. Focus changes and key handling refresh the same overlay,
// which shows only while the view has the focus in the key window.
bool selectionSplitsLineBreak(const QString& text, qsizetype position) {
  return position > 0 && position < text.size() && text.at(position) == u'\n' && text.at(position - 1) == u'\r';
}

}  // namespace

// An end between CR and LF moves onward in the direction it was travelling, judged by the current
// selection. In "a\r\nb" position 2 is the middle: a caret coming from 1 goes to 3, and one coming
// from 3 goes to 1. Ranges without such an end are returned untouched.
QList<Range> NativeTextView::adjustRangesForLineBreaks(const QList<Range>& ranges) const {
  const QString& text = textStorage().string();
  bool splits = false;
  for (const Range& range : ranges)
    if (selectionSplitsLineBreak(text, range.location) || selectionSplitsLineBreak(text, range.end())) splits = true;
  if (!splits) return ranges;
  const Range current = selectedRange();
  QList<Range> adjusted;
  adjusted.reserve(ranges.size());
  for (const Range& range : ranges) {
    if (range.length > 0) {
      qsizetype start = range.location;
      if (selectionSplitsLineBreak(text, start)) start = start - 1 == current.location ? start + 1 : start - 1;
      qsizetype end = range.end();
      // The end follows the same idea: growing from 1 to 2 becomes 3, shrinking from 3 to 2
      // becomes 1.
      if (selectionSplitsLineBreak(text, end)) end = end == current.end() + 1 ? end + 1 : end - 1;
      // The length never falls below zero, even when both ends move.
      adjusted.push_back(Range(start, std::max(start, end) - start));
    } else {
      qsizetype caret = range.location;
      if (selectionSplitsLineBreak(text, caret))
        caret = caret - 1 == current.location || caret - 1 == current.end() ? caret + 1 : caret - 1;
      adjusted.push_back(Range(caret, 0));
    }
  }
  return adjusted;
}

void NativeTextView::setSelectedRanges(const QList<Range>& ranges, platform::Affinity affinity, bool stillSelecting) {
  // Read before the platform replaces it, because the wide tables that held the old caret need
  // redrawing too.
  const Range before = selectedRange();
  platform::TextView::setSelectedRanges(adjustSelectionForFolds(adjustRangesForLineBreaks(ranges)), affinity,
                                        stillSelecting);
  updateSelectionHighlightView();
  updateTableSelectionViews();
  redisplayWideTableCarets(before);
}

void NativeTextView::enableCenteredSelection() {
  // A second run would read back the clear colour set below and lose the real selection colour.
  if (drawsCenteredSelection) return;
  const platform::AttributeDict attributes = selectedTextAttributes();
  selectionBackgroundColor = attributes.get<platform::Color>(platform::AttrKey::backgroundColor)
                                 .value_or(platform::Color::system(platform::SystemColor::selectedTextBackgroundColor));
  // The platform goes on drawing its own selection, now in a clear colour, so only the overlay's
  // rectangles are seen.
  setSelectedTextAttributes(
      attributes.with(platform::AttrKey::backgroundColor, QVariant::fromValue(platform::Color::clear())));
  drawsCenteredSelection = true;
}

QList<QRectF> NativeTextView::centeredSelectionRects() {
  QList<QRectF> rects;
  platform::LayoutManager& layout = layoutManager();
  const Range viewport = layout.viewportRange();
  if (viewport.isNotFound()) return rects;
  const QPointF origin = textContainerOrigin();
  for (const Range& range : selectedRanges()) {
    if (range.isEmpty()) continue;
    // Only the laid-out part is measured: a selection from 0 to 5000 with a viewport from 1000 to
    // 1200 yields segments for those 200 characters.
    const qsizetype start = std::max(range.location, viewport.location);
    const qsizetype end = std::min(range.end(), viewport.end());
    if (start >= end) continue;
    layout.enumerateSegments(Range(start, end - start), platform::LayoutManager::SegmentType::selection, {},
                             [&](Range segment, QRectF frame, qreal) {
                               // Segments inside a table are skipped here; the table selection
                               // views tint those.
                               if (cachedTableToken(segment.location)) return true;
                               rects.push_back(centeredCaretRect(segment.location, false, frame).translated(origin));
                               return true;
                             });
  }
  return rects;
}

void NativeTextView::updateSelectionHighlightView() {
  QList<QRectF> rects;
  if (drawsCenteredSelection && isInKeyWindow() && isFirstResponder()) rects = centeredSelectionRects();
  // No rectangles hides the overlay but keeps the object for the next selection, and a repaint is
  // asked for just once.
  if (rects.isEmpty()) {
    if (selectionHighlightView && !selectionHighlightView->hidden) {
      selectionHighlightView->hidden = true;
      update();
    }
    return;
  }
  if (!selectionHighlightView) selectionHighlightView = std::make_unique<TableSelectionView>();
  TableSelectionView& overlay = *selectionHighlightView;
  const QRectF visible = visibleRect();
  // The rectangles are stored relative to the visible area, so the overlay's frame and its
  // rectangles have to be set from the same visibleRect.
  for (QRectF& rect : rects) rect.translate(-visible.topLeft());
  bool changed = overlay.hidden;
  if (overlay.frame != visible) {
    overlay.frame = visible;
    changed = true;
  }
  if (overlay.rects != rects) {
    overlay.rects = rects;
    changed = true;
  }
  if (!(overlay.color == selectionBackgroundColor)) {
    overlay.color = selectionBackgroundColor;
    changed = true;
  }
  overlay.hidden = false;
  // This runs on every selection change and key, so a repaint is asked for only if something
  // differs from what was last set.
  if (changed) update();
}

void NativeTextView::refreshInTextControls() {
  updateSelectionHighlightView();
  updateHighlightColorButton();
  updateTableSelectionViews();
  // Run on every key: the pointer as its events placed it, not asked of the window system.
  std::optional<QPointF> pointer;
  if (isInKeyWindow() && window())
    if (const std::optional<QPointF> global = platform::PointerLocation::instance().global())
      pointer = window()->mapFromGlobal(*global);
  // With no known pointer, or a window that is not key, the empty position makes the call hide the
  // button.
  updateTableMenuButton(pointer, true);
}

void NativeTextView::drawText(QPainter& painter, const QRectF& dirty) {
  platform::TextView::drawText(painter, dirty);
  const platform::Appearance appearance = effectiveAppearance();
  // Both tints go over the finished text, the general selection before the tables.
  if (selectionHighlightView) selectionHighlightView->paint(painter, appearance);
  for (const TableSelectionView& tint : tableSelectionViews) tint.paint(painter, appearance);
}

void NativeTextView::focusInEvent(QFocusEvent* event) {
  platform::TextView::focusInEvent(event);
  refreshInTextControls();
}

// The table options button was hidden as the focus left; the pointer brings it back.
// A menu or another popup opening keeps the view's place as the focused one.
void NativeTextView::focusOutEvent(QFocusEvent* event) {
  // The flag must be up before the platform handles the event, since resignFirstResponder reads it
  // to keep the in-text controls. It is lowered straight after, so later focus changes are not
  // taken for popups.
  isLosingFocusToPopup = event->reason() == Qt::PopupFocusReason;
  platform::TextView::focusOutEvent(event);
  isLosingFocusToPopup = false;
  updateSelectionHighlightView();
  updateHighlightColorButton();
  updateTableSelectionViews();
}

}  // namespace nv
