// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/NativeTextViewContainer.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <cmath>

#include "MarkdownEngine/view/EditorDrops.h"
#include "MarkdownEngine/view/EditorHeadingFoldButton.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/TableMenuButton.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/ScrollView.h"

namespace nv {

// Stacks the text view's frame under the header and keeps the container as tall as the scroll view
// needs, while passing pointer and drop events on to the text view. setTextView installs the
// container as the view's event filter; eventFilter turns enter, move and leave events into window
// coordinates for the chevrons and the table button. A size change goes through setFrameSize to
// restack, which places the frame, shifts the wide-table overlays by the same distance and then
// sets the container's own height. Both drop callbacks rely on droppedDocuments for what is
// acceptable.
NativeTextViewContainer::NativeTextViewContainer(const QRectF& frame) : platform::DocumentView(frame) {
  editordrops::ensureFileURLDragType(*this);
}

// Adds to the list and skips types already in it; droppedDocuments refuses all files until the
// file URL type is there.
void NativeTextViewContainer::registerForDraggedTypes(const QStringList& types) {
  for (const QString& type : types) {
    if (!draggedTypes_.contains(type)) draggedTypes_.append(type);
  }
}

NativeTextViewContainer::~NativeTextViewContainer() {
  // The QPointer is null when the text view was destroyed first.
  if (textView_) textView_->removeEventFilter(this);
}

NativeTextViewContainer* NativeTextViewContainer::of(const NativeTextView& view) {
  return qobject_cast<NativeTextViewContainer*>(view.frameView()->superview());
}

NativeTextView* NativeTextViewContainer::textView() const { return textView_.data(); }

void NativeTextViewContainer::setTextView(NativeTextView* view) {
  // The old view must stop reporting here before the pointer changes, as afterwards nothing refers
  // to it. A null `view` just detaches.
  if (textView_) textView_->removeEventFilter(this);
  textView_ = view;
  if (!view) return;
  addSubview(view->frameView());
  // Without mouse tracking Qt sends move events only while a button is pressed, and hovering would
  // go unnoticed.
  view->setMouseTracking(true);
  view->installEventFilter(this);
}

qreal NativeTextViewContainer::contentHeight() const {
  if (!textView_) return headerHeight;
  // The lower bound applies to content plus overscroll, not to the header. With a header of 40,
  // content of 300.2 and overscroll of 50, the sum 350.2 rounds up to 351 and the result is 391; a
  // negative sum leaves 40.
  return headerHeight + std::max<qreal>(0, std::ceil(textView_->baseContentHeight + textView_->activeBottomOverscroll));
}

void NativeTextViewContainer::restack(bool resizesTextView) {
  NativeTextView* view = textView_;
  if (isRestacking || !view) return;
  // Resizing or moving the frames below can lead back into restack; the guard turns such a call
  // into a no-op and is released on every way out.
  QScopedValueRollback guard(isRestacking, true);
  platform::TextViewFrame* viewFrame = view->frameView();
  const qreal width = bounds().width();
  const bool readingWidth = view->configuration().readingWidth.has_value();
  // The reading-width column sizes and centres itself; the full-width view follows the container.
  if (resizesTextView && !readingWidth && viewFrame->frame().width() != width)
    viewFrame->setFrameSize(QSizeF(width, viewFrame->frame().height()));
  else if (resizesTextView && readingWidth)
    view->resizeContainer(width);
  // A reading-width column keeps the x it chose for itself; otherwise the frame starts at 0. A
  // header of 40 and a slide of 12 put the top at 52.
  const QPointF target(readingWidth ? viewFrame->frame().x() : 0, headerHeight + view->viewportLayout().slide);
  const QRectF current = viewFrame->frame();
  // Differences up to 0.01 count as rounding noise and move nothing.
  if (std::abs(current.y() - target.y()) > 0.01 || std::abs(current.x() - target.x()) > 0.01) {
    // Taken before the frame moves. A frame going from 40 to 52 gives 12, and the overlays shift
    // by that much to stay over their tables.
    const qreal dy = target.y() - current.y();
    viewFrame->setFrameOrigin(target);
    shiftWideTableOverlays(dy);
  }
  const platform::ScrollView* scrollView = enclosingScrollView();
  const qreal clipHeight = scrollView ? scrollView->clipBounds().height() : 0;
  const qreal bottom = viewFrame->frame().bottom();
  const bool fits = view->configuration().heightBehavior == MarkdownEditorConfiguration::HeightBehavior::fitsContent;
  // Read after the move, so the bottom includes header and slide. With a bottom of 300 and a clip
  // of 600 the height is 600, or 300 when the editor fits its content. Without a scroll view the
  // clip counts as 0.
  const qreal height = fits ? bottom : std::max(bottom, clipHeight);
  // Calls the base class directly, because the override would start another restack. Changes of
  // half a unit or less are ignored.
  if (std::abs(frame().height() - height) > 0.5) DocumentView::setFrameSize(QSizeF(width, height));
}

void NativeTextViewContainer::setFrameSize(const QSizeF& size) {
  // The base class goes first, since restack takes the new width from bounds().
  DocumentView::setFrameSize(size);
  restack(true);
}

void NativeTextViewContainer::mouseEntered(QPointF windowPoint) {
  updateHeadingFoldHover(windowPoint, false);
  updateTableMenuButton(windowPoint);
}

void NativeTextViewContainer::mouseMovedTo(QPointF windowPoint) {
  updateHeadingFoldHover(windowPoint, false);
  updateTableMenuButton(windowPoint);
}

void NativeTextViewContainer::mouseExited() {
  updateHeadingFoldHover(QPointF(), true);
  hideTableMenuButton();
}

// For changes under a pointer that may not have moved: it reads the cursor's position itself.
// hideUnusedHeadingFoldButtons calls it after each button update.
void NativeTextViewContainer::refreshHeadingFoldHover() {
  QWidget* window = textView_ ? textView_->window() : nullptr;
  if (window && window->isActiveWindow())
    updateHeadingFoldHover(QPointF(window->mapFromGlobal(QCursor::pos())), false);
  else
    updateHeadingFoldHover(QPointF(), true);
}

void NativeTextViewContainer::updateHeadingFoldHover(QPointF windowPoint, bool hidesAll) {
  NativeTextView* view = textView_;
  if (!view) return;
  bool pointerCounts = !hidesAll;
  if (pointerCounts) {
    // Converted to window coordinates, the space `windowPoint` is in. Text scrolled out of sight
    // takes no part in hovering.
    const QRectF visible = view->frameView()->convertRect(view->frameView()->visibleRect(), nullptr);
    // Both callbacks are optional and are tested before being called.
    pointerCounts = visible.contains(windowPoint) &&
                    !(view->isCursorOwnedByOverlay && view->isCursorOwnedByOverlay(windowPoint)) &&
                    !(view->isCursorExcluded && view->isCursorExcluded(windowPoint));
  }
  // The hover rectangles are compared in the container's coordinates, so the point is brought
  // there first. The empty point used otherwise has no effect, as pointerCounts already hides
  // every chevron.
  const QPointF point = pointerCounts ? convertPointFrom(windowPoint, nullptr) : QPointF();
  for (const QPointer<EditorHeadingFoldButton>& button : view->headingFoldButtons) {
    // A slot may be null once its button has been destroyed.
    if (!button) continue;
    button->setChevronVisible(pointerCounts && !button->isButtonHidden() && button->hoverRect.contains(point));
  }
}

void NativeTextViewContainer::updateTableMenuButton(QPointF windowPoint) {
  if (NativeTextView* view = textView_) view->updateTableMenuButton(windowPoint);
}

// The pointer leaves for the button's own menu as it opens: the button stays with it.
void NativeTextViewContainer::hideTableMenuButton() {
  NativeTextView* view = textView_;
  if (!view || (view->tableMenuButton && view->tableMenuButton->openMenu)) return;
  view->hideTableMenuButton();
}

void NativeTextViewContainer::shiftWideTableOverlays(qreal dy) {
  if (NativeTextView* view = textView()) view->shiftWideTableOverlays(dy);
}

QList<QUrl> NativeTextViewContainer::droppedDocuments(const platform::DragInfo& drag) const {
  // An empty list means the drop is refused. A non-empty one shows that the text view and its
  // onOpenFiles are both set.
  if (!textView_ || !textView_->onOpenFiles || !draggedTypes_.contains(editordrops::fileURLType())) return {};
  return editordrops::documentFileURLs(drag.mimeData);
}

platform::DragOperation NativeTextViewContainer::draggingUpdated(const platform::DragInfo& drag) {
  return droppedDocuments(drag).isEmpty() ? platform::DragOperation::none : platform::DragOperation::copy;
}

bool NativeTextViewContainer::performDragOperation(const platform::DragInfo& drag) {
  const QList<QUrl> files = droppedDocuments(drag);
  if (files.isEmpty()) return false;
  // Needs no null test: droppedDocuments returns files only with a text view and a callback
  // present.
  textView_->onOpenFiles(files);
  return true;
}

bool NativeTextViewContainer::eventFilter(QObject* watched, QEvent* event) {
  NativeTextView* view = textView_;
  if (!view || watched != view) return false;
  // Like a tracking area active in the key window: entering and moving count only there.
  const auto windowPoint = [view](QPointF local) { return view->mapTo(view->window(), local); };
  switch (event->type()) {
    case QEvent::Enter:
      if (view->isInKeyWindow()) mouseEntered(windowPoint(static_cast<QEnterEvent*>(event)->position()));
      break;
    case QEvent::MouseMove:
      if (view->isInKeyWindow()) mouseMovedTo(windowPoint(static_cast<QMouseEvent*>(event)->position()));
      break;
    case QEvent::Leave:
      // Not tied to the key window, unlike the other two, so chevrons also go away when the
      // pointer leaves an inactive window.
      mouseExited();
      break;
    default:
      break;
  }
  // The container only observes: returning false lets the text view handle each event as usual.
  return false;
}

}  // namespace nv
