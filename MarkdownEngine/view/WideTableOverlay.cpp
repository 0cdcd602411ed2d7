// SPDX-License-Identifier: GPL-3.0-or-later
// Wide-table overlays: the horizontally scrolling view over a wide table,
// its picture view, and the upkeep that keeps one overlay per wide table in
// the laid-out run.
#include "MarkdownEngine/view/WideTableOverlay.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <set>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "MarkdownEngine/view/TableAnchorIndex.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"
#include "Platform/view/ThinScrollBar.h"

namespace nv {

using platform::Range;

namespace {

// With a reading width the overlays span the container; else they lie on the text view.
platform::LogicalView* wideOverlayHost(NativeTextView& view) {
  platform::LogicalView* frame = view.frameView();
  // A null answer makes updateOverlays remove the overlays, since they would have no view to lie
  // on.
  if (!frame) return nullptr;
  if (view.configuration().readingWidth && frame->superview()) return frame->superview();
  return frame;
}

}  // namespace

// MARK: picture view

WideTableImageView::WideTableImageView(platform::PictureRef picture)
    : platform::LogicalView(QRectF(QPointF(0, 0), picture ? picture->size() : QSizeF())), picture(std::move(picture)) {}

// Turns a point in the picture into an offset in the text: through the coordinator's
// fillCellsForClick when `fill` is set and editing allows it, else through the spot of the hit map
// nearest the point. A picture without a hit map answers the anchor; no owner or no text view
// answers nothing.
std::optional<qsizetype> WideTableImageView::sourceLocation(QPointF point, bool fill) const {
  WideTableOverlay* overlay = ownerOverlay;
  NativeTextView* view = overlay ? overlay->ownerTextView.data() : nullptr;
  if (!view) return std::nullopt;
  const qsizetype anchor = overlay->anchorTextLocation;
  const TableHitMapRef map = picture ? tableHitMap(picture) : nullptr;
  if (!map) return anchor;
  const QString& text = view->string();
  if (anchor < 0) return std::nullopt;
  if (anchor >= text.size()) return anchor;
  // The hit map counts its source offsets from the start of the anchor's line. With the line at
  // 120 and a spot whose source is 14, the answer is 134.
  const qsizetype lineStart = platform::textutil::lineRange(text, Range(anchor, 0)).location;
  std::optional<qsizetype> answer;
  auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(view->delegate());
  // Filling cells is tried while the view is editable, shows rendered text, and neither an input
  // method's marked text nor the writing tools are active. When the coordinator gives no answer
  // the click still lands, on the nearest spot.
  if (fill && view->isEditable() && !view->configuration().rawSourceMode && !view->hasMarkedText() && coordinator &&
      !coordinator->isWritingToolsActive()) {
    if (const std::optional<TableHitMap::Cell> cell = map->cellAt(point))
      answer = coordinator->fillCellsForClick(cell->row, cell->column, lineStart);
  }
  if (!answer) {
    const std::optional<TableHitMap::Spot> spot = map->spotNearest(point);
    answer = lineStart + (spot ? spot->source : 0);
  }
  // Checked against the view's string as it stands after the coordinator's call, so an offset past
  // the end never reaches the caller.
  if (*answer > view->string().size()) return std::nullopt;
  return answer;
}

// A press with Shift or Control asks for a plain location and skips the cell filling. On success
// the text view tracks the rest of the gesture; false lets viewportEvent hand the press to the
// scroll view.
bool WideTableImageView::mouseDown(const platform::MouseEventInfo& event) {
  const bool fill = !(event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
  const std::optional<qsizetype> location = sourceLocation(event.location, fill);
  NativeTextView* view = ownerOverlay ? ownerOverlay->ownerTextView.data() : nullptr;
  if (!location || !view) return false;
  view->trackTableSelection(event, *location);
  setNeedsDisplay();
  return true;
}

QMenu* WideTableImageView::menuForEvent(const platform::MouseEventInfo& event) {
  NativeTextView* view = ownerOverlay ? ownerOverlay->ownerTextView.data() : nullptr;
  if (!view) return nullptr;
  platform::MouseEventInfo inView = event;
  // The event arrives in the picture's coordinates, but the text view's menu works out its target
  // in its own.
  inView.location = view->frameView()->convertPointFrom(event.location, this);
  return view->menuForEvent(inView);
}

// Paints the table and on top of it what the text view cannot show through the picture: the part
// of the selection that falls in this table, or the caret when the selection is empty.
void WideTableImageView::draw(QPainter& painter, const QRectF& dirtyRect) {
  Q_UNUSED(dirtyRect);
  if (picture) picture->draw(painter, QRectF(QPointF(0, 0), picture->size()));
  WideTableOverlay* overlay = ownerOverlay;
  NativeTextView* view = overlay ? overlay->ownerTextView.data() : nullptr;
  const TableHitMapRef map = picture ? tableHitMap(picture) : nullptr;
  if (!view || !map) return;
  const Range selection = view->selectedRange();
  const qsizetype anchor = overlay->anchorTextLocation;
  const QString& text = view->string();
  if (selection.length > 0) {
    // The anchor is as old as the last updateOverlays, so it may lie beyond a text that has since
    // become shorter.
    if (anchor < 0 || anchor >= text.size()) return;
    const qsizetype lineStart = platform::textutil::lineRange(text, Range(anchor, 0)).location;
    const QColor fillColor = view->tableSelectionColor().resolved(view->effectiveAppearance());
    painter.save();
    // Multiplying darkens the picture instead of covering it, so the cell text stays readable
    // under the selection.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    // The map takes the selection relative to the line start: a selection of 5 units at 130 in a
    // table starting at 120 is passed as 10 and 5. It may start before the table, which gives a
    // negative offset.
    for (const QRectF& rect : map->selectionRects(selection.location - lineStart, selection.length))
      painter.fillRect(rect, fillColor);
    painter.restore();
    return;
  }
  const std::optional<MarkdownToken> token = view->cachedTableToken(selection.location);
  const std::optional<RenderedTable> table = token ? view->renderedTable(*token) : std::nullopt;
  // Several overlays can be on screen and all of them see the same selection, so the caret is
  // drawn by the one whose table holds it.
  if (!table || table->overlay != overlay) return;
  // Stands in at the picture's corner when the map has no spot for the caret's offset.
  QRectF caret(0, 0, 1, 16);
  if (const std::optional<qsizetype> index = table->map->spotIndex(selection.location - table->origin)) {
    const TableHitMap::Spot& spot = table->map->spots().at(*index);
    caret = QRectF(spot.x, spot.y, 1, std::max(1.0, spot.height));
  }
  painter.fillRect(caret, view->insertionPointColor().resolved(view->effectiveAppearance()));
}

// MARK: overlay

WideTableOverlay::WideTableOverlay(qint64 sourceID, platform::PictureRef picture, NativeTextView* textView,
                                   qsizetype anchor)
    : sourceID(sourceID),
      anchorTextLocation(anchor),
      ownerTextView(textView),
      tableImageView(new WideTableImageView(std::move(picture))) {
  setHasVerticalScroller(false);
  setHasHorizontalScroller(true);
  setAutohidesScrollers(true);
  setFrameShape(QFrame::NoFrame);
  setDrawsBackground(false);
  setHorizontalScroller(new platform::ThinScrollBar(Qt::Horizontal));
  setDocumentView(tableImageView);
  // The picture view finds the text view and the anchor through this pointer; while it is null,
  // presses and menus are not handled.
  tableImageView->ownerOverlay = this;
  // The pointer's moves over the table place the table options button.
  viewport()->setMouseTracking(true);
  connect(this, &platform::ScrollView::didLiveScroll, this, &WideTableOverlay::scrollOffsetDidChange);
  connect(this, &platform::ScrollView::didEndLiveScroll, this, &WideTableOverlay::scrollOffsetDidChange);
}

WideTableOverlay::~WideTableOverlay() = default;

// The frame is kept by the hosted view, not the widget, so it is empty until updateOverlays has
// set `host`.
QRectF WideTableOverlay::overlayFrame() const { return host ? host->frame() : QRectF(); }

void WideTableOverlay::setOverlayFrame(const QRectF& frame) {
  if (host) host->setFrame(frame);
}

// Takes `leftContentInset` over into the scroll view, ignoring changes of up to half a point.
// Callers set the field first.
void WideTableOverlay::applyLeftContentInset() {
  platform::EdgeInsets insets = contentInsets();
  if (std::abs(insets.left - leftContentInset) <= 0.5) return;
  // An overlay at its start stays at its start: the picture begins at the
  // text column's edge, not at the container's.
  const bool atStart = clipOrigin().x() <= 0.5 - insets.left;
  // `atStart` has to be worked out before this, from the old inset, because the start lies at
  // minus the inset. An overlay at -40 with inset 40 moves to -60 when the inset becomes 60; one
  // scrolled to 25 stays at 25.
  setContentInsets(platform::EdgeInsets{0, leftContentInset, 0, 0});
  if (!atStart) return;
  scrollToPoint(QPointF(-leftContentInset, 0));
  reflectScrolledClipView();
}

// The offset is stored in the text view under the source ID, so it outlives the overlay: when the
// table leaves the run and comes back, updateOverlays restores it.
void WideTableOverlay::rememberScrollOffset() {
  if (NativeTextView* view = ownerTextView) view->tableHorizontalScrollOffsets[sourceID] = clipOrigin().x();
}

void WideTableOverlay::scrollOffsetDidChange() {
  rememberScrollOffset();
  if (NativeTextView* view = ownerTextView) view->refreshInTextControls();
}

void WideTableOverlay::layout() {
  // The overlay never scrolls vertically.
  if (clipOrigin().y() != 0) {
    scrollToPoint(QPointF(clipOrigin().x(), 0));
    reflectScrolledClipView();
  }
}

bool WideTableOverlay::scrollWheel(QWheelEvent* event) {
  // A wheel without pixel deltas is judged by its angle delta. The two axes are merely compared,
  // so the unit does not matter; equal amounts, such as 5 and 5, count as vertical.
  const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) : QPointF(event->pixelDelta());
  // Vertical movement goes on to the document's scroll view.
  if (std::abs(delta.x()) > std::abs(delta.y())) return platform::ScrollView::scrollWheel(event);
  return false;
}

// Splits the mouse between two coordinate systems. Presses and context menus go to the picture
// view in picture coordinates, while drags, releases and hover belong to the text view or its
// container. What nobody takes falls through to the scroll view.
bool WideTableOverlay::viewportEvent(QEvent* event) {
  const auto info = [this](const QPointF& viewportPoint, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                           const QPointF& windowPoint) {
    platform::MouseEventInfo result;
    // Adding the clip origin undoes the scrolling: x 30 in the viewport of a table scrolled by 200
    // is x 230 in the picture.
    result.location = viewportPoint + clipOrigin();
    result.windowLocation = windowPoint;
    result.button = button;
    result.modifiers = modifiers;
    return result;
  };
  NativeTextView* view = ownerTextView;
  // The press's drags and release, and the pointer's moves, belong to the text view.
  const auto inTextView = [view](QMouseEvent* mouse, platform::EventInfo::Type type) {
    platform::MouseEventInfo result;
    result.type = type;
    // Goes by the global position because a drag may leave the overlay, and the text view needs
    // the point in its own coordinates.
    result.location = view->viewFromWidget(view->mapFromGlobal(mouse->globalPosition()));
    result.windowLocation = mouse->scenePosition();
    // Drags and releases read the click count that the press established; countClick is called for
    // presses alone.
    result.clickCount = platform::TextView::currentClickCount();
    result.button = mouse->button();
    result.modifiers = mouse->modifiers();
    return result;
  };
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A double-click report of a press already taken counts once.
    if (event->type() == QEvent::MouseButtonDblClick && view && view->isTrackingMouse()) return true;
    if (mouse->button() == Qt::LeftButton) {
      platform::MouseEventInfo down =
          info(mouse->position(), mouse->button(), mouse->modifiers(), mouse->scenePosition());
      down.clickCount = platform::TextView::countClick(*mouse);
      if (tableImageView->mouseDown(down)) return true;
    }
  } else if (event->type() == QEvent::MouseMove && view) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if ((mouse->buttons() & Qt::LeftButton) && view->isTrackingMouse()) {
      view->mouseDragged(inTextView(mouse, platform::EventInfo::Type::dragging));
      return true;
    }
    // Hover is passed on without being consumed, so the scroll view still receives the move.
    if (mouse->buttons() == Qt::NoButton && view->isInKeyWindow())
      if (NativeTextViewContainer* container = NativeTextViewContainer::of(*view))
        container->mouseMovedTo(mouse->scenePosition());
  } else if (event->type() == QEvent::MouseButtonRelease && view) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && view->isTrackingMouse()) {
      view->mouseUp(inTextView(mouse, platform::EventInfo::Type::mouseUp));
      return true;
    }
  } else if (event->type() == QEvent::ContextMenu) {
    auto* context = static_cast<QContextMenuEvent*>(event);
    platform::MouseEventInfo menuInfo = info(context->pos(), Qt::RightButton, context->modifiers(), context->pos());
    if (QMenu* menu = tableImageView->menuForEvent(menuInfo)) {
      // popup returns at once, so the menu has to outlive this call and frees itself when closed.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(context->globalPos());
      return true;
    }
  }
  return platform::ScrollView::viewportEvent(event);
}

