// SPDX-License-Identifier: GPL-3.0-or-later
// Text drags out of the view and drops into it.
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include "Platform/runtime/UndoManager.h"
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewPrivate.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/ScrollView.h"

namespace nv::platform {

// Turns Qt's drag events into DragInfo and sends each to the text or, when the pointer is outside
// the view's bounds, to the scroll view's document. Over the text, the hover calls keep
// dropLocation_ up to date, and performDragOperation reads it to place the text. dragOverDocument_
// remembers which of the two heard the last position, so that each gets matching enter and exit
// calls. A drag that starts here sets draggingSelf_ while it runs, which is what lets a drop move
// text instead of copying it.
void TextView::registerForDraggedTypes(const QStringList& types) {
  for (const QString& type : types) {
    if (!draggedTypes_.contains(type)) draggedTypes_.append(type);
  }
}

// fromSelf needs both the running drag of startTextDrag and this widget as the event's source;
// otherwise the drop is treated as coming from elsewhere.
DragInfo TextView::dragInfo(const QDropEvent* event) const {
  DragInfo info;
  info.mimeData = event->mimeData();
  info.location = viewFromWidget(event->position());
  info.possibleActions = event->possibleActions();
  info.modifiers = event->modifiers();
  info.fromSelf = draggingSelf_ && event->source() == this;
  return info;
}

// NotFound means no drop position. An unchanged location returns early, so a pointer moving within
// one position causes no repaint.
void TextView::setDropLocation(qsizetype location) {
  if (location == dropLocation_) return;
  dropLocation_ = location;
  update();
}

DragOperation TextView::draggingEntered(const DragInfo& drag) { return draggingUpdated(drag); }

DragOperation TextView::draggingUpdated(const DragInfo& drag) {
  if (!editable_ || !drag.mimeData || !drag.mimeData->hasText()) {
    setDropLocation(NotFound);
    return DragOperation::none;
  }
  setDropLocation(characterIndexForInsertionAtPoint(drag.location));
  // Text from elsewhere is only ever copied. Text of this view moves unless Control is held, and
  // falls back to a copy when the source does not offer a move.
  const bool copy = (drag.modifiers & Qt::ControlModifier) || !drag.fromSelf;
  if (!copy && (drag.possibleActions & Qt::MoveAction)) return DragOperation::move;
  return (drag.possibleActions & Qt::CopyAction) ? DragOperation::copy : DragOperation::none;
}

void TextView::draggingExited() { setDropLocation(NotFound); }

bool TextView::prepareForDragOperation(const DragInfo& drag) {
  return editable_ && drag.mimeData && drag.mimeData->hasText();
}

bool TextView::performDragOperation(const DragInfo& drag) {
  // The position last hovered wins over the drop point. It must be read before the next line
  // clears it.
  const qsizetype at = dropLocation_ != NotFound ? dropLocation_ : characterIndexForInsertionAtPoint(drag.location);
  setDropLocation(NotFound);
  const QString text = drag.mimeData ? drag.mimeData->text() : QString();
  if (text.isEmpty()) return false;
  // startTextDrag took its text from the selection, so the selection is also what a move removes.
  const Range source = selectedRange();
  const bool move = drag.fromSelf && draggingUpdatedMove(drag);
  UndoManager* manager = undoManager();
  breakUndoCoalescing();
  if (move) {
    if (source.contains(at) || at == source.end()) return false;  // dropped onto itself
    // Where the text begins once the source is gone. With source (2, 3) and a drop at 8, the
    // removal shifts the position to 5; a drop at 1 stays at 1.
    const qsizetype target = at > source.location ? at - source.length : at;
    if (manager) manager->beginUndoGrouping();
    // Ranges and texts are announced as parallel lists in ascending order, all in positions from
    // before the change.
    const QList<Range> ranges =
        at > source.location ? QList<Range>{source, Range(at, 0)} : QList<Range>{Range(at, 0), source};
    const QStringList texts = at > source.location ? QStringList{QString(), text} : QStringList{text, QString()};
    bool done = false;
    if (shouldChangeText(ranges, texts)) {
      ++ownEditDepth_;
      storage_->beginEditing();
      // Taken before either edit, and from the storage instead of the drag's plain text, so the
      // moved text keeps its attributes.
      const AttributedString moved = storage_->substring(source);
      // The edit further back goes first, so that it cannot shift the other range. With source (2,
      // 3) and a drop at 8, inserting at 8 leaves 2 to 5 in place; with a drop at 1, removing the
      // source leaves 1 in place.
      if (at > source.location) {
        storage_->replaceCharacters(Range(at, 0), moved);
        storage_->replaceCharacters(source, QString());
      } else {
        storage_->replaceCharacters(source, QString());
        storage_->replaceCharacters(Range(at, 0), moved);
      }
      storage_->endEditing();
      discardMapping();
      setSelectedRanges({Range(target, text.size())}, Affinity::downstream, false);
      --ownEditDepth_;
      done = true;
    }
    // Runs after a refusal too, because the group opened above has to be closed on both paths.
    if (manager) {
      manager->setActionName(QStringLiteral("Drag"));
      manager->endUndoGrouping();
    }
    if (done) didChangeText();
    return done;
  }
  if (!shouldChangeText(Range(at, 0), text)) return false;
  ++ownEditDepth_;
  // Only plain text was read from the drag, so it takes the typing attributes of the view.
  storage_->replaceCharacters(Range(at, 0), withTypingAttributes(AttributedString(text)));
  discardMapping();
  setSelectedRanges({Range(at, text.size())}, Affinity::downstream, false);
  --ownEditDepth_;
  if (manager) manager->setActionName(QStringLiteral("Drop"));
  didChangeText();
  return true;
}

// Repeats the move test of draggingUpdated without the check of the source, which
// performDragOperation makes itself.
bool TextView::draggingUpdatedMove(const DragInfo& drag) const {
  return !(drag.modifiers & Qt::ControlModifier) && (drag.possibleActions & Qt::MoveAction);
}

void TextView::startTextDrag() {
  auto* drag = new QDrag(this);
  drag->setMimeData(mimeDataForRanges(selection_));
  draggingSelf_ = true;
  // exec returns only when the drag has ended, so the flag covers each event of the drag. Its
  // result is not used: a move within the view has already removed the source in
  // performDragOperation.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  draggingSelf_ = false;
}

// Answers null, with documentPoint untouched, when the point is over the text or the scroll view
// holds no DocumentView.
DocumentView* TextView::documentViewOutsideFrame(QPointF widgetPoint, QPointF* documentPoint) const {
  ScrollView* scrollView = enclosingScrollView();
  auto* document = scrollView ? qobject_cast<DocumentView*>(scrollView->documentView()) : nullptr;
  if (!document || bounds().contains(viewFromWidget(widgetPoint))) return nullptr;
  *documentPoint = document->mapFromViewport(widgetPoint);
  return document;
}

void TextView::handleDragOver(QDropEvent* event, bool entering) {
  DragInfo info = dragInfo(event);
  QPointF documentPoint;
  DragOperation op = DragOperation::none;
  if (DocumentView* document = documentViewOutsideFrame(event->position(), &documentPoint)) {
    // Crossing from the text to the margins clears the drop position. A drag that has just come in
    // has none to clear.
    if (!dragOverDocument_ && !entering) draggingExited();
    const bool enters = entering || !dragOverDocument_;
    dragOverDocument_ = true;
    info.location = documentPoint;
    // The document is told that the drag comes from elsewhere, even when this view started it.
    info.fromSelf = false;
    op = enters ? document->draggingEntered(info) : document->draggingUpdated(info);
  } else {
    bool enters = entering;
    if (dragOverDocument_) {
      if (ScrollView* scrollView = enclosingScrollView()) {
        if (auto* document = qobject_cast<DocumentView*>(scrollView->documentView())) document->draggingExited();
      }
      dragOverDocument_ = false;
      // Coming back from the margins counts as a new entry for the text, though Qt reports only a
      // move.
      enters = true;
    }
    op = enters ? draggingEntered(info) : draggingUpdated(info);
  }
  if (op == DragOperation::none) {
    // A widget that refuses a drag as it comes in hears no more of it while
    // the pointer stays over it. A drag that comes in over the margins,
    // which take only documents, must still be heard over the text: its
    // entry is taken with no action, and each position answers for itself.
    if (event->type() == QEvent::DragEnter) {
      event->setDropAction(Qt::IgnoreAction);
      event->accept();
      return;
    }
    event->ignore();
    return;
  }
  event->setDropAction(op == DragOperation::move ? Qt::MoveAction : Qt::CopyAction);
  event->accept();
}

void TextView::dragEnterEvent(QDragEnterEvent* event) { handleDragOver(event, true); }

void TextView::dragMoveEvent(QDragMoveEvent* event) { handleDragOver(event, false); }

void TextView::dragLeaveEvent(QDragLeaveEvent* /*event*/) {
  // Only the side that heard the last position is told that the drag left.
  if (dragOverDocument_) {
    dragOverDocument_ = false;
    if (ScrollView* scrollView = enclosingScrollView()) {
      if (auto* document = qobject_cast<DocumentView*>(scrollView->documentView())) document->draggingExited();
    }
    return;
  }
  draggingExited();
}

void TextView::dropEvent(QDropEvent* event) {
  DragInfo info = dragInfo(event);
  QPointF documentPoint;
  if (DocumentView* document = documentViewOutsideFrame(event->position(), &documentPoint)) {
    dragOverDocument_ = false;
    info.location = documentPoint;
    info.fromSelf = false;
    if (document->performDragOperation(info)) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
    return;
  }
  if (!prepareForDragOperation(info) || !performDragOperation(info)) {
    // A refusal by prepareForDragOperation leaves the drop position set, so it is cleared here.
    draggingExited();
    event->ignore();
    return;
  }
  // A move within the view already removed the source text, and a drag
  // from elsewhere was answered as a copy: the source keeps what it gave,
  // even where it proposed a move (a file manager would delete the file).
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

}  // namespace nv::platform
