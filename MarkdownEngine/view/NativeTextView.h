// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's text view: a TextView with the state the styling and the
// drawing read — the configuration in force, the body font, the overscroll
// limits copied from the configuration, and the view's layout bridge.
#include <QFont>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/syntax/model/MarkdownToken.h"
#include "MarkdownEngine/tables/TableMenuAction.h"
#include "MarkdownEngine/view/HeadingFolds.h"
#include "MarkdownEngine/view/RenderedTable.h"
#include "MarkdownEngine/view/TableSelectionView.h"
#include "Platform/graphics/Color.h"
#include "Platform/layout/LayoutManagerDelegate.h"
#include "Platform/text/AttributedString.h"
#include "Platform/textview/TextView.h"

namespace nv {
namespace platform {
class LogicalView;
class Pasteboard;
}  // namespace platform

class EditorHeadingFoldButton;
class HighlightColorButton;
class LayoutBridge;
class PlaceholderLabelView;
class TableAnchorIndex;
class TableMenuButton;
class NativeTextViewContainer;
class ViewportLayout;
class WideTableImageView;
class WideTableOverlay;

// While folds exist the view is its layout manager's element filter: hidden paragraphs get no layout.
class NativeTextView : public platform::TextView, public platform::ElementFilter {
  Q_OBJECT

 public:
  explicit NativeTextView(QWidget* parent = nullptr);
  ~NativeTextView() override;

  const MarkdownEditorConfiguration& configuration() const { return configuration_; }
  // Stores the configuration and copies its overscroll limits.
  void setConfiguration(const MarkdownEditorConfiguration& configuration);

  QFont baseFont = defaultTextFont();
  double overscrollPercent = 0;
  double maxOverscrollPoints = 0;
  double minOverscrollPoints = 0;
  // Owned by the editor's coordinator; empty once it is gone.
  std::weak_ptr<LayoutBridge> layoutBridge;

  // Viewport-only layout (NativeTextViewViewport.cpp). The viewport layout,
  // made on first use, manages the frame's height from then on.
  ViewportLayout& viewportLayout();
  HeadingFolds headingFolds;
  // Counts heading-relevant text edits while fold controls are shown.
  int headingSourceRevision = 0;
  // Files dropped on the editor's document.
  std::function<void(const QList<QUrl>& files)> onOpenFiles;
  // The host stores a pasted image and answers the Markdown to insert.
  std::function<std::optional<QString>(platform::Pasteboard&)> onPasteImage;
  // Viewport maintenance, the fold-button update, and a release of far
  // layout 0.5 s after the last refresh.
  void refreshViewportLayout();
  // The fold buttons follow the laid-out headings: one update on a later turn.
  void scheduleHeadingFoldButtonsUpdate();
  // Before a change, gives back far layout when much of it is cached.
  using platform::TextView::shouldChangeText;
  bool shouldChangeText(platform::Range range, const std::optional<QString>& replacement) override;

