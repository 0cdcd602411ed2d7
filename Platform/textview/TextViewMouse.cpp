// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse session, link clicks, pointer cursors and autoscroll.
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QStyleHints>
#include <QUrl>
#include <array>

#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewPrivate.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/ScrollView.h"
#include "Platform/window/Dialogs.h"

namespace nv::platform {

namespace {

// Click counting across presses (Qt reports double clicks only).
struct ClickHistory {
  // Timestamp of the last counted press, in milliseconds.
  quint64 time = 0;
  QPointF position;
  // Zero until the first press, which therefore never counts as a repeat.
  int count = 0;
};

// One history serves all text views, so currentClickCount answers for the last press in whichever
// view took it.
ClickHistory& clickHistory() {
  static ClickHistory history;
  return history;
}

}  // namespace

// The location is in the view's coordinates, which the text is hit-tested in; windowLocation is
// the position in the window.
MouseEventInfo TextView::mouseInfo(QMouseEvent* event, EventInfo::Type type, int clickCount) const {
  MouseEventInfo info;
  info.type = type;
  info.location = viewFromWidget(event->position());
  info.windowLocation = event->scenePosition();
  info.clickCount = clickCount;
  info.button = event->button();
  info.modifiers = event->modifiers();
  return info;
}

// Each press is compared with the one just before it, not with the first of the series. With an
// interval of 400, presses at 1000, 1300 and 1600 in one place count 1, 2 and 3, and one at 2100
// starts again at 1.
int TextView::countClick(const QMouseEvent& press) {
  ClickHistory& history = clickHistory();
  const quint64 now = press.timestamp();
  const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
  // The timestamps are unsigned: without the order test an earlier time would wrap round to a huge
  // difference.
  const bool repeats = history.count > 0 && now >= history.time && now - history.time <= quint64(interval) &&
                       (press.scenePosition() - history.position).manhattanLength() <= distance;
  history.count = repeats ? history.count + 1 : 1;
  history.time = now;
  history.position = press.scenePosition();
  return history.count;
}

int TextView::currentClickCount() { return clickHistory().count; }

void TextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // Leaves other buttons to the parent widget.
    event->ignore();
    return;
  }
  const int clicks = countClick(*event);
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  const MouseEventInfo info = mouseInfo(event, EventInfo::Type::mouseDown, clicks);
  CurrentEventScope scope(*this, {info.type, info.clickCount, info.modifiers, info.windowLocation});
  mouseDown(info);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Some sources send a press and a double click for one click: count it once.
  if (event->timestamp() == clickHistory().time && isTrackingMouse()) return;
  // Qt sends a double click in place of the second press, so it has to pass through the same
  // counting to reach 2.
  mousePressEvent(event);
}

// Hands the rest of the press to a tracker, which replaces any selection session. A null tracker
// changes nothing.
void TextView::beginMouseTracking(std::unique_ptr<MouseTracker> tracker) {
  if (!tracker) return;
  // Read before the session is dropped. The scheduler's tracking is begun only if none was open,
  // because mouseUp ends it once.
  const bool wasTracking = isTrackingMouse();
  mouse_.reset();
  autoscrollTimer_.stop();
  tracker_ = std::move(tracker);
  if (!wasTracking) Scheduler::instance().beginTracking();
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
  // Without an open session a move is mere hovering, even with the button held. The click count of
  // a drag is that of the press that began it.
  if (isTrackingMouse() && (event->buttons() & Qt::LeftButton)) {
    MouseEventInfo info = mouseInfo(event, EventInfo::Type::dragging, clickHistory().count);
    CurrentEventScope scope(*this, {info.type, info.clickCount, info.modifiers, info.windowLocation});
    mouseDragged(info);
    return;
  }
  QPointF documentPoint;
  // Hovering over the margins belongs to the document, which gets the point in its own
  // coordinates.
  if (DocumentView* document = documentViewOutsideFrame(event->position(), &documentPoint)) {
    setCursor(Qt::ArrowCursor);
    document->mouseMoved(documentPoint, event->modifiers());
    return;
  }
  MouseEventInfo info = mouseInfo(event, EventInfo::Type::none, 0);
  updatePointer(info);
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isTrackingMouse()) {
    event->ignore();
    return;
  }
  const MouseEventInfo info = mouseInfo(event, EventInfo::Type::mouseUp, clickHistory().count);
  CurrentEventScope scope(*this, {info.type, info.clickCount, info.modifiers, info.windowLocation});
  mouseUp(info);
}

