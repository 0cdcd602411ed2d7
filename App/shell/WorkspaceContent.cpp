// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceContent.h"

#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "App/appearance/CurrentTheme.h"
#include "App/appearance/ThemedWindow.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/find/FolderSearchField.h"
#include "App/find/FolderSearchFocus.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchResults.h"
#include "App/find/QuickOpenOverlay.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeLook.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "App/pluginpanels/PluginToolSidebar.h"
#include "App/shell/QuitController.h"
#include "App/shell/SidebarToggleFocus.h"
#include "App/shell/WindowStyleSource.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "App/shell/WorkspaceSavedPosition.h"
#include "App/shell/WorkspaceSessionFocus.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

// Holds the keys sent to the window itself (or to what holds the content)
// while nothing in it has the focus: at a relaunch, before the note's pane
// is made. deliver() hands them to the widget that has the focus then.
class EarlyKeys : public QObject {
 public:
  // A filter on the application sees the events of every window before their receivers do, so
  // eventFilter() has to narrow them down to this content's window.
  explicit EarlyKeys(QWidget& content) : content_(&content) { qApp->installEventFilter(this); }
  ~EarlyKeys() override { qApp->removeEventFilter(this); }
  void deliver() {
    // Removed before the replay; otherwise a key sent again below could be caught a second time.
    qApp->removeEventFilter(this);
    // The list is emptied as it is taken, so a second call has nothing left to send.
    for (const std::unique_ptr<QKeyEvent>& event : std::exchange(events_, {})) {
      // Looked up for each key, because handling one key may move the focus or even destroy the
      // content. Without a target the remaining keys are dropped.
      QWidget* target = content_ ? content_->window()->focusWidget() : nullptr;
      if (!target) return;
      QCoreApplication::sendEvent(target, event.get());
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !content_ || widget->window() != content_->window()) return false;
    // Only keys addressed to the content itself or to one of its ancestors are held. A key for a
    // widget inside the content already has its proper receiver and passes through.
    if (widget != content_ && !widget->isAncestorOf(content_)) return false;
    // The event belongs to its sender and may be gone once dispatch ends, so a clone is kept.
    // Returning true then stops the original, which would otherwise be handled now and again at
    // the replay.
    events_.emplace_back(static_cast<QKeyEvent*>(event)->clone());
    return true;
  }

 private:
  QPointer<QWidget> content_;
  std::vector<std::unique_ptr<QKeyEvent>> events_;
};

QString lastComponent(const QString& path) {
  // A path ending in a slash has no file name, so the whole path is returned: "/home/notes" gives
  // "notes", while "/" stays "/".
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? path : name;
}

std::optional<WorkspaceNavigationPosition> workspacePosition(
    const std::optional<MarkdownEditorProxy::NavigationPosition>& position) {
  if (!position) return std::nullopt;
  // The text's length is not part of the editor's position; savePosition() adds it afterwards.
  return WorkspaceNavigationPosition{position->selectedRanges, position->selectionAffinity, position->scrollOrigin,
                                     qint64(position->textHash)};
}

bool isSidebarKey(const QString& key) {
  namespace keys = settingskeys;
  // Compares bare names, because that is what the defaults' changed signal carries. The outline
  // and styles bar settings are included, so toggling either also leads to a new evaluation.
  return key == keys::sidebarSortOrder().name || key == keys::sidebarDescending().name ||
         key == keys::sidebarShowExtensions().name || key == keys::sidebarShowHidden().name ||
         key == keys::outlineVisible().name || key == keys::stylesBarVisible().name;
}

}  // namespace

