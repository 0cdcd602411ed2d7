// SPDX-License-Identifier: GPL-3.0-or-later
// Clicks, key equivalents and copy: table pictures map points to their
// source, task boxes and the spacing below paragraphs take clicks before
// the platform's selection, a plain click follows the link it landed on,
// and a drag scrolls at the window's top and bottom edges.
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <cmath>

#include "MarkdownEngine/html/pasteboard/MarkdownPasteboardWriter.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/text/TextUtil.h"
#include "Platform/view/ScrollView.h"

namespace nv {

using platform::LayoutManager;
using platform::Range;

// Over a rendered table the text layout can't tell which character was meant, so the table's map
// supplies the nearest source offset, counted from the start of the anchor's line. With that line
// at 120 and a spot at 14 the result is 134; with no spot it is the line start.
qsizetype NativeTextView::characterIndexForInsertionAtPoint(QPointF point) {
  const std::optional<TablePointHit> hit = renderedTableAtPoint(point, true);
  if (!hit) return platform::TextView::characterIndexForInsertionAtPoint(point);
  const qsizetype lineStart = platform::textutil::lineRange(string(), Range(hit->anchor, 0)).location;
  const std::optional<TableHitMap::Spot> spot = hit->map->spotNearest(hit->point);
  return lineStart + (spot ? spot->source : 0);
}

// Remembers the timestamp of a left press that was over before this call returned, for example one
// taken by a task box or a paragraph gap. The old value is cleared first, so it can't match a
// later event.
void NativeTextView::mousePressEvent(QMouseEvent* event) {
  takenPressTimestamp_.reset();
  platform::TextView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && !isTrackingMouse()) takenPressTimestamp_ = event->timestamp();
}

void NativeTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click event with the same timestamp comes from the press that was already taken;
  // passing it on would handle one press twice. With nothing remembered, the comparison is false.
  if (takenPressTimestamp_ == event->timestamp()) return;
  platform::TextView::mouseDoubleClickEvent(event);
}

// Offers a left press to each special handler in turn, and the first that takes it ends the
// method. Only a press none of them wants becomes a plain press with drag scrolling and link
// handling.
void NativeTextView::mouseDown(const platform::MouseEventInfo& event) {
  if (event.button != Qt::LeftButton) {
    platform::TextView::mouseDown(event);
    return;
  }
  // Asked before the handlers run, since they may change the text or the selection. The answer is
  // kept in the plain press for mouseDownFinished.
  const bool linkUnderPointer = isLinkUnderPointer(event);
  if (toggleTaskCheckbox(event)) return;
  if (handleParagraphGapClick(event)) return;
  if (isSelectable() && !event.modifiers.testFlag(Qt::ControlModifier)) {
    // A Shift click extends the selection and adds no missing cells.
    const bool fills = !event.modifiers.testFlag(Qt::ShiftModifier);
    if (const std::optional<qsizetype> index = tableCaretIndex(event.location, fills)) {
      trackTableSelection(event, *index);
      return;
    }
  }

  // Kept in screen coordinates, like the pointer position it is compared with on each tick;
  // scrolling the text doesn't alter it.
  dragStartMouseScreenLoc = QCursor::pos();
  // Created at the first plain press and used again for later ones. The view is its parent and
  // deletes it.
  if (!dragAutoscrollTimer_) {
    dragAutoscrollTimer_ = new QTimer(this);
    connect(dragAutoscrollTimer_, &QTimer::timeout, this, [this] { autoscrollDragSelection(); });
  }
  const double ticks = configuration().dragSelection.ticksPerSecond;
  // Converts a rate to whole milliseconds: 60 ticks a second give 16.67, rounded to 17. A very
  // high rate such as 5000 would round to 0 and is raised to 1.
  dragAutoscrollTimer_->setInterval(ticks > 0 ? std::max(1, int(std::lround(1000.0 / ticks))) : 0);
  dragAutoscrollTimer_->start();
  linkClickDidFire = false;
  linkClickDidNavigate = false;
  // Must be recorded before the platform handles the press, because that moves the selection, and
  // the old one may have to be put back after a link was followed.
  plainPress_ = PlainPress{linkUnderPointer, selectedRange(), event.windowLocation, event.clickCount, event.modifiers};
  platform::TextView::mouseDown(event);
  // The selection session may have ended within the press (an unselectable view).
  if (!isTrackingMouse()) mouseDownFinished(event);
}

