// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editable text widget: storage, layout and container, the change
// protocol with its undo records, the selection, carets, keys and commands,
// the input method, the mouse session, the clipboard, text drags, spelling
// marks, automatic reveal and the accessibility text interface.
//
// Coordinates: "view coordinates" have the text view's frame origin at
// (0, 0); text container coordinates are view coordinates less
// textContainerOrigin(). Inside a ScrollView the widget is the scroll view's
// viewport and focus proxy, and the text view's frame is the logical view
// frameView() in the document; on its own the widget's rectangle is the frame.
//
// Change protocol: shouldChangeText (delegate, undo registration) → storage
// edit → didChangeText (delegate's textDidChange). Typed changes coalesce
// into one "Typing" undo step until breakUndoCoalescing, a selection change
// not made by typing, or another change. Every selection change goes
// through setSelectedRanges. Storage edits under the selection map it and
// apply the result through setSelectedRanges after processing. The reveal
// requested by an edit, a key move or a drag runs once, after the event, as
// scrollRangeToVisible(selectedRange()). A key typed while more input is
// queued leaves its didChangeText to the next turn, where one call covers
// every key applied meanwhile; each key still goes through shouldChangeText,
// the storage and the undo records on its own, and any change not typed
// (or setString) first delivers the one left waiting. Page Up and Down move the caret to
// the line nearest a page away (the visible height less one line) and scroll
// as far, so that it keeps its place on screen; they and the moves to the
// start and end of the text reveal the moved end at once.
//
// Main thread only.
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/graphics/DynamicColor.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/ActionTarget.h"
#include "Platform/text/TextStorage.h"
#include "Platform/textview/CaretIndicator.h"
#include "Platform/textview/TextViewDelegate.h"
#include "Platform/textview/TextViewTypes.h"

class QMenu;
class QMouseEvent;
class QUrl;
class QMimeData;

namespace nv::platform {

class ContinuousSpelling;
class DocumentView;
class LogicalView;
class SpellChecker;
class ScrollView;
class TextViewFrame;
class UndoManager;

// Takes over the drags and the release of one press from the view's own
// selection session (a subclass starts it from its mouseDown).
class MouseTracker {
 public:
  virtual ~MouseTracker() = default;
  virtual void mouseDragged(TextView& /*view*/, const MouseEventInfo& /*event*/) {}
  virtual void mouseUp(TextView& /*view*/, const MouseEventInfo& /*event*/) {}
};

class TextView : public QWidget, public StorageClient, public ActionTarget {
  Q_OBJECT

 public:
  static constexpr qreal caretWidth = 1;
  static constexpr QStringView typingActionName = u"Typing";

  explicit TextView(QWidget* parent = nullptr);
  ~TextView() override;

  // --- Text system
  TextStorage& textStorage() { return *storage_; }
  const TextStorage& textStorage() const { return *storage_; }
  LayoutManager& layoutManager() { return *layout_; }
  TextContainer& textContainer() { return layout_->textContainer(); }
  // The logical view standing for this view's frame in a scroll view's document.
  TextViewFrame* frameView() const;

  QString string() const { return storage_->string(); }
  // After an edit of a long text, or once it is installed: its copy for the
  // next edit, made in the background.
  void prepareTextCopySoon();
  // Replaces the whole text without undo, with the typing attributes.
  void setString(const QString& text);

