// SPDX-License-Identifier: GPL-3.0-or-later
// The text change pipeline: after every change of the view's text, the
// bookkeeping of the edit hook becomes one parse with the edit, the smallest
// set of paragraphs to restyle, one incremental restyle, the stored form
// written back to the host on the next main turn, and the debounced reports.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Releaser.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

// Outline, find and statistics reports wait this long after the last change.
constexpr double textChangeReportDelay = 0.3;
// The document-start block is looked for in this many units at most.
constexpr qsizetype textChangeDocumentStartWindow = 64000;

using ReportAction = void (NativeTextViewCoordinator::*)();

// Cancels the pending report `key` and asks for it again after the delay.
void textChangeDebounce(NativeTextViewCoordinator* coordinator, const QString& key, ReportAction action) {
  platform::Scheduler& scheduler = platform::Scheduler::instance();
  scheduler.cancel(coordinator, key);
  scheduler.performAfter(coordinator, key, textChangeReportDelay, platform::RunMode::defaultOnly,
                         [self = QPointer<NativeTextViewCoordinator>(coordinator), action] {
                           if (self) (self.data()->*action)();
                         });
}

// An empty range meets a block it lies in, its end included.
bool textChangeMeets(Range block, Range range) {
  if (range.isNotFound()) return false;
  if (range.length == 0) return block.location <= range.location && range.location <= block.end();
  return block.intersects(range);
}

bool textChangeHasOrderedMarker(QStringView text, Range block) {
  return MarkdownStyler::orderedMarkerRegex().match(text.sliced(block.location, block.length)).hasMatch();
}

// The run of ordered-list blocks (blank blocks between them included) that
// starts with the first ordered list meeting one of `around`.
std::optional<Range> textChangeOrderedListRun(const BlockList& blocks, QStringView text,
                                              const std::vector<Range>& around) {
  qsizetype low = std::numeric_limits<qsizetype>::max();
  qsizetype high = -1;
  for (const Range& range : around) {
    if (range.isNotFound()) continue;
    low = std::min(low, range.location);
    high = std::max(high, range.end());
  }
  if (high < 0 || blocks.isEmpty()) return std::nullopt;
  // The first block ending at or after `low`.
  qsizetype first = 0;
  qsizetype last = blocks.size();
  while (first < last) {
    const qsizetype middle = first + (last - first) / 2;
    if (blocks.at(middle).range.end() < low) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  for (qsizetype i = first; i < blocks.size(); ++i) {
    const Block block = blocks.at(i);
    if (block.range.location > high) break;
    if (block.kind.tag() != BlockKind::Tag::list) continue;
    if (std::none_of(around.begin(), around.end(), [&](Range r) { return textChangeMeets(block.range, r); })) continue;
    if (!textChangeHasOrderedMarker(text, block.range)) continue;
    qsizetype end = block.range.end();
    for (qsizetype j = i + 1; j < blocks.size(); ++j) {
      const Block next = blocks.at(j);
      if (next.kind.tag() == BlockKind::Tag::blank) continue;
      if (next.kind.tag() != BlockKind::Tag::list || !textChangeHasOrderedMarker(text, next.range)) break;
      end = next.range.end();
    }
    return Range::fromBounds(block.range.location, end);
  }
  return std::nullopt;
}

bool textChangeHasStoredIdentifier(const QString& text) {
  if (!text.contains(u"[[") || !text.contains(u'|')) return false;
  bool found = false;
  for (auto it = WikiLinkService::storageExpression().globalMatch(text); it.hasNext();)
    if (WikiLinkService::matchHasIdentifier(it.next(), found)) break;
  return found;
}

}  // namespace

int NativeTextViewCoordinator::undoWakeEventType() {
  static const int type = QEvent::registerEventType();
  return type;
}

