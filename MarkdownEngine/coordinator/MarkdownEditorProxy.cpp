// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"

#include <QHash>
#include <cmath>

#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

namespace {

// The editor the navigation operations may act on.
struct ProxyNavigationContext {
  // In a context that proxyNavigationContext returns, none of the three is null. They are borrowed
  // for the length of one call and not kept.
  NativeTextViewCoordinator* coordinator = nullptr;
  NativeTextView* view = nullptr;
  ClampedScrollView* scrollView = nullptr;
};

// Capturing and restoring a position both begin here, so they work under the same conditions: a
// bound editor with a document, its first formatting done, and no composition, rebuild or
// programmatic edit under way.
std::optional<ProxyNavigationContext> proxyNavigationContext(NativeTextViewCoordinator* coordinator) {
  if (!coordinator || !coordinator->documentId() || !coordinator->didInitialFormatting) return std::nullopt;
  NativeTextView* view = coordinator->textView();
  // The view must still answer to this coordinator; one handed to another delegate is left alone.
  if (!view || view->delegate() != coordinator) return std::nullopt;
  if (!view->isVisible() || !view->isEditable() || view->hasMarkedText() || view->isUpdatingComposition)
    return std::nullopt;
  // restoreNavigationPosition sets isProgrammaticEdit itself, so a call that arrives in the middle
  // of a restore is turned away here.
  if (coordinator->isRebuildingDocument() || coordinator->isProgrammaticEdit || coordinator->isWritingToolsActive())
    return std::nullopt;
  auto* scrollView = qobject_cast<ClampedScrollView*>(view->enclosingScrollView());
  if (!scrollView || scrollView->fitsContent) return std::nullopt;
  const QRectF visible = scrollView->clipBounds();
  if (visible.width() <= 0 || visible.height() <= 0) return std::nullopt;
  return ProxyNavigationContext{coordinator, view, scrollView};
}

bool proxyRangesFit(const QList<Range>& ranges, qsizetype length) {
  if (ranges.isEmpty()) return false;
  for (const Range& range : ranges) {
    // Subtracts instead of adding, so a huge length cannot overflow: at location 5 of 10
    // characters, any length above 5 fails. The location is checked first, which keeps the
    // difference from going negative. A caret at the very end, (10, 0), passes.
    if (range.location < 0 || range.length < 0 || range.location > length || range.length > length - range.location)
      return false;
  }
  return true;
}

// Equal text in equal mode hashes equal within one run.
size_t proxyTextHash(bool rawSourceMode, const QString& text) {
  // The mode seeds the hash of the text, so a position captured in raw source mode does not match
  // the same text in the other mode. The global seed can differ between processes, so the value
  // must not be stored for a later run.
  return qHash(text.toUtf8(), qHash(rawSourceMode, QHashSeed::globalSeed()));
}

QString proxyTrimmedTitle(const QString& title) {
  qsizetype start = 0;
  qsizetype end = title.size();
  // Only spaces and tabs count, fewer than QString::trimmed removes. A title of nothing else comes
  // out empty.
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (start < end && blank(title[start])) ++start;
  while (end > start && blank(title[end - 1])) --end;
  return title.sliced(start, end - start);
}

}  // namespace

MarkdownEditorProxy::MarkdownEditorProxy() = default;
MarkdownEditorProxy::~MarkdownEditorProxy() = default;

NativeTextViewCoordinator* MarkdownEditorProxy::coordinator() const { return coordinator_.data(); }

// Binding the same coordinator again changes nothing. Any other value, null included, raises the
// generation, and a new coordinator receives the find callback at once. While nothing is bound,
// the operations do nothing or return an empty result.
void MarkdownEditorProxy::bind(NativeTextViewCoordinator* coordinator) {
  if (coordinator_.data() == coordinator) return;
  ++sourceBindingGeneration_;
  coordinator_ = coordinator;
  installFindResultsCallback();
}