  // Frame, content height, overscroll and reading column (NativeTextViewFrame.cpp).
  // The height is the estimated content height (baseContentHeight, with the
  // insets) plus a bottom overscroll, changed only by more than half a point.
  qreal baseContentHeight = 0;
  qreal activeBottomOverscroll = 0;
  bool isApplyingManagedFrameSize = false;
  bool pendingWideTableOverlayUpdate = false;
  // A table re-render for a new width is owed.
  bool pendingTableWidthChangeUpdate = false;
  // The available width last given to the reading column.
  std::optional<qreal> readingClipWidth;
  // The text container width the tables were last re-rendered at.
  std::optional<qreal> tableRestyleWrapWidth;
  // Composition (NativeTextViewComposition.cpp). While an input method
  // composes, work that would restyle, relayout or reveal waits.
  // True only while the base view processes a marked-text update.
  bool isUpdatingComposition = false;
  // How the current composition is drawn; none without marked text.
  std::optional<platform::AttributedString> markedTextDrawing;
  // A reveal asked during a marked-text update, run once it has finished.
  std::optional<platform::Range> deferredCompositionReveal;
  // Left pending by the owner; run once on the turn after no composition,
  // rebuild or writing tools run holds it back.
  std::function<void()> pendingTypographyRefresh;
  // The next unforced reveal is skipped, and the flag cleared.
  bool suppressAutoRevealOnce = false;
  // For the current click: a link click reached the coordinator, and it
  // took the click (or left a plain link to the view on purpose).
  bool linkClickDidFire = false;
  bool linkClickDidNavigate = false;
  // Host predicates on window points: where the view must not react to the
  // pointer, and which points belong to an overlay.
  std::function<bool(QPointF)> isCursorExcluded;
  std::function<bool(QPointF)> isCursorOwnedByOverlay;
  // Restyles the marked paragraph through the coordinator after the base update.
  void setMarkedText(const platform::AttributedString& text, platform::Range selected,
                     platform::Range replacement) override;
  using platform::TextView::insertText;
  void insertText(const platform::AttributedString& text,
                  platform::Range replacement = platform::Range::notFound()) override;
  // The composition drawing: the input method's string with only its colours and underlines.
  platform::AttributedString makeMarkedTextDrawing(const platform::AttributedString& text) const;
  // Tables drawn as pictures (NativeTextViewTables.cpp). Offsets inside a
  // table's map count from its source start; rectangles are in view
  // coordinates unless told otherwise.
  // The table token of the current parse holding `location` (its end
  // included); none while the parse is behind the text.
  std::optional<MarkdownToken> cachedTableToken(qsizetype location) const;
  // None while the table's first line carries no picture.
  std::optional<RenderedTable> renderedTable(const MarkdownToken& token) const;
  // The rendered table holding `location` (cachedTableToken, then renderedTable).
  std::optional<RenderedTable> renderedTableAt(qsizetype location) const;
  // The table picture under `point`, within 8 pt of it; a viewport-only
  // lookup searches the laid-out viewport and wants a direct hit.
  std::optional<TablePointHit> renderedTableAtPoint(QPointF point, bool viewportOnly) const;
  // The picture of `size` at `index`, in text container coordinates.
  std::optional<QRectF> characterRect(qsizetype index, QSizeF size) const;
  // The picture's size as styled at `index`; `fallback` supplies what is not styled.
  QSizeF attachmentSize(qsizetype index, QSizeF fallback) const;
  // What a click of `granularity` at `index` selects inside a table cell:
  // the word clipped to the cell, or the cell's text.
  platform::Range tableCellRange(qsizetype index, platform::SelectionGranularity granularity) const;
  // The tables meeting `range` inside the laid-out run.
  QList<RenderedTable> renderedTables(platform::Range range) const;
  // The caret rectangle (width 1) of source offset `source`.
  std::optional<QRectF> tableSpotRect(const RenderedTable& table, qsizetype source) const;
  struct TableCaretRect {
    std::optional<QRectF> rect;  // none for a wide table
    bool isWide = false;
  };
  // None outside rendered tables.
  std::optional<TableCaretRect> tableCaretRect(qsizetype index) const;
  // Where a click at `point` puts the caret; a caret-placing click on a
  // cell the source row lacks adds the missing cells first.
  std::optional<qsizetype> tableCaretIndex(QPointF point, bool placesCaret);
  // The input method's rectangle (screen coordinates) for a range starting in a table, cut at its end.
  std::optional<QRectF> tableFirstRect(platform::Range range, platform::Range* actual) const;
  QRectF firstRectForCharacterRange(platform::Range range, platform::Range* actual = nullptr) override;
  // Clicks, key equivalents and copy (NativeTextViewClicks.cpp). Points on
  // a table picture map to the nearest caret spot of the table's source.
  qsizetype characterIndexForInsertionAtPoint(QPointF point) override;
  // In order: a task box toggles; a click in the spacing below a paragraph
  // goes to the nearer line; a press without Control on a table picture is
  // tracked by trackTableSelection (Shift adds no missing cells); else the
  // platform's selection, with the drag autoscroll running until release.
  void mouseDown(const platform::MouseEventInfo& event) override;
  // A plain single click that stayed on a link and left a caret follows it
  // when the platform's link handling did not reach the coordinator.
  void mouseDownFinished(const platform::MouseEventInfo& event) override;
  // The platform's link click, unless the press moved 2 pt or more.
  void clickedOnLink(const platform::AttrValue& link, qsizetype index) override;
  bool handleParagraphGapClick(const platform::MouseEventInfo& event);
  bool isLinkUnderPointer(const platform::MouseEventInfo& event);
  // One tick of the drag autoscroll: near the window's top or bottom edge
  // the document scrolls by the policy's step once the pointer has moved.
  void autoscrollDragSelection();
  // Ctrl+Return confirms and opens a shown completion; Ctrl+Shift+Return
  // adds a table row below the caret's row.
  bool performKeyEquivalent(QKeyEvent* event) override;
  // The selected Markdown in every flavour the pasteboard writer makes.
  void copy() override;
  // Where the press began (screen coordinates) while a plain press is tracked.
  std::optional<QPointF> dragStartMouseScreenLoc;
  // The pointer (NativeTextViewPointer.cpp), on moving and entering: left to
  // an overlay or the table options button, the arrow over task boxes and
  // overlay scrollers, the hand over links of read-only text, and an I-beam
  // in the ink and background of a span not in the body colour.
  void updatePointer(const platform::MouseEventInfo& event) override;
  bool isPointerOverTaskCheckbox(QPointF point);
  bool isPointerOverOverlayScroller(QPointF point);
  void updateReadOnlyCursor(QPointF point);
  bool hasLink(QPointF point);
  // The attributes of the character under `point` (view coordinates).
  std::optional<platform::AttributeDict> textAttributes(QPointF point);
  std::optional<std::pair<QColor, QColor>> spanInkColors(QPointF point);
  // Task checkboxes (NativeTextViewTaskCheckbox.cpp).
  struct TaskCheckboxHit {
    platform::Range range;  // the marker's "TaskCheckbox" run
    bool checked = false;
    friend bool operator==(const TaskCheckboxHit&, const TaskCheckboxHit&) = default;
  };
  // The box holding `point` (text container coordinates) among the markers
  // in `range` (the whole text without one); markers not laid out have none.
  std::optional<TaskCheckboxHit> taskCheckbox(QPointF point, std::optional<platform::Range> range = std::nullopt) const;
  // A press on a box writes the other marker; true when the press is taken.
  bool toggleTaskCheckbox(const platform::MouseEventInfo& event);

