// SPDX-License-Identifier: GPL-3.0-or-later
// Drops on the text: images through the host's onPasteImage at the drop
// point, documents through onOpenFiles, anything else as the platform's text
// drop. Each callback reads the drag's data afresh. Main thread only.
#include "MarkdownEngine/view/EditorDrops.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/pasteboard/Pasteboard.h"

namespace nv {

using platform::DragInfo;
using platform::DragOperation;
using platform::Range;

namespace {

// Sorts a drag into one of three kinds and answers the drag callbacks by it. Entered, updated and
// prepare pass the platform kind to the base class first and treat the other two themselves;
// performDragOperation then inserts the image, opens the documents or falls back to the base
// class. The kind is worked out anew in each callback, so no state is kept between them, but
// hovering with an image does move the caret.
enum class EditorDropKind { image, documents, platform };

// Images first: an image among documents is an image drop.
EditorDropKind editorDropKind(const NativeTextView& view, const DragInfo& drag) {
  // In a read-only view, without onPasteImage or for a drag begun in this view, an image is not
  // taken as such, and the drag can still count as documents or platform text.
  if (view.isEditable() && view.onPasteImage && !drag.fromSelf && editordrops::pasteboardHasImage(drag.mimeData))
    return EditorDropKind::image;
  if (view.onOpenFiles && !editordrops::documentFileURLs(drag.mimeData).isEmpty()) return EditorDropKind::documents;
  return EditorDropKind::platform;
}

}  // namespace

DragOperation NativeTextView::dragOperation(const DragInfo& drag) {
  switch (editorDropKind(*this, drag)) {
    case EditorDropKind::image:
      // The caret shows where the image will land.
      moveInsertionPoint(drag);
      return DragOperation::copy;
    case EditorDropKind::documents:
      return DragOperation::copy;
    // The callers hand this kind to the base class beforehand; the case keeps the switch complete.
    case EditorDropKind::platform:
      break;
  }
  return DragOperation::none;
}

DragOperation NativeTextView::draggingEntered(const DragInfo& drag) {
  if (editorDropKind(*this, drag) == EditorDropKind::platform) return platform::TextView::draggingEntered(drag);
  return dragOperation(drag);
}

DragOperation NativeTextView::draggingUpdated(const DragInfo& drag) {
  if (editorDropKind(*this, drag) == EditorDropKind::platform) return platform::TextView::draggingUpdated(drag);
  return dragOperation(drag);
}

bool NativeTextView::prepareForDragOperation(const DragInfo& drag) {
  if (editorDropKind(*this, drag) == EditorDropKind::platform) return platform::TextView::prepareForDragOperation(drag);
  return true;
}

bool NativeTextView::performDragOperation(const DragInfo& drag) {
  switch (editorDropKind(*this, drag)) {
    case EditorDropKind::image:
      return insertDroppedImage(drag);
    case EditorDropKind::documents:
      // The callback is known to be set, because editorDropKind tests it before answering
      // `documents`.
      onOpenFiles(editordrops::documentFileURLs(drag.mimeData));
      return true;
    case EditorDropKind::platform:
      break;
  }
  return platform::TextView::performDragOperation(drag);
}

void NativeTextView::moveInsertionPoint(const DragInfo& drag) {
  const qsizetype index = characterIndexForInsertionAtPoint(drag.location);
  // An index equal to the length is valid, being the caret after the last character: a text of 10
  // accepts 0 to 10.
  if (index == platform::NotFound || index < 0 || index > textStorage().length()) return;
  // Updates repeat while the drag hovers, so an unchanged caret is not set again.
  if (selectedRange() != Range(index, 0)) setSelectedRange(Range(index, 0));
}

bool NativeTextView::insertDroppedImage(const DragInfo& drag) {
  // The insertion below is given no location, so the caret must be at the drop point first.
  moveInsertionPoint(drag);
  platform::Pasteboard pasteboard(drag.mimeData);
  const std::optional<QString> markdown = onPasteImage ? onPasteImage(pasteboard) : std::nullopt;
  // Without Markdown from the host nothing is inserted and the drop is reported as failed; the
  // caret stays where it was moved.
  if (!markdown || markdown->isEmpty()) return false;
  insertPastedImageMarkdown(*markdown);
  setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace nv