  // --- State
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable);
  bool isRichText() const { return true; }
  bool allowsUndo() const { return allowsUndo_; }
  void setAllowsUndo(bool allows) { allowsUndo_ = allows; }
  QFont textFont() const;
  // Sets the font over the whole text (no undo) and in the typing attributes.
  // The owner gives the view its font (the editor's from its theme); until
  // then the view types in defaultTextFont().
  void setTextFont(const QFont& font);
  // The system's general font.
  static QFont defaultTextFont();
  const AttributeDict& typingAttributes() const { return typingAttributes_; }
  void setTypingAttributes(const AttributeDict& attributes) { typingAttributes_ = attributes; }
  // Only the background colour is used.
  const AttributeDict& selectedTextAttributes() const { return selectedTextAttributes_; }
  void setSelectedTextAttributes(const AttributeDict& attributes);
  // Drawn over the marked range as rendering attributes.
  const AttributeDict& markedTextAttributes() const { return markedTextAttributes_; }
  void setMarkedTextAttributes(const AttributeDict& attributes) { markedTextAttributes_ = attributes; }
  // Drawn over link runs as rendering attributes; its Cursor entry is the pointer over links.
  const AttributeDict& linkTextAttributes() const { return linkTextAttributes_; }
  void setLinkTextAttributes(const AttributeDict& attributes);
  DynamicColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const DynamicColor& color);
  DynamicColor insertionPointColor() const { return insertionPointColor_; }
  void setInsertionPointColor(const DynamicColor& color);
  QSizeF textContainerInset() const { return inset_; }
  void setTextContainerInset(QSizeF inset);
  virtual QPointF textContainerOrigin() const { return QPointF(inset_.width(), inset_.height()); }

  TextViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TextViewDelegate* delegate) { delegate_ = delegate; }
  // The delegate's, else the view's own.
  UndoManager* undoManager();

  // --- Geometry
  // The frame in the document (the widget's rectangle when not in a scroll view).
  QRectF frame() const;
  QRectF bounds() const { return QRectF(QPointF(), frame().size()); }
  // The visible part of the bounds.
  QRectF visibleRect() const;
  ScrollView* enclosingScrollView() const;
  // Every size given to frameView() passes here; the base applies it.
  virtual void setFrameSize(const QSizeF& size);
  QPointF viewFromWidget(QPointF point) const;
  QPointF widgetFromView(QPointF point) const;
  QRectF widgetFromView(const QRectF& rect) const;
  // Repaints `rect` (view coordinates); the visible rectangle without one.
  void setNeedsDisplay(const QRectF& rect);
  void setNeedsDisplay();

  // --- Change protocol
  virtual bool shouldChangeText(Range range, const std::optional<QString>& replacement);
  // Several changes as one; ranges in the text as it is, ascending, not overlapping.
  bool shouldChangeText(const QList<Range>& ranges, const QStringList& replacements);
  virtual void didChangeText();
  // Whether typed changes wait for the didChangeText of the next turn.
  bool hasDeferredTextChange() const { return deferredTextChange_; }
  // Delivers the waiting didChangeText now, if there is one.
  void flushDeferredTextChange();
  void breakUndoCoalescing();
  // Typed text: replaces `replacement` (the marked text, else the selection,
  // when not found), takes the typing attributes and coalesces with typing.
  // Committing marked text goes through here.
  virtual void insertText(const AttributedString& text, Range replacement = Range::notFound());
  void insertText(const QString& text, Range replacement = Range::notFound());
  // A plain change through the protocol (not typing); false when refused.
  bool replaceCharacters(Range range, const QString& text);
  bool replaceCharacters(Range range, const AttributedString& text);

  // --- Selection
  Range selectedRange() const { return selection_.front(); }
  const QList<Range>& selectedRanges() const { return selection_; }
  Affinity selectionAffinity() const { return affinity_; }
  bool isStillSelecting() const { return stillSelecting_; }
  // The one path of every selection change. Ranges are clamped to the text,
  // sorted and merged; the delegate hears every change.
  virtual void setSelectedRanges(const QList<Range>& ranges, Affinity affinity, bool stillSelecting);
  void setSelectedRange(Range range);

  // --- Carets
  const std::vector<CaretIndicator*>& insertionIndicators() const { return indicators_; }
  // Places the indicators for the selection (after every caret update).
  virtual void updateInsertionPointState();
  // The default caret frame (view coordinates) at `location`.
  QRectF caretRectForLocation(qsizetype location, Affinity affinity);

  // --- Marked text
  bool hasMarkedText() const { return !marked_.isNotFound(); }
  Range markedRange() const { return marked_; }
  // `selected` is relative to the marked text; `replacement` (not found: the
  // selection) is replaced when no text is marked yet.
  virtual void setMarkedText(const AttributedString& text, Range selected, Range replacement);
  // Keeps the marked characters as typed text (one typing undo step).
  virtual void unmarkText();
  // Answers the input method from the selection, the marked text and firstRectForCharacterRange.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  // In screen coordinates; `actual` receives the range covered.
  virtual QRectF firstRectForCharacterRange(Range range, Range* actual = nullptr);

  // --- Commands
  // Asks the delegate first, then performs.
  virtual void doCommand(Command command);
  // Performs without asking the delegate.
  void performCommand(Command command);
  virtual void insertNewline();
  virtual void insertLineBreak();
  virtual void insertTab();
  virtual void insertBacktab();
  virtual void cancelOperation();
  virtual void deleteBackward();
  virtual void deleteBackwardByDecomposingPreviousCharacter();
  virtual void deleteForward();
  virtual void deleteWordBackward();
  virtual void deleteWordForward();
  // Control-modified keys before the view handles them as text; true: taken.
  virtual bool performKeyEquivalent(QKeyEvent* event);
  // What the view is handling right now.
  const EventInfo& currentEvent() const { return currentEvent_; }

  // --- Mouse
  virtual qsizetype characterIndexForInsertionAtPoint(QPointF point);
  // The character under `point` (view coordinates), or NotFound.
  qsizetype characterIndexAtPoint(QPointF point);
  // Starts the selection session.
  virtual void mouseDown(const MouseEventInfo& event);
  // The session's later steps. Qt's events drive them; a test or another
  // source of events may call them directly.
  void mouseDragged(const MouseEventInfo& event);
  void mouseUp(const MouseEventInfo& event);
  // Counts `press` into the click history shared by every view (Qt reports
  // double clicks only) and answers its click count.
  static int countClick(const QMouseEvent& press);
  // The click count of the latest press.
  static int currentClickCount();
  // Hands the rest of the current press to `tracker` instead of the selection session.
  void beginMouseTracking(std::unique_ptr<MouseTracker> tracker);
  bool isTrackingMouse() const { return mouse_ || tracker_; }
  // At release, after the session ended.
  virtual void mouseDownFinished(const MouseEventInfo& event);
  virtual void updatePointer(const MouseEventInfo& event);
  // Scrolls towards `point` (view coordinates) when it is outside the visible rectangle.
  bool autoscroll(QPointF point);
  // Opens the link when the delegate does not take it.
  virtual void clickedOnLink(const AttrValue& link, qsizetype index);
  // Opens a URL with a scheme through the desktop's handler: http, https and
  // mailto at once, any other (a file, a phone number, an application's own
  // scheme) after an alert on `window` that names the target is confirmed,
  // since link targets come from documents. False for a URL without a
  // scheme, which is ignored.
  static bool openLinkURL(const QUrl& url, QWidget* window = nullptr);

  // --- Menus and clipboard
  virtual QMenu* menuForEvent(const MouseEventInfo& event);
  virtual void copy();
  virtual void cut();
  virtual void paste();
  virtual void pasteAsPlainText();
  virtual void selectAll();
  virtual bool validateAction(StandardAction action);
  // The data a copy or a drag writes for `ranges`.
  virtual QMimeData* mimeDataForRanges(const QList<Range>& ranges) const;
  // Reads text from `data` into the selection; false when nothing fits.
  virtual bool readFromMimeData(const QMimeData* data, bool plainOnly);
  // Undo and redo of the undo manager, as menu actions.
  void undo();
  void redo();

  // --- Drag and drop
  void registerForDraggedTypes(const QStringList& types);
  const QStringList& registeredDraggedTypes() const { return draggedTypes_; }
  virtual DragOperation draggingEntered(const DragInfo& drag);
  virtual DragOperation draggingUpdated(const DragInfo& drag);
  virtual void draggingExited();
  virtual bool prepareForDragOperation(const DragInfo& drag);
  virtual bool performDragOperation(const DragInfo& drag);
  // Where a drop would insert, or NotFound while nothing is dragged over the view.
  qsizetype dropInsertionLocation() const { return dropLocation_; }

  // --- Spelling and substitutions
  // While continuous spelling is on, the view checks what is edited and
  // shown with its spell checker (the shared one unless set) and marks the
  // misspelled words through setSpellingState.
  bool isContinuousSpellCheckingEnabled() const { return continuousSpelling_; }
  void setContinuousSpellCheckingEnabled(bool on);
  // The grammar preference is carried for the editor's policy only: no
  // grammar checker reads it and no menu offers it.
  bool isGrammarCheckingEnabled() const { return grammarChecking_; }
  void setGrammarCheckingEnabled(bool on) { grammarChecking_ = on; }
  bool isAutomaticSpellingCorrectionEnabled() const { return spellingCorrection_; }
  void setAutomaticSpellingCorrectionEnabled(bool on) { spellingCorrection_ = on; }
  bool isAutomaticQuoteSubstitutionEnabled() const { return quoteSubstitution_; }
  void setAutomaticQuoteSubstitutionEnabled(bool on) { quoteSubstitution_ = on; }
  // Always off.
  bool isAutomaticDashSubstitutionEnabled() const { return false; }
  void setAutomaticDashSubstitutionEnabled(bool) {}
  bool isAutomaticDataDetectionEnabled() const { return false; }
  void setAutomaticDataDetectionEnabled(bool) {}
  virtual void toggleContinuousSpellChecking();
  virtual void toggleAutomaticSpellingCorrection();
  virtual void toggleAutomaticQuoteSubstitution();
  // Writes (state != 0) or clears the spelling mark over `range`; text whose
  // spellingState attribute is 0 never gets one.
  virtual void setSpellingState(int state, Range range);
  SpellChecker& spellChecker();
  // Null: the shared checker.
  void setSpellChecker(SpellChecker* checker);
  // Edited or shown text still waits to be checked, or its result to be applied.
  bool hasPendingSpellChecks() const;

  // --- Reveal
  virtual void scrollRangeToVisible(Range range);
  virtual void centerSelectionInVisibleArea();
  // Asks for one reveal of the selection after the current event.
  void requestAutomaticReveal();

  // --- Appearance, focus, window
  Appearance effectiveAppearance() const;
  QString effectiveAppearanceName() const;
  virtual void viewDidChangeEffectiveAppearance();
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }
  bool isFirstResponder() const { return hasFocus(); }
  bool isInKeyWindow() const;

  // --- Writing tools: never active.
  bool isWritingToolsActive() const { return false; }
  int writingToolsBehavior() const { return writingToolsBehavior_; }
  void setWritingToolsBehavior(int behavior) { writingToolsBehavior_ = behavior; }

  // --- Drawing
  // Lays out the fragments the visible rectangle shows, from the paragraph at
  // its top down, and sets the viewport range. The first paragraph shown is
  // the anchor: when heights above it change (an edit, a container width
  // change) the scroll origin moves with it, so the visible text stays still.
  void layoutViewport();
  // In a scroll view the frame's height follows the layout's used height (at
  // least the visible height below the frame's top), and the document view
  // grows to hold the frame. On by default.
  bool isVerticallyResizable() const { return verticallyResizable_; }
  void setVerticallyResizable(bool resizable);
  // Whether the view moves the scroll origin with the first paragraph shown
  // when heights above it change (on by default; off for an owner that keeps
  // the visible text in place itself).
  bool anchorsVisibleText() const { return anchorsVisibleText_; }
  void setAnchorsVisibleText(bool anchors) { anchorsVisibleText_ = anchors; }
  // Draws the text view in view coordinates.
  virtual void drawText(QPainter& painter, const QRectF& dirty);
  // Extra accessible children (in-text controls).
  virtual QList<QObject*> accessibilityChildren() const { return {}; }

  // ActionTarget
  bool respondsToAction(const QString& action) const override;
  void performAction(const QString& action, QObject* sender) override;
  bool validateAction(const QString& action) const override;

  void processEditing(TextStorage& storage) override;

 signals:
  void selectionDidChange();
  void textDidChange();
  // After each paint of the view has drawn everything (for timing).
  void paintFinished();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct UndoRecord;
  struct MouseSession;
  class CurrentEventScope;
  friend class TextViewFrame;
  friend class TextViewAccessible;

  // Change bookkeeping.
  void recordChange(Range range, qsizetype newLength, const AttributedString& oldText, bool typing);
  void replayUndo(const std::shared_ptr<UndoRecord>& record);
  bool replaceThroughProtocol(Range range, const AttributedString& text, bool typing);
  AttributedString withTypingAttributes(const AttributedString& text) const;
  void applyMappedSelection();
  // An own edit sets the selection itself: forget the mapping of the edit.
  void discardMapping();

  // Moves.
  void moveSelection(Command command);
  qsizetype verticalTarget(qsizetype from, bool down, qreal goalX, qreal* movedBy);
  qsizetype pageTarget(qsizetype from, bool down, qreal goalX);
  qsizetype lineBoundary(qsizetype location, bool end, Affinity* affinity);
  qsizetype moveTarget(Command command, qsizetype from, Affinity* affinity);
  // NotFound for vertical moves.
  qsizetype horizontalTarget(Command command, qsizetype from, Affinity* affinity);
  qsizetype verticalMoveTarget(Command command, qsizetype from);
  // A caret that lands in a hidden paragraph goes on to the nearest visible one.
  qsizetype skipHiddenParagraphs(qsizetype location, bool forward);
  // The fragment and line showing the caret at `location` (container coordinates in `caret`).
  const LineFragment* caretLine(qsizetype location, LayoutFragment** fragment, QRectF* caret);
  qsizetype indexOnLine(const LayoutFragment& fragment, const LineFragment& line, qreal x) const;
  qsizetype wordBoundary(qsizetype location, bool forward) const;
  void deleteRange(Range range);
  Range rangeForDeletion(Command command) const;
  void updateTypingAttributes();
  void restartBlink();
  void updateIndicatorsNow();
  // After an edit made by others: the caret is placed on a later turn, once.
  void scheduleCaretUpdate();
  void runAutomaticReveal();
  void sizeToUsedHeight();
  // Lays out what an edit touched and keeps the anchor paragraph in place.
  void afterEditProcessed();
  // Moves the scroll origin by the change of the anchor's top since the last viewport pass.
  void keepAnchorSteady();
  // A layout change of `range`: redrawn at once, or, during an edit, once the edit is processed.
  void noteLayoutInvalidated(Range range);
  // Redraws the shown paragraphs the processed edit invalidated and what moved below them.
  void displayEditedParagraphs();
  // Redraws the shown part of the paragraphs `range` touches, from `movedFrom` (container y) down when finite.
  void setNeedsDisplayForParagraphs(Range range, qreal movedFrom);
  // Lays out the shown part before the window's next repaint, so that what
  // moved below a paragraph measured only then is redrawn in the same frame.
  void layoutBeforeNextRepaint();
  void layoutShownBeforeRepaint();
  // Puts the link text attributes on the link runs of the paragraphs `range` touches.
  void refreshLinkAttributes(Range range);
  void removeLinkAttributes(Range run);

  // Mouse.
  MouseEventInfo mouseInfo(QMouseEvent* event, EventInfo::Type type, int clickCount) const;
  Range rangeForGranularity(Range range, SelectionGranularity granularity) const;
  void extendMouseSelection(QPointF point);
  void autoscrollTick();
  std::optional<std::pair<AttrValue, qsizetype>> linkAt(QPointF point);

  // Drag and drop.
  DragInfo dragInfo(const QDropEvent* event) const;
  void startTextDrag();
  void setDropLocation(qsizetype location);
  bool draggingUpdatedMove(const DragInfo& drag) const;
  void handleDragOver(QDropEvent* event, bool entering);
  // The document view, when `widgetPoint` lies in the document outside this view's frame.
  DocumentView* documentViewOutsideFrame(QPointF widgetPoint, QPointF* documentPoint) const;

  // Spelling.
  ContinuousSpelling& spelling();
  // Suggestions, "Learn Spelling" and "Ignore Spelling" for a marked word at `index`.
  void addSpellingItems(QMenu& menu, qsizetype index);

  // Input method.
  void cancelComposition();
  // Forgets the composition; the marked characters stay as they are.
  void clearMarking();

  TextStorage* storage_ = nullptr;
  LayoutManager* layout_ = nullptr;
  QPointer<TextViewFrame> frameView_;
  TextViewDelegate* delegate_ = nullptr;
  UndoManager* ownUndo_ = nullptr;

  bool editable_ = true;
  bool selectable_ = true;
  // Whether the clipboard holds text and plain text to paste, as of its
  // change count: the menus ask after every key.
  struct PasteMemo {
    quint64 changeCount = 0;
    std::optional<bool> text, plainText;
  };
  PasteMemo pasteMemo_;
  bool allowsUndo_ = true;
  AttributeDict typingAttributes_;
  AttributeDict selectedTextAttributes_;
  AttributeDict markedTextAttributes_;
  AttributeDict linkTextAttributes_;
  DynamicColor backgroundColor_ = Color::clear();
  DynamicColor insertionPointColor_ = Color::system(SystemColor::textColor);
  QSizeF inset_{0, 0};

  QList<Range> selection_{Range(0, 0)};
  Affinity affinity_ = Affinity::downstream;
  bool stillSelecting_ = false;
  // Selection mapped through storage edits, applied after processing.
  std::optional<QList<Range>> mappedSelection_;
  QList<Range> selectionBeforeMapping_;
  int ownEditDepth_ = 0;
  bool typingSelection_ = false;
  bool verticalMove_ = false;
  std::optional<qreal> goalX_;
  // For extending moves: the moving end is the start of the selection.
  bool headAtStart_ = false;
  bool movingSelection_ = false;
  // A key press whose key equivalent was already taken at the shortcut override.
  int swallowKey_ = 0;
  int askedKey_ = 0;

  std::shared_ptr<UndoRecord> typingRecord_;
  bool suppressUndo_ = false;
  bool typingChange_ = false;
  // A typed change whose didChangeText waits for the next turn, and whether
  // the event that delivers it is posted.
  bool deferredTextChange_ = false;
  bool deferredTextChangePosted_ = false;
  int askingDelegate_ = 0;  // inside the delegate's shouldChangeText
  // A key was handled this turn while more input was queued: the next one
  // closes its undo group first.
  bool keyBatchOpen_ = false;
  // While a typed change waits, its selection change is reported to the
  // delegate only once, with the waiting didChangeText.
  bool deferringSelectionReport_ = false;
  bool selectionReportDeferred_ = false;
  // Since when typed changes have waited to be drawn (left to the next turn,
  // or delivered but not yet painted while more keys came): a long run of
  // queued keys is still shown every frame or so.
  QElapsedTimer unshownSince_;
  void postDeferredTextChangeEvent();
  // Whether the typed change being made waits for the next turn: a key while more input is queued.
  bool defersTypedChange() const;
  // didChangeText now, or on the next turn when `deferred`.
  void didChangeTypedText(bool deferred);
  // The waiting change delivered and drawn now, inside a long run of queued keys.
  void showDeferredTextChange();
  static int deferredTextChangeEventType();
  // Asks for the text's copy after the repaints asked for before it.
  static int textCopyEventType();
  bool textCopyPosted_ = false;

  Range marked_ = Range::notFound();
  AttributedString compositionOriginal_;

  // Link runs that carry the link text attributes as rendering attributes.
  std::vector<Range> linkRuns_;

  std::vector<CaretIndicator*> indicators_;
  QTimer blinkTimer_;
  bool caretUpdateScheduled_ = false;
  bool blinkOn_ = true;

  bool revealRequested_ = false;
  bool verticallyResizable_ = true;
  bool anchorsVisibleText_ = true;
  // The first paragraph shown by the last viewport pass, its top then and
  // the visible top (both in container coordinates).
  qsizetype anchorLocation_ = NotFound;
  qreal anchorTop_ = 0;
  qreal anchorVisibleTop_ = 0;
  // The text the edits being processed touched.
  Range editedSinceLayout_ = Range::notFound();
  // The layout the edit being processed invalidated, redrawn once it is processed.
  Range invalidatedByEdit_ = Range::notFound();
  // A shown paragraph awaits its layout: the window's next repaint lays it out first.
  bool layoutBeforeRepaint_ = false;
  QPointer<QWidget> repaintWatched_;
  EventInfo currentEvent_;
  std::unique_ptr<MouseSession> mouse_;
  std::unique_ptr<MouseTracker> tracker_;
  QTimer autoscrollTimer_;

  QStringList draggedTypes_;
  qsizetype dropLocation_ = NotFound;
  bool draggingSelf_ = false;
  bool dragOverDocument_ = false;

  bool continuousSpelling_ = false;
  bool grammarChecking_ = false;
  bool spellingCorrection_ = false;
  bool quoteSubstitution_ = false;
  std::unique_ptr<ContinuousSpelling> spelling_;
  int writingToolsBehavior_ = 0;
};

}  // namespace nv::platform