void NativeTextViewCoordinator::scheduleBindingWrite(const QString& value) {
  const bool pendingIsCurrent = pendingBindingWrite && pendingBindingWrite->documentID == documentId_ &&
                                pendingBindingWrite->generation == linkBindingGeneration;
  const QString& baseline = pendingIsCurrent ? pendingBindingWrite->value : lastSyncedText;
  if (platform::textutil::sameContent(baseline, value)) return;
  const quint64 stamp = ++bindingWriteStamp;
  pendingBindingWrite = PendingBindingWrite{documentId_, linkBindingGeneration, stamp, value};
  // A write of this document and generation still waiting takes the newer value.
  if (pendingIsCurrent && bindingWriteSlot && !bindingWriteSlot->written) {
    bindingWriteSlot->value = value;
    bindingWriteSlot->stamp = stamp;
    return;
  }
  bindingWriteSlot = std::make_shared<BindingWriteSlot>(BindingWriteSlot{value, stamp, false});
  // The binding and the host's undo manager of now: a later document switch does not redirect the write.
  platform::Scheduler::mainAsync([self = QPointer<NativeTextViewCoordinator>(this), binding = text,
                                  undo = QPointer<platform::UndoManager>(externalUndoManager), documentID = documentId_,
                                  generation = linkBindingGeneration, slot = bindingWriteSlot] {
    slot->written = true;
    const QString value = std::exchange(slot->value, QString());
    // Like all deferred work, nothing once the coordinator is gone.
    if (!self || slot->dropped) return;
    const bool current = self->documentId_ == documentID && self->linkBindingGeneration == generation;
    // The newest write of the shown document hands the host the stored form
    // of the storage, exactly (an older one is followed by that newest one).
    // Keys applied since, whose text change waits for the next turn, are written then.
    Q_ASSERT(!current || !self->pendingBindingWrite || self->pendingBindingWrite->stamp != slot->stamp ||
             !self->textView() || self->textView()->hasMarkedText() || self->textView()->hasDeferredTextChange() ||
             self->isWritingToolsActive() || self->storedFormOfView() == value);
    if (current) self->lastSyncedText = value;
    // The view's own undo manager already holds the edit.
    if (undo) undo->disableUndoRegistration();
    if (binding.set) binding(value);
    if (undo) undo->enableUndoRegistration();
    if (self && self->pendingBindingWrite && self->pendingBindingWrite->stamp == slot->stamp)
      self->pendingBindingWrite.reset();
  });
}

QString NativeTextViewCoordinator::storedFormOfView() const {
  NativeTextView* view = textView();
  if (!view) return {};
  if (configuration_.rawSourceMode) return view->string();
  return WikiLinkService::makeStorageState(view->string(), wikiLinkMetadata, &view->textStorage()).text;
}

void NativeTextViewCoordinator::recordRestyleRequest(RestyleRequest request) {
  // A long session restyles on every key: the record stays small.
  constexpr std::size_t kept = 64;
  if (restyleRequests.size() >= kept) restyleRequests.erase(restyleRequests.begin(), restyleRequests.end() - kept / 2);
  restyleRequests.push_back(std::move(request));
}

bool NativeTextViewCoordinator::editTouchesExtensionFence(QStringView text, Range range) const {
  std::vector<QString> fences;
  for (const ExtensionRegistry::BlockEntry& entry : cachedExtensionRegistry.blockEntries())
    if (!entry.documentStartOnly) fences.push_back(entry.fence);
  if (range.isNotFound() || range.location < 0 || range.end() > text.size()) return false;
  if (const std::optional<ExtensionRegistry::BlockEntry> start = cachedExtensionRegistry.documentStartEntry();
      start && text.startsWith(start->fence)) {
    const QStringView head = text.first(std::min(text.size(), textChangeDocumentStartWindow));
    if (const std::optional<qsizetype> end = cachedExtensionRegistry.documentStartBlockEnd(head);
        end && *end >= range.location)
      return true;
  }
  if (fences.empty()) return false;
  const Range lines = platform::textutil::lineRange(text, range);
  // Fences open and close a block at a line's start: of long lines only the
  // first one's head and the lines' heads around the edit are read.
  constexpr qsizetype head = 256;
  std::vector<Range> read{lines};
  if (lines.length > 16 * head && range.length < head)
    read = {Range(lines.location, head), Range::fromBounds(std::max(lines.location, range.location - head),
                                                           std::min(lines.end(), range.end() + head))};
  return std::any_of(read.begin(), read.end(), [&](Range part) {
    const QStringView touched = text.sliced(part.location, part.length);
    return std::any_of(fences.begin(), fences.end(), [&](const QString& fence) { return touched.contains(fence); });
  });
}

