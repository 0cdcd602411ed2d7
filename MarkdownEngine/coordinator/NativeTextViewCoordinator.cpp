// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"

#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/view/MarkdownLayoutManagerDelegate.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/TableCellAnnouncer.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"

namespace nv {

using platform::NotificationCenter;
using platform::UndoManager;

NativeTextViewCoordinator::NativeTextViewCoordinator(
    Binding<QString> text, QString fontName, double fontSize, Binding<bool> isWikiLinkActive,
    std::function<void(const QString&)> onLinkClick,
    std::function<void(const std::optional<InlineSelectionState>&)> onInlineSelectionChange)
    : text(std::move(text)),
      isWikiLinkActive(std::move(isWikiLinkActive)),
      fontName(std::move(fontName)),
      fontSize(fontSize),
      onLinkClick(std::move(onLinkClick)),
      onInlineSelectionChange(std::move(onInlineSelectionChange)),
      parseState(std::make_unique<DocumentParseState>()) {
  // The parameter text hides the member and has been moved from, so this-> is needed to read the
  // host's binding.
  lastSyncedText = this->text();
  tableAnnouncer = std::make_unique<TableCellAnnouncer>();
  // Comes last, so that other editors can find this one only once its members are set.
  registerLive(true);
}

// Leaves the shared list of live editors first, then hands over the waiting parses while the
// members are still intact.
NativeTextViewCoordinator::~NativeTextViewCoordinator() {
  registerLive(false);
  releaseRetiredParses();
  // The highlight actions may still be on an undo stack the user is walking:
  // they go on the next turn, with the managers kept alive until then.
  if (highlightSelectionUndoTarget) {
    // The coordinator's own managers are held by the block; a host's only while the host keeps it.
    std::vector<std::shared_ptr<UndoManager>> owned(ownedUndoManagers_.cbegin(), ownedUndoManagers_.cend());
    std::vector<QPointer<UndoManager>> managers(undoManagers.cbegin(), undoManagers.cend());
    managers.push_back(externalUndoManager);
    // The block captures no this, because the coordinator is gone when it runs. Holding the target
    // keeps its address from being reused, so the removal can only match its own actions.
    platform::Scheduler::mainAsync(
        [target = highlightSelectionUndoTarget, owned = std::move(owned), managers = std::move(managers)] {
          for (const QPointer<UndoManager>& manager : managers)
            if (manager) manager->removeAllActions(target.get());
        });
  }
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // Zero stands for no observer in these two fields.
  for (NotificationCenter::Token token : {appearanceObserver_, highlightUpdateObserver_})
    if (token) center.removeObserver(token);
  for (const auto* tokens : {&busObservers, &viewObservers, &wtUndoObserverTokens})
    for (NotificationCenter::Token token : *tokens) center.removeObserver(token);
}

// Going from "a" to "b" and back to "a" moves the generation by two, so a write scheduled during
// the first "a" no longer counts as current.
void NativeTextViewCoordinator::setDocumentId(const std::optional<QString>& documentId) {
  if (documentId == documentId_) return;
  documentId_ = documentId;
  ++linkBindingGeneration;
  ++inlinePreviewRefreshTicket;
  pendingInlinePreviewRefreshTicket.reset();
}

NativeTextView* NativeTextViewCoordinator::textView() const { return textView_.data(); }

// Leaves linkBindingGeneration alone: a new view of the same document does not make a pending
// write stale. A destroyed view empties the pointer by itself, so passing null afterwards returns
// early without moving the ticket.
void NativeTextViewCoordinator::setTextView(NativeTextView* view) {
  if (view == textView_) return;
  textView_ = view;
  ++inlinePreviewRefreshTicket;
  pendingInlinePreviewRefreshTicket.reset();
}

void NativeTextViewCoordinator::setConfiguration(const MarkdownEditorConfiguration& configuration) {
  // Stored before the steps below, which are not handed the new configuration as an argument.
  configuration_ = configuration;
  installObservers();
  registerAppearanceObservers();
  cachedExtensionRegistry = ExtensionRegistry(
      configuration_.extensions, DirectiveRegistry(configuration_.directives, configuration_.directiveSettings));
}

// Never answers null. A manager filed earlier is returned for as long as it lives, even after
// externalUndoManager is cleared; once it is gone, a fresh one with an empty history replaces it.
UndoManager* NativeTextViewCoordinator::undoManager(platform::TextView* /*view*/) {
  const QString key = documentId_.value_or(defaultUndoKey.toString());
  QPointer<UndoManager>& filed = undoManagers[key];
  if (externalUndoManager) {
    filed = externalUndoManager;
    return filed.data();
  }
  // None yet, or a host manager filed here earlier and gone since.
  if (!filed) {
    auto manager = std::make_shared<UndoManager>();
    filed = manager.get();
    // The filed pointer does not own, so without this entry the manager would be destroyed at the
    // end of the block.
    ownedUndoManagers_[key] = std::move(manager);
  }
  return filed.data();
}

void NativeTextViewCoordinator::clearHighlightSelectionUndoTarget() {
  if (!highlightSelectionUndoTarget) return;
  for (const QPointer<UndoManager>& manager : std::as_const(undoManagers))
    if (manager) manager->removeAllActions(highlightSelectionUndoTarget.get());
  // A host manager is filed only when undoManager() runs, so it may be missing from the table
  // above.
  if (externalUndoManager) externalUndoManager->removeAllActions(highlightSelectionUndoTarget.get());
  highlightSelectionUndoTarget.reset();
}

// A composition can replace text by other text of the same length, "ka" by "ki" for instance,
// which a length check would take for unchanged.
void NativeTextViewCoordinator::noteCompositionChange() {
  ++parseGeneration;
  backtickCensusNeedsRescan = true;
}

}  // namespace nv