// Sets the pointer's shape on entry, before any move arrives.
void TextView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  MouseEventInfo info;
  info.type = EventInfo::Type::none;
  info.location = viewFromWidget(event->position());
  info.windowLocation = event->scenePosition();
  info.modifiers = event->modifiers();
  updatePointer(info);
}

// Widens a range to whole words or paragraphs. The mouse session passes an empty range at the
// insertion index.
Range TextView::rangeForGranularity(Range range, SelectionGranularity granularity) const {
  const QString& text = storage_->string();
  switch (granularity) {
    case SelectionGranularity::character:
      return range;
    case SelectionGranularity::word: {
      const qsizetype at = range.location;
      Range word = textutil::doubleClickWordRange(text, at);
      // An index just behind a word may find nothing there, so the character before it is tried.
      if (word.isEmpty() && at > 0) word = textutil::doubleClickWordRange(text, at - 1);
      // A range with text reaches from the word at its first character to the word at its last,
      // which is at end - 1.
      return range.isEmpty() ? word
                             : word.unionWith(textutil::doubleClickWordRange(
                                   text, std::max<qsizetype>(range.location, range.end() - 1)));
    }
    case SelectionGranularity::paragraph:
      return textutil::paragraphRange(text, range);
  }
  return range;
}

// Opens a selection session for a press: one click selects by character, two by word, three or
// more by paragraph. mouseDragged extends from the session's anchor and mouseUp closes it.
void TextView::mouseDown(const MouseEventInfo& event) {
  if (!selectable_) return;
  const qsizetype index = characterIndexForInsertionAtPoint(event.location);
  // Must be read before the old tracker and session are replaced, so that a press during open
  // tracking does not begin it twice.
  const bool wasTracking = isTrackingMouse();
  tracker_.reset();
  mouse_ = std::make_unique<MouseSession>();
  MouseSession& session = *mouse_;
  session.down = event;
  session.lastLocation = event.location;
  session.lastWidgetLocation = widgetFromView(event.location);
  session.granularity = event.clickCount >= 3   ? SelectionGranularity::paragraph
                        : event.clickCount == 2 ? SelectionGranularity::word
                                                : SelectionGranularity::character;
  const Range unit = rangeForGranularity(Range(index, 0), session.granularity);
  if (!wasTracking) Scheduler::instance().beginTracking();
  const Range selection = selectedRange();
  if (event.modifiers & Qt::ShiftModifier) {
    // Extend from the end of the selection away from the click.
    session.anchor = index < selection.location ? Range(selection.end(), 0) : Range(selection.location, 0);
    // With (10, 5) selected, a click at 4 anchors at 15 and gives (4, 11); a click at 20 anchors
    // at 10 and gives (10, 10).
    const Range extended = session.anchor.unionWith(unit);
    setSelectedRanges({extended}, Affinity::downstream, true);
    return;
  }
  if (event.clickCount == 1) {
    // Only remembered here. The link opens in mouseUp, if the press did not turn into a drag.
    session.link = linkAt(event.location);
    // The insertion index exists for points beside the text too, so the point must also lie on a
    // character for the selection to be draggable.
    session.mayDragText =
        !selection.isEmpty() && selection.contains(index) && characterIndexAtPoint(event.location) != NotFound;
    // The selection is left as it is: a drag needs it as its source, and mouseUp turns it into a
    // caret if no drag follows.
    if (session.mayDragText) {
      session.anchor = unit;
      return;
    }
  }
  session.anchor = unit;
  // The last argument says that the selection is still being made; mouseUp sets it once more with
  // false.
  setSelectedRanges({unit}, Affinity::downstream, true);
}