  // Selection inside table pictures (NativeTextViewTableSelection.cpp).
  // Selects from the press at source `offset` by character, word or cell
  // (one, two, three or more clicks) and follows the press's drags until its
  // release; Shift extends the selection to `offset` with no tracking.
  void trackTableSelection(const platform::MouseEventInfo& event, qsizetype offset);
  // The tint of table selections: the view's selection colour while it has
  // the focus in the active window, else the inactive selection colour.
  platform::Color tableSelectionColor() const;
  // Tints the selected parts of every table picture the view draws (wide
  // tables draw their own, redrawn while a selection exists and once after).
  void updateTableSelectionViews();
  // Reused by position; views past the current tints stay hidden.
  std::vector<TableSelectionView> tableSelectionViews;
  platform::Range lastTableSelection = platform::Range(0, 0);

  // The table options button (NativeTextViewTableMenuButton.cpp), made on
  // first need and placed on the right border of the cell under the pointer.
  QPointer<TableMenuButton> tableMenuButton;
  // Where the button goes: its cell, the view hosting it and its frame there.
  struct TableMenuButtonPlacement {
    TableMenuCell cell;
    platform::LogicalView* host = nullptr;
    QRectF frame;
  };
  // Shows the button for the pointer at `windowPoint` (none hides it); a
  // button already shown is redrawn only when `forcesRedraw`.
  void updateTableMenuButton(std::optional<QPointF> windowPoint, bool forcesRedraw = false);
  // Hides the button, dropping its hovered look at once.
  void hideTableMenuButton();
  // The button's place for a window point: where it stands while the pointer
  // is on it, else on the cell under the point (wide-table overlays first).
  std::optional<TableMenuButtonPlacement> tableMenuButtonPlacement(QPointF windowPoint) const;
  // The button's frame for a cell's `band` (picture coordinates) of `table`:
  // on the band's right border, at most 22 pt high; in a wide table kept
  // inside the overlay's visible part (none when it does not fit there).
  std::optional<std::pair<platform::LogicalView*, QRectF>> tableMenuButtonFrame(const QRectF& band,
                                                                                const RenderedTable& table) const;
  // The in-text buttons the view shows itself, after the platform's children.
  QList<QObject*> accessibilityChildren() const override;
  // Taking the focus refreshes the in-text controls on the next turn; losing
  // it hides the table options button and the highlight pen at once.
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // Set while the focus leaves for a popup (a menu): the controls stay.
  bool isLosingFocusToPopup = false;

