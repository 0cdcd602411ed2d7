// SPDX-License-Identifier: GPL-3.0-or-later
// The document rebuild: puts a document's text into the view in its shown
// form, styled off screen and installed with one storage replacement. Long
// documents are styled up to a prefix; the rest waits for deferred styling.
#include <QRegularExpression>

#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/styling/RunApplication.h"
#include "MarkdownEngine/syntax/scan/TextDifference.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

// Texts longer than this open with only a prefix styled.
constexpr qsizetype rebuildWholeStyleLimit = 100000;
// The prefix ends with the first block that ends beyond this unit.
constexpr qsizetype rebuildPrefixBlockEnd = 16383;

bool rebuildSameText(const QString& a, const QString& b) {
  return a.isSharedWith(b) || platform::textutil::sameContent(a, b);
}

// A stored wiki link or embed with an identifier part ("[[name|id]]").
bool rebuildHasStoredIdentifier(const QString& stored) {
  if (!stored.contains(u"[[") || !stored.contains(u'|')) return false;
  for (auto it = WikiLinkService::storageExpression().globalMatch(stored); it.hasNext();) {
    if (it.next().capturedLength(2) > 0) return true;
  }
  return false;
}

// The end of the styled prefix of `length` units over `blocks`, or nothing
// when the whole text is styled.
std::optional<qsizetype> rebuildPrefixEnd(const BlockList& blocks, qsizetype length) {
  if (length <= rebuildWholeStyleLimit || blocks.isEmpty()) return std::nullopt;
  qsizetype end = blocks.last().range.end();
  for (const Block& block : blocks) {
    if (block.range.end() > rebuildPrefixBlockEnd) {
      end = block.range.end();
      break;
    }
  }
  if (end <= 0 || end >= length) return std::nullopt;
  return end;
}

// Where an offset of the old text lies in the new one.
qsizetype rebuildFollowedOffset(qsizetype offset, const TextDifference& change) {
  if (offset >= change.oldEnd) return offset + change.delta;
  if (offset <= change.start) return offset;
  return change.newEnd;
}

}  // namespace