void MarkdownEditorProxy::setOnFindResultsChange(std::function<void(FindResult)> callback) {
  // Kept here as well as installed, so the callback may be set before or after bind: bind installs
  // whatever is stored.
  onFindResultsChange_ = std::move(callback);
  installFindResultsCallback();
}

void MarkdownEditorProxy::installFindResultsCallback() {
  NativeTextViewCoordinator* coordinator = coordinator_;
  if (!coordinator) return;
  // An empty function must not be wrapped: the wrapper would look callable to the coordinator and
  // throw std::bad_function_call when run.
  if (!onFindResultsChange_) {
    coordinator->onFindResultsChange = nullptr;
    return;
  }
  // Captures a copy of the callback and not the proxy, so the coordinator can call it whatever
  // becomes of the proxy.
  coordinator->onFindResultsChange = [callback = onFindResultsChange_](int count, int index) {
    callback(FindResult{count, index});
  };
}

std::optional<QString> MarkdownEditorProxy::boundDocumentID() const {
  if (NativeTextViewCoordinator* coordinator = coordinator_) return coordinator->documentId();
  return std::nullopt;
}

std::shared_ptr<MarkdownSourceTransaction> MarkdownEditorProxy::captureSourceTransaction() {
  return std::make_shared<MarkdownSourceTransaction>(*this);
}

// Compares with the coordinator's lastSyncedText, not with the string in the view. Equal text
// under a different document ID does not count as shown.
bool MarkdownEditorProxy::isShowingSource(const QString& source, const std::optional<QString>& documentID) const {
  NativeTextViewCoordinator* coordinator = coordinator_;
  if (!coordinator || coordinator->documentId() != documentID || !coordinator->didInitialFormatting) return false;
  return coordinator->lastSyncedText.size() == source.size() &&
         QStringView(coordinator->lastSyncedText) == QStringView(source);
}

std::optional<MarkdownEditorProxy::NavigationPosition> MarkdownEditorProxy::captureNavigationPosition() const {
  const std::optional<ProxyNavigationContext> context = proxyNavigationContext(coordinator_);
  if (!context) return std::nullopt;
  const QString text = context->view->string();
  NavigationPosition position;
  position.selectedRanges = context->view->selectedRanges();
  position.selectionAffinity = context->view->selectionAffinity();
  position.scrollOrigin = context->scrollView->clipOrigin();
  // restoreNavigationPosition makes the same checks, so a position that would be refused there is
  // not handed out in the first place.
  if (!proxyRangesFit(position.selectedRanges, text.size()) || !std::isfinite(position.scrollOrigin.x()) ||
      !std::isfinite(position.scrollOrigin.y()))
    return std::nullopt;
  position.textHash = proxyTextHash(context->coordinator->configuration().rawSourceMode, text);
  return position;
}