// Scrolls sideways by as little as shows the caret at picture x `x` with `margin` to spare;
// `cellMinX` is the left edge of its cell. With 100 to 400 visible and a margin of 10, a caret at
// 395 needs 405 visible, so the clip moves to 105.
void WideTableOverlay::revealCaret(qreal x, qreal cellMinX, qreal margin) {
  const QRectF visible = clipBounds();
  const qreal leftInset = contentInsets().left;
  qreal target = 0;
  if (visible.left() <= x - margin) {
    if (x + margin <= visible.right()) return;
    target = x + margin - visible.width();
  } else {
    // For a caret off to the left, the cell's left edge is shown too if both fit: caret 50 and
    // cell edge 20 give 10. In a cell too wide for that, the caret alone decides.
    target = 2 * margin + (x - cellMinX) <= visible.width() ? cellMinX - margin : x - margin;
    // A target at or before the picture's edge goes all the way to the start, which lies at minus
    // the left inset.
    if (target <= 0) target = -leftInset;
  }
  const qreal documentWidth = tableImageView->frame().width();
  // The inner maximum keeps the upper bound from dropping below the lower one when the picture is
  // narrower than the visible area, which std::clamp requires.
  target =
      std::clamp(target, -leftInset, std::max(-leftInset, documentWidth + contentInsets().right - visible.width()));
  if (std::abs(target - visible.left()) < 0.5) return;
  scrollToPoint(QPointF(target, 0));
  reflectScrolledClipView();
  // Called directly because the connected signals report live scrolling, not a scroll made by
  // code.
  rememberScrollOffset();
}