  // The context menu (NativeTextViewContextMenu.cpp): the platform's menu,
  // headed by the table's commands after a click on a table picture (the
  // caret moved into the clicked cell unless it lies in a selection of
  // table cells), or by "Copy Code" inside a code block.
  QMenu* menuForEvent(const platform::MouseEventInfo& event) override;
  // The table source location the event's point means: through a wide-table
  // overlay, else the nearest caret spot of the table picture under it.
  std::optional<qsizetype> tableSourceLocation(const platform::MouseEventInfo& event) const;
  // The wide-table overlay picture under the event's point (view coordinates).
  WideTableImageView* wideTableOverlay(const platform::MouseEventInfo& event) const;

  // Reveal policy (NativeTextViewReveal.cpp). Swallows one unforced reveal
  // after suppressAutoRevealOnce; a table caret is revealed by the table's
  // geometry; other ranges keep a 24 pt margin, or are centred. The bottom
  // edge is the scroll view's covered bottom, above the host's floating bars.
  static constexpr qreal revealMargin = 24;
  void revealRange(platform::Range range, bool centred);
  bool revealTableCaret(platform::Range range);
  void revealInOuterScrollView(qsizetype location);
  // `rect` in the scroll view's document coordinates.
  void scrollToRect(platform::ScrollView& scrollView, const QRectF& rect, bool centred);
  void scrollOuterScrollView(const QRectF& rect);
  void centerSelectionInVisibleArea() override;
  // Posts the highlighter's appearance notification with this view as object.
  void viewDidChangeEffectiveAppearance() override;

  // Caret alignment (NativeTextViewCaret.cpp): the platform places the caret
  // from the line box; the view centres it on the glyphs of the line.
  // True while the view moves a caret indicator itself.
  bool isApplyingCaretShift = false;
  void updateInsertionPointState() override;
  void alignCaretIndicators(const std::vector<platform::CaretIndicator*>& indicators);
  // `proposed` (text container coordinates) moved vertically so that its
  // middle sits on the middle of the glyphs of the line holding `location`.
  QRectF centeredCaretRect(qsizetype location, bool upstream, const QRectF& proposed);
  // Runs after every caret update: the table caret, hidden with a selection
  // or beside a block picture, centred on the glyphs, shortened on a blank
  // line, and placed on the empty last line after a final line feed.
  void refreshCaretIndicators();
  void applyBlankLineCaretHeight(const std::vector<platform::CaretIndicator*>& indicators);
  // The caret height styled on the blank line at `location`; none elsewhere.
  std::optional<qreal> blankLineCaretHeight(qsizetype location) const;
  // The top (view coordinates) of the caret after a final line feed: below
  // the last line and its paragraph spacing; none for other carets.
  std::optional<qreal> trailingLineFeedCaretTop();
  void didChangeText() override;

