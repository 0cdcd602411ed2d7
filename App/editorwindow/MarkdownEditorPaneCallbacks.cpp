// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor tells the pane and asks of it. Each callback holds the
// pane weakly and takes the inputs as they were when the wrapper was built;
// every editing service first asks the pane's edit check.
#include <QList>
#include <QStringList>
#include <QUrl>

#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/ImageInsertion.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/StatisticsModel.h"
#include "App/notes/OutlineModel.h"
#include "App/notes/WikiCompletionModel.h"
#include "Editor/documents/MarkdownDrop.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/coordinator/InlinePreviewKey.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "Platform/pasteboard/Pasteboard.h"

namespace nv {

// Returning false leaves the key to the editor, as when the pane may not edit or no completion
// list is up. The two confirm cases do not touch the text here: they store a request in
// pendingReplacement_, which the editor reads through the binding set up in editorView().
bool MarkdownEditorPane::handlePreviewKey(InlinePreviewKey key) {
  if (!canEdit() || !completion_->isShowing()) return false;
  switch (key) {
    case InlinePreviewKey::moveUp:
      completion_->moveSelection(-1);
      return true;
    case InlinePreviewKey::moveDown:
      completion_->moveSelection(1);
      return true;
    case InlinePreviewKey::confirm:
    // Both confirm keys take the same path, so confirming "and open" opens nothing here. The
    // nullopt names no row, unlike chooseCompletion(), which passes the row clicked.
    case InlinePreviewKey::confirmAndOpen:
      setPendingReplacement(completion_->choose(std::nullopt, inputs_.documentID));
      return true;
    case InlinePreviewKey::cancel:
      completion_->dismiss();
      return true;
  }
  return false;
}

// The method is const, but its callbacks change the pane later, hence the cast. The QPointer turns
// null when the pane is destroyed, and the callbacks that use it test it first.
void MarkdownEditorPane::installCallbacks(NativeTextViewWrapper& wrapper) const {
  const QPointer<MarkdownEditorPane> pane(const_cast<MarkdownEditorPane*>(this));
  const std::function<bool()> canEdit = inputs_.canEdit;
  // An absent canEdit counts as "no", the same answer the pane's own canEdit() gives.
  const auto editable = [canEdit] { return canEdit && canEdit(); };
  const std::optional<QString> fileURL = inputs_.fileURL;

  const QPointer<platform::UserDefaults> standard = suites_.standard;
  // An empty result means nothing was inserted. Should the suite have gone by the time of the
  // paste, the process's standard one stands in.
  wrapper.onPasteImage = [editable, fileURL, standard](platform::Pasteboard& pasteboard) -> std::optional<QString> {
    const QMimeData* contents = pasteboard.contents();
    if (!editable() || !contents) return std::nullopt;
    return ImageInsertion::insertFromPasteboard(*contents, fileURL,
                                                standard ? *standard : platform::UserDefaults::standard());
  };
  // URLs that are not local files are dropped: a local file and a web address dropped together
  // hand over one path, and a web address alone calls nothing.
  wrapper.onOpenFiles = [editable](const QList<QUrl>& urls) {
    if (!editable()) return;
    QStringList paths;
    for (const QUrl& url : urls)
      if (url.isLocalFile()) paths << url.toLocalFile();
    // The handler is a function that may not be set, so it is tested before it is called.
    if (!paths.isEmpty() && MarkdownDrop::openFiles()) MarkdownDrop::openFiles()(paths);
  };
  // A plain click brings only the link's text, so it is followed as a wiki link in the current tab
  // and the answer is dropped.
  wrapper.onLinkClick = [pane](const QString& text) {
    if (pane) pane->followLink(MarkdownLinkReference::wiki(text), MarkdownLinkOpenTarget::currentTab);
  };
  wrapper.onLinkNavigation = [pane](const MarkdownLinkReference& link, MarkdownLinkOpenTarget target) {
    return pane && pane->followLink(link, target);
  };
  // canFollowLink() leaves the edit check aside, so it is made here.
  wrapper.onCanNavigateLink = [pane, editable](const MarkdownLinkReference& link) {
    return pane && editable() && pane->canFollowLink(link);
  };
  EditorSide* ownSide = inputs_.ownSide;
  // The anchor is kept in window coordinates, which placeOverlays() later turns into the editor
  // area's own.
  wrapper.onCaretRectChange = [pane, ownSide](QRectF rect) {
    if (pane) pane->completion_->setAnchor(ownSide->proxy().windowRect(rect));
  };
  wrapper.onInlineSelectionChange = [pane, editable, fileURL,
                                     index = inputs_.index](const std::optional<InlineSelectionState>& state) {
    if (pane && editable()) pane->completion_->update(state, fileURL, *index);
  };
  wrapper.onInlinePreviewKey = [pane](InlinePreviewKey key) { return pane && pane->handlePreviewKey(key); };
  wrapper.onCompletionOffer = [pane, ownSide](const std::optional<CompletionOffer>& offer) {
    if (!pane) return;
    // Without an offer the anchor stays empty, and showCompletionOffer() then closes the list.
    std::optional<QRectF> anchor;
    if (offer) anchor = ownSide->proxy().windowRect(offer->rect);
    pane->showCompletionOffer(offer, anchor);
  };
  wrapper.onFormatStateChange = [pane](const MarkdownFormatState& state) {
    if (pane) pane->formatState_->setState(state);
  };
  wrapper.onOutlineChange = [ownSide](const QList<MarkdownOutlineItem>& items) { ownSide->outline().setItems(items); };
  wrapper.onCurrentHeadingChange = [ownSide](std::optional<int> heading) { ownSide->outline().setCurrent(heading); };
  wrapper.onStatisticsChange = [pane](const MarkdownTextStatistics& statistics) {
    if (pane) pane->statistics_->setValue(statistics);
  };
  // The point and the regions are in window coordinates. The styles bar, the find bar and the word
  // count lie over or beside the text and set the cursor themselves.
  wrapper.isCursorOwnedByOverlay = [pane](QPointF point) {
    return pane && (pane->barRegion_.containsWindowPoint(point) || pane->findRegion_.containsWindowPoint(point) ||
                    pane->countRegion_.containsWindowPoint(point));
  };
}

}  // namespace nv