// Ends a plain press once: the stored press is consumed, so a second call does nothing beyond the
// platform's part. mouseDown may call it directly when tracking has already ended.
void NativeTextView::mouseDownFinished(const platform::MouseEventInfo& event) {
  platform::TextView::mouseDownFinished(event);
  if (!plainPress_) return;
  // Measured while the press is still known: without it the movement reads as none.
  const qreal movement = pressMovement(event.windowLocation);
  const PlainPress press = *plainPress_;
  plainPress_.reset();
  // The view follows the link itself only if the platform's link handling did not fire. It has to
  // be a single click without modifiers that moved less than 2 units and left no selection; the
  // keypad flag is ignored.
  if (press.linkUnderPointer && !linkClickDidFire && press.clickCount == 1 &&
      !(press.modifiers & ~Qt::KeypadModifier) && movement < 2 && selectedRange().isEmpty()) {
    followLinkAfterClick();
  }
  // After navigation the selection from before the click returns, cut to the present text. With a
  // length of 100, an old selection of 10 characters at 95 becomes 5 characters, and one at 120
  // becomes a caret at 100.
  if (linkClickDidNavigate) {
    const qsizetype length = textStorage().length();
    const qsizetype location = std::min(length, press.selection.location);
    setSelectedRange(Range(location, std::min(std::max<qsizetype>(length - location, 0), press.selection.length)));
  }
  if (dragAutoscrollTimer_) dragAutoscrollTimer_->stop();
  dragStartMouseScreenLoc.reset();
}

// Straight-line distance from the press, in window coordinates so that scrolling doesn't count as
// movement. Moving 3 across and 4 down gives 5; without a stored press it is 0.
qreal NativeTextView::pressMovement(QPointF windowLocation) const {
  if (!plainPress_) return 0;
  const QPointF moved = windowLocation - plainPress_->windowLocation;
  return std::hypot(moved.x(), moved.y());
}

void NativeTextView::clickedOnLink(const platform::AttrValue& link, qsizetype index) {
  // A press that moved is a small drag, not a click on the link.
  if (plainPress_ && currentEvent().type == platform::EventInfo::Type::mouseUp &&
      pressMovement(currentEvent().windowLocation) >= 2)
    return;
  platform::TextView::clickedOnLink(link, index);
}

void NativeTextView::followLinkAfterClick() {
  const qsizetype length = textStorage().length();
  if (length == 0) return;
  qsizetype index = std::min(length - 1, selectedRange().location);
  // The link is read at the caret first, then one character earlier. For a link on characters 3 to
  // 6, a click near its end may leave the caret at 7, which has no link, and index 6 finds it.
  QVariant link = textStorage().attribute(platform::AttrKey::link, index);
  // The caret may sit just after the link's last character.
  if (!link.isValid() && index >= 1) link = textStorage().attribute(platform::AttrKey::link, --index);
  if (!link.isValid()) return;
  // The delegate goes first, and its true means the click is dealt with.
  if (delegate() && delegate()->clickedOnLink(this, link, index)) return;
  const QUrl url = link.metaType() == QMetaType::fromType<QUrl>()      ? link.toUrl()
                   : link.metaType() == QMetaType::fromType<QString>() ? QUrl(link.toString(), QUrl::StrictMode)
                                                                       : QUrl();
  // Text without a scheme, such as a bare file name, isn't opened from here.
  if (!url.isValid() || url.scheme().isEmpty()) return;
  openLinkURL(url, this);
}

bool NativeTextView::isLinkUnderPointer(const platform::MouseEventInfo& event) {
  const qsizetype index = characterIndexForInsertionAtPoint(event.location);
  // The index is an insertion position and may equal the text length, where there is no character
  // to read.
  return index >= 0 && index < textStorage().length() &&
         textStorage().attribute(platform::AttrKey::link, index).isValid();
}