void TextView::mouseDragged(const MouseEventInfo& event) {
  CurrentEventScope scope(*this, {event.type, event.clickCount, event.modifiers, event.windowLocation});
  // A tracker takes the whole drag, without the start distance used below.
  if (tracker_) {
    tracker_->mouseDragged(*this, event);
    return;
  }
  if (!mouse_) return;
  MouseSession& session = *mouse_;
  // Small movements do not count as a drag. Once the distance has been passed, movement back near
  // the start is followed as well.
  if (!session.dragged &&
      (event.location - session.down.location).manhattanLength() < QApplication::startDragDistance()) {
    return;
  }
  session.dragged = true;
  session.lastLocation = event.location;
  session.lastWidgetLocation = widgetFromView(event.location);
  if (session.mayDragText) {
    // Cleared before the drag because startTextDrag runs an event loop of its own, and events
    // handled there must not start a second one.
    session.mayDragText = false;
    startTextDrag();
    // The drag ran to its end: the session is over.
    if (mouse_ && !tracker_) {
      // The release ends the system drag and does not reach mouseUp, so the tracking begun in
      // mouseDown is ended here.
      mouse_.reset();
      Scheduler::instance().endTracking();
    }
    return;
  }
  extendMouseSelection(event.location);
  // A pointer held still outside the visible part sends no moves, so a timer keeps the text
  // scrolling.
  if (!visibleRect().contains(event.location) && enclosingScrollView()) {
    if (!autoscrollTimer_.isActive()) autoscrollTimer_.start();
  } else {
    autoscrollTimer_.stop();
  }
}

// The anchor stays fixed, so the selection can shrink and turn round. With the word (6, 5) as
// anchor, reaching the word (0, 5) gives (0, 11), and going on to the word (12, 3) gives (6, 9).
void TextView::extendMouseSelection(QPointF point) {
  if (!mouse_) return;
  const qsizetype index = characterIndexForInsertionAtPoint(point);
  const Range unit = rangeForGranularity(Range(index, 0), mouse_->granularity);
  setSelectedRanges({mouse_->anchor.unionWith(unit)}, Affinity::downstream, true);
}

void TextView::autoscrollTick() {
  if (!mouse_ || !mouse_->dragged) {
    autoscrollTimer_.stop();
    return;
  }
  CurrentEventScope scope(
      *this, {EventInfo::Type::periodic, mouse_->down.clickCount, QGuiApplication::keyboardModifiers(), {}});
  // The pointer stays where it was on the widget; the text moves under it.
  if (!autoscroll(viewFromWidget(mouse_->lastWidgetLocation))) {
    // Nothing was left to scroll, or the pointer is back over the visible text. The next drag
    // outside starts the timer again.
    autoscrollTimer_.stop();
    return;
  }
  // Converted anew after scrolling, as the same widget position now lies over other text.
  mouse_->lastLocation = viewFromWidget(mouse_->lastWidgetLocation);
  extendMouseSelection(mouse_->lastLocation);
}

// Scrolls by as far as the point lies outside, so a pointer further away scrolls faster: with the
// visible bottom at 400, a point at 430 moves 30. True only if the view really moved.
bool TextView::autoscroll(QPointF point) {
  ScrollView* scrollView = enclosingScrollView();
  if (!scrollView) return false;
  const QRectF visible = visibleRect();
  if (visible.isEmpty() || visible.contains(point)) return false;
  qreal dx = 0, dy = 0;
  if (point.y() < visible.top()) dy = point.y() - visible.top();
  if (point.y() > visible.bottom()) dy = point.y() - visible.bottom();
  if (point.x() < visible.left()) dx = point.x() - visible.left();
  if (point.x() > visible.right()) dx = point.x() - visible.right();
  const QRectF clip = scrollView->clipBounds();
  const QRectF target = scrollView->constrainBoundsRect(clip.translated(dx, dy));
  // The limit of the document has been reached in the directions asked for.
  if (target.topLeft() == clip.topLeft()) return false;
  scrollView->scrollToPoint(target.topLeft());
  return true;
}

