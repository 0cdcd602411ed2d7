// SPDX-License-Identifier: GPL-3.0-or-later
// View state that follows the caret and the visible text: spelling and
// substitution switches, the caret's colour, the code blocks reported to the
// host, focus-mode redisplay and the inline preview refresh.
#include <QHash>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/layout/TextContainer.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/ScrollView.h"

namespace nv {

using platform::Range;
using Tag = MarkdownTokenKind::Tag;

namespace {

// Whether `location` lies in one of `tokens`, both ends included.
bool caretStateInAny(qsizetype location, const TokenList& tokens) {
  for (const MarkdownToken& token : tokens)
    if (token.range.location <= location && location <= token.range.end()) return true;
  return false;
}

// Tables count only when the caller asks for it, so one predicate serves both the token list
// handed in and the full parse.
bool caretStateIsLinkLike(Tag tag, bool withTables) {
  return tag == Tag::link || tag == Tag::wikiLink || tag == Tag::imageEmbed || (withTables && tag == Tag::table);
}

}  // namespace

// Decides whether the caret sits in code, a link or math, using the cheapest source the caller
// supplied. With both tokens and blocks one query answers everything. Otherwise code is tested
// first, then links, then math, and the math test runs only when the first two said no. Whatever
// is missing from the arguments is worked out from the view's text.
void NativeTextViewCoordinator::applyTextCheckingPolicy(qsizetype location, const MarkdownTokens* tokens,
                                                        const BlockList* blocks, const ChunkedTokenList* codeTokens,
                                                        const TokenList* mathTokens) {
  NativeTextView* view = textView();
  if (!view) return;
  bool off = false;
  if (tokens && blocks) {
    off = locationIsInCodeOrLink(location, *tokens, *blocks);
  } else {
    const QString text = view->string();
    // A zero-length range asks about the caret position itself.
    const bool code = codeTokens ? codeTokens->meets(Range(location, 0))
                                 : rangeIsInCode(Range(location, 0), text, cachedExtensionRegistry);
    bool link = false;
    if (tokens) {
      for (const MarkdownToken& token : *tokens)
        if (caretStateIsLinkLike(token.kind.tag(), false) && token.range.contains(location)) link = true;
    } else if (!code) {
      for (const MarkdownToken& token : parseDocument(text)->tokens)
        if (caretStateIsLinkLike(token.kind.tag(), true) && token.range.contains(location)) link = true;
    }
    const bool math = !code && !link &&
                      (mathTokens ? caretStateInAny(location, *mathTokens)
                                  : locationIsInMath(location, text, cachedExtensionRegistry));
    off = code || link || math;
  }
  // The switches are touched only when the answer flips. A user preference changed in between
  // therefore does not reach the view through here until the caret next crosses such a boundary.
  if (cachedSpellingDisabled == off) return;
  cachedSpellingDisabled = off;
  // Each switch is combined with the user's own preference, so leaving code restores what the user
  // chose instead of turning everything on.
  view->setAutomaticSpellingCorrectionEnabled(!off && userPrefersAutomaticSpellingCorrection);
  view->setContinuousSpellCheckingEnabled(!off && userPrefersContinuousSpellChecking);
  view->setGrammarCheckingEnabled(!off && userPrefersGrammarChecking);
  view->setAutomaticQuoteSubstitutionEnabled(!off && userPrefersAutomaticQuoteSubstitution);
  // Dash substitution stays off wherever the caret is; no preference is consulted for it.
  view->setAutomaticDashSubstitutionEnabled(false);
}

bool NativeTextViewCoordinator::rangeTouchesLinkLikeToken(Range range, const QString& text) {
  for (const MarkdownToken& token : parseDocument(text)->tokens)
    if (caretStateIsLinkLike(token.kind.tag(), true) && token.range.intersects(range)) return true;
  return false;
}

// Collects the foreground colours that extensions give their content, then takes the colour of the
// shortest active extension span holding the caret, both ends included. With spans 0 to 20 and 5
// to 10, a caret at 7 gets the inner colour and one at 15 the outer. Without a match the body text
// colour is used.
platform::Color NativeTextViewCoordinator::caretColor(qsizetype location, const MarkdownTokens& tokens,
                                                      const QSet<qsizetype>& active) const {
  const platform::Color body = configuration_.theme.bodyText;
  if (!configuration_.cursorFollowsSpanInk) return body;
  QHash<QString, platform::Color> colors;
  for (const MarkdownExtensionRef& extension : configuration_.extensions) {
    if (!extension) continue;
    if (auto color =
            extension->contentAttributes(configuration_.theme).get<platform::Color>(platform::AttrKey::foregroundColor))
      colors.insert(extension->id(), *color);
  }
  if (colors.isEmpty()) return body;
  std::optional<MarkdownToken> best;
  for (qsizetype index : active) {
    if (index < 0 || index >= tokens.size()) continue;
    const MarkdownToken token = tokens.at(index);
    // A span whose extension sets no colour does not compete, so a coloured span around it still
    // decides.
    if (token.kind.tag() != Tag::extensionSpan || !colors.contains(token.kind.extensionID())) continue;
    if (location < token.range.location || location > token.range.end()) continue;
    if (!best || token.range.length < best->range.length) best = token;
  }
  return best ? colors.value(best->kind.extensionID()) : body;
}

// An empty result covers both a missing view and a viewport without a range. The code block report
// then treats the shown range as unbounded and goes through all cached blocks.
std::optional<Range> NativeTextViewCoordinator::viewportCharacterRange() const {
  NativeTextView* view = textView();
  if (!view) return std::nullopt;
  const Range range = view->layoutManager().viewportRange();
  if (range.isNotFound()) return std::nullopt;
  return range;
}

// Sends the host the rectangle, language and code of each inactive code block in view. A call with
// a parse refreshes the cached block list and may be skipped as unchanged; a call without one
// reuses that list and always goes on to report, provided it has blocks and there is a listener.
void NativeTextViewCoordinator::reportCodeBlockSelections(NativeTextView* view, const ParsedDocument* parsed) {
  if (!view) {
    if (onCodeBlockSelectionChange) onCodeBlockSelectionChange({});
    return;
  }
  if (parsed) {
    // Stored before the listener check, so the list is current even while nobody listens.
    cachedCodeBlockTokens = parsed->codeBlockTokensWithIndices;
  } else if (cachedCodeBlockTokens.empty()) {
    if (onCodeBlockSelectionChange) onCodeBlockSelectionChange({});
    return;
  }
  if (!onCodeBlockSelectionChange) return;

  // The visible area: the clip's origin, and the text view's top in the document.
  QPointF visible;
  qreal viewTop = 0;
  platform::ScrollView* scrollView = view->enclosingScrollView();
  if (scrollView) {
    visible = scrollView->clipOrigin();
    if (scrollView->documentView() && view->frameView())
      viewTop = view->frameView()->convertPoint(QPointF(), scrollView->documentView()).y();
  }
  ViewportLayout& viewport = view->viewportLayout();
  const qreal containerWidth = view->textContainer().width();
  if (!parsed) {
    // Forgetting the key makes the next call with a parse report again.
    lastCodeSelKey.reset();
  } else {
    const QSet<int> active(activeTokenIndices.cbegin(), activeTokenIndices.cend());
    // Returning here leaves the host with its last list, so anything that moves or changes a
    // reported block has to be part of this key. The active indices are compared as a set, which
    // makes their order irrelevant.
    if (lastCodeSelKey && lastCodeSelKey->version == parsed->version && lastCodeSelKey->top == visible.y() &&
        lastCodeSelKey->width == containerWidth && lastCodeSelKey->slide == viewport.slide &&
        lastCodeSelKey->ids == active)
      return;
    // The slide is recorded before maintain() and extendRun() run below. Should either change it,
    // the next call sees a different key and reports again.
    lastCodeSelKey = CodeSelectionKey{parsed->version, visible.y(), 0, containerWidth, active, viewport.slide};
  }

  viewport.maintain();
  const std::optional<Range> shown = viewportCharacterRange();
  const QString text = view->string();
  const qsizetype length = text.size();
  const QPointF origin = view->textContainerOrigin();
  QList<CodeBlockSelection> selections;
  // Code blocks are in text order and never overlap: those meeting the shown
  // range start from the last one starting at or before it.
  const ChunkedTokenList& blocks = cachedCodeBlockTokens;
  // With blocks starting at 10, 50 and 90 and the shown range starting at 60, the walk begins at
  // the block at 50, which may reach into view. If no block starts that early, it begins at the
  // first.
  const qsizetype first = shown ? std::max<qsizetype>(blocks.lastStartingAtOrBefore(shown->location), 0) : 0;
  for (qsizetype b = first; b < blocks.size(); ++b) {
    if (shown && blocks.rangeAt(b).location >= shown->end()) break;
    const qsizetype index = blocks.indexAt(b);
    if (activeTokenIndices.contains(index)) continue;
    const MarkdownToken token = blocks.at(b);
    // Without a parse the cached tokens may be older than the text, and slicing past its end is
    // not allowed.
    if (token.range.end() > length || token.contentRange.end() > length) continue;
    if (shown && !shown->intersects(token.range)) continue;
    const qsizetype start = token.range.location;
    // The run excludes its end, so a block starting exactly at the end of the text needs the
    // second test to count as laid out.
    const bool inRun =
        (viewport.runStart <= start && start < viewport.runEnd) || (start == viewport.runEnd && start == length);
    if (!viewport.isRunValid || !inRun) continue;
    // A block reaching below the laid-out run is laid out to its last line first.
    const qsizetype last = std::max(start, token.range.end() - 1);
    if (last >= viewport.runEnd && viewport.runEnd < length) {
      // The target is the last line's estimated top less the slide, plus two line heights: 900
      // with a slide of 100 and lines of 20 gives 840.
      if (const std::optional<qreal> top = viewport.estimatedTop(last))
        viewport.extendRun(*top - viewport.slide + 2 * view->lineHeight());
    }
    QRectF block = layoutBridge ? layoutBridge->boundingRect(token.range) : QRectF();
    block.translate(origin);
    CodeBlockSelection selection;
    selection.id = int(index);
    // Horizontally the box spans the whole container, not just the text's bounds. Vertically it
    // goes from view to document to visible area: a block at 500, a view top of 40 and a scroll
    // offset of 300 give 240.
    selection.rect = QRectF(view->frame().x() + origin.x() - visible.x(), block.y() + (viewTop - visible.y()),
                            containerWidth, block.height());
    selection.language = codeBlockInfoString(token, text);
    selection.code = text.sliced(token.contentRange.location, token.contentRange.length);
    selections.append(selection);
  }
  // An empty list is sent too, which tells the host that no block is left to show.
  onCodeBlockSelectionChange(selections);
}

// Compares the paragraph starts at both ends of the selection with the last ones seen, and redraws
// only on a change. A caret moving from 12 to 15 inside a paragraph starting at 10 yields 10 and
// 10 both times, so nothing happens. Forcing passes both checks, even with focus mode off.
void NativeTextViewCoordinator::refreshFocusParagraphs(NativeTextView* view, bool force) {
  if (!view || (!configuration_.focusMode && !force)) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  const auto paragraphStart = [&text](qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    return platform::textutil::paragraphRange(text, Range(position, 0)).location;
  };
  const std::pair<qsizetype, qsizetype> starts{paragraphStart(selection.location), paragraphStart(selection.end())};
  if (!force && lastFocusParagraphs == starts) return;
  lastFocusParagraphs = starts;
  view->setNeedsDisplay();
  // The search is recursive, so widgets inside a scroll view are still updated although the scroll
  // view itself is passed over.
  for (QWidget* child : view->findChildren<QWidget*>())
    if (!qobject_cast<platform::ScrollView*>(child)) child->update();
}

// Queues at most one refresh for the next turn of the event loop: while a ticket is pending,
// further calls return at once.
void NativeTextViewCoordinator::scheduleInlinePreviewRefresh() {
  if (!onCaretRectChange || !(isWikiLinkActive() || isImageEmbedActive) || configuration_.rawSourceMode ||
      !textView() || pendingInlinePreviewRefreshTicket)
    return;
  const quint64 ticket = ++inlinePreviewRefreshTicket;
  pendingInlinePreviewRefreshTicket = ticket;
  platform::Scheduler::instance().performNextTurn(
      platform::RunMode::common,
      [self = QPointer<NativeTextViewCoordinator>(this), view = QPointer<NativeTextView>(textView()), ticket,
       generation = linkBindingGeneration] {
        if (self) self->performInlinePreviewRefresh(ticket, view, generation);
      });
}

}  // namespace nv
