// SPDX-License-Identifier: GPL-3.0-or-later
// The wrapper's coordinator, the view stack it builds, the observers wired
// into it, and its size answer for an editor that fits its content.
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"

#include <QEvent>
#include <QFrame>
#include <cmath>
#include <limits>

#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/styling/WikiLinkService.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/MarkdownLayoutManagerDelegate.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"

namespace nv {

namespace {

// The reading column's container width when the reading width is infinite.
constexpr qreal wrapperInfiniteReadingWidth = 660;

// dismantleNSView finds the filter among the view's children by this name, so both places must
// take it from here.
QString wrapperWindowKeyFilterName() { return QStringLiteral("NativeTextViewWrapper.windowKeyFilter"); }
// Scheduling and cancelling must use the same key, or an older report would stay queued beside the
// new one.
QString wrapperStatisticsKey() { return QStringLiteral("reportStatistics"); }

// Redraws the editor when its own window becomes or stops being the active
// one. Installed on the text view: Qt hands a window's activation changes to
// its visible child widgets, so the filter hears its own window only, even
// after the view moves into another window.
class WrapperWindowKeyFilter : public QObject {
 public:
  // The view is the filter's parent, so the filter is deleted with it at the latest.
  explicit WrapperWindowKeyFilter(NativeTextView* view) : QObject(view), view_(view) {
    setObjectName(wrapperWindowKeyFilterName());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) && view_ && watched == view_.data()) {
      view_->updateSelectionHighlightView();
      view_->setNeedsDisplay(view_->visibleRect());
      if (NativeTextViewContainer* container = NativeTextViewContainer::of(*view_))
        container->refreshHeadingFoldHover();
    }
    // The event is only observed; returning true would keep it from the view.
    return false;
  }

 private:
  QPointer<NativeTextView> view_;
};

// The observers of the clip and the scroll view, each holding what it needs weakly.
void installWrapperViewObservers(ClampedScrollView* scroll, NativeTextView* view,
                                 NativeTextViewCoordinator* coordinator) {
  using platform::Notification;
  using platform::ScrollView;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  const QPointer<ClampedScrollView> weakScroll(scroll);
  const QPointer<NativeTextView> weakView(view);
  const QPointer<NativeTextViewCoordinator> weakCoordinator(coordinator);
  // Shared through a pointer because the callback's captures are const, while the width has to be
  // updated from one call to the next.
  auto lastWidth = std::make_shared<qreal>(scroll->clipBounds().width());

  view->installEventFilter(new WrapperWindowKeyFilter(view));

  // The tokens are kept on the coordinator so that removeViewObservers can end the subscriptions
  // when the view is dismantled.
  coordinator->viewObservers.push_back(center.addObserver(
      ScrollView::ClipFrameDidChangeNotification.toString(), scroll,
      [weakScroll, weakView, weakCoordinator, lastWidth](const Notification&) {
        // A notification can arrive while the stack is being taken apart, so each of the three may
        // already be gone.
        if (!weakScroll || !weakView || !weakCoordinator) return;
        NativeTextView& textView = *weakView;
        const qreal width = weakScroll->clipBounds().width();
        // The container is as wide as the clip (with a reading width, resizeContainer sees to it).
        NativeTextViewContainer* container = NativeTextViewContainer::of(textView);
        // Only the width follows the clip; the height is passed back unchanged.
        if (container && !textView.configuration().readingWidth && container->frame().width() != width)
          container->setFrameSize(QSizeF(width, container->frame().height()));
        // Small changes are skipped but not forgotten, since the stored width moves only when the
        // step is taken. From 600, a width of 600.4 does nothing, and 600.6 then counts as a
        // change of 0.6.
        if (std::abs(width - *lastWidth) > 0.5) {
          *lastWidth = width;
          if (textView.configuration().readingWidth) textView.resizeContainer(width);
          weakCoordinator->reportCodeBlockSelections(&textView, nullptr);
        }
        // Refreshing against an outdated wrap width would place lines for the wrong width, so it
        // is skipped until the two agree.
        if (textView.viewportLayout().isWrapWidthCurrent()) textView.refreshViewportLayout();
        textView.updateSelectionHighlightView();
        // The overscroll depends on the clip's height, so it is worked out again when the
        // container differs from the clip by more than 1. An editor that fits its content is left
        // out, as is a container that is no longer the scroll view's document.
        if (container && weakScroll->documentView() == container &&
            textView.configuration().heightBehavior != MarkdownEditorConfiguration::HeightBehavior::fitsContent &&
            std::abs(container->frame().height() - weakScroll->clipBounds().height()) > 1) {
          textView.applyOverscroll(weakScroll.data());
          weakScroll->clampScrollOffset();
        }
      }));
  coordinator->viewObservers.push_back(center.addObserver(ScrollView::WillStartLiveScrollNotification.toString(),
                                                          scroll, [weakView](const Notification&) {
                                                            if (weakView)
                                                              weakView->viewportLayout().isLiveScrolling = true;
                                                          }));
  coordinator->viewObservers.push_back(
      center.addObserver(ScrollView::DidEndLiveScrollNotification.toString(), scroll, [weakView](const Notification&) {
        if (weakView) weakView->viewportLayout().setLiveScrolling(false);
      }));
  // Runs for each scroll step. The layout, overlays and selection are brought in line at once,
  // while the preview and heading reports go through their schedulers.
  coordinator->viewObservers.push_back(
      center.addObserver(ScrollView::ClipBoundsDidChangeNotification.toString(), scroll,
                         [weakScroll, weakView, weakCoordinator](const Notification&) {
                           if (!weakScroll || !weakView || !weakCoordinator) return;
                           weakView->refreshViewportLayout();
                           weakView->refreshWideTableOverlayCoverage();
                           // The writing tools panel is never shown here, so it need not be kept in place.
                           weakScroll->clampScrollOffset();
                           weakCoordinator->scheduleInlinePreviewRefresh();
                           weakCoordinator->reportCodeBlockSelections(weakView.data(), nullptr);
                           weakCoordinator->scheduleCurrentHeadingReport();
                           weakView->updateSelectionHighlightView();
                         }));
}

}  // namespace

