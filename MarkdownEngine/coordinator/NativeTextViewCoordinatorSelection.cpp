// SPDX-License-Identifier: GPL-3.0-or-later
// After every selection change: the selection's format state for the host,
// the markup shown around the caret (restyling only the paragraphs whose
// look depends on it), clicks into rendered math and images, and the wiki
// link or image embed being typed, reported with its rectangle.
#include <QVariantMap>
#include <algorithm>

#include "MarkdownEngine/coordinator/InlineSelectionState.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;
using EventType = platform::EventInfo::Type;

namespace {

// The statistics of a selection follow it after this pause.

using SelectionLineMatch = std::optional<Range> (*)(qsizetype, QStringView);

// Whether the line state `match` finds changed between the previous caret and `caret`.
bool selectionLineStateChanged(SelectionLineMatch match, std::optional<qsizetype> previous, qsizetype caret,
                               QStringView text) {
  // Both matches run on the present text, so this compares two caret positions, not two versions
  // of the text. The old caret may lie past the end of a text that has since become shorter, hence
  // the clamp. Ranges are compared rather than mere presence, so moving between two lines that
  // match with different ranges counts as a change.
  const std::optional<Range> now = match(caret, text);
  if (!previous) return now.has_value();
  return match(std::min(*previous, text.size()), text) != now;
}

// A QSet iterates in no defined order. Sorting makes the callers, which stop at the first token
// that qualifies, pick the one with the lowest index.
std::vector<qsizetype> selectionSortedIndices(const QSet<qsizetype>& set) {
  std::vector<qsizetype> sorted(set.cbegin(), set.cend());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

// Describes the text change as one edit, or gives nullopt when a single edit cannot account for
// it. Typing one character into a text of 5 gives a delta of 6 - 5 = 1, and deleting one gives -1.
// A typing batch carries its own range and delta, and without that range pendingEditedRange is not
// used in its place.
std::optional<TextEdit> NativeTextViewCoordinator::pendingParseEdit(const QString& text) const {
  if (pendingTypingBatch) {
    if (!pendingBatchParseRange) return std::nullopt;
    return TextEdit{*pendingBatchParseRange, pendingBatchParseDelta};
  }
  if (!pendingEditedRange || pendingEditCount != 1 || previousDisplayLength < 0) return std::nullopt;
  return TextEdit{*pendingEditedRange, text.size() - previousDisplayLength};
}

// Clips the range to the text before asking for its paragraphs, since a remembered selection may
// reach past the end. The markers are looked for anywhere in those paragraphs, not just at line
// starts, so "see - [1]" matches too; the callers then merely restyle a paragraph more than
// needed.
bool NativeTextViewCoordinator::rangeTouchesTaskMarker(std::optional<Range> range, QStringView text) {
  if (!range || range->isNotFound() || range->isEmpty()) return false;
  const Range clipped = range->intersection(Range(0, text.size()));
  const Range paragraphs = platform::textutil::paragraphRange(text, clipped);
  const QStringView lines = text.sliced(paragraphs.location, paragraphs.length);
  return lines.contains(u"- [") || lines.contains(u"* [") || lines.contains(u"+ [");
}

void NativeTextViewCoordinator::reportCaretRect(QRectF rect) {
  if (onCaretRectChange) onCaretRectChange(rect);
}

// The host's callback runs last, so that a host reading either flag from inside it finds the new
// values. The embed flag is a parameter of its own because the caret can be in an embed while
// `state` is empty.
void NativeTextViewCoordinator::applyInlineSelectionState(const std::optional<InlineSelectionState>& state,
                                                          bool imageEmbedActive) {
  if (isWikiLinkActive.set) isWikiLinkActive(state && state->kind == InlineSelectionKind::wikiLink);
  isImageEmbedActive = imageEmbedActive;
  if (onInlineSelectionChange) onInlineSelectionChange(state);
}

void NativeTextViewCoordinator::postSelectionFormatState(platform::TextView& view, const QString& text) {
  const MarkdownEditorBus& bus = configuration_.services.bus;
  const Range selection = view.selectedRange();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  if (bus.selectionBoldDidChange)
    center.post(*bus.selectionBoldDidChange, nullptr,
                {{QStringLiteral("isBold"), boldToken(text, selection).has_value()}});
  if (bus.selectionItalicDidChange)
    center.post(*bus.selectionItalicDidChange, nullptr,
                {{QStringLiteral("isItalic"), italicToken(text, selection).has_value()}});
  if (bus.selectionHighlightDidChange)
    center.post(*bus.selectionHighlightDidChange, nullptr,
                {{QStringLiteral("isHighlight"), highlightToken(text, selection).has_value()}});
}

// The previous… fields hold the caret, selection and active tokens of the last pass that reached
// the end of this method. The early returns leave them untouched, so the next full pass compares
// with that older state.
void NativeTextViewCoordinator::textViewDidChangeSelection(platform::TextView* view) {
  // 1-2. The reports that follow every selection.
  scheduleFormatStateReport();
  scheduleStatisticsReport();

  // 3-5.
  if (!view || configuration_.rawSourceMode || isWritingToolsActive() || isRebuildingDocument_) {
    closeCompletionOffer();
    return;
  }
  auto* native = qobject_cast<NativeTextView*>(view);
  if (native) scheduleTableCellAnnouncement(*native);
  refreshFocusParagraphs(native, false);

  // 6-8. A click on a link leaves everything to the link.
  const Range selection = view->selectedRange();
  const qsizetype caret = selection.location;
  // A selection put back by navigation counts as no event, so that the mouse event which may have
  // caused it is not taken for a drag or for a click into math or an image.
  const EventType event = isRestoringNavigationSelection ? EventType::none : view->currentEvent().type;
  const bool dragging = event == EventType::dragging || event == EventType::periodic;
  const QString text = view->string();
  // Key presses are exempt, so a caret moved into a link with the keyboard goes through the steps
  // below. The size check comes first because no character follows a caret at the end of the text.
  if (!isRestoringNavigationSelection && event != EventType::keyDown && caret < text.size() &&
      view->textStorage().attribute(platform::AttrKey::link, caret).isValid()) {
    applyInlineSelectionState(std::nullopt, false);
    closeCompletionOffer();
    return;
  }

  // 9-12. During an edit this is the parse the text change will ask for.
  postSelectionFormatState(*view, text);
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text, pendingParseEdit(text));
  if (native) native->updateTableCaret();
  // Kept before the set is replaced: step 14 needs the tokens the caret has left, and step 15
  // needs to know whether the set changed.
  const QSet<qsizetype> before = activeTokenIndices;
  const std::set<qsizetype>& active = memoizedActiveTokenIndices(*parsed, selection, text, !view->isEditable());
  activeTokenIndices = QSet<qsizetype>(active.cbegin(), active.cend());
  updateActiveImageEmbed(*parsed, text, caret);

  // 13. The caret takes the colour of the span it is in.
  const platform::Color color = caretColor(caret, parsed->tokens, activeTokenIndices);
  if (resolvedCaretColor != color) {
    resolvedCaretColor = color;
    if (view->isEditable()) view->setInsertionPointColor(color);
  }

  // 14. A wiki link or embed the caret just left may show an outdated name.
  if (selection.isEmpty() && !dragging && !isProgrammaticEdit && !view->hasMarkedText()) {
    using Tag = MarkdownTokenKind::Tag;
    for (const qsizetype index : selectionSortedIndices(before - activeTokenIndices)) {
      // The index comes from the earlier set, which may belong to a longer token list than this
      // parse has.
      if (index < 0 || index >= parsed->tokens.size()) continue;
      const MarkdownToken token = parsed->tokens.at(index);
      if (token.kind.tag() != Tag::wikiLink && token.kind.tag() != Tag::imageEmbed) continue;
      const auto [location, unchanged] = refreshLinkName(token, caret, *view);
      if (unchanged) continue;
      applyInlineSelectionState(std::nullopt, false);
      // The new name may have changed the text's length, so both the caret and the restyled
      // position are clamped to the present text. With a length of 20, a link that started at 20
      // is looked up at 19; an empty text has nothing to restyle.
      const qsizetype length = view->string().size();
      const qsizetype moved = std::clamp<qsizetype>(location, 0, length);
      if (moved != caret) {
        if (native) native->suppressAutoRevealOnce = true;
        view->setSelectedRange(Range(moved, 0));
      }
      if (length > 0) {
        const QString now = view->string();
        restyleDocument({platform::textutil::paragraphRange(now, Range(std::min(token.range.location, length - 1), 0))},
                        std::nullopt);
      }
      // The first name replaced ends the pass, because `text`, `parsed` and `caret` describe the
      // text before the replacement.
      return;
    }
  }

  // 15. Restyle only what the caret's move changes the look of.
  applyTextCheckingPolicy(caret, &parsed->tokens, &parsed->blocks);
  const qsizetype length = text.size();
  const Range paragraph = platform::textutil::paragraphRange(text, Range(caret, 0));
  // A pending edit means that a text change will follow and do the restyling, so the branches
  // below leave it alone.
  const bool noEdit = !pendingEditedRange;
  const bool changedActive = activeTokenIndices != before;
  const bool lineChanged =
      selectionLineStateChanged(&MarkdownStyler::taskCheckboxMatch, previousCaretLocation, caret, text) ||
      selectionLineStateChanged(&MarkdownStyler::isThematicBreakLine, previousCaretLocation, caret, text) ||
      selectionLineStateChanged(&MarkdownStyler::bulletMarkerMatch, previousCaretLocation, caret, text);
  bool touched = false;
  // Two bare carets are left to the line checks above. Once either selection holds text, both are
  // looked at: going from 5–12 to a caret at 20 still has to restyle a task marker inside 5–12.
  if (!previousSelectedRange) {
    touched = !selection.isEmpty() && rangeTouchesTaskMarker(selection, text);
  } else if (*previousSelectedRange != selection && (!previousSelectedRange->isEmpty() || !selection.isEmpty())) {
    touched = rangeTouchesTaskMarker(previousSelectedRange, text) || rangeTouchesTaskMarker(selection, text);
  }
  if (!noEdit) {
    // The text change restyles.
    needsRestyleAfterDrag = false;
  } else if (dragging) {
    // The flag makes the first selection change after the drag restyle even if that last step
    // changes nothing by itself, as the steps before it were skipped.
    needsRestyleAfterDrag = true;
  } else if (changedActive || lineChanged || touched || needsRestyleAfterDrag) {
    needsRestyleAfterDrag = false;
    std::vector<Range> ranges{paragraph};
    // A caret at the end of "a\n" is in an empty paragraph, so the paragraph of the character
    // before it is added.
    if (paragraph.isEmpty() && caret > 0)
      ranges.push_back(platform::textutil::paragraphRange(text, Range(caret - 1, 0)));
    if (previousCaretLocation && *previousCaretLocation != caret)
      ranges.push_back(platform::textutil::paragraphRange(text, Range(std::min(*previousCaretLocation, length), 0)));
    for (const std::optional<Range>& candidate : {previousSelectedRange, std::optional<Range>(selection)}) {
      if (!rangeTouchesTaskMarker(candidate, text)) continue;
      const Range inText = candidate->intersection(Range(0, length));
      if (!inText.isEmpty()) ranges.push_back(platform::textutil::paragraphRange(text, inText));
    }
    std::vector<qsizetype> anchors{caret, selection.end()};
    if (previousCaretLocation) anchors.push_back(std::min(*previousCaretLocation, length));
    if (previousSelectedRange) anchors.push_back(std::min(previousSelectedRange->end(), length));
    ranges = nearAnchors(std::move(ranges), anchors, text);
    // The list must not be empty here, since front() is read next.
    if (ranges.empty()) ranges.push_back(paragraph);
    // The ranges come in no particular order, so the span is taken over all of them. Paragraphs
    // 40–60 and 0–10 give 0–60, which also takes in attachments lying between them.
    qsizetype low = ranges.front().location;
    qsizetype high = ranges.front().end();
    for (const Range& range : ranges) {
      low = std::min(low, range.location);
      high = std::max(high, range.end());
    }
    for (const Range& range : attachmentParagraphRanges(*parsed, Range::fromBounds(low, high), text))
      ranges.push_back(range);
    for (const Range& range : activeTokenChangeParagraphs(text, parsed->tokens, previousActiveTokenIndices,
                                                          activeTokenIndices, selection, true))
      ranges.push_back(range);
    // What to defer is settled before the styling, because restyleIncrementally takes the ranges
    // it is given out of deferredStyle.
    recordRestyleRequest({QList<Range>(ranges.cbegin(), ranges.cend()), std::nullopt});
    deferStylingOutsideRun(ranges);
    restyleIncrementally(*view, ranges, &parsed->tokens, &parsed->classified, &parsed->blocks, text, false);
  }

  // 16.
  if (native) native->updateHighlightColorButton();

  // 17. A click into rendered math or an image selects its source.
  if (selection.isEmpty() && (event == EventType::mouseDown || event == EventType::mouseUp)) {
    using Tag = MarkdownTokenKind::Tag;
    // Looks just at tokens that were not active after the last full pass. The first click into a
    // rendered formula therefore selects its source, while a further click inside it places the
    // caret as usual.
    for (const qsizetype index : selectionSortedIndices(activeTokenIndices - previousActiveTokenIndices)) {
      if (index < 0 || index >= parsed->tokens.size()) continue;
      const MarkdownToken token = parsed->tokens.at(index);
      const Tag tag = token.kind.tag();
      if ((tag == Tag::inlineLatex || tag == Tag::blockLatex || tag == Tag::imageEmbed) &&
          !token.contentRange.isEmpty()) {
        view->setSelectedRange(token.contentRange);
        break;
      }
    }
  }

  // 18. The wiki link or image embed being typed, and the completions of a
  // trigger being typed.
  reportInlineSelection(*view, *parsed, text, event);
  updateCompletionOffer(*view, *parsed, event == EventType::keyDown);

  // 19-20.
  previousActiveTokenIndices = activeTokenIndices;
  // Stored last, since the steps above compare with the values of the pass before.
  previousCaretLocation = caret;
  previousSelectedRange = selection;
  if (!pendingEditedRange) reportCodeBlockSelections(native, parsed.get());
}

// Finds the link or embed around the caret and queues the report on the main thread, so the host's
// callbacks do not run inside the selection change. With nothing around the caret an empty state
// is still queued, which clears the earlier report.
void NativeTextViewCoordinator::reportInlineSelection(platform::TextView& view, const ParsedDocument& parsed,
                                                      const QString& text, platform::EventInfo::Type event) {
  // Read again from the view, as the click handling before this call may have moved the selection.
  const Range current = view.selectedRange();
  const qsizetype caret = current.location;
  const std::optional<InlineTokenContext> context = inlineTokenContext(caret, parsed, parsed.codeTokens, text);
  std::optional<InlineSelectionState> state;
  const bool embed = context && context->kind == InlineTokenContext::Kind::imageEmbed;
  if (context) {
    const MarkdownToken& token = context->token;
    const Range display = tokenSpan(token);
    WikiLinkSelection selection{display, std::nullopt, QString()};
    if (embed) {
      // Rebuilds the embed with its identifier, which the shown text lacks: content "cat.png" with
      // identifier "7f" becomes "![[cat.png|7f]]". Without an identifier the bar is left out as
      // well.
      const auto entry = wikiLinkMetadata.constFind(WikiLinkService::RangeKey(token.range));
      const bool hasID = entry != wikiLinkMetadata.cend() && entry->id && !entry->id->isEmpty();
      selection.placeholder = QStringLiteral("![[") +
                              text.sliced(token.contentRange.location, token.contentRange.length) +
                              (hasID ? QStringLiteral("|") + *entry->id : QString()) + QStringLiteral("]]");
    } else {
      selection.placeholder = text.sliced(display.location, display.length);
      // Both ends count, so a link at 4 with length 6 accepts carets from 4 to 10, including the
      // one right behind it. The exact range is tried only when no entry encloses the caret.
      for (auto entry = wikiLinkMetadata.cbegin(); entry != wikiLinkMetadata.cend(); ++entry) {
        if (entry.key().location <= caret && caret <= entry.key().location + entry.key().length) {
          selection.storageRange = entry->storageRange;
          break;
        }
      }
      if (!selection.storageRange) {
        const auto exact = wikiLinkMetadata.constFind(WikiLinkService::RangeKey(display));
        if (exact != wikiLinkMetadata.cend()) selection.storageRange = exact->storageRange;
      }
    }
    std::optional<QRectF> rect;
    // The bridge measures in the text container's coordinates, and the origin moves the result
    // into the view's. Without a bridge there is no rectangle, and then nothing is offered even
    // while typing.
    if (layoutBridge) {
      const QPointF origin = view.textContainerOrigin();
      if (!display.isNotFound()) {
        rect = layoutBridge->boundingRect(display).translated(origin);
      } else if (!current.isNotFound()) {
        rect = layoutBridge->boundingRect(current).translated(origin);
      }
    }
    // Only what is being typed is offered for completion; an embed only between its brackets.
    const bool typing = event == EventType::keyDown &&
                        (!embed || (token.range.location + 3 <= caret && caret <= token.range.end() - 2));
    // For "![[cat]]" at offset 10, which ends at 18, carets from 13 to 16 count as typing.
    if (typing && rect) {
      state = InlineSelectionState{embed ? InlineSelectionKind::imageEmbed : InlineSelectionKind::wikiLink, selection};
      platform::Scheduler::mainAsync([self = QPointer<NativeTextViewCoordinator>(this), rect = *rect] {
        if (self) self->reportCaretRect(rect);
      });
    }
  }
  // `embed` is passed on even when `state` is empty, so isImageEmbedActive follows the caret
  // rather than the typing. The coordinator may be gone by the time the task runs, hence the
  // QPointer.
  platform::Scheduler::mainAsync([self = QPointer<NativeTextViewCoordinator>(this), state, embed] {
    if (self) self->applyInlineSelectionState(state, embed);
  });
}

}  // namespace nv