void TextView::mouseUp(const MouseEventInfo& event) {
  CurrentEventScope scope(*this, {event.type, event.clickCount, event.modifiers, event.windowLocation});
  if (tracker_) {
    // Moved out first, so that the view no longer holds the tracker while it finishes; it is
    // destroyed when this block ends.
    std::unique_ptr<MouseTracker> tracker = std::move(tracker_);
    tracker->mouseUp(*this, event);
    Scheduler::instance().endTracking();
    mouseDownFinished(event);
    return;
  }
  if (!mouse_) return;
  autoscrollTimer_.stop();
  std::unique_ptr<MouseSession> session = std::move(mouse_);
  if (session->mayDragText && !session->dragged) {
    // A click in the selection that did not drag places the caret.
    setSelectedRanges({Range(characterIndexForInsertionAtPoint(event.location), 0)}, Affinity::downstream, false);
  } else {
    // Same ranges as before, now announced as final.
    setSelectedRanges(selection_, affinity_, false);
  }
  Scheduler::instance().endTracking();
  if (session->dragged) requestAutomaticReveal();
  // Tracking has ended by now, so a delegate or a dialog opened for the link does not run inside
  // it. The press decides here, not the release: one click, without Shift.
  if (!session->dragged && session->link && session->down.clickCount == 1 &&
      !(session->down.modifiers & Qt::ShiftModifier)) {
    clickedOnLink(session->link->first, session->link->second);
  }
  mouseDownFinished(event);
}

// Called at the end of mouseUp, after a tracker and after a selection session alike; it does
// nothing here.
void TextView::mouseDownFinished(const MouseEventInfo& /*event*/) {}

// The delegate is asked first. The attribute may hold a QUrl or something convertible to text,
// which is then parsed as a URL.
void TextView::clickedOnLink(const AttrValue& link, qsizetype index) {
  if (delegate_ && delegate_->clickedOnLink(this, link, index)) return;
  openLinkURL(link.metaType() == QMetaType::fromType<QUrl>() ? link.toUrl() : QUrl(link.toString()), this);
}

// False for an invalid URL or one without a scheme, such as a relative path. For a scheme that
// needs confirmation, true means only that the question was put, not that the link was opened.
bool TextView::openLinkURL(const QUrl& url, QWidget* window) {
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  static constexpr std::array webSchemes{u"http", u"https", u"mailto"};
  const QString scheme = url.scheme().toLower();
  if (std::any_of(webSchemes.begin(), webSchemes.end(), [&](const char16_t* s) { return scheme == QStringView(s); }))
    return QDesktopServices::openUrl(url);
  // Any other scheme may start a program the desktop chose for it: the
  // document named the target, so the user confirms it first. The URL only
  // ever goes to the desktop's handler, never into a command line.
  AlertSpec alert;
  const QString target = url.toDisplayString();
  alert.messageText = QCoreApplication::translate("LinkConfirmation", "Open “%1”?").arg(target);
  alert.informativeText =
      QCoreApplication::translate("LinkConfirmation",
                                  "This link is opened by the application your desktop uses for “%1:” addresses.")
          .arg(scheme);
  alert.buttons = {QCoreApplication::translate("LinkConfirmation", "Cancel"),
                   QCoreApplication::translate("LinkConfirmation", "Open")};
  // Button 0 is Cancel, so Escape opens nothing; only button 1 does.
  alert.escapeButton = 0;
  // The URL is captured by value, as the answer may come after this function has returned.
  Dialogs::shared().beginAlert(window ? window->window() : nullptr, alert, [url](int button) {
    if (button == 1) QDesktopServices::openUrl(url);
  });
  return true;
}