WorkspaceContent::WorkspaceContent(Inputs inputs, Suites suites, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), suites_(suites) {
  Q_ASSERT(platform::isMainThread());
  Q_ASSERT(inputs_.session);
  // A suite left null is replaced here, once, so the rest of the class can dereference both
  // pointers without a test.
  if (!suites_.standard) suites_.standard = &platform::UserDefaults::standard();
  if (!suites_.appearance) suites_.appearance = &appearanceSuite();

  WorkspaceSession& session = *inputs_.session;
  reference_ = std::make_shared<WorkspaceWindowReference>();
  index_ = std::make_unique<DocumentIndex>();
  side_ = std::make_shared<EditorSide>();
  idleFormatState_ = std::make_unique<FormatStateModel>();
  // The search model is given the session and the side's reveals, so the side has to exist before
  // it.
  search_ = std::make_unique<FolderSearchModel>(session, side_->reveals());
  // Copied so that the palette's listing closure holds just the path and needs neither the session
  // nor this view.
  const QString root = session.root();
  // Every note of the folder can be found; the palette shows the best few.
  quickOpen_ = std::make_unique<QuickOpenModel>([root] { return Workspace::documents(root, Workspace::noLimit); },
                                                [self = QPointer(this)](const QString& path) {
                                                  // The closure lives in the model and holds the view
                                                  // by a guarded pointer, so a choice made after the
                                                  // view is gone does nothing.
                                                  if (!self) return;
                                                  // The chosen note is for typing into.
                                                  self->textFocusWanted_ = true;
                                                  self->open(path);
                                                  self->scheduleEvaluation();
                                                });
  theme_ = new CurrentTheme(suites_.appearance, nullptr, this);
  searchFocusTimer_ = new QTimer(this);
  searchFocusTimer_->setSingleShot(true);
  searchFocusTimer_->setInterval(searchFocusDelayMs);
  connect(searchFocusTimer_, &QTimer::timeout, this, &WorkspaceContent::searchFocusFired);
  positionTimer_ = new QTimer(this);
  positionTimer_->setSingleShot(true);
  positionTimer_->setInterval(positionSaveDelayMs);
  connect(positionTimer_, &QTimer::timeout, this, &WorkspaceContent::savePosition);
  // A quit keeps the place of the last keys too, before the windows are written.
  connect(&QuitController::shared(), &QuitController::quitRequested, this, [this] {
    // An active timer means that a caret or scroll change has not been saved yet. Stopping it
    // first keeps the same change from being saved again by the timeout.
    if (positionTimer_->isActive()) {
      positionTimer_->stop();
      savePosition();
    }
  });
  // A window that opens on a note (launched, restored, a new tab) is for
  // typing into it: the folder search takes the keys only when asked.
  textFocusWanted_ = session.document() != nullptr;
  // Keys are held back only when the text is going to take the focus; focusTextWhenShown() hands
  // them over and ends the holding.
  if (textFocusWanted_) earlyKeys_ = std::make_unique<EarlyKeys>(*this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  // Dragging the handle cannot squeeze the sidebar away, so setColumns() remains the way to hide
  // it and columns_ stays true to what is shown.
  splitter_->setChildrenCollapsible(false);
  layout->addWidget(splitter_);
  buildSidebarColumn();
  buildDetailColumn();
  // With no stretch for the sidebar, width gained by enlarging the window goes to the detail
  // column.
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({sidebarIdealWidth, 10000});
  buildToolbar();

  // Holds the window's toolbar section; nothing to show on this desktop.
  sectionKeeper_ = new QWidget(this);
  sectionKeeper_->setObjectName(QStringLiteral("toolbarSectionKeeper"));
  sectionKeeper_->setAttribute(Qt::WA_TransparentForMouseEvents);
  sectionKeeper_->setGeometry(0, 0, 0, 0);
  SessionWindowTag tag{inputs_.session, side_, inputs_.tab, reference_, inputs_.identity, inputs_.savedGroup};
  tag_ = tag.makeView(*this);
  themed_ = new ThemedWindow(suites_.appearance, nullptr, this);
  themed_->placeOver(*this);
  overlay_ = new QuickOpenOverlay(*quickOpen_, *this, theme_);

  connect(theme_, &CurrentTheme::changed, this, [this] {
    applyStyle();
    scheduleEvaluation();
  });
  connect(suites_.standard, &platform::UserDefaults::changed, this, [this](const QString& key) {
    if (isSidebarKey(key)) scheduleEvaluation();
  });
  applyStyle();
  // Called directly, not scheduled, so the first evaluation has run before the constructor
  // returns.
  evaluate();
}

WorkspaceContent::~WorkspaceContent() {
  ++tracking_;
  // Deleting the splitter below can move the focus. The filter would then run on a view that is
  // half taken down.
  field_->textField()->removeEventFilter(this);
  WorkspaceSession* session = inputs_.session.get();
  // The session is shared and may outlive this view, so the closure it was given is cleared.
  session->captureNavigationPosition = nullptr;
  if (platform::SceneWindow* window = publishedWindow_) {
    platform::FocusedValues& values = window->focusedValues();
    // The window may by now carry the values of another content. Finding this view's own search
    // model there shows that the values are still its own to remove.
    if (values.value(folderSearchKey()) == search_.get()) {
      values.remove(folderSearchKey());
      values.remove(workspaceHistoryKey());
      values.remove(sidebarToggleKey());
      publishWorkspaceSession(*window, nullptr);
    }
    window->setToolbarItems(QStringLiteral("workspace"), {});
  }
  // An item that was given a parent is deleted by that parent; one without would leak. The guarded
  // pointer is null if it is already gone.
  if (newItem_ && !newItem_->parent()) delete newItem_.data();
  // The views that hold the models go first.
  delete overlay_;
  delete splitter_;
}

void WorkspaceContent::buildSidebarColumn() {
  sidebarColumn_ = new QWidget(splitter_);
  sidebarColumn_->setObjectName(QStringLiteral("workspaceSidebarColumn"));
  sidebarColumn_->setAutoFillBackground(true);
  sidebarColumn_->setMinimumWidth(sidebarMinimumWidth);
  sidebarColumn_->setMaximumWidth(sidebarMaximumWidth);
  auto* column = new QVBoxLayout(sidebarColumn_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  field_ = new FolderSearchField(*search_, theme_, sidebarColumn_);
  // eventFilter() follows the focus of this field to tell a search the user chose from a focus
  // that was merely handed on.
  field_->textField()->installEventFilter(this);
  column->addWidget(field_);
  results_ = new FolderSearchResults(*search_, theme_, sidebarColumn_);
  column->addWidget(results_, 1);
  // The results and the sidebar tree have the same stretch in this column; starting with the
  // results hidden leaves the room to the tree.
  results_->hide();
  const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
  sidebar_ = new WorkspaceSidebar(
      *inputs_.session, sidebarStyle(theme_->theme()),
      [self = QPointer(this)](const QString& url) {
        if (self) self->navigate(url, std::nullopt, MarkdownLinkOpenTarget::newTab);
      },
      sidebarColumn_);
  column->addWidget(sidebar_, 1);
  // The closure shares the window reference and reads it when called, since the view may not be in
  // a window yet while it is being built.
  pluginTools_ = new PluginToolSidebar([reference = reference_]() -> QWidget* { return reference->window; },
                                       [self = QPointer(this)] {
                                         // Only a hidden sidebar is brought back; when it is
                                         // already shown nothing happens.
                                         if (self && self->columns_ == Columns::detailOnly)
                                           self->setColumns(Columns::all);
                                       },
                                       PluginToolHost::shared(), sidebarColumn_);
  column->addWidget(pluginTools_);
  splitter_->addWidget(sidebarColumn_);
}

void WorkspaceContent::setColumns(Columns columns) {
  if (columns_ == columns) return;
  // Stored before the toggle and the toolbar are published, so both are built from the new state.
  columns_ = columns;
  sidebarColumn_->setVisible(columns == Columns::all);
  publishSidebarToggle();
  publishToolbar();
}

void WorkspaceContent::setPendingSearchFocus(bool pending) {
  // Asking again for the same state leaves a running delay alone, so repeated requests cannot keep
  // pushing the focus back.
  if (pendingSearchFocus_ == pending) return;
  pendingSearchFocus_ = pending;
  // Restarted by every change; firing checks that the sidebar is shown.
  if (pending) {
    searchFocusTimer_->start();
  } else {
    searchFocusTimer_->stop();
  }
}

void WorkspaceContent::searchFocusFired() {
  // With the sidebar hidden the field cannot take the keys. The request is left pending in that
  // case, not cleared.
  if (!pendingSearchFocus_ || columns_ == Columns::detailOnly) return;
  field_->setFocused(true);
  setPendingSearchFocus(false);
}

void WorkspaceContent::focusTextOfShownNote() {
  if (!pane_ || !inputs_.session->isShowingWorkingDocument()) return;
  // Going to the text on purpose ends the user's earlier choice of the search field, so a later
  // hand-over of focus to the field is again sent on to the text.
  searchChosen_ = false;
  pane_->editor().focusText();
}

// Needs an existing pane. The wish is cleared first, so one request leads to one attempt.
void WorkspaceContent::focusTextWhenShown() {
  textFocusWanted_ = false;
  // The number of the latest search request is remembered. If the user asks for the folder search
  // before the editor takes the focus, the number differs and the condition below answers false,
  // leaving the keys to the search.
  const qint64 request = search_->focusRequest();
  pane_->editor().focusText([self = QPointer(this), request] {
    return self && !self->pendingSearchFocus_ && self->search_->focusRequest() == request;
  });
  // Moved into a local, so the held keys are delivered once and the filter object is destroyed at
  // the end of this statement. The cast is needed because the member is typed as a plain QObject.
  if (const std::unique_ptr<QObject> early = std::move(earlyKeys_)) static_cast<EarlyKeys*>(early.get())->deliver();
}

namespace {

// Whether the focus moved because the user did something (a click, a key,
// a command), not because a window, a tab or a palette handed it on.
bool focusMovedByUser(Qt::FocusReason reason) {
  // Other reasons, such as a window becoming active, a popup closing or a plain setFocus() call,
  // count as handed on.
  return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason || reason == Qt::MenuBarFocusReason;
}

}  // namespace

// Keeps searchChosen_ in step with how the search field gained or lost the focus, and sends an
// unasked-for focus on to the note's text. It only observes: the event itself continues to the
// base class.
bool WorkspaceContent::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched != field_->textField() || (type != QEvent::FocusIn && type != QEvent::FocusOut))
    return QWidget::eventFilter(watched, event);
  const bool byUser = focusMovedByUser(static_cast<QFocusEvent*>(event)->reason());
  if (type == QEvent::FocusOut) {
    // Leaving because another window became active keeps the choice. A user who clicked into the
    // search, switched windows and came back therefore stays in the search.
    if (byUser) searchChosen_ = false;
  } else if (byUser) {
    searchChosen_ = true;
  } else if (!searchChosen_ && pane_ && inputs_.session->isShowingWorkingDocument()) {
    // After the hand-over is over, and only while nothing else moved it.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
      // A turn of the event loop has passed, so everything is checked again: the user may have
      // clicked into the field, the pane may be gone or the focus may have moved elsewhere.
      if (!self || self->searchChosen_ || !self->pane_ || !self->field_->isFocused()) return;
      self->pane_->editor().focusText();
    });
  }
  return QWidget::eventFilter(watched, event);
}