// Does nothing unless text and mode still hash as they did at the capture. The order matters:
// folds open first, then the selection is set, then waiting scroll restores are dropped, and the
// scroll comes last so that nothing before it can move the view again.
void MarkdownEditorProxy::restoreNavigationPosition(const QList<Range>& selectedRanges,
                                                    platform::Affinity selectionAffinity, QPointF scrollOrigin,
                                                    size_t textHash) {
  const std::optional<ProxyNavigationContext> context = proxyNavigationContext(coordinator_);
  if (!context) return;
  auto* container = qobject_cast<NativeTextViewContainer*>(context->scrollView->documentView());
  if (!container || !std::isfinite(scrollOrigin.x()) || !std::isfinite(scrollOrigin.y())) return;
  NativeTextViewCoordinator& coordinator = *context->coordinator;
  NativeTextView& view = *context->view;
  const QString text = view.string();
  if (proxyTextHash(coordinator.configuration().rawSourceMode, text) != textHash) return;
  if (!proxyRangesFit(selectedRanges, text.size())) return;

  // Both marks are cleared by hand at the end, so every check that may return has to stay above
  // this line.
  coordinator.isProgrammaticEdit = true;
  coordinator.isRestoringNavigationSelection = true;
  // Opens the folds that a selected range touches, since the selection set below would otherwise
  // be pushed out of them. The sections are read afresh for each range because applying folds for
  // an earlier one may have changed them.
  for (const Range& range : selectedRanges) {
    if (range.isNotFound() || view.headingFolds.sections.empty()) continue;
    const HeadingFoldList kept = HeadingFolds::foldsOutside(range.location, range.length, view.headingFolds.sections);
    if (kept.size() != view.headingFolds.sections.size()) view.applyHeadingFolds(kept);
  }
  // The view's own selection path keeps carets out of folds and CR LF pairs.
  view.setSelectedRanges(selectedRanges, selectionAffinity, false);

  ClampedScrollView& scrollView = *context->scrollView;
  // A restore still waiting from before could fire later and overwrite the position set below.
  coordinator.pendingScrollRestoreDocumentId.reset();
  scrollView.cancelScrollRestore();
  scrollView.pendingRestoreY.reset();
  scrollView.pendingRestoreDeadline.reset();
  // Comes before the limits are worked out, so that they are measured with the overscroll in
  // place.
  view.applyOverscroll(&scrollView);
  const QRectF visible = scrollView.clipBounds();
  const qreal top = -scrollView.contentInsets().top;
  // With a top inset of 20, content of 1000 and 400 visible, y is held between -20 and 600, so 750
  // becomes 600. Content of 300 would give -100, below the top limit; the max lifts it to -20,
  // because std::clamp needs its low bound not to exceed the high one.
  const qreal bottom = std::max(container->contentHeight() - visible.height(), top);
  const qreal y = std::clamp(scrollOrigin.y(), top, bottom);
  const QRectF constrained = scrollView.constrainBoundsRect(QRectF(QPointF(scrollOrigin.x(), y), visible.size()));
  scrollView.scrollToPoint(constrained.topLeft());
  scrollView.reflectScrolledClipView();
  coordinator.isProgrammaticEdit = false;
  coordinator.isRestoringNavigationSelection = false;
}

void MarkdownEditorProxy::revealHeading(int index, bool focusEditor) {
  if (NativeTextViewCoordinator* coordinator = coordinator_) coordinator->revealHeading(index, focusEditor);
}

void MarkdownEditorProxy::toggleHeadingFold(int index) {
  if (NativeTextViewCoordinator* coordinator = coordinator_) coordinator->toggleHeadingFold(index);
}

void MarkdownEditorProxy::toggleCurrentSection() {
  if (NativeTextViewCoordinator* coordinator = coordinator_) coordinator->toggleCurrentSection();
}

void MarkdownEditorProxy::setAllHeadingsFolded(bool folded) {
  if (NativeTextViewCoordinator* coordinator = coordinator_) coordinator->setAllHeadingsFolded(folded);
}

// Parses the text in the view now and does not rely on the outline the coordinator holds. Case is
// ignored and the first match wins, so of several equal titles only the topmost is found. With
// `adopt`, a match also replaces the coordinator's outline, although this method is const.
std::optional<int> MarkdownEditorProxy::headingIndex(const QString& title, bool adopt) const {
  NativeTextViewCoordinator* coordinator = coordinator_;
  NativeTextView* view = coordinator ? coordinator->textView() : nullptr;
  if (!view) return std::nullopt;
  const QString text = view->string();
  const auto parsed = coordinator->parseDocument(text);
  const QList<OutlineEntry> entries = makeOutlineEntries(parsed->tokens, text);
  const QString wanted = proxyTrimmedTitle(title);
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i].title.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    if (adopt) {
      // The index must name this entry in the reveal that follows.
      coordinator->outlineEntries = entries;
      // Stored along with the entries, so that length and generation describe the same text and
      // parse as they do.
      coordinator->outlineLength = text.size();
      coordinator->outlineParseGeneration = coordinator->parseGeneration;
    }
    return i;
  }
  return std::nullopt;
}

