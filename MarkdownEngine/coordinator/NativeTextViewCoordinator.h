// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controller of one editor view and the delegate of its text view: it
// holds the document's editing state (host bindings, per-document undo
// managers, selections and scroll offsets, parse and styling state, the
// generation counters that make deferred work drop stale results), observes
// the host's notification names, and lends the view the current document's
// undo manager.
//
// Generations only grow: linkBindingGeneration per change of documentId,
// bindingWriteStamp per scheduled write-back, parseGeneration per change the
// text's length cannot tell apart, parsedDocumentVersion per parse,
// inlinePreviewRefreshTicket per change of document, view or view observers.
//
// Main thread only. Observers and deferred work hold the coordinator weakly.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "MarkdownEngine/commands/MarkdownCaseTransform.h"
#include "MarkdownEngine/commands/MarkdownEdit.h"
#include "MarkdownEngine/commands/MarkdownFormatState.h"
#include "MarkdownEngine/commands/MarkdownOutline.h"
#include "MarkdownEngine/commands/MarkdownTextMutation.h"
#include "MarkdownEngine/commands/MarkdownTextStatistics.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/coordinator/Binding.h"
#include "MarkdownEngine/coordinator/CompletionOffer.h"
#include "MarkdownEngine/styling/WikiLinkService.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/ChunkedTokenList.h"
#include "MarkdownEngine/syntax/model/MarkdownToken.h"
#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "MarkdownEngine/syntax/tree/MarkdownTableSource.h"
#include "MarkdownEngine/tables/MarkdownTableCommand.h"
#include "MarkdownEngine/tables/MarkdownTableCopyFormat.h"
#include "MarkdownEngine/tables/TableMenuAction.h"
#include "MarkdownEngine/view/CodeBlockSelection.h"
#include "MarkdownEngine/view/HeadingFolds.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "Platform/graphics/Color.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/textview/TextViewDelegate.h"

class QAction;
class QMenu;
class QWidget;