QList<Range> NativeTextViewCoordinator::attachmentParagraphRanges(const ParsedDocument& parsed, Range range,
                                                                  QStringView text) {
  QList<Range> result;
  const MarkdownStyler::ClassifiedStyleTokens& classified = parsed.classified;
  for (const std::vector<IndexedToken>* list :
       {&classified.inlineLatex, &classified.blockLatex, &classified.imageEmbed}) {
    // The first token ending after the range's start, up to the first starting at or after its end.
    auto it = std::partition_point(list->begin(), list->end(),
                                   [&](const IndexedToken& t) { return t.second.range.end() <= range.location; });
    for (; it != list->end() && it->second.range.location < std::max(range.end(), range.location + 1); ++it) {
      const Range token = it->second.range;
      if (textChangeMeets(token, range) && token.end() <= text.size())
        result.append(platform::textutil::paragraphRange(text, token));
    }
  }
  return result;
}

void NativeTextViewCoordinator::textDidChange(platform::TextView* view) {
  // 1. Reports that do not depend on the view.
  // The visible text made for find is of the text before: with the copy of
  // that text it holds, it goes (a find still shown makes it anew).
  if (findTextCache) platform::releaser::release(*std::exchange(findTextCache, std::nullopt));
  scheduleFormatStateReport();
  scheduleOutlineReport(false);
  if (lastFindQuery) textChangeDebounce(this, findRefreshKey(), &NativeTextViewCoordinator::refreshFind);
  if (onStatisticsChange)
    textChangeDebounce(this, QStringLiteral("reportStatistics"), &NativeTextViewCoordinator::reportStatistics);
  if (!view) return;
  auto* native = qobject_cast<NativeTextView*>(view);

  // 3. While the application is inactive, a posted event lets an event-bound undo group close.
  platform::UndoManager* viewUndo = view->undoManager();
  const bool applicationActive =
      isApplicationActive ? isApplicationActive() : QGuiApplication::applicationState() == Qt::ApplicationActive;
  if (!applicationActive && viewUndo && viewUndo->groupingLevel() > 0 && QCoreApplication::instance())
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Type(undoWakeEventType())));

  // 4. The mutations to report: one edit's, or each of a batch of keys in order.
  const bool batched = std::exchange(pendingTypingBatch, false);
  std::vector<MarkdownTextMutation> mutations;
  if (batched) mutations = std::exchange(pendingBatchMutations, {});
  pendingBatchMutations.clear();
  // What the parse has yet to catch up with, when no selection report parsed since the keys.
  std::optional<TextEdit> batchParseEdit;
  if (batched && pendingBatchParseRange) batchParseEdit = TextEdit{*pendingBatchParseRange, pendingBatchParseDelta};
  pendingBatchParseRange.reset();
  if ((pendingEditCount == 1 || batched) && pendingTextMutation) mutations.push_back(*pendingTextMutation);
  // A typing rule that carried out a key its own way: the batch is no longer its keys.
  const bool rewritten = batched && std::exchange(pendingBatchRewritten, false);
  if (rewritten) mutations.clear();
  pendingTextMutation.reset();
  pendingScrollRestoreDocumentId.reset();

  // 5. The placeholder shows exactly while the text is empty.
  if (native) native->updatePlaceholderVisibility();

  const auto reportMutation = [&] {
    if (!onTextMutation) return;
    for (const MarkdownTextMutation& mutation : mutations) onTextMutation(mutation);
  };
  const auto handOffOverscroll = [native] {
    if (!native) return;
    platform::ScrollView* scrollView = native->enclosingScrollView();
    if (!scrollView) return;
    native->applyOverscroll(scrollView);
    if (auto* clamped = qobject_cast<ClampedScrollView*>(scrollView)) clamped->clampScrollOffset();
  };

  // 6. Raw source: written back as typed, nothing styled.
  if (configuration_.rawSourceMode) {
    pendingEditCount = 0;
    pendingEditedRange.reset();
    if (view->hasMarkedText()) return;
    const QString string = view->string();
    if (!undoRequiresSameMode) undoRequiresSameMode = textChangeHasStoredIdentifier(string);
    scheduleBindingWrite(string);
    handOffOverscroll();
    reportMutation();
    return;
  }

  // 7. The mode of a writing-tools run.
  if (isWritingToolsActive() && wtDetectedMode == WTMode::unknown) {
    // The storage's edit is processed by now: the range announced before it tells its length.
    const Range storageEdit = view->textStorage().editedRange();
    const qsizetype edited =
        pendingEditedRange ? pendingEditedRange->length : (storageEdit.isNotFound() ? 0 : storageEdit.length);
    const qsizetype initial = wtInitialSelectionRange ? wtInitialSelectionRange->length : 0;
    if (!wtInitialSelectionRange || initial < 1) {
      wtDetectedMode = WTMode::rewrite;
    } else {
      const qsizetype threshold = qsizetype(double(initial) * 0.6);
      wtDetectedMode = edited >= std::max<qsizetype>(threshold, 10) ? WTMode::rewrite : WTMode::proofread;
    }
  }
  if (isWritingToolsActive() && wtDetectedMode == WTMode::proofread) return;

  // 8-9.
  const Range selection = view->selectedRange();
  const QString string = view->string();
  const qsizetype length = string.size();
  platform::UndoManager* documentUndo = undoManagers.value(documentId_.value_or(defaultUndoKey.toString()));
  const bool undoing = documentUndo && (documentUndo->isUndoing() || documentUndo->isRedoing());
  if (view->hasMarkedText()) return;

  // 10-13. Caret, edited range, change in length.
  const qsizetype caret = std::min(selection.location, length);
  previousCaretLocation = caret;
  previousSelectedRange = Range(caret, 0);
  Range edited = Range(caret, 0);
  if (pendingEditedRange) {
    edited = *pendingEditedRange;
  } else if (!view->textStorage().editedRange().isNotFound()) {
    edited = view->textStorage().editedRange();
  }
  pendingEditedRange.reset();
  const int editCount = std::exchange(pendingEditCount, 0);
  const std::optional<qsizetype> delta =
      previousDisplayLength >= 0 ? std::optional<qsizetype>(length - previousDisplayLength) : std::nullopt;
  previousDisplayLength = length;
  // A change the length alone cannot tell apart from the last parse. A batch
  // of keys was parsed key by key as the selection followed them.
  if (!(editCount == 1 && delta && *delta != 0) && !batched) ++parseGeneration;

  // 14. Stored form and its write-back.
  if (!isWritingToolsActive()) {
    // Only one announced edit, or a batch of plain keys whose edited range
    // covers them all, is described by its range and the change in length;
    // several (Replace All, multi-range commands, a typing rule's own edits
    // inside a batch) or none are converted whole, or the stored text would
    // take one range's splice.
    constexpr qint64 unknownChange = std::numeric_limits<qint64>::min();
    const bool described = editCount == 1 || (batched && !rewritten);
    const qint64 change = described ? qint64(delta.value_or(unknownChange)) : unknownChange;
    std::optional<WikiLinkService::State> state =
        WikiLinkService::updatedStorageState(string, edited, change, lastComputedStorage, wikiLinkMetadata);
    if (!state) state = WikiLinkService::makeStorageState(string, wikiLinkMetadata, &view->textStorage());
    wikiLinkMetadata = std::move(state->metadata);
    lastComputedStorage = std::move(state->text);
    if (!undoRequiresSameMode) {
      for (const WikiLinkService::LinkMetadata& metadata : std::as_const(wikiLinkMetadata))
        if (metadata.id) undoRequiresSameMode = true;
    }
    scheduleBindingWrite(lastComputedStorage);
  }

  // 15-17. The dirty paragraphs.
  const Range paragraph = platform::textutil::paragraphRange(string, Range(caret, 0));
  const Range previous = paragraph.location > 0
                             ? platform::textutil::paragraphRange(string, Range(paragraph.location - 1, 0))
                             : Range::notFound();
  const Range next = paragraph.end() < length
                         ? platform::textutil::paragraphRange(string, Range(std::min(paragraph.end(), length), 0))
                         : Range::notFound();
  Range base = edited.isNotFound() ? Range(caret, 0) : edited;
  if (isWritingToolsActive() && wtInitialSelectionRange) {
    const qsizetype location = std::min(wtInitialSelectionRange->location, length);
    base = Range(location, std::min(wtInitialSelectionRange->length, length - location));
  }
  std::vector<Range> dirty{previous, paragraph, next};
  for (const Range& range : paragraphRanges(string, base)) dirty.push_back(range);
  // Text removed right before a paragraph (an undone "2. " list marker) changed
  // that paragraph too, though the edited range ends where it starts.
  if (base.length > 0 && base.end() < length)
    dirty.push_back(platform::textutil::paragraphRange(string, Range(base.end(), 0)));

  // 18. The fence census: a triple of backticks crossing in or out restyles everything.
  const int before = previousBacktickCount;
  int fences = 0;
  const bool windowed = editCount == 1 && !backtickCensusNeedsRescan && pendingBacktickWindow && delta &&
                        pendingBacktickWindow->location == edited.location &&
                        pendingBacktickWindow->oldLength == edited.length - *delta && edited.location >= 0 &&
                        edited.end() <= length;
  // A batch of keys: each key's window was followed from the count before it.
  const bool followed = batched && editCount > 1 && !windowed && !backtickCensusNeedsRescan && pendingBacktickWindow &&
                        pendingBacktickBase && pendingBacktickLength == length;
  if (windowed) {
    fences = previousBacktickCount - pendingBacktickWindow->oldCount + int(countCodeFencesAround(edited, string));
  } else if (followed) {
    const BacktickWindow& last = *pendingBacktickWindow;
    fences =
        *pendingBacktickBase - last.oldCount + int(countCodeFencesAround(Range(last.location, last.newLength), string));
  } else {
    backtickCensusNeedsRescan = false;
    fences = int(countCodeFences(string));
  }
  pendingBacktickWindow.reset();
  pendingBacktickBase.reset();
  previousBacktickCount = fences;

  // 19-21. Parse with the edit; the markers shown at the caret.
  std::optional<TextEdit> textEdit;
  if (editCount == 1 && delta) textEdit = TextEdit{edited, *delta};
  if (batched && batchParseEdit) textEdit = batchParseEdit;
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(string, textEdit);
  const QSet<qsizetype> shownBefore = pendingPreEditActiveTokenIndices.value_or(previousActiveTokenIndices);
  pendingPreEditActiveTokenIndices.reset();
  const std::set<qsizetype>& active = memoizedActiveTokenIndices(*parsed, Range(caret, 0), string, !view->isEditable());
  activeTokenIndices = QSet<qsizetype>(active.cbegin(), active.cend());
  updateActiveImageEmbed(*parsed, string, caret);

  // 22. Spelling steps out of code, math and links.
  applyTextCheckingPolicy(caret, &parsed->tokens, &parsed->blocks);

  // 23. Whole-document triggers.
  const Range whole(0, length);
  const std::optional<Range> reshaped = std::exchange(reshapedBlocks, std::nullopt);
  bool wholeText = false;
  if (pendingExtFenceTouched) {
    pendingExtFenceTouched = false;
    dirty = {whole};
    wholeText = true;
  } else if (fences != before || editTouchesExtensionFence(string, base)) {
    dirty = {whole};
    wholeText = true;
  } else if (reshaped && reshaped->end() <= length) {
    // Blocks that the changes since the last text change re-paired, wherever they are.
    dirty.push_back(*reshaped);
  }

  // 24. Paragraphs drawn as pictures, tables and changed marker visibility.
  for (const Range& range : attachmentParagraphRanges(*parsed, base, string)) dirty.push_back(range);
  for (const Range& range : tableParagraphs(base, *parsed, string)) dirty.push_back(range);
  for (const Range& range :
       activeTokenChangeParagraphs(string, parsed->tokens, shownBefore, activeTokenIndices, base, false))
    dirty.push_back(range);

  // 25. Renumbering: the whole run of ordered-list blocks.
  if (undoing || pendingListStructureEdit) {
    pendingListStructureEdit = false;
    if (const std::optional<Range> run =
            textChangeOrderedListRun(parsed->blocks, string, {base, paragraph, previous, next}))
      dirty.push_back(*run);
  }

  // 26. One incremental restyle; of a long line, the stretch around the edit.
  if (!wholeText) dirty = nearAnchors(std::move(dirty), {base.location, base.end(), caret}, string);
  recordRestyleRequest({QList<Range>(dirty.cbegin(), dirty.cend()), edited});
  subtractFromDeferredStyle(dirty);
  const auto [font, paragraphStyle] = baseParagraphStyle(fontName, fontSize, configuration_);
  const bool editable = view->isEditable();
  restyleRanges(*view, layoutBridge, dirty, font, paragraphStyle, editable ? selection.location : -1,
                editable ? std::optional<Range>(selection) : std::nullopt, activeTokenIndices, wikiLinkIDProvider(),
                &parsed->tokens, &parsed->classified, &parsed->blocks, configuration_, string);
  if (native) native->refreshWideTableOverlays();

  // 27. Code blocks near the selection.
  reportCodeBlockSelections(native, parsed.get());
  if (isWritingToolsActive()) {
    previousActiveTokenIndices = activeTokenIndices;
    return;
  }

  // 28-29.
  handOffOverscroll();
  previousActiveTokenIndices = activeTokenIndices;
  reportMutation();
}

}  // namespace nv