// Handles a click in the empty space between a paragraph's last line and the end of its layout
// fragment by putting the caret in the nearer line. True means the click was used up and the
// platform must not see it.
bool NativeTextView::handleParagraphGapClick(const platform::MouseEventInfo& event) {
  if (event.clickCount != 1 || event.modifiers.testFlag(Qt::ShiftModifier)) return false;
  const QPointF p = event.location - textContainerOrigin();
  LayoutManager& layout = layoutManager();
  platform::LayoutFragment* fragment = layout.fragmentForPoint(p);
  if (!fragment || fragment->textLineFragments().empty()) return false;
  const QRectF frame = fragment->layoutFragmentFrame();
  const platform::LineFragment last = fragment->textLineFragments().back();
  const qreal bottom = frame.top() + last.typographicBounds().bottom();
  // Only the strip below the last line counts; clicks on the text itself go on to the normal
  // handling.
  if (p.y() <= bottom || p.y() > frame.bottom()) return false;
  const Range range = fragment->rangeInElement();

  std::optional<platform::LineFragment> next;
  qreal nextFrameTop = 0;
  qreal nextFrameLeft = 0;
  qsizetype nextStart = 0;
  if (range.end() < textStorage().length()) {
    layout.enumerateFragments(range.end(), LayoutManager::EnumerationOption::ensuresLayout,
                              [&](platform::LayoutFragment& candidate) {
                                // Fragments that begin before the end of this one are passed over.
                                // The first one after it ends the search, even when it has no
                                // lines, and then only the line above can be chosen.
                                if (candidate.rangeInElement().location < range.end()) return true;
                                if (!candidate.textLineFragments().empty()) {
                                  next = candidate.textLineFragments().front();
                                  nextFrameTop = candidate.layoutFragmentFrame().top();
                                  nextFrameLeft = candidate.layoutFragmentFrame().left();
                                  nextStart = candidate.rangeInElement().location;
                                }
                                return false;
                              });
  }
  const qreal up = p.y() - bottom;
  // Compares the distance to the line above with that to the line below. With edges at 100 and
  // 112, a click at 105 goes up and one at 107 goes down; at 106 the tie stays with the upper
  // line.
  const bool goesDown = next && up > (nextFrameTop + next->typographicBounds().top()) - p.y();
  const platform::LineFragment& line = goesDown ? *next : last;
  const qreal left = goesDown ? nextFrameLeft : frame.left();
  const qsizetype start = goesDown ? nextStart : range.location;

  const QRectF bounds = line.typographicBounds();
  // Aims at half the line's height, since the click itself lies outside the line; only its
  // horizontal position decides the character.
  const QPointF inLine(p.x() - left - bounds.left(), bounds.height() / 2);
  const Range lineRange = line.characterRange();
  const qsizetype offset = std::clamp(line.characterIndexForPoint(inLine), lineRange.location, lineRange.end());
  // Line offsets count from the start of their fragment, so the fragment's start is added to get a
  // position in the text.
  const qsizetype location = std::clamp<qsizetype>(start + offset, 0, textStorage().length());
  // The platform's press handling is skipped for this click, so focus has to be taken here.
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  setSelectedRange(Range(location, 0));
  return true;
}

// Runs on each timer tick, so a pointer resting at an edge keeps the text scrolling without
// further mouse events.
void NativeTextView::autoscrollDragSelection() {
  platform::ScrollView* scrollView = enclosingScrollView();
  QWidget* host = window();
  if (!scrollView || !host || !dragStartMouseScreenLoc) return;
  const DragSelectionPolicy& policy = configuration().dragSelection;
  const QPointF pointer = QCursor::pos();
  const QPointF delta = pointer - *dragStartMouseScreenLoc;
  // Until the pointer has moved farther than the threshold along one axis, a press near an edge is
  // still a click and must not scroll.
  if (std::max(std::abs(delta.x()), std::abs(delta.y())) <= policy.movementThreshold) return;
  // Window coordinates run downward: the bottom edge scrolls towards the end.
  const qreal y = host->mapFromGlobal(pointer).y();
  int direction = 0;
  // With a window 600 high and a trigger distance of 20, y from 580 scrolls down and y up to 20
  // scrolls up. The bottom is tested first and wins where both zones overlap.
  if (y >= host->height() - policy.edgeTriggerDistance) {
    direction = 1;
  } else if (y <= policy.edgeTriggerDistance) {
    direction = -1;
  } else {
    return;
  }
  auto* clamped = dynamic_cast<ClampedScrollView*>(scrollView);
  if (clamped) {
    // A scroll position still waiting to be restored is dropped, or it could pull the view back
    // during the drag.
    clamped->pendingRestoreY.reset();
    clamped->pendingRestoreDeadline.reset();
  }
  const QRectF clip = scrollView->clipBounds();
  scrollView->scrollToPoint(QPointF(clip.left(), clip.top() + policy.scrollStepPerTick * direction));
  scrollView->reflectScrolledClipView();
  // A full step can pass the end of the content, so the offset is clamped after the move.
  if (clamped) clamped->clampScrollOffset();
}

bool NativeTextView::performKeyEquivalent(QKeyEvent* event) {
  const int key = event->key();
  const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
  // The keypad flag is removed so that Enter on the number pad matches. The comparisons below are
  // exact: any other extra modifier leads to the platform's handling.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate());
  if (isReturn && coordinator) {
    // When the coordinator returns false, the key isn't used up and goes on to the platform.
    if (modifiers == Qt::ControlModifier && coordinator->confirmAndOpenCompletion()) return true;
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && isFirstResponder() && isEditable() &&
        coordinator->insertTableRowFromKey())
      return true;
  }
  return platform::TextView::performKeyEquivalent(event);
}

void NativeTextView::copy() {
  const Range selection = selectedRange();
  if (selection.isEmpty()) {
    platform::TextView::copy();
    return;
  }
  platform::Pasteboard pasteboard = platform::Pasteboard::general();
  const MarkdownEditorConfiguration& config = configuration();
  // Hands over the selected source text together with the editor's settings, so the writer works
  // with the same extensions and directives as the view.
  MarkdownPasteboardWriter::write(string().mid(selection.location, selection.length), pasteboard, config.extensions,
                                  config.directives, config.directiveSettings, config.services.images);
}

}  // namespace nv