// Fills the coordinator before any view exists, so that makeNSView can rely on its document,
// configuration and callbacks. The callbacks not set here are added there by copyLateCallbacks.
std::unique_ptr<NativeTextViewCoordinator> NativeTextViewWrapper::makeCoordinator() const {
  auto coordinator = std::make_unique<NativeTextViewCoordinator>(text, fontName, fontSize, isWikiLinkActive,
                                                                 onLinkClick, onInlineSelectionChange);
  coordinator->setDocumentId(documentId);
  coordinator->onLinkNavigation = onLinkNavigation;
  coordinator->onCanNavigateLink = onCanNavigateLink;
  coordinator->onPersistScrollOffset = onPersistScrollOffset;
  coordinator->onTextMutation = onTextMutation;
  coordinator->restoreScrollOffset = restoreScrollOffset;
  // While this is set, dismantleNSView saves no scroll offset, so a view closed before its restore
  // does not overwrite the stored position with its own.
  coordinator->pendingScrollRestoreDocumentId = documentId;
  coordinator->pendingScrollRestoreAttempts = 4;
  coordinator->setConfiguration(configuration);
  const MarkdownEditorServices& services = configuration.services;
  // The present state is recorded now, so that only a later change in a service differs from it.
  if (services.images) coordinator->lastImageFingerprint = services.images->fingerprint();
  if (services.diagrams) coordinator->lastDiagramToken = services.diagrams->renderToken();
  if (services.wikiLinks) coordinator->lastWikiFingerprint = services.wikiLinks->fingerprint();
  coordinator->onCodeBlockSelectionChange = onCodeBlockSelectionChange;
  coordinator->onFormatStateChange = onFormatStateChange;
  coordinator->onInlinePreviewKey = onInlinePreviewKey;
  coordinator->onCompletionOffer = onCompletionOffer;
  const SpellCheckingPolicy& spelling = configuration.spellChecking;
  coordinator->userPrefersContinuousSpellChecking = spelling.continuousSpellChecking;
  coordinator->userPrefersGrammarChecking = spelling.grammarChecking;
  coordinator->userPrefersAutomaticSpellingCorrection = spelling.automaticSpellingCorrection;
  coordinator->userPrefersAutomaticQuoteSubstitution = spelling.automaticQuoteSubstitution;
  coordinator->onSpellCheckingPolicyChanged = onSpellCheckingPolicyChanged;
  coordinator->externalUndoManager = undoManager;
  return coordinator;
}