// Needs an existing pane. The connections are made to this editor's own views and end with them,
// so another editor has to be followed anew.
void WorkspaceContent::followEditor() {
  const MarkdownEditorPane& editor = pane_->editor();
  // The first move of a burst sets the time: typing that never pauses
  // still has its caret kept close behind the text the note saves.
  const auto restart = [timer = positionTimer_] {
    if (!timer->isActive()) timer->start();
  };
  if (NativeTextViewCoordinator* coordinator = editor.coordinator(); coordinator && coordinator->textView())
    connect(coordinator->textView(), &platform::TextView::selectionDidChange, positionTimer_, restart);
  if (ClampedScrollView* scroll = editor.scrollView())
    connect(scroll, &platform::ScrollView::clipBoundsDidChange, positionTimer_, restart);
}

void WorkspaceContent::savePosition() {
  WorkspaceSession& session = *inputs_.session;
  WorkspaceDocument* document = session.document();
  // The editor has to be bound to the session's present document. During a switch it may still
  // hold the previous text, whose caret would otherwise be saved under the new document's path.
  if (!document || !inputs_.savedPosition.set || side_->proxy().boundDocumentID() != session.editorID()) return;
  // A place still to be restored is not overwritten by the opening's.
  if (side_->reveals().pending(document->url())) return;
  std::optional<WorkspaceNavigationPosition> position = workspacePosition(side_->proxy().captureNavigationPosition());
  if (!position) return;
  // Counted in UTF-16 units, as QString does.
  if (const std::optional<QString> text = side_->proxy().text()) position->textLength = text->size();
  const QString text = savedPositionText(document->url(), *position);
  // An unchanged place is not written again, so a caret that moved and came back within the delay
  // causes no write.
  if (inputs_.savedPosition.get && inputs_.savedPosition() == text) return;
  inputs_.savedPosition(text);
}

