// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/MarkdownEditorPane.h"

#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "App/chrome/ThemedPage.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/EditorToolbar.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/MermaidBridge.h"
#include "App/editorwindow/OwnSideColumn.h"
#include "App/editorwindow/PendingRevealDelivery.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/editorwindow/StatisticsModel.h"
#include "App/editorwindow/StylesBar.h"
#include "App/find/FindModel.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeStore.h"
#include "App/look/TypographyKeys.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/WikiCompletionModel.h"
#include "App/plugincontrol/PluginController.h"
#include "App/pluginpanels/PluginEditorContributions.h"
#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/TabbedWindow.h"

namespace nv {

namespace {

// The standard suite's keys the pane reads.
const QStringList& paneStandardKeys() {
  static const QStringList keys{settingskeys::wordCountVisible().key(),       settingskeys::stylesBarVisible().key(),
                                settingskeys::outlineVisible().key(),         settingskeys::spellChecking().key(),
                                settingskeys::movesDoneTodosToBottom().key(), settingskeys::focusMode().key(),
                                settingskeys::typewriterMode().key()};
  return keys;
}

}  // namespace

MarkdownEditorPane::MarkdownEditorPane(Inputs inputs, Suites suites, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      suites_(suites),
      diagrams_(std::make_shared<MermaidBridge>()),
      pluginEditor_(std::make_unique<PluginEditorContributions>(PluginEditorContributions::from({}))),
      plugins_(PluginController::shared()),
      formatState_(std::make_unique<FormatStateModel>()),
      documentActions_(std::make_unique<DocumentActions>()),
      presentation_(std::make_unique<EditorPresentation>()),
      statistics_(std::make_unique<StatisticsModel>()),
      completion_(std::make_unique<WikiCompletionModel>()) {
  Q_ASSERT(inputs_.ownSide && inputs_.index && inputs_.find);
  if (!suites_.standard) suites_.standard = &platform::UserDefaults::standard();
  if (!suites_.appearance) suites_.appearance = &nv::appearanceSuite();
  watchSuite(*suites_.standard);
  if (suites_.appearance != suites_.standard) watchSuite(*suites_.appearance);
  buildLayout();
  watchReveals();
}

MarkdownEditorPane::~MarkdownEditorPane() {
  if (appeared_) disappear();
  ++tracking_;
  revealTask_.reset();
  if (const std::function<void()> dismiss = std::exchange(dismissAlert_, {})) dismiss();
  if (scrollView_) {
    NativeTextViewWrapper::dismantleNSView(scrollView_, coordinator_.get());
    // The views go before the coordinator they call.
    delete scrollView_;
    scrollView_ = nullptr;
  }
  coordinator_.reset();
}

void MarkdownEditorPane::watchSuite(platform::UserDefaults& suite) {
  connect(&suite, &platform::UserDefaults::changed, this, [this, &suite](const QString& key) {
    const QStringList& keys = &suite == suites_.standard ? paneStandardKeys() : lookKeys();
    // One suite may serve as both.
    if (keys.contains(key) || (suites_.standard == suites_.appearance && lookKeys().contains(key)))
      scheduleEvaluation();
  });
}

void MarkdownEditorPane::setInputs(Inputs inputs) {
  Q_ASSERT(inputs.ownSide && inputs.index && inputs.find);
  const bool newFind = inputs.find != inputs_.find;
  const bool newSide = inputs.ownSide != inputs_.ownSide;
  inputs_ = std::move(inputs);
  if (stylesBar_) stylesBar_->setDocumentURL(inputs_.fileURL);
  if (toolbar_) toolbar_->setDocumentURL(inputs_.fileURL);
  if (newSide) watchReveals();
  if (newFind) {
    disconnect(findWatch_);
    findWatch_ = connect(inputs_.find, &platform::ObservableObject::didChange, this, [this] { refreshOverlays(); });
  }
  scheduleEvaluation();
}

void MarkdownEditorPane::setPendingReplacement(const std::optional<InlineReplacementRequest>& request) {
  if (pendingReplacement_ == request) return;
  pendingReplacement_ = request;
  scheduleEvaluation();
}

void MarkdownEditorPane::setLinkActive(bool active) {
  if (isLinkActive_ == active) return;
  isLinkActive_ = active;
  scheduleEvaluation();
}

void MarkdownEditorPane::scheduleEvaluation() {
  if (evaluationScheduled_) return;
  evaluationScheduled_ = true;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer(this)] {
    if (!self || !self->evaluationScheduled_) return;
    self->evaluate();
  });
}

void MarkdownEditorPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!coordinator_ && !editorDeferred_) {
    if (defersEditorToFirstFrame()) {
      showChromeFirst();
    } else {
      evaluate();
    }
  }
  if (!appeared_) {
    trackAncestors();
    appear();
    settleWindowLayout();
  }
}

bool MarkdownEditorPane::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Leaving the window is disappearing; shown in another, the pane appears
  // there.
  if (event->type() == QEvent::ParentChange) {
    if (appeared_ && platform::windowOf(this) != closingWindow_.data()) disappear();
    trackAncestors();
    if (!appeared_ && isVisible()) appear();
  }
  return handled;
}

void MarkdownEditorPane::evaluate() {
  evaluationScheduled_ = false;
  // A long text's editor is made after the first frame, and a text being
  // read once it is in, by an evaluation that brings everything in.
  if (editorDeferred_) {
    if (!mayMakeDeferredEditor()) return;
    // The editor adopts the text's pre-parse; while that still runs, taking
    // it would hold this turn (and every paint) until it lands: the chrome
    // stays on screen and the editor is made on a later turn.
    if (inputs_.text.get && ParsePrefetch::isParsing(inputs_.text())) {
      showPlainPreview();
      QTimer::singleShot(preParseLookMs, this, [self = QPointer(this)] {
        if (self && self->editorDeferred_) self->evaluate();
      });
      return;
    }
    editorDeferred_ = false;
  }
  if (waitsForPreParse()) return;
  ++evaluationCount_;
  // Past reads schedule nothing from here on; the reactions run first, so
  // that the editor is built from what they leave.
  const quint64 generation = ++tracking_;
  react(observe());
  page_->setTheme(ThemeStore::shared().theme(settings().theme));
  std::optional<NativeTextViewWrapper> wrapper;
  platform::withObservationTracking(
      [&] {
        wrapper.emplace(editorView());
        // The index's listing brings a new wiki resolver in; an observable
        // text source brings its new text in.
        inputs_.index->generation();
        if (inputs_.text.get) inputs_.text();
        // What the reactions observe.
        observe();
      },
      [self = QPointer(this), generation] {
        if (self && self->tracking_ == generation) self->scheduleEvaluation();
      });
  // The document actions follow the shown editor.
  documentActions_->proxy = &inputs_.ownSide->proxy();
  documentActions_->fileURL = inputs_.fileURL;
  documentActions_->pluginSource = inputs_.text.get;
  const bool made = !coordinator_;
  if (made) {
    coordinator_ = wrapper->makeCoordinator();
    // A shown page has the size the editor fills.
    const std::optional<QSizeF> size = page_->isVisible() ? std::optional<QSizeF>(page_->size()) : std::nullopt;
    scrollView_ = wrapper->makeNSView({coordinator_.get()}, size);
    delete plainPreview_.data();
    page_->setContent(scrollView_);
  }
  wrapper->updateNSView(scrollView_, {coordinator_.get()});
  // Another note's words, shown plain over the editor while its parse ran.
  delete plainPreview_.data();
  if (made) {
    focusTextViewOnOpen();
  } else {
    deliverHeldKeys();
  }
  refreshOverlays();
  publishFocusedValues();
  publishToolbar();
}

MarkdownEditorPane::Settings MarkdownEditorPane::settings() const {
  return Settings::read(standardDefaults(), lookDefaults());
}

}  // namespace nv