// The order of the steps matters. Geometry, font and typing attributes come before the text; the
// delegate, the storage connection and the observers come after it, so that filling the view does
// not reach them as an edit. The context must carry a coordinator, which is used without a further
// check.
ClampedScrollView* NativeTextViewWrapper::makeNSView(const Context& context, std::optional<QSizeF> size) const {
  NativeTextViewCoordinator* coordinator = context.coordinator;
  Q_ASSERT(coordinator);
  const bool fitsContent = configuration.heightBehavior == MarkdownEditorConfiguration::HeightBehavior::fitsContent;

  // Scroll view.
  auto* scroll = new ClampedScrollView;
  scroll->fitsContent = fitsContent;
  scroll->setFrameShape(QFrame::NoFrame);
  // An editor that fits its content gets no vertical scroller, whatever the configuration asks
  // for.
  scroll->setHasVerticalScroller(configuration.scrollers.hasVerticalScroller && !fitsContent);
  scroll->setHasHorizontalScroller(configuration.scrollers.hasHorizontalScroller);
  scroll->setAutohidesScrollers(configuration.scrollers.autohidesScrollers);
  scroll->setDrawsBackground(false);
  const SafeAreaInsets& safeArea = configuration.safeAreaInsets;
  scroll->setContentInsets({safeArea.top, safeArea.leading, safeArea.bottom, safeArea.trailing});

  // Text view and its container geometry. The view draws its own selection.
  auto* view = new NativeTextView;
  view->enableCenteredSelection();
  view->registerForDraggedTypes({QStringLiteral("text/uri-list")});
  platform::TextContainer& textContainer = view->textContainer();
  textContainer.setLineFragmentPadding(0);
  if (const std::optional<double> readingWidth = configuration.readingWidth) {
    // With a reading width the column keeps its own width and stops following the view. A finite
    // value such as 500 is used as it is; the height is left practically unbounded.
    textContainer.setWidthTracksTextView(false);
    textContainer.setSize(QSizeF(std::isfinite(*readingWidth) ? *readingWidth : wrapperInfiniteReadingWidth,
                                 std::numeric_limits<qreal>::max()));
  } else {
    textContainer.setWidthTracksTextView(true);
  }
  view->setTextContainerInset(QSizeF(configuration.textInsets.horizontal, configuration.textInsets.vertical));
  textContainer.setHeightTracksTextView(false);

  coordinator->layoutDelegate = std::make_shared<MarkdownLayoutManagerDelegate>();
  // The layout manager receives a bare pointer, so the coordinator's shared pointer is what keeps
  // the delegate alive.
  view->layoutManager().setDelegate(coordinator->layoutDelegate.get());

  view->setConfiguration(configuration);
  coordinator->setConfiguration(configuration);

  view->setInsertionPointColor(configuration.theme.bodyText);
  view->setEditable(isEditable);
  view->setSelectable(true);

  // The font and the final width come before the text, so that a long
  // note's paragraphs are listed and estimated once, for the width they keep.
  const QFont font = MarkdownFont::font(fontName, fontSize).value_or(MarkdownFont::systemFont(fontSize));
  view->setTextFont(font);
  view->baseFont = font;
  // The text goes in with the attributes the rebuild leaves on unstyled
  // text, so that the heights past a long note's styled start stand.
  const auto [baseFont, paragraphStyle] = baseParagraphStyle(fontName, fontSize, configuration);
  // Skipped when the base style settles on another font, because the attributes would then
  // disagree with the font just set on the view.
  if (baseFont == font) view->setTypingAttributes(baseAttributes(baseFont, paragraphStyle, configuration.theme));
  // The proposed size must be in place before the clip is read below, or the text would be laid
  // out for a default width first.
  if (size) scroll->resize(size->toSize());
  // The text view is the scroll view's viewport; its frame lives in the container.
  scroll->setViewportWidget(view);
  const QRectF clip = scroll->clipBounds();
  auto* container = new NativeTextViewContainer(QRectF(QPointF(), clip.size()));
  container->setTextView(view);
  // With a reading width the view is only as wide as its column, and resizeContainer below fits
  // the surrounding container to the clip.
  const qreal frameWidth = configuration.readingWidth ? view->readingColumnWidth() : clip.width();
  view->setFrameSize(QSizeF(frameWidth, view->frame().height()));
  scroll->setDocumentView(container);
  if (configuration.readingWidth) view->resizeContainer(clip.width());

  // The shown text: wiki links without their identifiers.
  const std::shared_ptr<WikiLinkResolver> resolver = configuration.services.wikiLinks;
  // The metadata that comes with the shown text is handed to the coordinator further down, which
  // needs it to turn the text back into its stored form. Without a link service no name is looked
  // up.
  WikiLinkService::State display = WikiLinkService::makeDisplayState(
      text(), [resolver](const QString& id) { return resolver ? resolver->name(id) : std::nullopt; });
  // Set before the delegate, so that loading the note is not announced to the coordinator as a
  // change by the user.
  view->setString(display.text);

  view->setDelegate(coordinator);
  view->setVerticallyResizable(false);
  view->setBackgroundColor(platform::Color::clear());
  view->setLinkTextAttributes(makeLinkTextAttributes(configuration.theme));
  view->setAllowsUndo(true);
  view->isCursorExcluded = isCursorExcluded;
  view->isCursorOwnedByOverlay = isCursorOwnedByOverlay;

  const SpellCheckingPolicy& spelling = configuration.spellChecking;
  view->setAutomaticSpellingCorrectionEnabled(spelling.automaticSpellingCorrection);
  view->setContinuousSpellCheckingEnabled(spelling.continuousSpellChecking);
  view->setGrammarCheckingEnabled(spelling.grammarChecking);
  view->setAutomaticQuoteSubstitutionEnabled(spelling.automaticQuoteSubstitution);
  // Data detection and dash substitution stay off whatever the spelling policy says; it has no
  // part in these two.
  view->setAutomaticDataDetectionEnabled(false);
  view->setAutomaticDashSubstitutionEnabled(false);

  view->onPasteImage = onPasteImage;
  view->onOpenFiles = onOpenFiles;
  // Stored for the writing tools; the limited behaviour.
  view->setWritingToolsBehavior(2);

  // The view and the coordinator share this one bridge, so it lives as long as either holds it.
  coordinator->layoutBridge = std::make_shared<LayoutBridge>(&view->layoutManager());
  view->layoutBridge = coordinator->layoutBridge;

  ViewportLayout& viewport = view->viewportLayout();
  // A stale height index is rebuilt before the first refresh and the first scroll position, both
  // of which come next.
  if (!viewport.isHeightIndexCurrent()) viewport.rebuildHeightIndex();
  view->refreshViewportLayout();
  // The start position lies above zero by the top inset: with an inset of 20 the offset is -20,
  // which leaves the first line below the inset.
  scroll->scrollToPoint(QPointF(0, -scroll->contentInsets().top));
  scroll->clampScrollOffset();
  scroll->reflectScrolledClipView();

  coordinator->setTextView(view);
  // The view may outlast the coordinator, so the pointer is weak and the largest offset stands in
  // for an answer once it is gone.
  viewport.styleBeforeLayout = [weak = QPointer<NativeTextViewCoordinator>(coordinator)](platform::Range range) {
    return weak ? weak->styleDeferredRanges(range) : ViewportLayout::largestOffset;
  };
  // The coordinator is also the connection's context object, so Qt drops the connection when it is
  // destroyed.
  QObject::connect(&view->textStorage(), &platform::TextStorage::didProcessEditing, coordinator,
                   [weak = QPointer<NativeTextViewCoordinator>(coordinator)](platform::TextStorage* storage) {
                     if (weak) weak->deferredStyleStorageDidProcessEditing(storage);
                   });

  coordinator->wikiLinkMetadata = std::move(display.metadata);
  // Has to come before the check of onStatisticsChange below, a callback that makeCoordinator does
  // not set.
  copyLateCallbacks(*coordinator);
  coordinator->scheduleFormatStateReport();

  // First reports, on a later turn: the outline only when someone shows it.
  coordinator->scheduleOutlineReport(true);
  if (coordinator->onStatisticsChange) scheduleStatisticsReport(*coordinator, 0);

  view->applyOverscroll(scroll);
  view->updatePlaceholder(placeholder);
  // Repeated because the text, the overscroll and the placeholder have been set since the first
  // call.
  if (configuration.readingWidth) view->resizeContainer(clip.width());

  // Installed last, so that the size and scroll changes made while building do not run the
  // callbacks on a half-built stack.
  installWrapperViewObservers(scroll, view, coordinator);
  // Header: only "no header" is handled; the container keeps no header height.
  container->headerHeight = 0;
  // The scroll view is returned without a parent, so the caller takes charge of it.
  return scroll;
}