void WorkspaceContent::navigate(const QString& url, const std::optional<EditorReveal>& reveal,
                                MarkdownLinkOpenTarget target) const {
  // Anything that is not a document of the workspace is ignored, as is a request made before the
  // view has a window.
  if (!Workspace::isDocument(url)) return;
  platform::SceneWindow* window = reference_->window;
  if (!window || !inputs_.session || !side_) return;
  WorkspaceWindows::openDocument(url, reveal, target, window, inputs_.session, side_);
}

void WorkspaceContent::open(const QString& url) const {
  WorkspaceSession& session = *inputs_.session;
  // The tree follows only when the session did open the file, so a failed open leaves the
  // selection where it was.
  if (session.open(url, false)) session.tree().reveal(url);
}

void WorkspaceContent::goInHistory(WorkspaceHistoryDirection direction) {
  WorkspaceSession& session = *inputs_.session;
  // The session makes the move itself and returns where it arrived. At either end of the history
  // it returns nothing, and the tree and the editor are left alone.
  const std::optional<WorkspaceSession::NavigationDestination> destination =
      direction == WorkspaceHistoryDirection::forward ? session.goForward() : session.goBack();
  if (!destination) return;
  side_->navigationGeneration += 1;
  session.tree().reveal(destination->url);
  // The place is requested for the destination's path and stays pending until the editor takes it.
  // Meanwhile savePosition() holds off and the closure from installCapture() reports this
  // position.
  side_->reveals().request(EditorReveal::history(destination->position), destination->url);
}

