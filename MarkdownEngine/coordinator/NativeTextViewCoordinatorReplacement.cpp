// SPDX-License-Identifier: GPL-3.0-or-later
// Applying a completion the host chose while a wiki link or an image embed
// was typed: one undo step of its own, the link's identifier on its name,
// the caret after it.
#include <QCoreApplication>

#include "MarkdownEngine/coordinator/InlineReplacementRequest.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

void NativeTextViewCoordinator::applyInlineReplacement(const InlineReplacementRequest& request,
                                                       platform::TextView& view) {
  // Recorded first: a request refused below is still handled.
  lastAppliedInlineReplacementID = request.id;
  const Range range = request.selection.displayRange;
  if (range.isNotFound() || range.location < 0 || range.length < 0 || range.end() > view.string().size()) return;

  const auto [display, id] = WikiLinkService::displayFragmentAndID(request.storageFragment);
  const QString actionName =
      request.isImageEmbedMode
          ? QCoreApplication::translate("InlineReplacement", "Insert Image Embed", "Undo action name")
          : QCoreApplication::translate("InlineReplacement", "Insert Link", "Undo action name");
  view.breakUndoCoalescing();
  isProgrammaticEdit = true;
  if (!view.shouldChangeText(range, display)) {
    isProgrammaticEdit = false;
    return;
  }
  platform::TextStorage& storage = view.textStorage();
  storage.beginEditing();
  storage.replaceCharacters(range, display);
  if (id && !id->isEmpty()) {
    // The name lies between "[[" (after a leading "!" for an embed) and "]]".
    const qsizetype prefix = display.startsWith(u"![[") ? 1 : 0;
    const qsizetype nameLength = display.size() - prefix - 4;
    if (nameLength > 0) storage.addAttribute(attr::wikiLinkID(), *id, Range(range.location + prefix + 2, nameLength));
  }
  storage.endEditing();
  view.didChangeText();
  if (platform::UndoManager* undo = view.undoManager()) undo->setActionName(actionName);
  view.breakUndoCoalescing();

  const qsizetype caret = std::clamp<qsizetype>(range.location + display.size(), 0, view.string().size());
  if (auto* native = qobject_cast<NativeTextView*>(&view)) native->suppressAutoRevealOnce = true;
  view.setFocus(Qt::OtherFocusReason);
  view.setSelectedRange(Range(caret, 0));
  isProgrammaticEdit = false;
}

}  // namespace nv