// Finds the insertion index nearest a point, from 0 to the length of the text. It looks for the
// fragment, then the line, then the place on the line; points outside the text take the nearest
// fragment or line.
qsizetype TextView::characterIndexForInsertionAtPoint(QPointF point) {
  const qsizetype length = storage_->length();
  if (length == 0) return 0;
  const QPointF p = point - textContainerOrigin();
  // Lays out the visible part first, so that the usual click finds its fragment directly.
  layoutViewport();
  LayoutFragment* fragment = layout_->fragmentForPoint(p);
  if (!fragment) {
    // Find the fragment at that height, laying out from the viewport.
    const Range viewport = layout_->viewportRange();
    LayoutFragment* first = layout_->fragmentForLocation(std::min(viewport.location, length - 1));
    const bool below = !first || p.y() >= first->layoutFragmentFrame().top();
    LayoutFragment* last = nullptr;
    auto options = LayoutManager::EnumerationOptions(LayoutManager::EnumerationOption::ensuresLayout);
    if (!below) options |= LayoutManager::EnumerationOption::reverse;
    // The walk goes down until a fragment ends below the point, or up until one starts at or above
    // it. For y 250 and frames of 100 each it stops at the third. If the text ends first, the last
    // fragment visited is used.
    layout_->enumerateFragments(first ? first->rangeInElement().location : 0, options, [&](LayoutFragment& f) {
      last = &f;
      const QRectF frame = f.layoutFragmentFrame();
      return below ? frame.bottom() <= p.y() : frame.top() > p.y();
    });
    fragment = last;
    if (!fragment) return p.y() < 0 ? 0 : length;
  }
  const auto& lines = fragment->textLineFragments();
  if (lines.empty()) return fragment->rangeInElement().location;
  const qreal y = p.y() - fragment->layoutFragmentFrame().top();
  const LineFragment* chosen = &lines.front();
  // Picks the last line whose top is not below the point; a point above them all keeps the first
  // line.
  for (const LineFragment& line : lines) {
    if (y >= line.typographicBounds().top()) chosen = &line;
  }
  if (y > lines.back().typographicBounds().bottom()) chosen = &lines.back();
  return std::min(indexOnLine(*fragment, *chosen, p.x()), length);
}

// Unlike the insertion index, this needs the point to lie on a character and otherwise gives
// NotFound.
qsizetype TextView::characterIndexAtPoint(QPointF point) {
  const qsizetype index = characterIndexForInsertionAtPoint(point);
  const qsizetype length = storage_->length();
  // The insertion index can be the boundary behind the character hit. In the right half of
  // character 4 it may be 5, so 5 is tried first and then 4.
  for (qsizetype candidate : {index, index - 1}) {
    if (candidate < 0 || candidate >= length) continue;
    bool hit = false;
    layout_->enumerateSegments(Range(candidate, 1), LayoutManager::SegmentType::standard, {},
                               [&](Range, QRectF frame, qreal) {
                                 hit = hit || frame.translated(textContainerOrigin()).contains(point);
                                 return !hit;
                               });
    if (hit) return candidate;
  }
  return NotFound;
}

// Gives the link's value together with the character hit, which clickedOnLink passes on to the
// delegate.
std::optional<std::pair<AttrValue, qsizetype>> TextView::linkAt(QPointF point) {
  const qsizetype index = characterIndexAtPoint(point);
  if (index == NotFound) return std::nullopt;
  const QVariant link = storage_->attribute(AttrKey::link, index);
  if (!link.isValid()) return std::nullopt;
  return std::make_pair(link, index);
}

// A link comes first, then a cursor attribute on the text itself, then the I-beam.
void TextView::updatePointer(const MouseEventInfo& event) {
  if (!selectable_) {
    unsetCursor();
    return;
  }
  if (linkAt(event.location)) {
    // The link text attributes may name a cursor shape; without one it is the pointing hand.
    setCursor(Qt::CursorShape(linkTextAttributes_.get<int>(AttrKey::cursor).value_or(int(Qt::PointingHandCursor))));
    return;
  }
  const qsizetype index = characterIndexAtPoint(event.location);
  if (index != NotFound) {
    if (auto shape = storage_->attributeValue<int>(AttrKey::cursor, index)) {
      setCursor(Qt::CursorShape(*shape));
      return;
    }
  }
  setCursor(Qt::IBeamCursor);
}

}  // namespace nv::platform