// MARK: upkeep

std::optional<qint64> WideTableOverlay::sourceIDAt(const platform::TextStorage& storage, qsizetype location) {
  const QVariant value = storage.attribute(attr::scrollableBlockSourceID(), location);
  const int type = value.metaType().id();
  // The type is checked because toLongLong turns a missing attribute into 0, which would pass for
  // a real ID.
  if (type != QMetaType::Int && type != QMetaType::LongLong) return std::nullopt;
  return value.toLongLong();
}

void WideTableOverlay::removeAll(NativeTextView& view) {
  for (auto& [id, overlay] : view.wideTableOverlays) {
    Q_UNUSED(id);
    if (overlay && overlay->host) {
      platform::HostedView* hosted = overlay->host;
      // The redraw is requested while the view still has its superview and frame. Deletion waits
      // for the event loop, so an overlay whose own event led here is not destroyed under it.
      if (platform::LogicalView* superview = hosted->superview()) superview->setNeedsDisplay(hosted->frame());
      hosted->removeFromSuperview();
      hosted->deleteLater();
    }
  }
  view.wideTableOverlays.clear();
}

void WideTableOverlay::updateOverlays(NativeTextView& view, const std::optional<QList<Range>>& anchors) {
  const std::shared_ptr<LayoutBridge> bridge = view.layoutBridge.lock();
  platform::LogicalView* host = wideOverlayHost(view);
  if (!bridge || !host) return removeAll(view);
  const qreal containerWidth = view.textContainer().size().width();
  // Without a usable width nothing can be placed, so the existing overlays stay as they are
  // instead of being removed.
  if (!std::isfinite(containerWidth) || containerWidth <= 0) return;
  const bool inContainer = host != view.frameView();
  const qreal hostWidth = host->bounds().width();

  const QList<Range> list = anchors ? *anchors : view.tableAnchors().currentAnchors();
  if (list.isEmpty()) return removeAll(view);

  // Has to come before the run is read: refreshing can move the run, and the coverage and the
  // tests below must describe the same layout.
  view.refreshViewportLayout();
  const ViewportLayout& layout = view.viewportLayout();
  view.wideTableOverlayCoverage =
      layout.isRunValid ? Range(layout.runStart, layout.runEnd - layout.runStart) : Range(0, 0);

  const platform::TextStorage& storage = view.textStorage();
  const qsizetype length = storage.length();
  const QPointF origin = view.textContainerOrigin();
  const QRectF textFrame = view.frameView()->frame();
  std::set<qint64> seen;
  for (const Range& anchor : list) {
    const qsizetype location = anchor.location;
    if (anchor.isNotFound()) continue;
    const bool inRun =
        layout.isRunValid && ((layout.runStart <= location && location < layout.runEnd) ||
                              (location == length && location == layout.runEnd && layout.runStart <= location));
    if (!inRun) continue;
    if (!view.headingFolds.sections.empty() &&
        HeadingFolds::foldContaining(location, view.headingFolds.visibleBoundaries))
      continue;
    if (location < 0 || anchor.length < 1 || anchor.end() > length) continue;
    const std::optional<qint64> sourceID = sourceIDAt(storage, location);
    if (!sourceID) continue;
    // Marked before the picture and the rectangle are checked, so a table that briefly lacks
    // either keeps its overlay, with its old frame, instead of losing it in the sweep below.
    seen.insert(*sourceID);

    const platform::PictureRef picture =
        storage.attribute(attr::latexRenderedImage(), location).value<platform::PictureRef>();
    if (!picture) continue;
    const QRectF rect = bridge->boundingRect(anchor);
    if (rect.isEmpty()) continue;
    // The height reserved by the styling wins over the picture's own height when the attribute
    // holds a number.
    const QVariant reserved = storage.attribute(attr::scrollableBlockTotalHeight(), location);
    const qreal height =
        reserved.canConvert<double>() && reserved.isValid() ? reserved.toDouble() : picture->size().height();
    QRectF frame;
    qreal leftInset = 0;
    if (inContainer) {
      // The overlay spans the whole host, and the inset puts the picture at the text column. With
      // the text view at 100, the container origin at 20 and the table at 5, the inset is 125.
      frame = QRectF(0, textFrame.top() + origin.y() + rect.top(), hostWidth, height);
      leftInset = std::max(0.0, origin.x() + textFrame.left() + rect.left());
    } else {
      frame = QRectF(origin.x() + rect.left(), origin.y() + rect.top(), containerWidth, height);
    }

    auto found = view.wideTableOverlays.find(*sourceID);
    if (found != view.wideTableOverlays.end() && found->second && found->second->host) {
      WideTableOverlay* overlay = found->second;
      if (overlay->overlayFrame() != frame) {
        // Both the old and the new area are redrawn, or the table would leave traces where it was.
        host->setNeedsDisplay(overlay->overlayFrame());
        overlay->setOverlayFrame(frame);
        host->setNeedsDisplay(frame);
      }
      overlay->leftContentInset = leftInset;
      overlay->applyLeftContentInset();
      if (overlay->tableImageView->picture != picture) {
        overlay->tableImageView->picture = picture;
        overlay->tableImageView->setFrame(QRectF(QPointF(0, 0), picture->size()));
        overlay->tableImageView->setNeedsDisplay();
      }
      // Edits before the table move it, and both hit testing and selection drawing count from this
      // anchor.
      overlay->anchorTextLocation = location;
      continue;
    }
    auto* overlay = new WideTableOverlay(*sourceID, picture, &view, location);
    overlay->leftContentInset = leftInset;
    overlay->applyLeftContentInset();
    overlay->host = host->addHostedWidget(overlay, frame);
    view.wideTableOverlays[*sourceID] = overlay;
    // Comes before the lookup, so that an offset carried over to this source ID is found there.
    view.carryOverTableScrollOffset(location, *sourceID, list);
    const auto offset = view.tableHorizontalScrollOffsets.find(*sourceID);
    // Zero or less leaves the new overlay at the start that applyLeftContentInset gave it.
    if (offset != view.tableHorizontalScrollOffsets.end() && offset->second > 0) {
      overlay->scrollToPoint(QPointF(offset->second, 0));
      overlay->reflectScrolledClipView();
    }
  }

  // Sweeps out the overlays whose table was not seen: deleted, folded away or outside the run.
  // Erasing answers the next iterator, so the loop advances by hand.
  for (auto it = view.wideTableOverlays.begin(); it != view.wideTableOverlays.end();) {
    if (seen.count(it->first) && it->second) {
      ++it;
      continue;
    }
    if (it->second && it->second->host) {
      platform::HostedView* hosted = it->second->host;
      host->setNeedsDisplay(hosted->frame());
      hosted->removeFromSuperview();
      hosted->deleteLater();
    }
    it = view.wideTableOverlays.erase(it);
  }
  view.refreshInTextControls();
}

}  // namespace nv