void NativeTextViewCoordinator::rebuildDocument(const QString& stored, NativeTextView* view, bool invalidatesLayout,
                                                bool restoresSelection, const std::optional<UndoSnapshot>& undoSnapshot,
                                                bool installsInOneStep) {
  if (!view) return;
  setRebuildingDocument(true);
  resolvedCaretColor.reset();
  const bool raw = configuration_.rawSourceMode;

  // Display form.
  QString display;
  if (raw) {
    display = stored;
    wikiLinkMetadata.clear();
  } else {
    const std::shared_ptr<WikiLinkResolver> resolver = configuration_.services.wikiLinks;
    WikiLinkService::State state = WikiLinkService::makeDisplayState(
        stored, [resolver](const QString& id) { return resolver ? resolver->name(id) : std::nullopt; });
    display = std::move(state.text);
    wikiLinkMetadata = std::move(state.metadata);
  }

  // Undo history: kept only for the very same document in a compatible mode.
  if (undoSnapshot) {
    undoRequiresSameMode = undoSnapshot->requiresSameMode;
    const bool keeps = rebuildSameText(undoSnapshot->source, stored) &&
                       rebuildSameText(undoSnapshot->display, display) &&
                       (undoSnapshot->rawMode == raw || !undoRequiresSameMode);
    if (!keeps) {
      discardDocumentUndoHistory();
      undoRequiresSameMode = false;
    }
  }
  if (!undoRequiresSameMode) {
    if (raw) {
      undoRequiresSameMode = rebuildHasStoredIdentifier(stored);
    } else {
      for (const WikiLinkService::LinkMetadata& metadata : std::as_const(wikiLinkMetadata)) {
        if (metadata.id) {
          undoRequiresSameMode = true;
          break;
        }
      }
    }
  }

  // The saved selection, usable only for the same shown text.
  std::optional<DocumentSelection> saved;
  if (restoresSelection && documentId_) {
    if (auto entry = documentSelections.find(*documentId_); entry != documentSelections.end()) {
      if (rebuildSameText(entry->display, display) && !entry->ranges.isEmpty()) saved = *entry;
      documentSelections.erase(entry);
    }
  }
  const auto restoreSelection = [&] {
    if (saved) {
      view->setSelectedRanges(saved->ranges, saved->affinity, false);
    } else {
      view->setSelectedRange(Range(0, 0));
    }
  };

  if (!rebuildSameText(view->string(), display)) {
    view->headingFolds.setSections({});
    view->layoutManager().setElementFilter(nullptr);
    if (installsInOneStep) {
      if (view->configuration().showsHeadingFoldControls) ++view->headingSourceRevision;
    } else {
      const std::optional<TextDifference> change = commonPrefixAndSuffix(view->string(), display);
      const QList<Range> selected = view->selectedRanges();
      view->setString(display);
      // The selection stays with the text around it: a change made elsewhere
      // (another view of the same document) moves it only by what went in
      // or out before it.
      if (change && !restoresSelection) {
        QList<Range> followed;
        for (const Range& range : selected) {
          const qsizetype start = rebuildFollowedOffset(range.location, *change);
          followed.append(Range(start, std::max<qsizetype>(rebuildFollowedOffset(range.end(), *change) - start, 0)));
        }
        view->setSelectedRanges(followed, view->selectionAffinity(), false);
      }
    }
    ++parseGeneration;
  }
  if (restoresSelection && !installsInOneStep) restoreSelection();

  lastSyncedText = stored;
  lastComputedStorage = stored;
  // A write-back of this document still waiting carries text the view no
  // longer shows: written now, it would put it back into the host behind the
  // screen's back.
  if (pendingBindingWrite && pendingBindingWrite->documentID == documentId_ &&
      pendingBindingWrite->generation == linkBindingGeneration &&
      !rebuildSameText(pendingBindingWrite->value, stored)) {
    if (bindingWriteSlot && bindingWriteSlot->stamp == pendingBindingWrite->stamp) bindingWriteSlot->dropped = true;
    pendingBindingWrite.reset();
  }
  previousDisplayLength = display.size();

  parseState->invalidate();
  std::shared_ptr<DocumentParseState> prefetched;
  std::shared_ptr<const void> filed;
  ParsePrefetch::Companion counted;
  if (!raw) prefetched = ParsePrefetch::take(display, cachedExtensionRegistry.fingerprint(), &filed, &counted);
  // Another view of the note keeps the parse of this very text: taken, not made again.
  if (!raw && !prefetched && display.size() >= ParsePrefetch::threshold &&
      !(cachedParsedText && isSameTextContent(*cachedParsedText, display))) {
    if (auto shown = shownParse(display, cachedExtensionRegistry.fingerprint())) {
      if (cachedParsedDocument) retireParse(std::move(cachedParsedDocument));
      cachedParsedDocument = std::move(shown);
      cachedParsedText = display;
      cachedParsedLength = display.size();
      cachedParseGeneration = parseGeneration;
    }
  }
  if (prefetched) {
    parseState->adopt(*prefetched);
    // Its tokens filed beside it become the parse of the shown text; made
    // for this open alone, nobody else holds them.
    if (filed) {
      if (cachedParsedDocument) retireParse(std::move(cachedParsedDocument));
      auto parsed = std::const_pointer_cast<ParsedDocument>(std::static_pointer_cast<const ParsedDocument>(filed));
      parsed->version = parsedDocumentVersion = newParseVersion();
      cachedParsedDocument = std::move(parsed);
      if (configuration_.services.syntaxHighlighter)
        prepareCodeLanguages(*cachedParsedDocument, display, *configuration_.services.syntaxHighlighter);
      cachedParsedText = display;
      cachedParsedLength = display.size();
      cachedParseGeneration = parseGeneration;
      // A long note's counts are made beside its parse (or, failing that,
      // beside the styling below), so that they show with the text. The
      // view holds this text already (its plain form went in first).
      if (onStatisticsChange && view->string().isSharedWith(display))
        reportPrefetchedStatistics(counted.valid() ? std::function([counted] { return counted.get(); }) : nullptr);
    }
  } else if (cachedParsedDocument && cachedParsedText && *cachedParsedText == display) {
    // The shown text was parsed before this rebuild (a width change parses
    // it as the view appears): the state takes that parse, or the parse
    // below would come from the cache, leave the state empty and the first
    // edit would parse the whole text again.
    parseState->store({display, cachedParsedDocument->blocks, cachedParsedDocument->tokens, true,
                       cachedExtensionRegistry.fingerprint()});
  } else if (cachedParsedDocument) {
    retireParse(std::exchange(cachedParsedDocument, nullptr));
    cachedParsedText.reset();
    cachedParsedLength = -1;
  }
  pendingBacktickWindow.reset();
  pendingBacktickBase.reset();
  // Styled from scratch below.
  reshapedBlocks.reset();
  backtickCensusNeedsRescan = false;
  previousBacktickCount = int(countCodeFences(display));

  const auto [font, paragraphStyle] = baseParagraphStyle(fontName, fontSize, configuration_);
  const platform::AttributeDict base = baseAttributes(font, paragraphStyle, configuration_.theme);
  platform::AttributedString offscreen(display, base);

  std::shared_ptr<const ParsedDocument> parsed;
  std::optional<qsizetype> prefixEnd;
  Range selection = view->selectedRange();
  if (raw) {
    activeTokenIndices.clear();
    cachedCodeBlockTokens = {};
    lastCodeSelKey.reset();
  } else {
    parsed = parseDocument(display);
    cachedCodeBlockTokens = parsed->codeBlockTokensWithIndices;
    lastCodeSelKey.reset();
    prefixEnd = rebuildPrefixEnd(parsed->blocks, display.size());
    if (installsInOneStep) {
      selection = saved ? saved->ranges.front() : Range(0, 0);
      // Another note's code not coloured before comes on the turns after
      // its first paint.
      if (configuration_.services.syntaxHighlighter) configuration_.services.syntaxHighlighter->deferNewCodeThisTurn();
    }
    const bool editable = view->isEditable();
    const std::set<qsizetype>& active = memoizedActiveTokenIndices(*parsed, selection, display, !editable);
    activeTokenIndices = QSet<qsizetype>(active.cbegin(), active.cend());
    std::optional<std::vector<Range>> scope;
    if (prefixEnd) scope = std::vector<Range>{Range(0, *prefixEnd)};
    AttributeRuns runs =
        stylingRuns(display, scope, font, editable ? selection.location : -1,
                    editable ? std::optional<Range>(selection) : std::nullopt, activeTokenIndices, wikiLinkIDProvider(),
                    layoutBridge, &parsed->tokens, &parsed->classified, &parsed->blocks, configuration_);
    if (prefixEnd) {
      AttributeRuns clipped;
      for (const AttributeRun& run : runs) {
        const Range piece = run.range.intersection(Range(0, *prefixEnd));
        if (piece.length > 0) clipped.push_back({piece, run.attributes});
      }
      runs = std::move(clipped);
    }
    for (const AttributeRun& piece : flattenRuns(runs, base, display.size()))
      offscreen.setAttributes(piece.attributes, piece.range);
  }

  ViewportLayout& viewport = view->viewportLayout();
  platform::TextStorage& storage = view->textStorage();
  // When the view holds this very text with the base attributes past the
  // styled prefix (a long note's plain text, put in while its parse ran),
  // only the prefix's heights change.
  std::optional<Range> restyledOnly;
  if (prefixEnd && !invalidatesLayout && rebuildSameText(storage.string(), display)) {
    const Range rest = Range::fromBounds(*prefixEnd, display.size());
    Range same;
    if (storage.attributedString().attributesAt(rest.location, &same, rest) == base && same == rest)
      restyledOnly = Range(0, *prefixEnd);
  }
  viewport.ignoresStorageEdits = true;
  storage.beginEditing();
  storage.setAttributedString(offscreen);
  storage.endEditing();
  viewport.ignoresStorageEdits = false;

  if (restoresSelection) restoreSelection();
  styledAppearance = view->effectiveAppearanceName();
  deferredStyle.ranges.clear();
  if (prefixEnd) deferredStyle.ranges.append(Range::fromBounds(*prefixEnd, display.size()));
  scheduleDeferredStyling(0.3);
  view->setTypingAttributes(base);
  if (invalidatesLayout) {
    platform::LayoutManager& layout = view->layoutManager();
    layout.invalidateLayout(layout.documentRange());
  }
  if (restyledOnly) {
    viewport.reestimateHeights(*restyledOnly);
  } else {
    viewport.rebuildHeightIndex();
  }
  view->refreshViewportLayout();

  if (parsed && !isWritingToolsActive()) {
    const Range current = view->selectedRange();
    // From the parse at hand, as a selection change does: without it the
    // policy would tokenize the whole text once more.
    applyTextCheckingPolicy(current.location, &parsed->tokens, &parsed->blocks);
    previousActiveTokenIndices = activeTokenIndices;
    previousCaretLocation = current.location;
    previousSelectedRange = current;
  }
  view->refreshWideTableOverlays();
  setRebuildingDocument(false);
  // The parse and the host share the text now: the first key's copy of a
  // long note is made in the background, as after any other change.
  view->prepareTextCopySoon();
}

}  // namespace nv