namespace nv {
namespace platform {
class Pasteboard;
class PasteboardItem;
namespace workqueue {
class SerialQueue;
}
}  // namespace platform
class CopiedImages;

class BlockList;
class ClampedScrollView;
class DocumentParseState;
class MarkdownFormatCommand;
class MarkdownTokens;
struct TextEdit;
namespace MarkdownTokenizer {
struct UpdateChange;
}
namespace MarkdownStyler {
struct ClassifiedStyleTokens;
}
class LayoutBridge;
class MarkdownLayoutManagerDelegate;
class NativeTextView;
class OutlineTracker;
class ScrollingHeaderController;
class SourceUndoSync;
class TableCellAnnouncer;
struct PreparedSourceChange;
// Payloads of host callbacks, defined with the commands, outline, statistics
// and inline selection reports.
struct InlineReplacementRequest;
struct InlineSelectionState;
struct LinkContext;
struct MarkdownLinkReference;
struct MarkdownOutlineItem;
struct MarkdownTextMutation;
struct MarkdownTextStatistics;
struct RenderedTable;
enum class InlinePreviewKey;
enum class MarkdownLinkOpenTarget;
enum class TableCaretCommand;
namespace parsestatistics {
struct DocumentCounts;
}

class NativeTextViewCoordinator final : public QObject,
                                        public platform::TextViewDelegate,
                                        public NativeTextViewCoordinating {
 public:
  // The undo manager key of a coordinator without a document id.
  static constexpr QStringView defaultUndoKey = u"__default__";

  // The write-back to the host's text binding that is scheduled and not yet
  // performed; its value is current only while documentID and generation are
  // the coordinator's documentId and linkBindingGeneration.
  struct PendingBindingWrite {
    std::optional<QString> documentID;
    quint64 generation = 0;
    quint64 stamp = 0;
    QString value;
    friend bool operator==(const PendingBindingWrite&, const PendingBindingWrite&) = default;
  };
  // A document's text at the moment it was left.
  struct UndoSnapshot {
    QString source;   // stored form
    QString display;  // shown form
    bool rawMode = false;
    bool requiresSameMode = false;
    friend bool operator==(const UndoSnapshot&, const UndoSnapshot&) = default;
  };
  // A document's selection with the shown text it belongs to.
  struct DocumentSelection {
    QString display;
    QList<platform::Range> ranges;
    platform::Affinity affinity = platform::Affinity::downstream;
    friend bool operator==(const DocumentSelection&, const DocumentSelection&) = default;
  };
  // One heading of the outline.
  using OutlineEntry = nv::OutlineEntry;
  // The wiki link or image embed under the caret.
  struct InlineTokenContext {
    enum class Kind { wikiLink, imageEmbed };
    Kind kind = Kind::wikiLink;
    MarkdownToken token;
  };
  // The mode of a writing-tools run.
  enum class WTMode { unknown, proofread, rewrite };
  // One parse of the text (the parse cache builds it).
  struct ParsedDocument;

  // The only way to make a coordinator. Installs no observers and touches
  // no view: the embedding sets the document id, the callbacks and the
  // configuration afterwards.
  NativeTextViewCoordinator(Binding<QString> text, QString fontName, double fontSize, Binding<bool> isWikiLinkActive,
                            std::function<void(const QString&)> onLinkClick,
                            std::function<void(const std::optional<InlineSelectionState>&)> onInlineSelectionChange);
  // Removes every observer; highlight undo actions go on the next main turn.
  ~NativeTextViewCoordinator() override;
  NativeTextViewCoordinator(const NativeTextViewCoordinator&) = delete;
  NativeTextViewCoordinator& operator=(const NativeTextViewCoordinator&) = delete;

  // --- Host bindings, identity and appearance
  Binding<QString> text;
  Binding<bool> isWikiLinkActive;
  const std::optional<QString>& documentId() const { return documentId_; }
  // A different id (two absent ids are equal) moves linkBindingGeneration and
  // the inline preview ticket on.
  void setDocumentId(const std::optional<QString>& documentId);
  quint64 linkBindingGeneration = 0;
  QString lastSyncedText;
  std::optional<PendingBindingWrite> pendingBindingWrite;
  quint64 bindingWriteStamp = 0;
  // What the scheduled write-back of the pending document and generation
  // writes; later edits before it runs replace the value, so that a burst of
  // keys keeps one text for the write-back, not one per key.
  struct BindingWriteSlot {
    QString value;
    quint64 stamp = 0;
    bool written = false;
    bool dropped = false;  // the view took another text of the document before it ran
  };
  std::shared_ptr<BindingWriteSlot> bindingWriteSlot;
  QString fontName;
  double fontSize = 0;
  const MarkdownEditorConfiguration& configuration() const { return configuration_; }
  // Stores the configuration, re-installs the bus and highlighter observers
  // and rebuilds the extension registry; restyles nothing.
  void setConfiguration(const MarkdownEditorConfiguration& configuration);
  ExtensionRegistry cachedExtensionRegistry;
  std::optional<ServiceFingerprint> lastImageFingerprint;
  std::optional<ServiceFingerprint> lastWikiFingerprint;
  std::optional<qint64> lastDiagramToken;
  std::optional<QString> styledAppearance;

  // --- Per-document state, keyed by document id
  QHash<QString, double> scrollOffsets;
  QHash<QString, DocumentSelection> documentSelections;
  std::function<void(const QString& documentId, double offset)> onPersistScrollOffset;
  std::function<std::optional<double>(const QString& documentId)> restoreScrollOffset;
  std::optional<QString> pendingScrollRestoreDocumentId;
  int pendingScrollRestoreAttempts = 0;
  // Each document's manager: the coordinator's own, or the host's.
  QHash<QString, QPointer<platform::UndoManager>> undoManagers;
  // The host's undo manager; when alive it wins over the coordinator's own.
  QPointer<platform::UndoManager> externalUndoManager;
  // Target of the undo actions that the highlight format action registers.
  std::shared_ptr<QObject> highlightSelectionUndoTarget;
  QHash<QString, UndoSnapshot> undoContentSnapshots;
  bool undoRequiresSameMode = false;
  std::shared_ptr<SourceUndoSync> sourceUndoSync;

  // --- Host callbacks (main thread; absent ones are not called)
  std::function<void(const QString&)> onLinkClick;
  std::function<bool(const MarkdownLinkReference&, MarkdownLinkOpenTarget)> onLinkNavigation;
  std::function<bool(const MarkdownLinkReference&)> onCanNavigateLink;
  std::function<void(QRectF)> onCaretRectChange;
  std::function<void(const MarkdownTextMutation&)> onTextMutation;
  std::function<QMenu*(QMenu*, platform::Range)> onBuildContextMenu;
  std::function<void(const std::optional<InlineSelectionState>&)> onInlineSelectionChange;
  std::function<bool(InlinePreviewKey)> onInlinePreviewKey;
  // The completions offered while a trigger is typed; none when the offer closes.
  std::function<void(const std::optional<CompletionOffer>&)> onCompletionOffer;
  std::function<void(const QList<CodeBlockSelection>&)> onCodeBlockSelectionChange;
  std::function<void(const MarkdownFormatState&)> onFormatStateChange;
  std::function<void(const QList<MarkdownOutlineItem>&)> onOutlineChange;
  std::function<void(std::optional<int>)> onCurrentHeadingChange;
  std::function<void(const MarkdownTextStatistics&)> onStatisticsChange;
  std::function<void(int count, int index)> onFindResultsChange;
  std::function<void(const SpellCheckingPolicy&)> onSpellCheckingPolicyChanged;

  // --- Views and layout
  NativeTextView* textView() const;
  // Another view moves the inline preview ticket on.
  void setTextView(NativeTextView* view);
  std::shared_ptr<ScrollingHeaderController> headerController;
  std::shared_ptr<LayoutBridge> layoutBridge;
  std::shared_ptr<MarkdownLayoutManagerDelegate> layoutDelegate;
  std::optional<platform::Color> resolvedCaretColor;

  // --- Observation
  std::vector<platform::NotificationCenter::Token> busObservers;
  // Observers of the scroll and clip views, installed by the embedding.
  std::vector<platform::NotificationCenter::Token> viewObservers;
  std::optional<QString> registeredAppearanceObserverName;
  std::optional<QString> registeredHighlightUpdateObserverName;

  // --- Parse state and caches
  const std::unique_ptr<DocumentParseState> parseState;
  quint64 parseGeneration = 0;
  quint64 cachedParseGeneration = std::numeric_limits<quint64>::max();
  qsizetype cachedParsedLength = -1;
  std::optional<QString> cachedParsedText;
  // The stretch of the parsed text whose blocks the parses since the last
  // text change re-paired (a fence, math marker or front matter came or
  // went): the text change restyles it, however far it reaches.
  std::optional<platform::Range> reshapedBlocks;
  void noteReshapedBlocks(const MarkdownTokenizer::UpdateChange& change, qsizetype length);
  std::shared_ptr<const ParsedDocument> cachedParsedDocument;
  quint64 parsedDocumentVersion = 0;
  struct ActiveTokenMemo {
    quint64 version = 0;
    platform::Range selection;
    bool suppressed = false;
    std::set<qsizetype> result;
  };
  std::optional<ActiveTokenMemo> activeTokenMemo;
  // The one parse of `text`, reused while the text is unchanged: a moved
  // parseGeneration with the same length compares the content. `edit` is
  // the storage's last edit, when the caller knows it.
  std::shared_ptr<const ParsedDocument> parseDocument(const QString& text, std::optional<TextEdit> edit);
  std::shared_ptr<const ParsedDocument> parseDocument(const QString& text);
  // Hands a replaced parse to retiredParseQueue, so that its last reference
  // (and its large token lists) is released there, off the main thread.
  // With `batched` (a parse whose lists the next one took over: small), it
  // waits with others for one job, handed over a quarter of a second later
  // or once a few are waiting, so that a key does not wake a thread.
  void retireParse(std::shared_ptr<const ParsedDocument> parsed, bool batched = false);
  // Hands the parses retireParse keeps waiting to retiredParseQueue now.
  void releaseRetiredParses();
  // A new number for a parse, unique in the process, so that a parse one
  // editor takes from another never matches a memo of its own.
  static quint64 newParseVersion();
  // The parse of exactly `text` under the dialect `fingerprint` that an
  // editor keeps for the text it shows (another view of the same note), or
  // none: an editor about to show that text takes it instead of parsing.
  static std::shared_ptr<const ParsedDocument> shownParse(const QString& text, const QString& fingerprint);
  // Whether shownParse holds one for `text` under the configuration's dialect.
  static bool isShownParsed(const QString& text, const MarkdownEditorConfiguration& configuration);
  // Joins (or leaves) the editors whose parses shownParse offers.
  void registerLive(bool live) const;
  std::vector<std::shared_ptr<const ParsedDocument>> retiredParses;
  bool retiredParseReleaseScheduled = false;
  // The process's serial utility queue "MarkdownEngine.retiredParses".
  static platform::workqueue::SerialQueue& retiredParseQueue();
  // The tokens whose markers a selection shows, remembered per parse
  // version, selection and suppressed flag (true when not editable).
  const std::set<qsizetype>& memoizedActiveTokenIndices(const ParsedDocument& parsed, platform::Range selection,
                                                        QStringView text, bool suppressed);
  struct TableParagraphMemo {
    quint64 version = 0;
    QList<platform::Range> ranges;
  };
  std::optional<TableParagraphMemo> tableParagraphMemo;
  ChunkedTokenList cachedCodeBlockTokens;
  struct CodeSelectionKey {
    quint64 version = 0;
    qreal top = 0;
    qreal bottom = 0;
    qreal width = 0;
    QSet<int> ids;
    qreal slide = 0;
  };
  std::optional<CodeSelectionKey> lastCodeSelKey;

  // --- Edit tracking: written before an edit, consumed by the text change
  std::optional<platform::Range> pendingEditedRange;
  int pendingEditCount = 0;
  // Keys applied while the view left their text change to the next turn:
  // the edited range above covers all of them, each key's mutation waits
  // here in order, and the parse catches up with them once, on that turn
  // (or earlier, for a key whose typing rules read it). The parse range is
  // what the keys since the last parse changed, in the text as it is now.
  bool pendingTypingBatch = false;
  std::vector<MarkdownTextMutation> pendingBatchMutations;
  bool pendingBatchRewritten = false;  // a typing rule replaced a key of the batch: no mutations reported
  std::optional<platform::Range> pendingBatchParseRange;  // with its change in length
  qsizetype pendingBatchParseDelta = 0;
  std::optional<QSet<qsizetype>> pendingPreEditActiveTokenIndices;
  struct BacktickWindow {
    qsizetype location = 0;
    qsizetype oldLength = 0;
    int oldCount = 0;
    qsizetype newLength = 0;
  };
  std::optional<BacktickWindow> pendingBacktickWindow;
  // In a batch of keys, the fence count of the text before the waiting
  // window's edit (each key's window folded in as the next key comes), none
  // once a key could not be followed; and the text's length once the waiting
  // window's edit is made.
  std::optional<int> pendingBacktickBase;
  qsizetype pendingBacktickLength = -1;
  bool pendingExtFenceTouched = false;
  bool pendingListStructureEdit = false;
  int previousBacktickCount = 0;
  // Set by the text view during a composition: the next text change counts fences across the whole text.
  bool backtickCensusNeedsRescan = false;
  qsizetype previousDisplayLength = -1;
  QString lastComputedStorage;
  QHash<WikiLinkService::RangeKey, WikiLinkService::LinkMetadata> wikiLinkMetadata;
  bool isProgrammaticEdit = false;
  struct InputMethodEcho {
    qsizetype location = 0;
    QString text;
    double deadline = 0;
  };
  std::optional<InputMethodEcho> inputMethodEcho;

  // --- Selection and marker reveal
  QSet<qsizetype> activeTokenIndices;
  QSet<qsizetype> previousActiveTokenIndices;
  std::optional<qsizetype> previousCaretLocation;
  std::optional<platform::Range> previousSelectedRange;
  bool needsRestyleAfterDrag = false;
  bool isRestoringNavigationSelection = false;
  std::optional<std::pair<qsizetype, qsizetype>> lastFocusParagraphs;
  struct TableGoal {
    qsizetype caret = 0;
    qreal x = 0;
  };
  std::optional<TableGoal> tableGoal;
  bool isImageEmbedActive = false;
  quint64 inlinePreviewRefreshTicket = 0;
  std::optional<quint64> pendingInlinePreviewRefreshTicket;
  std::optional<QUuid> lastAppliedInlineReplacementID;

  // --- Styling schedule
  // Text still waiting for deferred styling, sorted by location.
  struct DeferredStyleRanges {
    QList<platform::Range> ranges;
    bool isEmpty() const { return ranges.isEmpty(); }
    // Every intersection of positive length with `range`, in list order.
    QList<platform::Range> intersections(platform::Range range) const;
    // The first range ending after `position`, else the first range.
    std::optional<platform::Range> nextRange(qsizetype position) const;
    // The ranges after `replaced` units at `location` became `inserted`
    // units; the edited text itself is no longer deferred.
    DeferredStyleRanges adjusted(qsizetype location, qsizetype replaced, qsizetype inserted) const;
    friend bool operator==(const DeferredStyleRanges&, const DeferredStyleRanges&) = default;
  };
  DeferredStyleRanges deferredStyle;
  bool isDeferredStylingScheduled = false;
  bool isStylingBeforeLayout = false;
  bool isStylingDeferredSlice = false;
  bool didInitialFormatting = false;
  // True while the whole text is replaced.
  bool isRebuildingDocument() const override { return isRebuildingDocument_; }
  void setRebuildingDocument(bool rebuilding) { isRebuildingDocument_ = rebuilding; }

  // --- Reports
  bool isFormatStateReportScheduled = false;
  QList<OutlineEntry> outlineEntries;
  // Carries the outline over from one parse to the next.
  std::shared_ptr<OutlineTracker> outlineTracker;
  HeadingFoldList headingSectionsForControls;
  std::optional<quint64> headingControlGeneration;
  qsizetype outlineLength = -1;
  std::optional<int> lastReportedCurrentHeading;
  bool hasReportedCurrentHeading = false;
  bool isCurrentHeadingReportScheduled = false;
  double lastCurrentHeadingReportTime = 0;
  quint64 statisticsGeneration = 0;

  // --- Find (NativeTextViewCoordinatorFind.cpp): matches are source ranges
  // of the text the reader sees; highlights are rendering attributes.
  QList<platform::Range> lastFindMatches;
  bool hasFindHighlights = false;
  std::optional<QString> lastFindQuery;
  int lastFindIndex = 0;
  struct FindText;
  struct FindTextCache {
    QString source;
    std::shared_ptr<const FindText> text;
  };
  std::optional<FindTextCache> findTextCache;
  // The last needle's hits in its visible text: a needle typed further is
  // looked for only where the shorter one matched.
  struct FindHits {
    std::shared_ptr<const FindText> text;
    QString needle;
    std::vector<platform::Range> hits;
  };
  std::optional<FindHits> lastFindHits;
  // (match count, current index).
  using FindOutcome = std::pair<int, int>;
  // The visible text of `source`, rebuilt only when the content changed.
  std::shared_ptr<const FindText> findText(const QString& source);
  // Non-overlapping matches ignoring case and diacritics, as source ranges.
  QList<platform::Range> findMatches(const QString& query);
  // Without an index the current match is the first at or after the selection.
  FindOutcome performFind(const QString& query, std::optional<int> current);
  // The current match is the first ending after the start of line `line` (from 0).
  FindOutcome performFindFromLine(const QString& query, int line);
  void showFindHighlights(const QList<platform::Range>& matches, int current, bool scroll);
  // Re-runs the active query after edits and reports (count, index).
  void refreshFind();
  FindOutcome replaceMatch(const QString& query, const QString& replacement, int index);
  // (number replaced, number of matches left).
  FindOutcome replaceAllMatches(const QString& query, const QString& replacement);
  // Replaces the visible pieces of every range as one undo step.
  bool applyReplacements(const QList<platform::Range>& ranges, const QString& replacement, const QString& actionName);
  void finishFind(std::optional<int> selectingMatch, bool focusEditor);
  void clearFindMatches();
  // The matches a replacement may change: none unless editable and asked for something.
  QList<platform::Range> replaceableMatches(NativeTextView* view, const QString& query);
  // The key under which the refresh after edits is scheduled on this coordinator.
  static QString findRefreshKey() { return QStringLiteral("refreshFind"); }

  // --- Text statistics (NativeTextViewCoordinatorStatistics.cpp)
  // What reportStatistics counts: a selection's visible text with its
  // ranges, the document's source with its parse (its visible text is made
  // off the main thread), or the document's counts from the cache.
  struct StatisticsInput {
    QString text;
    QList<platform::Range> ranges;
    bool isSelection = false;
    std::shared_ptr<const ParsedDocument> parsed;  // with `text` the source: the document
    std::optional<MarkdownTextStatistics> cached;
  };
  struct DocumentStatisticsCache {
    quint64 parseVersion = 0;  // the parse the counts are of
    MarkdownTextStatistics stats;
    // Block by block, when counted so: the next count starts from them.
    std::shared_ptr<const parsestatistics::DocumentCounts> blocks;
  };
  std::optional<MarkdownTextStatistics> lastReportedStatistics;
  std::optional<DocumentStatisticsCache> documentStatisticsCache;
  // The parse whose document count is running and still wanted, if any.
  std::optional<quint64> countingParseVersion;
  // None without a text view.
  std::optional<StatisticsInput> statisticsInput();
  // A finished count, on the main thread: dropped when a newer one started.
  void finishStatisticsCount(quint64 generation, const MarkdownTextStatistics& stats,
                             std::optional<quint64> parseVersion,
                             std::shared_ptr<const parsestatistics::DocumentCounts> blocks = nullptr);
  // Hands `stats` to the host unless they equal the last report.
  void deliverStatistics(const MarkdownTextStatistics& stats);

  // --- Source transactions (NativeTextViewCoordinatorSourceEdits.cpp)
  // Applies a prepared change as one undo group named `actionName`, its
  // undo restoring the exact stored and shown text, identifiers and
  // selection. Throws undoUnavailable or editRejected with nothing changed.
  bool applySourceEdits(const PreparedSourceChange& change, NativeTextView* view, const QString& actionName);

  // --- Writing tools (NativeTextViewCoordinatorWritingTools.cpp): a rewrite
  //     run over the shown text while the editor's rules stand back.
  void writingToolsWillBegin(platform::TextView* view) override;
  void writingToolsDidEnd(platform::TextView* view) override;
  // The code, math, link, embed and table ranges, clipped to `enclosing`, in token order.
  QList<platform::Range> writingToolsIgnoredRanges(platform::TextView* view, platform::Range enclosing) override;
  void resetWritingToolsState();
  void observeWritingToolsUndo(platform::UndoManager* manager);
  void removeWritingToolsUndoObservers();

  // --- Writing tools
  bool isWritingToolsActive() const override { return isWritingToolsActive_; }
  void setWritingToolsActive(bool active) { isWritingToolsActive_ = active; }
  std::optional<QString> wtStartDocumentId;
  QPointer<QWidget> wtChildWindow;
  std::optional<QPointF> wtInitialChildOrigin;
  std::optional<platform::Range> wtInitialSelectionRange;
  WTMode wtDetectedMode = WTMode::unknown;
  std::vector<platform::NotificationCenter::Token> wtUndoObserverTokens;
  bool wtUndoneDuringSession = false;
  std::optional<QString> wtPostUndoSnapshot;

  // --- Spelling: the user's own switches, restored where checking was turned off
  std::optional<bool> cachedSpellingDisabled;
  bool userPrefersContinuousSpellChecking = true;
  bool userPrefersGrammarChecking = true;
  bool userPrefersAutomaticSpellingCorrection = true;
  bool userPrefersAutomaticQuoteSubstitution = true;

  // --- Undo
  // The current document's manager (key: documentId, else "__default__");
  // a live host manager wins and is filed under the key.
  platform::UndoManager* undoManager(platform::TextView* view);
  platform::UndoManager* undoManagerForTextView(platform::TextView* view) override { return undoManager(view); }
  // Removes the highlight actions from every manager, then forgets the target.
  void clearHighlightSelectionUndoTarget();

  // --- Observers
  void installObservers();
  void registerAppearanceObservers();
  void registerHighlightUpdateObserver();
  // Forgets pending inline previews and removes the view observers.
  void removeViewObservers();

  // After the user toggled a spelling switch in the view: keeps the view's
  // four switches and reports them to the host.
  void captureSpellingPreferences(platform::TextView* view);
  // The document's scroll offset is restored over the next 4 layouts.
  void scheduleScrollRestore(const QString& documentId);

  // --- Per-document view state across document switches
  //     (NativeTextViewCoordinatorDocuments.cpp). `retained` absent keeps every document.
  // The leaving document's selection; none while composing or writing tools
  // run, for a document not retained, or for a caret at the very start.
  std::optional<DocumentSelection> captureLeavingSelection(const NativeTextView& view,
                                                           const std::optional<QSet<QString>>& retained,
                                                           bool writingToolsActive) const;
  // Forgets the offsets, selections, undo managers and snapshots of
  // documents neither shown nor retained ("__default__" always stays).
  void pruneRetainedDocuments(const QString& shown, const std::optional<QSet<QString>>& retained);
  // On a switch: stores the leaving document's snapshot, selection and
  // offset (reporting the offset to the host), shows `shown` from the top and
  // answers its stored snapshot. On a raw source mode change: the snapshot
  // of the current text. `oldRawMode` is the mode the update started in.
  std::optional<UndoSnapshot> documentSwitchSnapshot(NativeTextView& view, ClampedScrollView& scroll,
                                                     const QString& shown, const std::optional<QSet<QString>>& retained,
                                                     const std::optional<DocumentSelection>& captured, bool isSwitch,
                                                     bool oldRawMode);
  // One attempt at the pending scroll restore: kept pending while the text
  // has not arrived, handed to the scroll view while it has no height.
  void attemptScrollRestore(ClampedScrollView& scroll);
  // Takes the editor's own undo steps (typing, highlight actions) off
  // `manager`, leaving whatever else its owner registered there.
  void removeEditorUndoActions(platform::UndoManager& manager) const;
  // Ends the undo history of the shown document's text: the coordinator's
  // own manager is emptied, a host manager loses only the editor's steps.
  void discardDocumentUndoHistory();

  // --- Restyle ranges: paragraph ranges that may look different
  // Paragraphs of the tokens that depend on the selected services (images,
  // wiki-link resolver, diagram renderer), except those wholly waiting for
  // deferred styling; in token order.
  QList<platform::Range> serviceDependentParagraphs(bool images, bool wikiLinks, bool diagrams, NativeTextView* view);
  // Paragraphs of the tables an edit touches (an empty edit: strictly inside).
  static QList<platform::Range> tableParagraphs(platform::Range touching, const ParsedDocument& parsed,
                                                QStringView text);
  // The paragraphs `range` touches, in text order.
  static QList<platform::Range> paragraphRanges(QStringView text, platform::Range covering);
  // `ranges` with each one inside a single paragraph longer than a long
  // line's inline piece limit cut down to the stretches near `anchors` (its
  // inline syntax is parsed in pieces, so a change near them changes nothing
  // further away); one near no anchor keeps the end nearest the first.
  static std::vector<platform::Range> nearAnchors(std::vector<platform::Range> ranges,
                                                  const std::vector<qsizetype>& anchors, QStringView text);
  // Paragraphs whose marker visibility can change between two active sets.
  static QList<platform::Range> activeTokenChangeParagraphs(QStringView text, const MarkdownTokens& tokens,
                                                            const QSet<qsizetype>& previous,
                                                            const QSet<qsizetype>& current, platform::Range editedRange,
                                                            bool selectionOnly);

  // --- What the text view asks (NativeTextViewCoordinating)
  void noteCompositionChange() override;
  // Restyles the ranges (and the tables an edit touches) over the shared
  // parse, after updating the active tokens; in raw source mode only the
  // active tokens change. Each request is also recorded in restyleRequests.
  void restyleDocument(const QList<platform::Range>& dirtyRanges, std::optional<platform::Range> editedRange) override;
  struct RestyleRequest {
    QList<platform::Range> dirtyRanges;
    std::optional<platform::Range> editedRange;
    friend bool operator==(const RestyleRequest&, const RestyleRequest&) = default;
  };
  std::vector<RestyleRequest> restyleRequests;
  // Records a restyle (the text change's too), keeping the last 64.
  void recordRestyleRequest(RestyleRequest request);
  // The range restyle for paragraphs whose marker visibility changed, with
  // the current active tokens; the parse lists, text and tables-only flag
  // pass through. Empty in raw source mode.
  std::vector<platform::Range> restyleIncrementally(platform::TextView& view,
                                                    const std::vector<platform::Range>& ranges,
                                                    const MarkdownTokens* tokens,
                                                    const MarkdownStyler::ClassifiedStyleTokens* classified,
                                                    const BlockList* blocks, const std::optional<QString>& text,
                                                    bool tablesOnly);
  // Answers a display range with the identifier of the wiki link stored at
  // exactly that range; holds the coordinator weakly.
  std::function<std::optional<QString>(platform::Range)> wikiLinkIDProvider();
  // Installs a document (stored form) into the view: shown form, undo
  // history kept only for the same text in a compatible mode, saved
  // selection, styled off screen and set in one storage replacement; texts
  // above 100000 units are styled up to a prefix and the rest deferred.
  void rebuildDocument(const QString& stored, NativeTextView* view, bool invalidatesLayout, bool restoresSelection,
                       const std::optional<UndoSnapshot>& undoSnapshot, bool installsInOneStep);
  // Removes the styled ranges from deferredStyle, keeping what lies before and after.
  void subtractFromDeferredStyle(const std::vector<platform::Range>& styled);
  // Width changes (NativeTextViewCoordinatorWidthChange.cpp): only the
  // tables and images standing alone in their paragraphs follow the width.
  // The paragraph of `token` when nothing but whitespace shares it.
  static std::optional<platform::Range> standAloneParagraph(QStringView text, platform::Range token);
  // The table pass over the stand-alone table paragraphs not wholly left to
  // deferred styling; answers the ranges of the wide tables' runs.
  QList<platform::Range> restyleTablesForWidthChange(NativeTextView& view);
  // Every pass over the stand-alone image paragraphs untouched by deferred
  // styling; false while raw source mode, a rebuild, writing tools or a composition holds it back.
  bool restyleImageParagraphsForWidthChange(NativeTextView& view);
  // The view's wide-table overlays follow a restyle: at once, or while
  // styling before layout on the next turn (nothing once the view is gone).
  void refreshWideTableOverlaysAfterStyling(NativeTextView& view);
  QList<platform::Range> rerenderTablesForWidth() override;
  bool restyleForWidthChange() override;

  // --- Reports (do nothing until the reports are built)
  // One format-state report on the next turn (also while tracking), when
  // the host listens and none is scheduled yet.
  void scheduleFormatStateReport();
  // Arranges reportOutline after 0.3 s (or on the next turn), replacing a pending one.
  void scheduleOutlineReport(bool immediately);
  // Rebuilds the outline, installs the surviving folds, refreshes the fold
  // buttons and reports the outline and the current heading when changed.
  void reportOutline();
  // Counts the document (or the selection) on the statistics queue and
  // reports a changed result to onStatisticsChange.
  void reportStatistics();
  // The document's counts made beside its background parse, for the parse
  // just adopted: `counted` waits for them (a MarkdownTextStatistics; none,
  // or a null answer, and they are counted here).
  void reportPrefetchedStatistics(std::function<std::shared_ptr<const void>()> counted);
  // One reportCurrentHeading soon: at most every 0.1 s while scrolling live.
  void scheduleCurrentHeadingReport();

  // --- Outline, current heading and heading folds (NativeTextViewCoordinatorOutline.cpp)
  // The items last handed to onOutlineChange; never cleared.
  std::optional<QList<MarkdownOutlineItem>> lastReportedOutline;
  // The parseGeneration outlineEntries were built for: with outlineLength it
  // tells whether they still describe the text.
  quint64 outlineParseGeneration = 0;
  // Seconds of a monotonic clock; replaceable by tests.
  std::function<double()> mediaClock;
  // A heading's section: the heading's line start and the body up to the
  // next heading of the same or a smaller level (or the end of the text).
  struct HeadingSection {
    HeadingFold fold;
    bool isEmpty = false;
    friend bool operator==(const HeadingSection&, const HeadingSection&) = default;
  };
  static std::vector<HeadingSection> headingSections(const QList<OutlineEntry>& entries, QStringView text);
  // Parses the view's text into outlineEntries and outlineLength.
  void refreshOutlineEntries(NativeTextView& view);
  // The heading at the top of the visible text, reported when it changed.
  void reportCurrentHeading();
  // Opens the folds hiding the heading, puts the caret at its text and scrolls its line to the top.
  void revealHeading(int index, bool focusEditor);
  // Folds or unfolds a heading's section; nothing when the heading changed since the last report.
  void toggleHeadingFold(int index);
  // Folds or unfolds the section holding the caret.
  void toggleCurrentSection();
  void setAllHeadingsFolded(bool folded);
  // A fold button's action; true when a section was toggled.
  bool toggleHeadingFold(qsizetype line, NativeTextView& view);
  // Adds or removes one fold, opening the folds that hide its heading.
  void toggleHeadingSection(const HeadingFold& section, NativeTextView& view);
  // Whether the fold operations may act on the view now.
  bool canChangeHeadingFolds(const NativeTextView& view) const;
  void headingFoldsDidChange() override;
  const HeadingFoldList* headingControlSections(int revision) const override;
  bool toggleHeadingFoldButton(qsizetype line, NativeTextView& view) override;

  // --- Format commands, the edit primitive and the format state
  //     (NativeTextViewCoordinatorFormat*.cpp)
  // A table located around a document location: its range without trailing
  // line breaks, its editing reading and the cell at the location.
  struct LocatedTable {
    platform::Range range;
    MarkdownTableSource table;
    qsizetype row = 0;
    qsizetype column = 0;
    friend bool operator==(const LocatedTable&, const LocatedTable&) = default;
  };
  // The last state handed to onFormatStateChange; none before the first.
  std::optional<MarkdownFormatState> lastFormatState;
  // The text view's "applyMarkdownFormat" action: runs a request's command.
  void applyMarkdownFormat(QObject* sender) override;

  // Spelling marks and options of the view (NativeTextViewCoordinatorSpelling.cpp).
  bool refusesSpellingMark(platform::Range range, const QString& text) override;
  void spellingOptionsToggled(NativeTextView& view) override;
  // The highlight colour button (NativeTextViewCoordinatorHighlightButton.cpp).
  const QList<MarkdownToken>* currentHighlightTokens() const override;
  std::optional<MarkdownToken> highlightTokenForSelection(platform::Range selection, const QString& text) override;
  void chooseHighlightColor(std::optional<MarkdownHighlightColor> color) override;
  // The view's task box clicks and key equivalents (NativeTextViewCoordinatorViewKeys.cpp).
  bool movesDoneTodosAfterToggle() const override;
  void moveDoneTodosAfterToggle(qsizetype location) override;
  bool confirmAndOpenCompletion() override;
  bool insertTableRowFromKey() override;
  // PasteboardImageReader's answer (NativeTextViewCoordinatorPaste.cpp).
  bool canPasteImage(const QMimeData& data) const override;
  // The cached parse while it is of the view's current text; null otherwise.
  const ParsedDocument* currentParsedDocument() const;
  // Runs one command as an undo step of its own and schedules a report;
  // nothing without a text view or while an input method composes.
  void applyFormatCommand(const MarkdownFormatCommand& command);
  // Applies non-overlapping edits of the current text, in any order, as one
  // storage replacement: each replacement takes the attributes at its own
  // location, and the selection is carried through the edits. False when
  // nothing changed (no edits, or the view refused them).
  bool applyEdits(std::vector<MarkdownEdit> edits);
  // The formatting at `selection` of `text`, from the cached parse.
  MarkdownFormatState formatState(platform::Range selection, const QString& text);
  // The table holding `location` (its end included) with the cell there.
  std::optional<LocatedTable> tableSource(qsizetype location, const QString& text);
  // A table holds the selection's start and reaches its end.
  bool isSelectionInTable();
  // The token holding `range` (starting at or before it, ending at or
  // after it) in the current parse of `text`: the first bold or bold-italic,
  // the first italic or bold-italic, and the last highlight starting at or
  // before the range (none when that one does not hold it).
  std::optional<MarkdownToken> boldToken(const QString& text, platform::Range range);
  std::optional<MarkdownToken> italicToken(const QString& text, platform::Range range);
  std::optional<MarkdownToken> highlightToken(const QString& text, platform::Range range);
  // The inline actions (NativeTextViewCoordinatorInlineFormat.cpp): each
  // unwraps the span holding the selection, else wraps the selection, else
  // the word at the caret, else inserts a marker pair with the caret inside.
  void toggleBold();
  void toggleItalic();
  void toggleStrikethrough();
  void toggleHighlight();
  void toggleInlineCode();
  // Wraps each selected line's text (spaces and tabs at its ends left out)
  // in "==" and the colour's closing marker; with an empty selection inserts
  // the pair with the caret between.
  void wrapHighlight(std::optional<MarkdownHighlightColor> color);
  // Recolours the highlight holding the selection (undo keeps the caret),
  // else wraps the selection in a highlight of that colour.
  void applyHighlightColor(std::optional<MarkdownHighlightColor> color);
  // The word at `caret`: letters, digits and "_"; a surrogate ends it.
  static std::optional<platform::Range> wordAtCaret(QStringView text, qsizetype caret);
  // Line and block actions (NativeTextViewCoordinatorLineFormat.cpp).
  // Makes the selected lines one heading of `level` (above 6: 6; negative: nothing).
  void applyHeadingLevel(int level);
  // Puts `prefix` before the first selected line unless it is there already.
  void applyLinePrefix(const QString& prefix);
  // Removes "> " from the first selected line, else adds it.
  void toggleQuotePrefix();
  void insertImage(const QString& url);
  void insertCodeBlock();
  void insertHorizontalRule();
  // The line, block, table, case, copy and footnote commands (filled where
  // those commands are built).
  enum class LinePrefixRule { bullet, numbered, todo };
  // (NativeTextViewCoordinatorLineCommands.cpp) Marker commands replace
  // the markers of the target lines, or remove them when every line has
  // the marker already; a level below 1 removes any marker.
  void applyHeading(int level);
  void applyLinePrefixes(LinePrefixRule rule);
  // Removes the quote markers when every target line has one, else quotes the others.
  void toggleBlockquote();
  // A callout header over the selected lines, all of them quoted; else an
  // empty callout as a block of its own.
  void insertCallout(MarkdownCallout callout);
  // `prefix` and `suffix` around the selection (kept selected), or the two
  // with the caret between them.
  void wrapSelection(const QString& prefix, const QString& suffix);
  // "[](url)" with the caret in the brackets, or the selection made the
  // link's text: caret after ")", or between "()" when `url` is empty.
  void insertLink(const QString& url);
  // Replaces the selection with `text` (LF breaks, written in the
  // document's line ending) and puts the caret `caretOffset` units into it,
  // or after it; a `separated` block follows an empty line or the text's start.
  void insertBlock(const QString& text, qsizetype caretOffset, bool caretAtEnd, bool separated);
  // Fence lines around the selected lines; an empty fenced block at a caret.
  void insertFencedBlock(const QString& fence);
  // Swaps the selected lines with the line above or below, keeping them selected.
  void moveLines(bool up);
  // Checks the selection's to-do boxes, or unchecks them when all are checked.
  void toggleTodoDone();
  // (NativeTextViewCoordinatorTodoOrder.cpp) Moves the done to-dos of the
  // lists `selection` touches below their undone siblings, as one change.
  void moveDoneTodosToBottom(platform::Range selection);
  // (NativeTextViewCoordinatorLineTools.cpp) A tab in front of each
  // selected line (after its quote marker), or one tab or up to two spaces off.
  void indentLines(bool outdent);
  // Changes the case of the visible text of the selection or the caret's word.
  void transformCase(MarkdownCaseTransform transform);
  // Puts the code of the fenced block at `location` (or at the selection's
  // start) on `pasteboard` as plain text; false when there is none.
  bool copyCodeBlock(qsizetype location, bool useSelection, platform::Pasteboard& pasteboard);
  // The fenced code block holding `location`, or ending there at the text's
  // end without a line break.
  std::optional<MarkdownToken> codeBlockToken(qsizetype location);
  void applyTableCommand(const MarkdownTableCommand& command);
  bool copyTableAtSelection(MarkdownTableCopyFormat format, platform::Pasteboard& pasteboard);
  // (NativeTextViewCoordinatorFootnotes.cpp) The ranges of the code of
  // the parse of `text`, where footnote marks do not count.
  std::vector<platform::Range> footnoteCodeRanges(const QString& text);
  // Applies the replacements from the last as one undo step; refused ones are skipped.
  void applyFootnoteEdits(std::vector<std::pair<platform::Range, QString>> replacements);
  // A reference with the next free number at the selection's end and its
  // definition at the text's end, with the caret after it.
  void insertFootnote();
  // Relabels every footnote 1, 2, ... in the order of first reference.
  void renumberFootnotes();
  // A front matter block of `fields` at the top, or the caret into the one there.
  void insertFrontMatter(const QString& fields);
  // After a selection change: reportStatistics in 0.12 s, replacing a
  // pending one, when the selection is not empty or the last report was of a
  // selection (so clearing it brings the document's counts back).
  void scheduleStatisticsReport();

  // --- Bus requests (the same actions the bus observers perform)
  //     (NativeTextViewCoordinatorActions.cpp); "level" is read only as an
  //     integer, "url" only as a string.
  void handleBoldNotification(const platform::Notification& notification);
  void handleItalicNotification(const platform::Notification& notification);
  void handleHighlightNotification(const platform::Notification& notification);
  void handleHeadingNotification(const platform::Notification& notification);
  void handleStrikethroughNotification(const platform::Notification& notification);
  void handleInlineCodeNotification(const platform::Notification& notification);
  void handleBlockquoteNotification(const platform::Notification& notification);
  void handleUnorderedListNotification(const platform::Notification& notification);
  void handleOrderedListNotification(const platform::Notification& notification);
  void handleLinkNotification(const platform::Notification& notification);
  void handleCodeBlockNotification(const platform::Notification& notification);
  void handleHorizontalRuleNotification(const platform::Notification& notification);
  void handleImageNotification(const platform::Notification& notification);
  // The highlighter's notifications (NativeTextViewCoordinatorAppearance.cpp):
  // restyles the whole text afresh for the view's appearance; restyles the
  // code blocks whose code equals the updated code.
  void handleAppearanceChange(const platform::Notification& notification);
  void handleHighlightUpdate(const platform::Notification& notification);
  // Find and replace.
  void handleFindScrollToRange(const platform::Notification& notification);
  void handleFindQuery(const platform::Notification& notification);
  void handleReplaceCurrent(const platform::Notification& notification);
  void handleReplaceAll(const platform::Notification& notification);
  // Empties the matches and takes the find highlights off the text.
  void handleFindClearHighlights(const platform::Notification& notification);

  // --- Menu actions (the sender is the menu item)
  // Runs the table menu action the QAction's data holds.
  void didChooseTableMenuItem(QObject* sender);
  // Copies the code block at the location held by the QAction's integer data.
  void didChooseCopyCode(QObject* sender);
  // Runs the navigation a link item carries; any other sender is ignored.
  void didChooseLinkNavigation(QObject* sender);
  // Format actions, each one programmatic undo step: the heading level is a
  // QAction's data (0 without one); link and image get an empty destination.
  void didMarkdownHeading(QObject* sender);
  void didMarkdownUnorderedList(QObject* sender);
  void didMarkdownOrderedList(QObject* sender);
  void didMarkdownBold(QObject* sender);
  void didMarkdownItalic(QObject* sender);
  void didMarkdownHighlight(QObject* sender);
  void didMarkdownStrikethrough(QObject* sender);
  void didMarkdownInlineCode(QObject* sender);
  void didMarkdownBlockquote(QObject* sender);
  void didMarkdownLink(QObject* sender);
  void didMarkdownCodeBlock(QObject* sender);
  void didMarkdownHorizontalRule(QObject* sender);
  void didMarkdownImage(QObject* sender);

  // --- Context menu (NativeTextViewCoordinatorActions.cpp)
  // Drops a Font item, lets the host rebuild the menu for the selection and
  // adds the link items for the clicked character.
  QMenu* menuForEvent(platform::TextView* view, QMenu* menu, const platform::MouseEventInfo& event,
                      qsizetype index) override;
  // The source location under a wide-table overlay or a table drawn as a picture.
  std::optional<qsizetype> tableCharacterIndex(NativeTextView& view, const platform::MouseEventInfo& event);
  // Heads the menu with "Open Link", "Open Link in New Tab" and "Open Link
  // in New Window" (and a separator) for the link at `index`, when the host
  // navigates links and accepts this one.
  void addLinkMenuItems(QMenu* menu, qsizetype index, platform::TextView* view);
  // The character index the last context menu was built for.
  std::optional<qsizetype> lastContextMenuIndex;

  // --- Links (NativeTextViewCoordinatorLinks.cpp, NativeTextViewCoordinatorLinkClicks.cpp)
  // The Markdown link or wiki link of the current parse holding `index`;
  // none in raw source mode.
  std::optional<MarkdownLinkReference> linkReference(qsizetype index, platform::TextView& view);
  // The moment `view` shows now, for work delivered later.
  LinkContext captureLinkContext(platform::TextView& view);
  static bool isLinkContextCurrent(const NativeTextViewCoordinator* coordinator, const platform::TextView* view,
                                   const LinkContext& context);
  // What a link menu item does: asks the host to open `reference` at
  // `target`; a declined wiki link goes to `onClick` on the next turn, a
  // declined Markdown link with a URL to the view's own URL opener.
  struct LinkNavigation;
  static void performLinkNavigation(const LinkNavigation& navigation);
  // Calls onLinkClick with `link` on the next main turn while the moment is unchanged.
  void scheduleLinkClick(const QString& link, platform::TextView& view);
  // Inline commands, the editing edges of a link, host navigation, then
  // the host's click; false leaves the link to the view.
  bool clickedOnLink(platform::TextView* view, const platform::AttrValue& link, qsizetype index) override;
  // Where the current mouse event falls across the character at `index`
  // (0 its left edge, 1 its right); none without an event or a box.
  std::optional<double> clickFraction(qsizetype index, platform::TextView& view);

  // --- Deferred styling (NativeTextViewCoordinatorDeferred.cpp)
  // Sets the deferred ranges: empty ones dropped, sorted by location.
  void replaceDeferredRanges(const QList<platform::Range>& ranges);
  // Leaves in `ranges` what meets the viewport's laid-out run; the rest
  // (the paragraph a far jump left, the formulas between it and the new
  // caret) joins the deferred styling, done where the viewport comes.
  void deferStylingOutsideRun(std::vector<platform::Range>& ranges);
  // Performs styleDeferredSlice after `delay` seconds, in the default run
  // mode only; nothing when no text is deferred or a slice is pending.
  void scheduleDeferredStyling(double delay);
  // Styles one batch of slices once the user has been idle for 0.3 s, and
  // schedules the next while deferred text remains near the viewport.
  void styleDeferredSlice();
  // The first deferred piece within the idle reach after the laid-out run,
  // else the nearest before it; none when nothing deferred is that near.
  std::optional<platform::Range> nextDeferredRangeNearViewport();
  // Styles the deferred text in the blocks about to be laid out; answers the
  // first position at or after the range's start still deferred.
  qsizetype styleDeferredRanges(platform::Range beforeLayoutOf);
  // Moves the deferred ranges with a character edit of `storage`.
  void deferredStyleStorageDidProcessEditing(platform::TextStorage* storage);
  // The block of the current parse holding `position`.
  std::optional<platform::Range> blockRange(qsizetype position);
  // Seconds of a monotonic clock and seconds since the last input event;
  // replaceable so that slices can be paced without waiting.
  std::function<double()> deferredStylingClock;
  std::function<double()> deferredStylingIdleSeconds;

  // --- Caret-driven view state (NativeTextViewCoordinatorCaret.cpp)
  // Spelling, grammar, correction and quote switches off inside code, math
  // and links, the user's own outside; dashes always off. Uses the parse
  // lists given, else tests the text.
  void applyTextCheckingPolicy(qsizetype location, const MarkdownTokens* tokens = nullptr,
                               const BlockList* blocks = nullptr, const ChunkedTokenList* codeTokens = nullptr,
                               const TokenList* mathTokens = nullptr);
  // Whether a link, wiki link, image embed or table of the current parse meets `range`.
  bool rangeTouchesLinkLikeToken(platform::Range range, const QString& text);
  // The colour of the innermost coloured extension span around the caret
  // (with cursorFollowsSpanInk), else the body text colour.
  platform::Color caretColor(qsizetype location, const MarkdownTokens& tokens, const QSet<qsizetype>& active) const;
  // Reports the code blocks near the visible area to onCodeBlockSelectionChange.
  void reportCodeBlockSelections(NativeTextView* view, const ParsedDocument* parsed);
  std::optional<platform::Range> viewportCharacterRange() const;
  // Redraws the view when the caret moved to other paragraphs (focus mode).
  void refreshFocusParagraphs(NativeTextView* view, bool force);
  // Queues one refresh of the inline preview per run-loop turn.
  void scheduleInlinePreviewRefresh();

  // --- Inline selections: the wiki link or image embed being typed
  //     (NativeTextViewCoordinatorInline.cpp, NativeTextViewCoordinatorReplacement.cpp)
  // The image embed at the caret when it lies in no code, else the first
  // wiki link with the caret between its "[[" and "]]" (none when that link
  // lies in code).
  std::optional<InlineTokenContext> inlineTokenContext(qsizetype caret, const ParsedDocument& parsed,
                                                       const ChunkedTokenList& codeTokens, QStringView text);
  // The first image embed holding the caret, or standing alone in the
  // caret's paragraph (the end of a text without a final line break
  // included), with its index in the parse's tokens.
  static std::optional<std::pair<MarkdownToken, qsizetype>> imageEmbedToken(qsizetype caret,
                                                                            const ParsedDocument& parsed,
                                                                            QStringView text);
  // From the first marker's start to the last marker's end; the token's range without markers.
  static platform::Range tokenSpan(const MarkdownToken& token);
  // Only the image embed at the caret stays in activeTokenIndices.
  void updateActiveImageEmbed(const ParsedDocument& parsed, QStringView text, qsizetype caret);
  // Where the completion preview hangs, in view coordinates: the link or
  // embed at the caret, else the selection; none without a layout bridge.
  std::optional<QRectF> inlinePreviewAnchorRect(platform::TextView& view);
  // The queued refresh: reports the anchor to onCaretRectChange while the
  // ticket is pending, the view and document unchanged and a link typed.
  void performInlinePreviewRefresh(quint64 ticket, NativeTextView* view, quint64 generation);
  // Replaces the request's display range with the shown form of its stored
  // fragment as one undo step, the link's identifier on its name, and puts
  // the caret after it without scrolling. The id is recorded even when the
  // range no longer fits the text and nothing changes.
  void applyInlineReplacement(const InlineReplacementRequest& request, platform::TextView& view);

  // --- Selection changes (NativeTextViewCoordinatorSelection.cpp)
  void textViewDidChangeSelection(platform::TextView* view) override;
  // Posts "isBold", "isItalic" and "isHighlight" for the view's selection on the configured bus names.
  void postSelectionFormatState(platform::TextView& view, const QString& text);
  // The edit to parse `text` with while a single edit is pending.
  std::optional<TextEdit> pendingParseEdit(const QString& text) const;
  // Whether the paragraphs of a non-empty range hold "- [", "* [" or "+ [".
  static bool rangeTouchesTaskMarker(std::optional<platform::Range> range, QStringView text);
  void reportCaretRect(QRectF rect);
  // Sets the wiki-link binding and isImageEmbedActive, then tells the host.
  void applyInlineSelectionState(const std::optional<InlineSelectionState>& state, bool imageEmbedActive);
  // Reports the link or embed at the selection while it is typed: the
  // rectangle, then the state, both on the main queue.
  void reportInlineSelection(platform::TextView& view, const ParsedDocument& parsed, const QString& text,
                             platform::EventInfo::Type event);
  // A wiki link or embed the caret left gets its target's current name as
  // one undo step, its stored identifier kept: answers the caret to use and
  // whether nothing changed (NativeTextViewCoordinatorLinkClicks.cpp).
  std::pair<qsizetype, bool> refreshLinkName(const MarkdownToken& token, qsizetype caret, platform::TextView& view);
  // Asks the announcer to speak the table cell at the caret, while it is active.
  void scheduleTableCellAnnouncement(NativeTextView& view);

  // --- Edits and the text change pipeline (NativeTextViewCoordinatorEdits.cpp,
  // NativeTextViewCoordinatorTextChange.cpp)
  std::optional<MarkdownTextMutation> pendingTextMutation;
  bool shouldChangeText(platform::TextView* view, platform::Range range,
                        const std::optional<QString>& replacement) override;
  void textDidChange(platform::TextView* view) override;
  platform::AttributeDict shouldChangeTypingAttributes(platform::TextView* view, const platform::AttributeDict& old,
                                                       const platform::AttributeDict& proposed) override;
  // The proposed attributes with the base font, paragraph style and body colour.
  platform::AttributeDict typingAttributes(const platform::AttributeDict& proposed) const;
  // The range `earlier` edited, carried through replacing `range` by
  // `inserted` units, joined with what that replacement inserted.
  static platform::Range combinedEditedRange(platform::Range earlier, platform::Range range, qsizetype inserted);
  // Whether a key of a batch can go without a parse of the text before it:
  // one character no typing rule reads, typed among the keys the parse lags
  // behind, with no rendered block next to them in the parse.
  bool keyNeedsNoParse(platform::Range range, const std::optional<QString>& replacement, qsizetype length) const;
  // Whether an edit can change the list-item prefix of its line.
  static bool listPrefixChanged(QStringView text, platform::Range range, const std::optional<QString>& replacement);
  void followBacktickCensus(QStringView text, bool batched, platform::Range range, qsizetype inserted);
  // Whether `range` touches a block extension's fence or the document-start block.
  bool editTouchesExtensionFence(QStringView text, platform::Range range) const;
  // Paragraphs of the inline math, block math and image embeds `range` overlaps.
  static QList<platform::Range> attachmentParagraphRanges(const ParsedDocument& parsed, platform::Range range,
                                                          QStringView text);
  // Writes the stored text to the host's binding on the next main turn; the
  // newest value when several are scheduled before it.
  void scheduleBindingWrite(const QString& value);
  // The stored form of the view's text: what the host is to save.
  QString storedFormOfView() const;
  // The event posted after a change while the application is inactive and
  // an undo group is open; answers whether the application is active.
  static int undoWakeEventType();
  std::function<bool()> isApplicationActive;

  // --- Typing rules and key commands (NativeTextViewCoordinatorTyping.cpp)
  // The typing rules for a change the edit hook let through (`parsed` is
  // the parse before it, none in raw source mode); false refuses the change.
  bool applyTypingRules(platform::TextView& view, const QString& text, platform::Range range,
                        const std::optional<QString>& replacement, const ParsedDocument* parsed);
  bool doCommand(platform::TextView* view, platform::Command command) override;
  // Tab after a completion trigger: replaces it as one undo step named by the label.
  bool expandCompletion(platform::TextView* view);
  // The offer while a trigger is typed (NativeTextViewCoordinatorCompletions.cpp).
  struct OfferedCompletions {
    platform::Range typed;
    QStringList triggers;
    qsizetype selection = 0;
    QRectF rect;
  };
  std::optional<OfferedCompletions> offeredCompletions_;
  // After a key typed: offers the completions of the trigger before the caret, or closes the offer.
  void updateCompletionOffer(platform::TextView& view, const ParsedDocument& parsed, bool typing);
  void closeCompletionOffer();
  void reportCompletionOffer();
  // Up, Down, Tab, Return and Escape while an offer shows.
  bool handleCompletionOfferCommand(platform::TextView* view, platform::Command command);
  // Replaces the typed trigger by the completion of `trigger`, as one undo step.
  bool insertOfferedCompletion(platform::TextView* view, const QString& trigger);
  // Shift-Tab outside tables: outdents the caret's list line.
  bool outdentListLine(platform::TextView* view);
  // Moves through a table drawn as a picture; false leaves the key to the view.
  bool moveCaretInTable(TableCaretCommand command, platform::TextView* view);
  // Deletes a "<br>" next to the caret in such a table as one unit.
  bool deleteLineBreakTag(platform::Command command, platform::TextView* view);

  // --- The table menu and the cell announcer (NativeTextViewCoordinatorTableMenu.cpp)
  // Speaks the table cell under the caret to screen reader users.
  std::unique_ptr<TableCellAnnouncer> tableAnnouncer;
  // The table commands and copy formats for `cell`, or for the table at the
  // selection without one; null in a read-only or raw source editor, away
  // from a table, or for a selection that leaves it. The caller owns it.
  QMenu* tableMenu(const std::optional<TableMenuCell>& cell);
  QMenu* tableMenuForSelection() override { return tableMenu(std::nullopt); }
  QMenu* tableMenuForCell(const TableMenuCell& cell) override { return tableMenu(cell); }
  QAction* copyCodeMenuItem(qsizetype index, QObject* parent) override;
  // The table whose token starts at the cell's origin, with the cell; none
  // when the cell lies outside it.
  std::optional<LocatedTable> tableSource(const TableMenuCell& cell, const QString& text);
  // Applies an item's action when the editor still shows what the menu was
  // built for (same document, parse and text); a composing, read-only or
  // raw source editor ignores it.
  void performTableMenuAction(const QAction& item);
  // An item without action holding a submenu of the same title with `items`.
  static QAction* tableSubmenuItem(const QString& title, const QList<QAction*>& items, QWidget* parent);

  // --- Table edits and copies (NativeTextViewCoordinatorTableEdits.cpp,
  // NativeTextViewCoordinatorTableCopy.cpp). applyTableCommand rewrites the
  // table at the selection; copyTableAtSelection copies it whole and answers
  // whether it did. Neither acts on a selection that runs past the table.
  // Replaces `range` with `replacement` as one undo step of its own through
  // the text view's change protocol and puts the caret at `caret`; false
  // when there is no view or it refuses the change.
  bool replaceText(platform::Range range, const QString& replacement, qsizetype caret);
  // Applies `command` to `located`, a table of `text`, and writes it back
  // with the caret in the cell the command answers; nothing when it cannot act.
  void applyTableCommand(const MarkdownTableCommand& command, const LocatedTable& located, const QString& text);
  // A click on cell (`row`, `column`) of the table whose first line starts at
  // `tableStart`: adds the cells its source row lacks up to that column and
  // answers the caret inside the clicked cell; none when the cell exists.
  std::optional<qsizetype> fillMissingTableCells(qsizetype row, qsizetype column, qsizetype tableStart);

  // --- Tables drawn as pictures, for the text view (NativeTextViewCoordinatorTableCaret.cpp)
  const QList<MarkdownToken>* currentTableTokens() const override;
  std::optional<qsizetype> fillCellsForClick(qsizetype row, qsizetype column, qsizetype tableStart) override;
  // Where the caret goes when it leaves `table` at its start or its end; none when it cannot.
  static std::optional<qsizetype> caretBeforeTable(const RenderedTable& table, const QString& text);
  static std::optional<qsizetype> caretAfterTable(const RenderedTable& table, const QString& text);
  // Adds a row of empty cells below `table` with the caret in its first cell; false when nothing was added.
  bool appendTableRow(const RenderedTable& table, platform::TextView& view);
  // Clears `pasteboard` and writes `table` in `format`; always true.
  bool writeTable(const MarkdownTableSource& table, MarkdownTableCopyFormat format, platform::Pasteboard& pasteboard);
  // Promises the rich text on `item` and adds the web archive, with the
  // table's images gathered by `images`. Main thread.
  void addRichTableFlavors(platform::PasteboardItem& item, CopiedImages& images, const MarkdownTableSource& table,
                           const std::vector<MarkdownExtensionRef>& extensions);

 private:
  std::optional<QString> documentId_;
  MarkdownEditorConfiguration configuration_ = MarkdownEditorConfiguration::defaults();
  QPointer<NativeTextView> textView_;
  QHash<QString, std::shared_ptr<platform::UndoManager>> ownedUndoManagers_;
  bool isRebuildingDocument_ = false;
  bool isWritingToolsActive_ = false;
  platform::NotificationCenter::Token appearanceObserver_ = 0;
  platform::NotificationCenter::Token highlightUpdateObserver_ = 0;
};

}  // namespace nv