  // The base font's ascent + descent + leading.
  qreal lineHeight() const;
  qreal measureContentHeight(qreal lineHeight);
  // At least the scroll view's covered bottom and the reveal margin once the
  // text reaches under that band, so its end can scroll above the bars.
  qreal bottomOverscroll(qreal contentHeight, qreal clipHeight, qreal lineHeight) const;
  // Recomputes the content height and the overscroll; re-applies the frame
  // (at `width`, else the current one) when either moved.
  void applyOverscroll(platform::ScrollView* scrollView, std::optional<qreal> width = std::nullopt);
  void updateBottomOverscroll(platform::ScrollView* scrollView);
  // Sizes the frame to the managed height less the viewport layout's slide (at least 1).
  void applyManagedFrameSize(qreal width);
  // Inside a scroll view a proposed height is replaced by the managed one.
  void setFrameSize(const QSizeF& size) override;
  qreal readingColumnWidth() const;
  // With a reading width: sizes the container, the column and the text container, and centres the column.
  void resizeContainer(qreal availableWidth);
  void applyReadingWidth(qreal availableWidth);
  void handleTableWidthChange();
  void scheduleTableWidthChangeUpdate();
  void flushPendingTableWidthChange();
  void applyTableWidthChange();
  void unmarkText() override;
  // Runs the pending typography refresh on a later turn, once nothing holds it back.
  void schedulePendingTypographyRefresh();
  // One screen below the visible bottom, in text container coordinates.
  qreal releaseY() const;

  // The fold whose hidden body holds `offset` (the end of a text ending inside one counts).
  std::optional<HeadingFold> hiddenFold(qsizetype offset) const;
  // revealRange, not centred.
  void scrollRangeToVisible(platform::Range range) override;

  // Heading folds (NativeTextViewFolds.cpp).
  // Installs a whole new fold list (ordered by heading), keeping the
  // paragraph at the top of the visible area in place.
  void applyHeadingFolds(const HeadingFoldList& folds);
  // Carets inside hidden text move out of it: back to the heading line's end
  // when coming from after it (or when the text ends hidden), else past it.
  QList<platform::Range> adjustSelectionForFolds(const QList<platform::Range>& ranges) const;
  // Opens the fold a delete key would reach into; true when it did (the key then deletes nothing).
  bool unfoldForDeletion(bool backward);
  bool shouldEnumerate(const platform::TextElement& element) override;
  void deleteBackward() override;
  void deleteWordBackward() override;
  void deleteForward() override;
  void deleteWordForward() override;
  // Brings the wide-table overlays in step with the layout.
  virtual void synchronizeWideTableOverlays() { refreshWideTableOverlays(); }
  // The ranges of the tables too wide for the text, made for the view's
  // storage on first use (NativeTextViewWideTables.cpp).
  TableAnchorIndex& tableAnchors();
  // Wide-table overlays (WideTableOverlay.cpp, NativeTextViewWideTables.cpp),
  // keyed by source ID; offsets outlive the overlays.
  std::map<qint64, QPointer<WideTableOverlay>> wideTableOverlays;
  std::map<qint64, qreal> tableHorizontalScrollOffsets;
  platform::Range wideTableOverlayCoverage = platform::Range(0, 0);
  // The overlay update: at once without overlays, else once on a later turn.
  void refreshWideTableOverlays();
  // Rebuilds the overlays when the laid-out run changed in a way that matters.
  void refreshWideTableOverlayCoverage();
  // A new overlay takes the offset of the overlay at its anchor whose ID left the text.
  void carryOverTableScrollOffset(qsizetype anchor, qint64 sourceID, const QList<platform::Range>& anchors);
  // Following the text view in the container (with a reading width only).
  void shiftWideTableOverlays(qreal dy);
  void wideTableHostWidthChanged(qreal dx);
  // The overlay pictures draw the selection and the caret: redrawn when they move.
  void redisplayWideTableOverlays();
  // Redraws the overlays whose table held the caret before the selection
  // changed from `before`, or holds it now.
  void redisplayWideTableCarets(platform::Range before);
  // The caret on a table picture: placed on the cell's spot, or hidden while
  // a wide table's overlay draws it; false when the caret is in no table.
  bool updateTableCaret();

  // The highlight colour button (NativeTextViewHighlightButton.cpp): made on
  // first need, then moved, shown and hidden.
  QPointer<HighlightColorButton> highlightColorButton;
  // Shows the button at the end of the closing marker of the highlight
  // holding the selection, or hides it.
  void updateHighlightColorButton();