bool MarkdownEditorProxy::revealHeading(const QString& title) {
  // Adopting matters here, because the reveal below takes an index into the coordinator's outline.
  // hasHeading only asks, and leaves that outline alone.
  const std::optional<int> index = headingIndex(title, true);
  if (!index) return false;
  revealHeading(*index, true);
  // Says that the heading was found, not that the view has scrolled to it.
  return true;
}

bool MarkdownEditorProxy::hasHeading(const QString& title) const { return headingIndex(title, false).has_value(); }

std::optional<QRectF> MarkdownEditorProxy::windowRect(const QRectF& textViewRect) const {
  NativeTextViewCoordinator* coordinator = coordinator_;
  NativeTextView* view = coordinator ? coordinator->textView() : nullptr;
  QWidget* window = view ? view->window() : nullptr;
  // QWidget::window() returns the widget itself when it has no parent window, so a view not yet
  // placed in one gives nothing.
  if (!window || window == view || !window->isVisible()) return std::nullopt;
  // Window coordinates already grow downwards from the top left.
  const QRectF inWidget = view->widgetFromView(textViewRect);
  // Only the corner is mapped; the size carries over because mapTo moves a point between widgets
  // without scaling.
  return QRectF(view->mapTo(window, inWidget.topLeft()), inWidget.size());
}

MarkdownEditorProxy::FindResult MarkdownEditorProxy::find(const QString& query, std::optional<int> current) {
  NativeTextViewCoordinator* coordinator = coordinator_;
  if (!coordinator) return {};
  const auto [count, index] = coordinator->performFind(query, current);
  return {count, index};
}

MarkdownEditorProxy::FindResult MarkdownEditorProxy::findFromLine(const QString& query, int line) {
  NativeTextViewCoordinator* coordinator = coordinator_;
  if (!coordinator) return {};
  const auto [count, index] = coordinator->performFindFromLine(query, line);
  return {count, index};
}

MarkdownEditorProxy::FindResult MarkdownEditorProxy::replace(const QString& query, const QString& replacement,
                                                             int index) {
  NativeTextViewCoordinator* coordinator = coordinator_;
  if (!coordinator) return {};
  const auto [count, current] = coordinator->replaceMatch(query, replacement, index);
  return {count, current};
}

int MarkdownEditorProxy::replaceAll(const QString& query, const QString& replacement) {
  NativeTextViewCoordinator* coordinator = coordinator_;
  // Passes on the first value of the coordinator's pair, and 0 when nothing is bound.
  return coordinator ? coordinator->replaceAllMatches(query, replacement).first : 0;
}

void MarkdownEditorProxy::endFind(std::optional<int> selectingMatch, bool focusEditor) {
  if (NativeTextViewCoordinator* coordinator = coordinator_) coordinator->finishFind(selectingMatch, focusEditor);
}

std::optional<QString> MarkdownEditorProxy::text() const {
  NativeTextViewCoordinator* coordinator = coordinator_;
  NativeTextView* view = coordinator ? coordinator->textView() : nullptr;
  // No view gives nullopt, while an empty document gives an empty string; callers can tell the two
  // apart.
  if (!view) return std::nullopt;
  return view->string();
}

QWidget* MarkdownEditorProxy::window() const {
  NativeTextViewCoordinator* coordinator = coordinator_;
  NativeTextView* view = coordinator ? coordinator->textView() : nullptr;
  return view ? view->window() : nullptr;
}

std::optional<QString> MarkdownEditorProxy::selectedText() const {
  NativeTextViewCoordinator* coordinator = coordinator_;
  NativeTextView* view = coordinator ? coordinator->textView() : nullptr;
  if (!view) return std::nullopt;
  const Range selection = view->selectedRange();
  const qsizetype length = view->textStorage().length();
  // A bare caret has length 0 and gives nullopt, so a returned string is never empty. The bounds
  // are checked because sliced requires the range to lie within the string.
  if (selection.length <= 0 || selection.location < 0 || selection.end() > length) return std::nullopt;
  return view->string().sliced(selection.location, selection.length);
}

}  // namespace nv