// A new request replaces the one still waiting, so a burst ends in a single report: with a delay
// of 0.5, calls at 0 and 0.3 give one report at 0.8. Even a delay of 0 goes through the scheduler.
void NativeTextViewWrapper::scheduleStatisticsReport(NativeTextViewCoordinator& coordinator, double delay) {
  platform::Scheduler& scheduler = platform::Scheduler::instance();
  scheduler.cancel(&coordinator, wrapperStatisticsKey());
  scheduler.performAfter(&coordinator, wrapperStatisticsKey(), delay, platform::RunMode::defaultOnly,
                         [weak = QPointer<NativeTextViewCoordinator>(&coordinator)] {
                           if (weak) weak->reportStatistics();
                         });
}

// Either argument may be null, and each part of the cleanup runs only with what it needs. The
// scroll view itself is not deleted here.
void NativeTextViewWrapper::dismantleNSView(ClampedScrollView* scrollView, NativeTextViewCoordinator* coordinator) {
  NativeTextView* view = nullptr;
  if (scrollView) {
    if (auto* container = qobject_cast<NativeTextViewContainer*>(scrollView->documentView()))
      view = container->textView();
  }
  if (view) {
    view->pendingTypographyRefresh = nullptr;
    // Deleting the filter also removes it from the view; when none is found the pointer is null
    // and delete does nothing.
    delete view->findChild<QObject*>(wrapperWindowKeyFilterName(), Qt::FindDirectChildrenOnly);
  }
  if (!coordinator) return;
  // The host's stack outlives the view: its text's steps stay for the other views showing it.
  if (view && coordinator->externalUndoManager) coordinator->externalUndoManager->keepActions(view);
  coordinator->clearHighlightSelectionUndoTarget();
  coordinator->removeViewObservers();
  // An offset is saved only under a known document and once its own restore is settled; before
  // that the position shown is not one the reader chose.
  if (coordinator->documentId() && !coordinator->pendingScrollRestoreDocumentId && coordinator->onPersistScrollOffset &&
      scrollView)
    coordinator->onPersistScrollOffset(*coordinator->documentId(), scrollView->clipBounds().top());
}

// An empty result means this editor has no size of its own to offer: it does not fit its content,
// or its scroll view or container is missing.
std::optional<QSizeF> NativeTextViewWrapper::sizeThatFits(const ProposedSize& proposal, ClampedScrollView* scrollView,
                                                          const Context& /*context*/) const {
  if (configuration.heightBehavior != MarkdownEditorConfiguration::HeightBehavior::fitsContent || !scrollView)
    return std::nullopt;
  auto* container = qobject_cast<NativeTextViewContainer*>(scrollView->documentView());
  if (!container) return std::nullopt;
  // A missing width falls back to the clip's. The height is read from the container as it stands;
  // the proposed width is not passed to it, so the two match only once the view has that width.
  return QSizeF(proposal.width.value_or(scrollView->clipBounds().width()), container->contentHeight());
}

}  // namespace nv