  // Around the text (NativeTextViewPlaceholder.cpp, NativeTextViewSelection.cpp,
  // NativeTextViewSpelling.cpp): the placeholder of an empty editor, the
  // selection drawn centred on the glyphs, and spelling marks kept out of
  // code, math, links and tables.
  QPointer<PlaceholderLabelView> placeholderView;
  // Creates, updates or (without a text) removes the placeholder.
  void updatePlaceholder(const std::optional<platform::AttributedString>& text);
  // The placeholder is hidden exactly while there is text.
  void updatePlaceholderVisibility();
  QRectF placeholderFrame() const;
  // No selection end stays between a CR and its LF: it moves on in the
  // direction it came from, judged from the current selection.
  QList<platform::Range> adjustRangesForLineBreaks(const QList<platform::Range>& ranges) const;
  bool drawsCenteredSelection = false;
  platform::Color selectionBackgroundColor =
      platform::Color::system(platform::SystemColor::selectedTextBackgroundColor);
  // Made on first use; painted after the fragments.
  std::unique_ptr<TableSelectionView> selectionHighlightView;
  // From now on the overlay draws the selection; the base draws none.
  void enableCenteredSelection();
  void updateSelectionHighlightView();
  // The selection's segments inside the viewport range, centred on their
  // glyphs, in view coordinates; none over tables drawn as pictures.
  QList<QRectF> centeredSelectionRects();
  void refreshInTextControls();
  // No mark over code, math, links, wiki links, image embeds or tables.
  void setSpellingState(int state, platform::Range range) override;
  // Each toggle is reported to the coordinator as the user's preferences.
  void toggleContinuousSpellChecking() override;
  void toggleAutomaticSpellingCorrection() override;
  void toggleAutomaticQuoteSubstitution() override;
  void setSelectedRanges(const QList<platform::Range>& ranges, platform::Affinity affinity,
                         bool stillSelecting) override;
  void drawText(QPainter& painter, const QRectF& dirty) override;

  // Heading fold buttons (NativeTextViewFoldButtons.cpp), reused in order.
  std::vector<QPointer<EditorHeadingFoldButton>> headingFoldButtons;
  bool isHeadingFoldUpdateScheduled = false;
  void updateHeadingFoldButtons();
  void hideUnusedHeadingFoldButtons(size_t used, NativeTextViewContainer* container);

  // Paste (NativeTextViewPaste.cpp). The clipboard's richest form becomes
  // Markdown: the host's image, the editor's own Markdown, HTML with
  // structure (converted), plain text, then a copied Markdown or text file;
  // text is normalised and inserted as one undo step "Paste".
  void paste() override;
  // The paste road over `pasteboard`; a read-only view leaves it to the platform.
  void pasteMarkdown(platform::Pasteboard& pasteboard);
  // Markdown converted from copied HTML: CR LF becomes LF, bullet characters
  // at line starts "- ", runs of three or more line feeds two, and white
  // space is trimmed from both ends.
  static QString normalizePastedMarkdown(const QString& text);
  // Text copied as it is (plain text, the editor's own Markdown, a text
  // file): only CR LF becomes LF, the note's line break; every other
  // character, leading and trailing white space included, stays.
  static QString normalizePastedText(const QString& text);
  // At the selection: a quote line quotes the pasted lines after the first,
  // a pasted table row ends with a line feed, and one line pasted into a
  // table row loses its outer white space and line breaks, which would
  // break the row.
  void insertPastedMarkdown(const QString& text);
  // At the selection, on a line of its own; inside a table's source, into
  // the cell holding the selection or after the table.
  void insertPastedImageMarkdown(const QString& markdown);
  // The base view's typed insertion of `text` for `range`, its own undo step "Paste".
  void replaceSelectionAsPaste(const QString& text, platform::Range range);
  // Copied HTML at least this long is converted off the main thread, and the
  // paste lands when the conversion is done.
  static constexpr qsizetype backgroundPasteSize = 32 * 1024;
  // Converts `html` on a pool thread and inserts the Markdown, or else
  // `fallbackText`, at the selection of now as one undo step "Paste" when it
  // is done. Keys typed meanwhile are held and replayed after it, in order;
  // should the text change some other way meanwhile, the paste goes to the
  // selection of then.
  void pasteConvertedInBackground(const QString& html, const QString& fallbackText);
  // While a paste converts: keeps a copy of `event` (a key or input method
  // event) to replay once it has landed and answers true; otherwise false.
  bool holdInputWhilePasting(QEvent* event);
  // Replays the held input in order, until one of it starts another paste.
  void replayHeldInput();
  // The contents of the first copied Markdown or text file that is a
  // regular file of at most maxPastedTextFileSize bytes and can be read.
  static std::optional<QString> pastedTextFile(const QMimeData* data);
  // Whether `data` names such a file, told from the file's status alone.
  static bool hasPastedTextFile(const QMimeData* data);
  static constexpr qint64 maxPastedTextFileSize = 32 * 1024 * 1024;
  // A tag of structure, or two paragraphs with an inline tag.
  static bool isStructuredHTML(QStringView html);
  // The opening tags `<tag` (any letter case) followed by a delimiter, counted up to `limit`.
  static int countHTMLTags(QStringView html, QStringView tag, int limit);
  // The last line, without a final line feed, starts and ends with "|".
  static bool endsWithTableRow(QStringView text);
  // Paste is also offered for an image or a copied text file.
  bool validateAction(platform::StandardAction action) override;