QString WorkspaceContent::title() const {
  const WorkspaceSession& session = *inputs_.session;
  const QString rootName = lastComponent(session.tree().root());
  if (session.isShowingWorkingDocument()) {
    WorkspaceDocument* document = session.document();
    // Only the last extension is dropped, so "plan.v2.md" is titled "plan.v2". Any other shown
    // item keeps its full name.
    return document ? QFileInfo(document->url()).completeBaseName() : rootName;
  }
  const std::optional<QString> shown = session.displayedURL();
  return shown ? lastComponent(*shown) : rootName;
}

QString WorkspaceContent::subtitle() const {
  const WorkspaceSession& session = *inputs_.session;
  // Left empty when nothing is displayed, because title() falls back on the folder's name and the
  // two would repeat each other.
  return session.displayedURL() ? lastComponent(session.tree().root()) : QString();
}

WorkspaceListingOptions WorkspaceContent::listingOptions() const {
  const platform::UserDefaults& standard = *suites_.standard;
  WorkspaceListingOptions options;
  namespace keys = settingskeys;
  if (const std::optional<QString> raw = standard.string(keys::sidebarSortOrder().key())) {
    // A stored text that names no known order gives the setting's fallback; with nothing stored
    // the option keeps its own default.
    options.sortOrder = WorkspaceSortOrderInfo::fromRawValue(*raw).value_or(keys::sidebarSortOrder().fallback);
  }
  options.descending = standard.boolValue(keys::sidebarDescending().key());
  options.showExtensions = standard.boolValue(keys::sidebarShowExtensions().key());
  options.showHidden = standard.boolValue(keys::sidebarShowHidden().key());
  return options;
}

void WorkspaceContent::applyStyle() {
  const WindowStyle style = theme_->style();
  QPalette palette = sidebarColumn_->palette();
  palette.setColor(QPalette::Window, WindowStyleSource::resolved(style.sidebar, sidebarColumn_));
  // The column fills its own background, so the Window colour of its palette is what appears
  // behind the sidebar.
  sidebarColumn_->setPalette(palette);
  sidebar_->setStyle(sidebarStyle(theme_->theme()));
  // The placeholder does not exist at every moment, so it is coloured only when present.
  if (empty_) {
    empty_->setColors(WindowStyleSource::resolved(style.text, empty_),
                      WindowStyleSource::resolved(style.secondaryText, empty_));
  }
}

void WorkspaceContent::installCapture() {
  // The closure is stored in the session, so a strong pointer to the session would form a cycle
  // that keeps it alive for good.
  const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
  const std::weak_ptr<EditorSide> weakSide = side_;
  inputs_.session->captureNavigationPosition = [weakSession, weakSide]() -> std::optional<WorkspaceNavigationPosition> {
    const auto session = weakSession.lock();
    const auto side = weakSide.lock();
    if (!session || !side) return std::nullopt;
    if (WorkspaceDocument* document = session->document()) {
      // A history place still waiting to be restored wins over the editor's own. Going back twice
      // in quick succession would otherwise record the top of the text as the place in the note
      // just passed through.
      if (const std::optional<EditorReveal> pending = side->reveals().pending(document->url())) {
        if (const auto* history = std::get_if<EditorReveal::History>(&pending->value)) return history->position;
      }
    }
    // The same test as in savePosition(): the editor's caret counts only while it is bound to the
    // session's document.
    if (side->proxy().boundDocumentID() == session->editorID()) {
      return workspacePosition(side->proxy().captureNavigationPosition());
    }
    return std::nullopt;
  };
}

void WorkspaceContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A session has room for one capture closure, so a view that is shown puts its own there.
  installCapture();
  scheduleEvaluation();
}

}  // namespace nv
