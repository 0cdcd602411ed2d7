// SPDX-License-Identifier: GPL-3.0-or-later
// The host's every render reaches the editor here. The update compares the
// fresh wrapper with what the coordinator and the views hold and acts only on
// differences: most renders follow the editor's own write-back of a keystroke
// and must leave the text alone. A new text from the host is one whose
// content differs from the last text synchronised with it; another document
// id is a switch, which saves and restores per-document view state.
#include <QPointer>
#include <chrono>
#include <memory>
#include <tuple>

#include "MarkdownEngine/coordinator/InlineReplacementRequest.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/coordinator/ScrollingHeaderController.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextUtil.h"
#include "Platform/view/HostedView.h"

namespace nv {

using platform::Range;
using HeightBehavior = MarkdownEditorConfiguration::HeightBehavior;

namespace {

bool updateSameLists(const ListStyle& a, const ListStyle& b) {
  const auto tie = [](const ListStyle& s) {
    return std::tie(s.helpersEnabled, s.autoClosePairsEnabled, s.indentPerLevel, s.maximumNestingLevel,
                    s.extraLineHeight, s.itemSpacingLines);
  };
  return tie(a) == tie(b);
}

QString updateExtensionFingerprint(const MarkdownEditorConfiguration& configuration) {
  return ExtensionRegistry(configuration.extensions,
                           DirectiveRegistry(configuration.directives, configuration.directiveSettings))
      .fingerprint();
}

bool updateIsComposing(const NativeTextView& view) { return view.hasMarkedText() || view.isUpdatingComposition; }

}  // namespace

void NativeTextViewWrapper::updateNSView(ClampedScrollView* scrollView, const Context& context) const {
  // 1. The view stack must still be whole.
  NativeTextViewCoordinator* coordinator = context.coordinator;
  auto* container = scrollView ? qobject_cast<NativeTextViewContainer*>(scrollView->documentView()) : nullptr;
  NativeTextView* view = container ? container->textView() : nullptr;
  if (!coordinator || !view) return;
  ClampedScrollView& scroll = *scrollView;

  // 2. Switch test.
  const bool isSwitch = coordinator->documentId() != documentId;
  bool needsSelectionRestore = !coordinator->didInitialFormatting;
  if (isSwitch) {
    view->pendingTypographyRefresh = nullptr;
    needsSelectionRestore = true;
  }

  // 3. Writing tools, the leaving selection, and a table width update owed
  // (none before the first rebuild, which styles the tables at this width).
  const bool writingToolsActive = view->isWritingToolsActive() || coordinator->isWritingToolsActive();
  std::optional<NativeTextViewCoordinator::DocumentSelection> capturedSelection;
  if (isSwitch) {
    capturedSelection = coordinator->captureLeavingSelection(*view, retainedScrollDocumentIds, writingToolsActive);
  } else if (view->pendingTableWidthChangeUpdate && coordinator->didInitialFormatting &&
             !coordinator->isWritingToolsActive() && !configuration.rawSourceMode &&
             !coordinator->configuration().rawSourceMode && !coordinator->isRebuildingDocument() &&
             !updateIsComposing(*view)) {
    view->flushPendingTableWidthChange();
  }

  // 4. Header.
  syncHeader(*view, context);

  // 5. Bindings and the callbacks every update refreshes.
  coordinator->text = text;
  coordinator->isWikiLinkActive = isWikiLinkActive;
  coordinator->onLinkClick = onLinkClick;
  coordinator->onLinkNavigation = onLinkNavigation;
  coordinator->onCanNavigateLink = onCanNavigateLink;
  coordinator->onInlineSelectionChange = onInlineSelectionChange;
  coordinator->onInlinePreviewKey = onInlinePreviewKey;
  coordinator->onCompletionOffer = onCompletionOffer;
  coordinator->onCaretRectChange = onCaretRectChange;
  coordinator->onPersistScrollOffset = onPersistScrollOffset;
  // A host with a stack per text hands in another one with the next text:
  // the steps made here stay with the text they were made in.
  if (coordinator->externalUndoManager && coordinator->externalUndoManager != undoManager) {
    coordinator->externalUndoManager->keepActions(view);
    view->breakUndoCoalescing();
  }
  coordinator->externalUndoManager = undoManager;
  coordinator->restoreScrollOffset = restoreScrollOffset;
  view->onOpenFiles = onOpenFiles;

  // 6. Documents the host no longer retains.
  coordinator->pruneRetainedDocuments(documentId, retainedScrollDocumentIds);

  // 7. A writing tools run does not follow the text into another document.
  if (isSwitch && writingToolsActive) coordinator->setWritingToolsActive(false);

  // 8. Typography. Within one document a composition or a writing tools run
  // is never disturbed: the new look waits for it to end.
  const QString hostText = text();
  const bool hostTextIsSynced = platform::textutil::sameContent(hostText, coordinator->lastSyncedText);
  const bool typographyChanged = typographyDiffers(configuration, coordinator->configuration()) ||
                                 fontName != coordinator->fontName || fontSize != coordinator->fontSize;
  if (!isSwitch && (writingToolsActive || updateIsComposing(*view))) {
    if (typographyChanged) {
      view->pendingTypographyRefresh = [weakView = QPointer<NativeTextView>(view),
                                        weakCoordinator = QPointer<NativeTextViewCoordinator>(coordinator),
                                        id = documentId, configuration = configuration, name = fontName,
                                        size = fontSize] {
        if (!weakView || !weakCoordinator || weakCoordinator->documentId() != id ||
            weakView->delegate() != weakCoordinator.data())
          return;
        refreshTypography(configuration, name, size, *weakView, *weakCoordinator);
      };
    } else {
      view->pendingTypographyRefresh = nullptr;
    }
    return;
  }
  const bool refreshWasPending = bool(view->pendingTypographyRefresh);
  view->pendingTypographyRefresh = nullptr;
  if (!isSwitch && coordinator->didInitialFormatting &&
      configuration.rawSourceMode == coordinator->configuration().rawSourceMode &&
      (typographyChanged || refreshWasPending) && hostTextIsSynced)
    refreshTypography(configuration, fontName, fontSize, *view, *coordinator);

  // 9. Text view callbacks and the placeholder.
  view->onPasteImage = onPasteImage;
  view->isCursorExcluded = isCursorExcluded;
  view->isCursorOwnedByOverlay = isCursorOwnedByOverlay;
  view->updatePlaceholder(placeholder);

  // 10. Height behaviour and scrollers, each sent only on a change.
  const HeightBehavior oldHeightBehavior = view->configuration().heightBehavior;
  const bool fitsContent = configuration.heightBehavior == HeightBehavior::fitsContent;
  scroll.fitsContent = fitsContent;
  if (coordinator->configuration().heightBehavior != configuration.heightBehavior ||
      oldHeightBehavior != configuration.heightBehavior)
    copyIntoConfigurations(*coordinator, *view,
                           [&](MarkdownEditorConfiguration& c) { c.heightBehavior = configuration.heightBehavior; });
  const bool vertical = configuration.scrollers.hasVerticalScroller && !fitsContent;
  if (scroll.hasVerticalScroller() != vertical) scroll.setHasVerticalScroller(vertical);
  if (scroll.hasHorizontalScroller() != configuration.scrollers.hasHorizontalScroller)
    scroll.setHasHorizontalScroller(configuration.scrollers.hasHorizontalScroller);
  if (scroll.autohidesScrollers() != configuration.scrollers.autohidesScrollers)
    scroll.setAutohidesScrollers(configuration.scrollers.autohidesScrollers);
  if (oldHeightBehavior != configuration.heightBehavior) {
    view->applyOverscroll(&scroll);
    scroll.clampScrollOffset();
    scroll.invalidateIntrinsicContentSize();
  }

  // 11. Heading fold controls.
  if (configuration.showsHeadingFoldControls != view->configuration().showsHeadingFoldControls) {
    copyIntoConfigurations(*coordinator, *view, [&](MarkdownEditorConfiguration& c) {
      c.showsHeadingFoldControls = configuration.showsHeadingFoldControls;
    });
    container->refreshHeadingFoldHover();
    coordinator->scheduleOutlineReport(true);
    view->scheduleHeadingFoldButtonsUpdate();
  }

  // 12. Raw source mode: folds go, the typing step ends, and the host's
  // completion popup closes one turn later.
  const bool oldRawMode = coordinator->configuration().rawSourceMode;
  const bool rawModeChanged = configuration.rawSourceMode != oldRawMode;
  if (rawModeChanged) {
    view->applyHeadingFolds({});
    copyIntoConfigurations(*coordinator, *view,
                           [&](MarkdownEditorConfiguration& c) { c.rawSourceMode = configuration.rawSourceMode; });
    view->breakUndoCoalescing();
    coordinator->didInitialFormatting = false;
    platform::Scheduler::mainAsync([weak = QPointer<NativeTextViewCoordinator>(coordinator)] {
      if (weak && weak->isWikiLinkActive.set) weak->isWikiLinkActive(false);
    });
  }

  // 13-15. Focus, typewriter and done to-dos.
  if (configuration.focusMode != coordinator->configuration().focusMode) {
    copyIntoConfigurations(*coordinator, *view,
                           [&](MarkdownEditorConfiguration& c) { c.focusMode = configuration.focusMode; });
    coordinator->refreshFocusParagraphs(view, true);
  }
  if (configuration.typewriterMode != coordinator->configuration().typewriterMode) {
    copyIntoConfigurations(*coordinator, *view,
                           [&](MarkdownEditorConfiguration& c) { c.typewriterMode = configuration.typewriterMode; });
    if (configuration.typewriterMode && isEditable) view->revealRange(view->selectedRange(), false);
  }
  if (configuration.movesDoneTodosToBottom != coordinator->configuration().movesDoneTodosToBottom) {
    MarkdownEditorConfiguration copy = coordinator->configuration();
    copy.movesDoneTodosToBottom = configuration.movesDoneTodosToBottom;
    coordinator->setConfiguration(copy);
  }

  // 16. Style set (anything the typography refresh above did not take).
  const bool styleChanged = typographyDiffers(configuration, coordinator->configuration());
  if (styleChanged) applyTypography(configuration, *view, *coordinator);

  // 17. Reading width: only from one width to another. Whether the column
  // has a reading width at all is chosen when the view is made.
  const std::optional<double> oldReadingWidth = coordinator->configuration().readingWidth;
  if (configuration.readingWidth && oldReadingWidth && *configuration.readingWidth != *oldReadingWidth) {
    copyIntoConfigurations(*coordinator, *view,
                           [&](MarkdownEditorConfiguration& c) { c.readingWidth = configuration.readingWidth; });
    view->resizeContainer(scroll.clipBounds().width());
  }

  // 18. Text checking.
  const SpellCheckingPolicy& spelling = configuration.spellChecking;
  if (!(spelling == coordinator->configuration().spellChecking)) {
    copyIntoConfigurations(*coordinator, *view, [&](MarkdownEditorConfiguration& c) { c.spellChecking = spelling; });
    view->setContinuousSpellCheckingEnabled(spelling.continuousSpellChecking);
    view->setGrammarCheckingEnabled(spelling.grammarChecking);
    view->setAutomaticSpellingCorrectionEnabled(spelling.automaticSpellingCorrection);
    view->setAutomaticQuoteSubstitutionEnabled(spelling.automaticQuoteSubstitution);
    coordinator->userPrefersContinuousSpellChecking = spelling.continuousSpellChecking;
    coordinator->userPrefersGrammarChecking = spelling.grammarChecking;
    coordinator->userPrefersAutomaticSpellingCorrection = spelling.automaticSpellingCorrection;
    coordinator->userPrefersAutomaticQuoteSubstitution = spelling.automaticQuoteSubstitution;
  }

  // 19. Lists and completions.
  if (!updateSameLists(configuration.lists, coordinator->configuration().lists) ||
      !updateSameLists(configuration.lists, view->configuration().lists))
    copyIntoConfigurations(*coordinator, *view, [&](MarkdownEditorConfiguration& c) { c.lists = configuration.lists; });
  if (configuration.completions != coordinator->configuration().completions) {
    MarkdownEditorConfiguration copy = coordinator->configuration();
    copy.completions = configuration.completions;
    coordinator->setConfiguration(copy);
  }

  // 20. Syntax extensions: a new registry means a new parse of everything.
  if (updateExtensionFingerprint(configuration) != coordinator->cachedExtensionRegistry.fingerprint()) {
    copyIntoConfigurations(*coordinator, *view, [&](MarkdownEditorConfiguration& c) {
      c.extensions = configuration.extensions;
      c.directives = configuration.directives;
      c.directiveSettings = configuration.directiveSettings;
    });
    coordinator->cachedParsedDocument.reset();
    if (const qsizetype length = view->string().size(); length > 0)
      coordinator->restyleDocument({Range(0, length)}, std::nullopt);
  }

  // 21. Text insets.
  const QSizeF inset = view->textContainerInset();
  const TextInsets& insets = configuration.textInsets;
  if (std::abs(inset.width() - insets.horizontal) > 0.5 || std::abs(inset.height() - insets.vertical) > 0.5)
    view->setTextContainerInset(QSizeF(insets.horizontal, insets.vertical));

  // 22. Services: restyle what depends on a service that changed; pictures
  // (images, diagrams) may change size, a wiki link's name does not.
  const MarkdownEditorServices& services = configuration.services;
  const std::optional<ServiceFingerprint> imageFingerprint =
      services.images ? std::optional(services.images->fingerprint()) : std::nullopt;
  const std::optional<ServiceFingerprint> wikiFingerprint =
      services.wikiLinks ? std::optional(services.wikiLinks->fingerprint()) : std::nullopt;
  const std::optional<qint64> diagramToken =
      services.diagrams ? std::optional(services.diagrams->renderToken()) : std::nullopt;
  const bool imageChanged = imageFingerprint != coordinator->lastImageFingerprint;
  const bool wikiChanged = wikiFingerprint != coordinator->lastWikiFingerprint;
  // Without a renderer there is no token, and none to record: that is no change.
  const bool diagramChanged = diagramToken != coordinator->lastDiagramToken;
  if (imageChanged || wikiChanged || diagramChanged) {
    coordinator->lastImageFingerprint = imageFingerprint;
    coordinator->lastWikiFingerprint = wikiFingerprint;
    coordinator->lastDiagramToken = diagramToken;
    copyIntoConfigurations(*coordinator, *view, [&](MarkdownEditorConfiguration& c) { c.services = services; });
    const QList<Range> ranges =
        coordinator->serviceDependentParagraphs(imageChanged, wikiChanged, diagramChanged, view);
    if (imageChanged || diagramChanged) {
      for (Range range : ranges) view->layoutManager().invalidateLayout(range);
    }
    if (!ranges.isEmpty()) coordinator->restyleDocument(ranges, std::nullopt);
  }

  // 23. Editability and the caret colour.
  view->setEditable(isEditable);
  view->setSelectable(true);
  view->setInsertionPointColor(
      isEditable ? coordinator->resolvedCaretColor.value_or(coordinator->configuration().theme.bodyText)
                 : platform::Color::clear());

  // 24.
  const bool fontChanged = fontName != coordinator->fontName || fontSize != coordinator->fontSize;

  // 25. A chosen completion: applied once, and only to its own document;
  // the request leaves the binding one turn later unless a newer one came.
  if (pendingInlineReplacement.get) {
    if (const std::optional<InlineReplacementRequest> request = pendingInlineReplacement()) {
      if (request->documentId == documentId && coordinator->lastAppliedInlineReplacementID != request->id)
        coordinator->applyInlineReplacement(*request, *view);
      platform::Scheduler::mainAsync([binding = pendingInlineReplacement, id = request->id] {
        const std::optional<InlineReplacementRequest> current = binding.get ? binding() : std::nullopt;
        if (current && current->id == id && binding.set) binding(std::nullopt);
      });
      return;
    }
  }

  // 26. Quiet update: the same document, formatted, and no new host text.
  if (!isSwitch && coordinator->didInitialFormatting && hostTextIsSynced && !fontChanged && !styleChanged) return;
  if (fontChanged || styleChanged) coordinator->didInitialFormatting = false;

  // 27. Switch and mode change bookkeeping.
  std::optional<NativeTextViewCoordinator::UndoSnapshot> undoSnapshot;
  if (isSwitch || rawModeChanged)
    undoSnapshot = coordinator->documentSwitchSnapshot(*view, scroll, documentId, retainedScrollDocumentIds,
                                                       capturedSelection, isSwitch, oldRawMode);

  // 28. Font.
  const QFont font = MarkdownFont::font(fontName, fontSize).value_or(MarkdownFont::systemFont(fontSize));
  if (view->baseFont != font || fontChanged) view->setTextFont(font);
  view->baseFont = font;
  if (!isSwitch) view->applyOverscroll(&scroll);
  scroll.clampScrollOffset();
  coordinator->fontName = fontName;
  coordinator->fontSize = fontSize;

  // 29. Rebuild. A switch installs in one step unless a composition or a
  // writing tools run is under way. Without a new host text, an edit whose
  // write-back is still pending is the newer text: rebuilding from the
  // binding would drop it.
  QString installed = hostText;
  const std::optional<NativeTextViewCoordinator::PendingBindingWrite>& pending = coordinator->pendingBindingWrite;
  if (!isSwitch && hostTextIsSynced && pending && pending->documentID == coordinator->documentId() &&
      pending->generation == coordinator->linkBindingGeneration)
    installed = pending->value;
  const bool invalidatesLayout = isSwitch || rawModeChanged || styleChanged;
  const bool installsInOneStep = isSwitch && !writingToolsActive && !updateIsComposing(*view);
  coordinator->rebuildDocument(installed, view, invalidatesLayout, needsSelectionRestore, undoSnapshot,
                               installsInOneStep);

  // 30. Reports.
  coordinator->scheduleOutlineReport(isSwitch);
  if (coordinator->onStatisticsChange) scheduleStatisticsReport(*coordinator, isSwitch ? 0 : 0.3);

  // 31-32. Geometry and the scroll restore owed to this document.
  view->applyOverscroll(&scroll);
  scroll.clampScrollOffset();
  if (coordinator->pendingScrollRestoreDocumentId == documentId) coordinator->attemptScrollRestore(scroll);

  // 33. The placeholder, and the code block report on the next turn.
  view->updatePlaceholderVisibility();
  platform::Scheduler::mainAsync(
      [weakView = QPointer<NativeTextView>(view), weakCoordinator = QPointer<NativeTextViewCoordinator>(coordinator)] {
        if (weakView && weakCoordinator) weakCoordinator->reportCodeBlockSelections(weakView.data(), nullptr);
      });

  // 34. Callbacks refreshed by full updates only.
  copyLateCallbacks(*coordinator);

  // 35.
  coordinator->didInitialFormatting = true;
}

void NativeTextViewWrapper::copyLateCallbacks(NativeTextViewCoordinator& coordinator) const {
  coordinator.onCaretRectChange = onCaretRectChange;
  coordinator.onTextMutation = onTextMutation;
  coordinator.onBuildContextMenu = onBuildContextMenu;
  coordinator.onInlineSelectionChange = onInlineSelectionChange;
  coordinator.onInlinePreviewKey = onInlinePreviewKey;
  coordinator.onCompletionOffer = onCompletionOffer;
  coordinator.onCodeBlockSelectionChange = onCodeBlockSelectionChange;
  coordinator.onFormatStateChange = onFormatStateChange;
  coordinator.onOutlineChange = onOutlineChange;
  coordinator.onCurrentHeadingChange = onCurrentHeadingChange;
  coordinator.onStatisticsChange = onStatisticsChange;
  if (editorProxy) editorProxy->bind(&coordinator);
}

void NativeTextViewWrapper::syncHeader(NativeTextView& view, const Context& context) const {
  NativeTextViewContainer* container = NativeTextViewContainer::of(view);
  if (!context.coordinator || !container) return;
  std::shared_ptr<ScrollingHeaderController>& controller = context.coordinator->headerController;
  if (!header) {
    if (!controller) return;
    controller->uninstall(*container);
    controller.reset();
    return;
  }
  if (!controller) controller = std::make_shared<ScrollingHeaderController>();
  // Another document is coming: its header's height is taken at once for a moment.
  if (context.coordinator->documentId() != documentId)
    controller->snapHeightChangesUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  if (controller->clipView)
    controller->setRootView(header);
  else
    controller->install(header, headerExpanded, *container, headerCollapsedHeight);
  controller->snapToFittingHeight(*container);
  controller->setExpanded(headerExpanded, *container, headerCollapsedHeight);
}

}  // namespace nv