  // Drops (NativeTextViewDrops.cpp). An image dropped on an editable view
  // goes through onPasteImage to the drop point, on a line of its own;
  // documents go to onOpenFiles; everything else to the platform.
  platform::DragOperation draggingEntered(const platform::DragInfo& drag) override;
  platform::DragOperation draggingUpdated(const platform::DragInfo& drag) override;
  bool prepareForDragOperation(const platform::DragInfo& drag) override;
  bool performDragOperation(const platform::DragInfo& drag) override;
  platform::DragOperation dragOperation(const platform::DragInfo& drag);
  // The caret at the drag's insertion point, when that is inside the text.
  void moveInsertionPoint(const platform::DragInfo& drag);
  // True when the host gave Markdown for the dropped image and it was inserted.
  bool insertDroppedImage(const platform::DragInfo& drag);

  // The action "applyMarkdownFormat", taken whenever the view has the focus;
  // an editable view hands it to its coordinator (NativeTextViewFormatAction.cpp).
  bool respondsToAction(const QString& action) const override;
  void performAction(const QString& action, QObject* sender) override;
  bool validateAction(const QString& action) const override;
  using platform::TextView::validateAction;

 protected:
  // Focus and window activation show and hide the in-text controls.
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // A cleared preedit cancels through setMarkedText, so the cancel is handled like every update.
  void inputMethodEvent(QInputMethodEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Qt follows the second press of a double click with a double-click event
  // for the same press: one the view took whole (a task box, the spacing
  // below a paragraph) is not handled twice.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  MarkdownEditorConfiguration configuration_ = MarkdownEditorConfiguration::defaults();
  // Window resizing holds back table re-renders (unless configured to render them).
  bool isLiveResizeDeferring() const;
  qreal headerHeight() const;
  qreal clipHeight() const;
  // The platform's reveal, after laying out the range's paragraph through the viewport layout.
  void platformScrollRangeToVisible(platform::Range range);
  // The first layout fragment's frame at `location`, laid out.
  std::optional<QRectF> fragmentFrameAt(qsizetype location);

  std::unique_ptr<ViewportLayout> viewportLayout_;
  // The current plain press: its drag autoscroll, and what mouseDownFinished needs.
  struct PlainPress {
    bool linkUnderPointer = false;
    platform::Range selection;
    QPointF windowLocation;
    int clickCount = 1;
    Qt::KeyboardModifiers modifiers;
  };
  std::optional<PlainPress> plainPress_;
  QTimer* dragAutoscrollTimer_ = nullptr;
  std::optional<quint64> takenPressTimestamp_;
  void followLinkAfterClick();
  // How far `windowLocation` is from where the plain press began.
  qreal pressMovement(QPointF windowLocation) const;
  QPointer<TableAnchorIndex> tableAnchors_;  // a child of the view
  // Whether the clipboard holds an image or a text file to paste, as of its
  // change count: the paste item is validated after every key.
  quint64 pasteFilesChangeCount_ = 0;
  std::optional<bool> pasteFiles_;
  // The paste converting in the background, if any, and the input typed
  // since it began.
  bool pasteConverting_ = false;
  std::deque<std::function<void()>> heldInput_;
};

}  // namespace nv
