// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One document's text in the embeddable editor, joined to the window's
// models: the settings, theme and typography, the host services (wiki links,
// local images, code highlighting, math, diagrams), plugin contributions,
// find, the "[[" completion, outline, statistics and format state.
//
// The pane evaluates like a declarative body: evaluate() builds a fresh
// NativeTextViewWrapper from the inputs, the view state and the settings,
// recording every observed model value it reads; the first evaluation makes
// the editor and puts it in the pane, later ones update it. A change of a
// recorded value, of a setting the pane reads, of the view state the editor
// binds, or new inputs schedule one evaluation on the next main turn, however
// many arrive in one turn. Main thread only.
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "App/editorwindow/MenuAnchor.h"
#include "App/look/TypographyChoices.h"
#include "App/notes/EditorSide.h"
#include "Editor/documents/DiagramPalette.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/workspace/QuickOpenRanking.h"
#include "MarkdownEngine/coordinator/Binding.h"
#include "MarkdownEngine/coordinator/CompletionOffer.h"
#include "MarkdownEngine/coordinator/InlineReplacementRequest.h"
#include "Platform/window/ToolbarItem.h"

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace nv {

namespace platform {
class SceneWindow;
class UndoManager;
class UserDefaults;
}  // namespace platform

class ClampedScrollView;
class EditorToolbar;
class ToolbarSectionKeeper;
class FindBar;
class OwnSideColumn;
class SideColumnInspector;
class StylesBar;
class ThemedPage;
class WikiCompletionList;
class CompletionOfferList;
class WordCountBadge;
class DocumentIndex;
class EditorPresentation;
class FindModel;
class FormatStateModel;
class MathTypesetterBridge;
class MermaidBridge;
class NativeTextViewCoordinator;
class PendingRevealDelivery;
class PluginController;
class StatisticsModel;
class ThemeStore;
class WikiCompletionModel;
struct DocumentActions;
struct MarkdownEditorConfiguration;
struct MarkdownLinkReference;
struct NativeTextViewWrapper;
struct PluginEditorContributions;
struct ThemeFile;
struct TypographySettings;
enum class InlinePreviewKey;
enum class MarkdownLinkOpenTarget;

// The one math typesetter of the process, made on first use with a single
// letter bottom padding of 1.0 and shared by every pane.
std::shared_ptr<MathTypesetterBridge> sharedMathTypesetter();

class MarkdownEditorPane : public QWidget {
 public:
  // How often a deferred editor looks whether its text's pre-parse landed.
  static constexpr int preParseLookMs = 16;

  // What the window hands in. The objects pointed at outlive the pane (or
  // are replaced through setInputs first).
  struct Inputs {
    Binding<QString> text;
    // The text is not in yet (its file is being read): the pane shows its
    // chrome, queues the keys typed and makes the editor when this clears.
    bool textLoading = false;
    std::optional<QString> fileURL;  // the document's file path; none while untitled
    QString documentID;
    QPointer<platform::UndoManager> undoManager;
    bool isActive = true;
    std::function<bool()> canEdit;
    DocumentIndex* index = nullptr;
    std::function<void(const QString& url)> openLinked;
    std::optional<EditorSide::Navigate> navigate;
    EditorSide* side = nullptr;     // a workspace window's side; none in a document window
    EditorSide* ownSide = nullptr;  // held by a shared_ptr: navigation holds it weakly
    FindModel* find = nullptr;      // bound to ownSide's proxy
  };

  // The settings of the standard and the appearance suites that the pane
  // reads at each evaluation; a stored value of another type reads as the
  // default.
  struct Settings {
    double fontSize = 16;  // the effective size
    bool wordCountVisible = true;
    bool stylesBarVisible = true;
    bool outlineVisible = false;
    QString theme;
    EditorFont font = EditorFont::system;
    HeadingFontChoice headingFont = HeadingFontChoice::legacy;
    CodeFontChoice codeFont = CodeFontChoice::legacy;
    QString codeFamily;  // a family chosen by name, standing in for codeFont
    FirstLineIndent firstLineIndent = FirstLineIndent::none;
    ParagraphSpacingChoice paragraphSpacing = ParagraphSpacingChoice::automatic;
    LineWidth lineWidth = LineWidth::medium;
    LineSpacing lineSpacing = LineSpacing::standard;
    bool spellChecking = false;
    bool movesDoneTodosToBottom = false;
    bool focusMode = false;
    bool typewriterMode = false;
    bool reduceMotion = false;

    static Settings read(const platform::UserDefaults& standard, const platform::UserDefaults& appearance);
  };

  // The suites read; by default the standard suite and the appearance suite.
  // (No member initialisers: `{}` as a default argument needs none.)
  struct Suites {
    platform::UserDefaults* standard;
    platform::UserDefaults* appearance;
  };

  explicit MarkdownEditorPane(Inputs inputs, Suites suites = {}, QWidget* parent = nullptr);
  ~MarkdownEditorPane() override;

  const Inputs& inputs() const { return inputs_; }
  // New inputs reach the editor at the next evaluation.
  void setInputs(Inputs inputs);

  // --- What each evaluation builds
  Settings settings() const;
  TypographySettings typography() const;
  // The effective size: 16 for a stored value that is not a finite number,
  // else the stored size within 11 to 32.
  static double effectiveFontSize(const std::optional<QVariant>& stored);
  MarkdownEditorConfiguration configuration(const TypographySettings& typography, double fontSize) const;
  NativeTextViewWrapper editorView() const;

  // --- Link navigation (MarkdownEditorPaneLinks.cpp)
  // Follows a link of the editor: true when the window handled it (also by
  // reporting it unavailable), false when the editor should open it itself.
  bool followLink(const MarkdownLinkReference& link, MarkdownLinkOpenTarget target);
  // Whether the window follows this link (the edit check aside).
  bool canFollowLink(const MarkdownLinkReference& link) const;
  // While the pane is active and editable, ownSide's navigation action opens
  // targets for this pane; otherwise ownSide has none.
  void installNavigation();
  // Cancels the running delivery and, when a reveal waits for this pane's
  // document, starts delivering it.
  void deliverPendingReveal();
  void cancelRevealTask();
  // Quitting or told to end: the keys every pane holds (for its editor or
  // for the place kept for its note) go to the text now, where they would
  // have gone, so that the save takes them.
  static void deliverEveryHeldKey();
  PendingRevealDelivery* revealTask() const { return revealTask_.get(); }
  // The plain start of the text shown while the editor waits for its parse; null otherwise.
  QWidget* plainPreview() const { return plainPreview_; }
  // While true the window shows the "unavailable" alert; closing the alert
  // sets it back to false.
  void setLinkedDocumentUnavailable(bool unavailable);
  // What the editor's preview keys do while the "[[" completion shows.
  bool handlePreviewKey(InlinePreviewKey key);

  // Builds the wrapper and makes or updates the editor with it; the first
  // call also puts the editor in the pane.
  void evaluate();
  // One evaluation on the next main turn; more requests in the same turn
  // join it.
  void scheduleEvaluation();
  bool isEvaluationScheduled() const { return evaluationScheduled_; }
  int evaluationCount() const { return evaluationCount_; }

  // --- View state
  MermaidBridge& diagrams() const { return *diagrams_; }
  const PluginEditorContributions& pluginEditor() const { return *pluginEditor_; }
  PluginController& plugins() const { return plugins_; }
  FormatStateModel& formatState() const { return *formatState_; }
  MenuAnchor::Box& barRegion() { return barRegion_; }
  MenuAnchor::Box& findRegion() { return findRegion_; }
  MenuAnchor::Box& countRegion() { return countRegion_; }
  DocumentActions& documentActions() const { return *documentActions_; }
  EditorPresentation& presentation() const { return *presentation_; }
  StatisticsModel& statistics() const { return *statistics_; }
  WikiCompletionModel& completion() const { return *completion_; }
  const std::optional<InlineReplacementRequest>& pendingReplacement() const { return pendingReplacement_; }
  void setPendingReplacement(const std::optional<InlineReplacementRequest>& request);
  bool isLinkActive() const { return isLinkActive_; }
  void setLinkActive(bool active);
  bool linkedDocumentUnavailable() const { return linkedDocumentUnavailable_; }
  double editorWidth() const { return editorWidth_; }
  QPointF paneOrigin() const { return paneOrigin_; }

  // The editor once made.
  NativeTextViewCoordinator* coordinator() const { return coordinator_.get(); }
  ClampedScrollView* scrollView() const { return scrollView_; }
  // Called once the editor is made (its text view and scroll view exist).
  std::function<void()> onEditorMade;
  // Gives the text the keyboard focus now, or once the editor is made when
  // `stillWanted` (if given) answers true then.
  void focusText(std::function<bool()> stillWanted = {});

  // --- Layout and overlays (MarkdownEditorPaneLayout.cpp)
  // The editor area under the find bar, the themed page holding the editor,
  // and the views around it; the side column exists in a document window
  // only (no workspace side).
  QWidget* contentArea() const { return content_; }
  ThemedPage* page() const { return page_; }
  FindBar* findBar() const { return findBar_; }
  StylesBar* stylesBar() const { return stylesBar_; }
  WikiCompletionList* completionList() const { return completionList_; }
  // The completions offered while a plugin's trigger is typed.
  CompletionOfferList* completionOfferList() const { return offerList_; }
  WordCountBadge* wordCountBadge() const { return badge_; }
  // Null in a workspace window.
  SideColumnInspector* sideColumn() const;
  EditorToolbar* editorToolbar() const { return toolbar_; }
  // Whether the styles bar is fading in or out.
  bool isStylesBarFading() const;
  // What a click on a row of the completion list does.
  void chooseCompletion(const QuickOpenRanking::Match& match);
  // Shows, moves or closes the offered completions list.
  void showCompletionOffer(const std::optional<CompletionOffer>& offer, std::optional<QRectF> anchor);
  // The key under which the pane's toolbar items are kept in its window.
  QString toolbarContributor() const;
  bool hasAppeared() const { return appeared_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool canEdit() const { return inputs_.canEdit && inputs_.canEdit(); }
  platform::UserDefaults& standardDefaults() const { return *suites_.standard; }
  platform::UserDefaults& lookDefaults() const { return *suites_.appearance; }
  void watchSuite(platform::UserDefaults& suite);
  void installCallbacks(NativeTextViewWrapper& wrapper) const;
  struct NavigationContext;
  static void openTarget(const NavigationContext& context, const QString& url,
                         const std::optional<EditorReveal>& reveal, MarkdownLinkOpenTarget target);
  void navigateTo(const QString& url, const std::optional<EditorReveal>& reveal, MarkdownLinkOpenTarget target);

  // Opening (MarkdownEditorPaneOpening.cpp): whether the first show makes
  // the chrome only and the editor after the first frame (a long text, or
  // one not read yet); the chrome alone; whether the deferred editor may be
  // made now; the window's layout brought up to date before its first
  // frame; the text view's focus once the editor is made, and the keys
  // typed before it handed to it.
  bool defersEditorToFirstFrame() const;
  void showChromeFirst();
  bool mayMakeDeferredEditor() const;
  // The text's start, plain, in the page until the editor is made (over
  // the made editor, which keeps the focus, while another note's parse runs).
  void showPlainPreview();
  // A long text that nothing read off the main thread (a workspace note)
  // is parsed off it, under this editor's own extensions, unless that runs.
  void preParseText();
  // A new text for the made editor whose pre-parse still runs: true while
  // the keys typed are held, until the parse lands and the update adopts
  // it instead of waiting for it on the main thread; the held keys then go
  // to the text. The note read anew keeps its shown text meanwhile; another
  // note (a workspace tab switching) shows its words plain.
  bool waitsForPreParse();
  // Keys typed from now on wait (in order) for deliverHeldKeys().
  void holdKeys();
  // The held keys go to the text view, unless the editor is not made or a
  // place for the note is still being set (`now` hands them over anyway).
  void deliverHeldKeys(bool now = false);
  // On a later turn, the held keys go once nothing holds them any more.
  void releaseHeldKeysLater();
  void settleWindowLayout();
  void focusTextViewOnOpen();

  // Layout (MarkdownEditorPaneLayout.cpp).
  void buildLayout();
  void refreshOverlays();
  void stackOnTop(std::initializer_list<QWidget*> overlays);
  void placeOverlays();
  // Tells the editor's scroll view how much of its clip the bottom bars cover.
  void coverEditorBottom();
  void setStylesBarShown(bool shown, bool animated);
  void trackAncestors();
  platform::SceneWindow* sceneWindow() const;
  void publishFocusedValues();
  void withdrawFromWindow();
  void publishToolbar();

  // Reactions (MarkdownEditorPaneReactions.cpp): the values they observe,
  // read at each evaluation and compared with the previous one's.
  struct PaneObservation {
    bool isActive = false;
    std::optional<QString> fileURL;
    QString documentID;
    DocumentIndex* index = nullptr;
    QList<InstalledPlugin> installed;
    bool isDark = false;
    std::optional<DiagramPalette> palette;
    // Not observed by evaluations: a new generation is met at once
    // (watchReveals); the reactions record the one they saw.
    int revealsGeneration = 0;
    int indexGeneration = 0;
    bool indexRefreshing = false;
  };
  PaneObservation observe() const;
  void react(const PaneObservation& now);
  void activeChanged(bool active);
  void resetScriptRenderer();
  void watchReveals();
  void loadBacklinks();
  void appear();
  void disappear();

  Inputs inputs_;
  Suites suites_;
  // View state: made with the pane and living as long as it.
  std::shared_ptr<MermaidBridge> diagrams_;
  std::unique_ptr<PluginEditorContributions> pluginEditor_;
  PluginController& plugins_;
  std::unique_ptr<FormatStateModel> formatState_;
  MenuAnchor::Box barRegion_;
  std::unique_ptr<PendingRevealDelivery> revealTask_;
  bool linkedDocumentUnavailable_ = false;
  // Takes the shown "unavailable" alert down; empty while none shows.
  std::function<void()> dismissAlert_;
  MenuAnchor::Box findRegion_;
  std::unique_ptr<DocumentActions> documentActions_;
  std::unique_ptr<EditorPresentation> presentation_;
  std::unique_ptr<StatisticsModel> statistics_;
  MenuAnchor::Box countRegion_;
  double editorWidth_ = 0;
  std::unique_ptr<WikiCompletionModel> completion_;
  std::optional<InlineReplacementRequest> pendingReplacement_;
  bool isLinkActive_ = false;
  QPointF paneOrigin_;

  std::optional<PaneObservation> seen_;
  bool appeared_ = false;
  QPointer<platform::SceneWindow> publishedWindow_;
  QPointer<QWidget> closingWindow_;
  QList<QPointer<QWidget>> trackedAncestors_;

  QWidget* content_ = nullptr;
  QWidget* findRow_ = nullptr;
  FindBar* findBar_ = nullptr;
  ThemedPage* page_ = nullptr;
  StylesBar* stylesBar_ = nullptr;
  bool stylesBarShown_ = false;
  QGraphicsOpacityEffect* barOpacity_ = nullptr;
  QPointer<QPropertyAnimation> barFade_;
  QMetaObject::Connection findWatch_;
  QMetaObject::Connection revealsWatch_;
  QList<platform::ToolbarItem> publishedItems_;
  std::optional<bool> stylesBarSetting_;
  WikiCompletionList* completionList_ = nullptr;
  CompletionOfferList* offerList_ = nullptr;
  // Under the typed trigger, in window coordinates.
  std::optional<QRectF> offerAnchor_;
  WordCountBadge* badge_ = nullptr;
  std::unique_ptr<OwnSideColumn> ownColumn_;
  ToolbarSectionKeeper* sectionKeeper_ = nullptr;
  EditorToolbar* toolbar_ = nullptr;

  std::unique_ptr<NativeTextViewCoordinator> coordinator_;
  ClampedScrollView* scrollView_ = nullptr;
  bool evaluationScheduled_ = false;
  bool editorDeferred_ = false;
  bool firstFrameShown_ = false;
  QPointer<QWidget> plainPreview_;  // while the deferred editor waits for the text's parse
  bool preParseLookScheduled_ = false;
  // Holds the keys typed into the window while the editor is deferred, or
  // its text waits for the place kept for it.
  std::unique_ptr<QObject> keyQueue_;
  std::function<bool()> pendingTextFocus_;  // a focusText() waiting for the editor
  int evaluationCount_ = 0;
  // Moves on with each evaluation, so that a recorded read of an earlier
  // one schedules nothing.
  quint64 tracking_ = 0;
};

}  // namespace nv
