#include "App/shell/WorkspaceContent.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPalette>
#include <QSplitter>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "App/appearance/AppearanceSuite.h"
#include "App/appearance/CurrentTheme.h"
#include "App/appearance/ThemeLook.h"
#include "App/appearance/ThemedWindow.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/chrome/ToolbarBackground.h"
#include "App/editorwindow/EditorFocusGate.h"
#include "App/editorwindow/EditorToolbar.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/SideColumnInspector.h"
#include "App/find/FolderSearchField.h"
#include "App/find/FolderSearchFocus.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchResults.h"
#include "App/find/QuickOpenOverlay.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "App/pluginpanels/PluginToolSidebar.h"
#include "App/shell/SidebarToggleFocus.h"
#include "App/shell/WindowStyleSource.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "App/shell/WorkspaceMemory.h"
#include "App/shell/WorkspacePreviewPane.h"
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
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/view/ReduceMotion.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/ToolbarLayout.h"

namespace nv {

namespace {

QString documentLayerName() { return QStringLiteral("workspaceDocumentLayer"); }
// Set on the document layer while a preview covers it.
const char* coveredProperty() { return "norvelCovered"; }
// Which pane's items the window's "editor" toolbar list holds (shared with
// the editor pane, which takes the list over when it shows a document).
const char* editorToolbarOwnerProperty() { return "norvelEditorToolbarPane"; }

// The document layer as assistive technology sees it: invisible while covered.
class CoveredLayerAccessible : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (widget()->property(coveredProperty()).toBool()) state.invisible = true;
    return state;
  }
};

QAccessibleInterface* coveredLayerFactory(const QString&, QObject* object) {
  if (object && object->isWidgetType() && object->objectName() == documentLayerName()) {
    return new CoveredLayerAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

void installCoveredLayerFactory() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&coveredLayerFactory);
}

QString lastComponent(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? path : name;
}

QStringList sortedExpanded(const WorkspaceTree& tree) {
  QStringList paths(tree.expanded().cbegin(), tree.expanded().cend());
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::optional<WorkspaceNavigationPosition> workspacePosition(
    const std::optional<MarkdownEditorProxy::NavigationPosition>& position) {
  if (!position) return std::nullopt;
  return WorkspaceNavigationPosition{position->selectedRanges, position->selectionAffinity, position->scrollOrigin,
                                     qint64(position->textHash)};
}

bool isSidebarKey(const QString& key) {
  return key == QLatin1String("sidebarSortOrder") || key == QLatin1String("sidebarDescending") ||
         key == QLatin1String("sidebarShowExtensions") || key == QLatin1String("sidebarShowHidden") ||
         key == QLatin1String("outlineVisible") || key == QLatin1String("stylesBarVisible");
}

}  // namespace

WorkspaceContent::WorkspaceContent(Inputs inputs, Suites suites, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), suites_(suites) {
  Q_ASSERT(platform::isMainThread());
  Q_ASSERT(inputs_.session);
  if (!suites_.standard) suites_.standard = &platform::UserDefaults::standard();
  if (!suites_.appearance) suites_.appearance = &appearanceSuite();
  installCoveredLayerFactory();

  WorkspaceSession& session = *inputs_.session;
  reference_ = std::make_shared<WorkspaceWindowReference>();
  index_ = std::make_unique<DocumentIndex>();
  side_ = std::make_shared<EditorSide>();
  idleFormatState_ = std::make_unique<FormatStateModel>();
  search_ = std::make_unique<FolderSearchModel>(session, side_->reveals());
  const QString root = session.root();
  quickOpen_ = std::make_unique<QuickOpenModel>([root] { return Workspace::documents(root, quickOpenLimit); },
                                                [self = QPointer(this)](const QString& path) {
                                                  if (self) self->open(path);
                                                });
  theme_ = new CurrentTheme(suites_.appearance, nullptr, this);
  searchFocusTimer_ = new QTimer(this);
  searchFocusTimer_->setSingleShot(true);
  searchFocusTimer_->setInterval(searchFocusDelayMs);
  connect(searchFocusTimer_, &QTimer::timeout, this, &WorkspaceContent::searchFocusFired);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setChildrenCollapsible(false);
  layout->addWidget(splitter_);
  buildSidebarColumn();
  buildDetailColumn();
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
  evaluate();
}

WorkspaceContent::~WorkspaceContent() {
  ++tracking_;
  WorkspaceSession* session = inputs_.session.get();
  session->captureNavigationPosition = nullptr;
  if (platform::SceneWindow* window = publishedWindow_) {
    platform::FocusedValues& values = window->focusedValues();
    if (values.value(folderSearchKey()) == search_.get()) {
      values.remove(folderSearchKey());
      values.remove(workspaceHistoryKey());
      values.remove(sidebarToggleKey());
      publishWorkspaceSession(*window, nullptr);
    }
    window->setToolbarItems(QStringLiteral("workspace"), {});
  }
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
  column->addWidget(field_);
  results_ = new FolderSearchResults(*search_, theme_, sidebarColumn_);
  column->addWidget(results_, 1);
  results_->hide();
  const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
  sidebar_ = new WorkspaceSidebar(
      *inputs_.session, sidebarStyle(theme_->theme()),
      [self = QPointer(this)](const QString& url) {
        if (self) self->navigate(url, std::nullopt, MarkdownLinkOpenTarget::newTab);
      },
      sidebarColumn_);
  column->addWidget(sidebar_, 1);
  pluginTools_ = new PluginToolSidebar([reference = reference_]() -> QWidget* { return reference->window; },
                                       [self = QPointer(this)] {
                                         if (self && self->columns_ == Columns::detailOnly)
                                           self->setColumns(Columns::all);
                                       },
                                       PluginToolHost::shared(), sidebarColumn_);
  column->addWidget(pluginTools_);
  splitter_->addWidget(sidebarColumn_);
}

void WorkspaceContent::buildDetailColumn() {
  detailColumn_ = new QWidget(splitter_);
  detailColumn_->setObjectName(QStringLiteral("workspaceDetailColumn"));
  auto* row = new QHBoxLayout(detailColumn_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The side's column is the trailing pane beside the document.
  auto* columns = new QSplitter(Qt::Horizontal, detailColumn_);
  columns->setObjectName(QStringLiteral("workspaceDetailSplitter"));
  columns->setChildrenCollapsible(false);
  row->addWidget(columns);
  layers_ = new QWidget(columns);
  layersLayout_ = new QStackedLayout(layers_);
  layersLayout_->setStackingMode(QStackedLayout::StackAll);
  documentLayer_ = new QWidget(layers_);
  documentLayer_->setObjectName(documentLayerName());
  auto* documentLayout = new QVBoxLayout(documentLayer_);
  documentLayout->setContentsMargins(0, 0, 0, 0);
  layersLayout_->addWidget(documentLayer_);
  columns->addWidget(layers_);
  columns->setStretchFactor(0, 1);
  inspector_ =
      new SideColumnInspector(*side_, *columns, SideColumnInspector::outlineVisible(*suites_.standard), theme_, this);
  gate_ = new EditorFocusGate(detailColumn_);
  gate_->placeOver(*layers_);
  splitter_->addWidget(detailColumn_);
}

void WorkspaceContent::buildToolbar() {
  sidebarAction_ = new QAction(tr("Sidebar"), this);
  connect(sidebarAction_, &QAction::triggered, this, [this] {
    setPendingSearchFocus(false);
    setColumns(columns_ == Columns::all ? Columns::detailOnly : Columns::all);
  });
  newItem_ = new QToolButton;
  newItem_->setObjectName(QStringLiteral("newItem"));
  newItem_->setText(tr("New Document or Folder"));
  newItem_->setToolTip(tr("New Document or Folder"));
  newItem_->setPopupMode(QToolButton::DelayedPopup);
  newItem_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
  auto* menu = new QMenu(newItem_);
  const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
  auto newDocument = [weakSession] {
    if (const auto session = weakSession.lock()) (void)session->newDocument();
  };
  menu->addAction(tr("New Document"), newItem_, newDocument);
  menu->addAction(tr("New Folder"), newItem_, [weakSession] {
    if (const auto session = weakSession.lock()) (void)session->newFolder();
  });
  newItem_->setMenu(menu);
  connect(newItem_, &QToolButton::clicked, newItem_, newDocument);
  back_ = new QAction(tr("Go Back"), this);
  connect(back_, &QAction::triggered, this, [this] { goInHistory(WorkspaceHistoryDirection::back); });
  forward_ = new QAction(tr("Go Forward"), this);
  connect(forward_, &QAction::triggered, this, [this] { goInHistory(WorkspaceHistoryDirection::forward); });
  back_->setEnabled(false);
  forward_->setEnabled(false);
  idleToolbar_ = new EditorToolbar(*suites_.standard, this);
}

void WorkspaceContent::setColumns(Columns columns) {
  if (columns_ == columns) return;
  columns_ = columns;
  sidebarColumn_->setVisible(columns == Columns::all);
  publishSidebarToggle();
  publishToolbar();
}

void WorkspaceContent::publishSidebarToggle() {
  platform::SceneWindow* window = publishedWindow_;
  if (!window) return;
  window->focusedValues().set(sidebarToggleKey(), SidebarToggle{columns_ == Columns::all, [self = QPointer(this)] {
                                                                  if (!self) return;
                                                                  self->setPendingSearchFocus(false);
                                                                  self->setColumns(self->columns_ == Columns::all
                                                                                       ? Columns::detailOnly
                                                                                       : Columns::all);
                                                                }});
}

void WorkspaceContent::setPendingSearchFocus(bool pending) {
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
  if (!pendingSearchFocus_ || columns_ == Columns::detailOnly) return;
  field_->setFocused(true);
  setPendingSearchFocus(false);
}

void WorkspaceContent::navigate(const QString& url, const std::optional<EditorReveal>& reveal,
                                MarkdownLinkOpenTarget target) const {
  if (!Workspace::isDocument(url)) return;
  platform::SceneWindow* window = reference_->window;
  if (!window || !inputs_.session || !side_) return;
  WorkspaceWindows::openDocument(url, reveal, target, window, inputs_.session, side_);
}

void WorkspaceContent::open(const QString& url) const {
  WorkspaceSession& session = *inputs_.session;
  if (session.open(url, false)) session.tree().reveal(url);
}

void WorkspaceContent::goInHistory(WorkspaceHistoryDirection direction) {
  WorkspaceSession& session = *inputs_.session;
  const std::optional<WorkspaceSession::NavigationDestination> destination =
      direction == WorkspaceHistoryDirection::forward ? session.goForward() : session.goBack();
  if (!destination) return;
  side_->navigationGeneration += 1;
  session.tree().reveal(destination->url);
  side_->reveals().request(EditorReveal::history(destination->position), destination->url);
}

QString WorkspaceContent::title() const {
  const WorkspaceSession& session = *inputs_.session;
  const QString rootName = lastComponent(session.tree().root());
  if (session.isShowingWorkingDocument()) {
    WorkspaceDocument* document = session.document();
    return document ? QFileInfo(document->url()).completeBaseName() : rootName;
  }
  const std::optional<QString> shown = session.displayedURL();
  return shown ? lastComponent(*shown) : rootName;
}

QString WorkspaceContent::subtitle() const {
  const WorkspaceSession& session = *inputs_.session;
  return session.displayedURL() ? lastComponent(session.tree().root()) : QString();
}

WorkspaceListingOptions WorkspaceContent::listingOptions() const {
  const platform::UserDefaults& standard = *suites_.standard;
  WorkspaceListingOptions options;
  if (const std::optional<QString> raw = standard.string(QStringLiteral("sidebarSortOrder"))) {
    options.sortOrder = WorkspaceSortOrderInfo::fromRawValue(*raw).value_or(WorkspaceSortOrder::name);
  }
  options.descending = standard.boolValue(QStringLiteral("sidebarDescending"));
  options.showExtensions = standard.boolValue(QStringLiteral("sidebarShowExtensions"));
  options.showHidden = standard.boolValue(QStringLiteral("sidebarShowHidden"));
  return options;
}

void WorkspaceContent::scheduleEvaluation() {
  if (evaluationScheduled_) return;
  evaluationScheduled_ = true;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer(this)] {
    if (self && self->evaluationScheduled_) self->evaluate();
  });
}

WorkspaceContent::Seen WorkspaceContent::read() {
  Seen seen;
  const quint64 generation = ++tracking_;
  platform::withObservationTracking(
      [&] {
        WorkspaceSession& session = *inputs_.session;
        WorkspaceTree& tree = session.tree();
        WorkspaceDocument* document = session.document();
        seen.hasDocument = document != nullptr;
        if (document) seen.documentURL = document->url();
        seen.showingDocument = session.isShowingWorkingDocument();
        seen.displayedURL = session.displayedURL();
        (void)session.editorID();
        seen.root = tree.root();
        seen.indexRoot = seen.documentURL ? tree.root(*seen.documentURL).value_or(seen.root) : seen.root;
        seen.expanded = sortedExpanded(tree);
        seen.canGoBack = session.canGoBack();
        seen.canGoForward = session.canGoForward();
        seen.problem = session.problem();
        seen.hasQuery = search_->hasQuery();
        seen.focusRequest = search_->focusRequest();
      },
      [self = QPointer(this), generation] {
        if (self && self->tracking_ == generation) self->scheduleEvaluation();
      });
  return seen;
}

void WorkspaceContent::evaluate() {
  Q_ASSERT(platform::isMainThread());
  evaluationScheduled_ = false;
  const Seen seen = read();
  const bool first = !previous_;

  results_->setVisible(seen.hasQuery);
  sidebar_->setVisible(!seen.hasQuery);
  applyDocumentLayer(seen);
  applyPreview(seen);
  gate_->setActive(seen.showingDocument);
  inspector_->update(seen.showingDocument && seen.hasDocument, platform::motion::shouldReduceMotion());
  back_->setEnabled(seen.canGoBack);
  forward_->setEnabled(seen.canGoForward);
  applyWindow(seen);

  if (!first && seen.focusRequest != previous_->focusRequest) {
    if (columns_ == Columns::detailOnly) {
      setPendingSearchFocus(true);
      setColumns(Columns::all);
    } else {
      field_->setFocused(true);
    }
  }
  react(seen, first);
  presentProblem(seen);
  previous_ = seen;
}

void WorkspaceContent::applyDocumentLayer(const Seen& seen) {
  WorkspaceSession& session = *inputs_.session;
  WorkspaceDocument* document = session.document();
  if (document) {
    WorkspaceDocumentPane::Inputs in;
    in.document = document;
    in.editorID = session.editorID();
    in.isActive = seen.showingDocument;
    in.canEdit = session.editingValidity(*document);
    in.index = index_.get();
    const QPointer<WorkspaceContent> self(this);
    in.navigate = [self](const QString& url, const std::optional<EditorReveal>& reveal, MarkdownLinkOpenTarget target) {
      if (self) self->navigate(url, reveal, target);
    };
    in.open = [self](const QString& url) {
      if (self) self->open(url);
    };
    if (!pane_) {
      delete empty_;
      empty_ = nullptr;
      pane_ = new WorkspaceDocumentPane(std::move(in), *side_, {suites_.standard, suites_.appearance}, documentLayer_);
      documentLayer_->layout()->addWidget(pane_);
      pane_->show();
    } else if (pane_->inputs().document != document || pane_->inputs().editorID != in.editorID ||
               pane_->inputs().isActive != in.isActive) {
      pane_->setInputs(std::move(in));
    }
    return;
  }
  if (pane_) {
    delete pane_;
    pane_ = nullptr;
  }
  if (!empty_) {
    empty_ = new ContentUnavailableView(tr("No Document Open"), QStringLiteral("doc.text"),
                                        tr("Choose a document on the left, or create one."), documentLayer_);
    const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
    empty_->addButton(tr("New Document"), [weakSession] {
      if (const auto session = weakSession.lock()) (void)session->newDocument();
    });
    documentLayer_->layout()->addWidget(empty_);
    empty_->show();
    applyStyle();
  }
}

void WorkspaceContent::applyPreview(const Seen& seen) {
  const bool covered = !seen.showingDocument;
  if (covered && !preview_) {
    WorkspaceSession* session = inputs_.session.get();
    preview_ = new WorkspacePreviewPane([session] { return session->display(); },
                                        [session] { session->returnToDocument(); }, suites_.appearance, layers_);
    layersLayout_->addWidget(preview_);
    preview_->show();
    preview_->raise();
  } else if (!covered && preview_) {
    delete preview_;
    preview_ = nullptr;
  }
  if (documentLayer_->property(coveredProperty()).toBool() == covered) return;
  documentLayer_->setProperty(coveredProperty(), covered);
  documentLayer_->setAttribute(Qt::WA_TransparentForMouseEvents, covered);
  if (covered) {
    auto* effect = new QGraphicsOpacityEffect(documentLayer_);
    effect->setOpacity(0);
    documentLayer_->setGraphicsEffect(effect);
  } else {
    documentLayer_->setGraphicsEffect(nullptr);
  }
  QAccessibleEvent event(documentLayer_, QAccessible::StateChanged);
  QAccessible::updateAccessibility(&event);
}

void WorkspaceContent::applyWindow(const Seen&) {
  platform::SceneWindow* window = reference_->window;
  if (!window) return;
  window->setTitle(title());
  window->setSubtitle(subtitle());
  if (publishedWindow_ != window) {
    publishedWindow_ = window;
    publishFocusedValues();
  }
  publishToolbar();
}

void WorkspaceContent::publishFocusedValues() {
  platform::SceneWindow* window = publishedWindow_;
  if (!window) return;
  publishWorkspaceSession(*window, inputs_.session.get());
  window->focusedValues().set(workspaceHistoryKey(),
                              WorkspaceHistoryStep([self = QPointer(this)](WorkspaceHistoryDirection direction) {
                                if (self) self->goInHistory(direction);
                              }));
  window->focusedValues().set(folderSearchKey(), search_.get());
  publishSidebarToggle();
}

void WorkspaceContent::publishToolbar() {
  platform::SceneWindow* window = publishedWindow_;
  if (!window) return;
  const bool hidden = columns_ == Columns::detailOnly;
  QList<platform::ToolbarItem> items;
  platform::ToolbarItem sidebarItem;
  sidebarItem.identifier = QStringLiteral("sidebar");
  sidebarItem.column = platform::ToolbarItem::Column::sidebar;
  sidebarItem.action = sidebarAction_;
  sidebarItem.label = tr("Sidebar");
  sidebarItem.symbolName = QStringLiteral("sidebar.left");
  sidebarItem.helpText = hidden ? tr("Show Sidebar") : tr("Hide Sidebar");
  sidebarAction_->setToolTip(sidebarItem.helpText);
  items.append(hideSharedBackground(sidebarItem));
  platform::ToolbarItem newItem;
  newItem.identifier = QStringLiteral("newItem");
  newItem.column = platform::ToolbarItem::Column::sidebar;
  newItem.widget = newItem_;
  newItem.label = tr("New Document or Folder");
  newItem.symbolName = QStringLiteral("plus");
  newItem.helpText = tr("New Document or Folder");
  items.append(hideSharedBackground(newItem));
  for (const auto& [action, identifier, label, symbol] :
       {std::tuple{back_, QStringLiteral("documentBack"), tr("Go Back"), QStringLiteral("chevron.left")},
        std::tuple{forward_, QStringLiteral("documentForward"), tr("Go Forward"), QStringLiteral("chevron.right")}}) {
    platform::ToolbarItem item;
    item.identifier = identifier;
    item.column = platform::ToolbarItem::Column::detail;
    item.placement = platform::ToolbarItem::Placement::navigation;
    item.action = action;
    item.label = label;
    item.symbolName = symbol;
    item.helpText = label;
    item.enabled = action->isEnabled();
    action->setToolTip(label);
    items.append(hideSharedBackground(item));
  }
  window->setToolbarIdentifier(QStringLiteral("main"));
  window->setToolbarLayout(&platform::ToolbarLayout::shared(QStringLiteral("main"), *suites_.standard));
  if (publishedItems_ != items) {
    publishedItems_ = items;
    window->setToolbarItems(QStringLiteral("workspace"), items);
  }

  // With no document the editor's items stay in place, disabled.
  if (!pane_) {
    const platform::UserDefaults& standard = *suites_.standard;
    idleToolbar_->update(false, standard.boolValue(QStringLiteral("stylesBarVisible")),
                         standard.boolValue(QStringLiteral("outlineVisible")));
    const QList<platform::ToolbarItem> idle = idleToolbar_->items();
    const bool owned = window->property(editorToolbarOwnerProperty()).value<QObject*>() != nullptr;
    if (owned || publishedIdle_ != idle) {
      publishedIdle_ = idle;
      window->setProperty(editorToolbarOwnerProperty(), QVariant());
      window->setToolbarItems(QStringLiteral("editor"), idle);
    }
  } else {
    publishedIdle_.clear();
  }
}

void WorkspaceContent::applyStyle() {
  const WindowStyle style = theme_->style();
  QPalette palette = sidebarColumn_->palette();
  palette.setColor(QPalette::Window, WindowStyleSource::resolved(style.sidebar, sidebarColumn_));
  sidebarColumn_->setPalette(palette);
  sidebar_->setStyle(sidebarStyle(theme_->theme()));
  if (empty_) {
    empty_->setColors(WindowStyleSource::resolved(style.text, empty_),
                      WindowStyleSource::resolved(style.secondaryText, empty_));
  }
}

void WorkspaceContent::react(const Seen& seen, bool first) {
  if (first || seen.indexRoot != previous_->indexRoot) index_->watch(seen.indexRoot, DocumentIndex::workspaceLimit);
  const WorkspaceListingOptions options = listingOptions();
  if (appliedOptions_ != options) {
    appliedOptions_ = options;
    inputs_.session->tree().apply(options);
  }
  if (first) return;
  bool changed = false;
  if (seen.documentURL != previous_->documentURL) {
    if (inputs_.savedDocument.set) inputs_.savedDocument(seen.documentURL.value_or(QString()));
    changed = true;
  }
  if (seen.expanded != previous_->expanded) {
    if (inputs_.savedExpanded.set) inputs_.savedExpanded(seen.expanded.join(u'\n'));
    changed = true;
  }
  if (changed) remember(seen);
}

void WorkspaceContent::remember(const Seen& seen) {
  std::optional<QString> document = seen.documentURL;
  if (!document) {
    if (const auto entry = WorkspaceMemory::entry(seen.root, *suites_.standard)) document = entry->document;
  }
  WorkspaceMemory::record(document, seen.expanded, seen.root, *suites_.standard);
}

void WorkspaceContent::presentProblem(const Seen& seen) {
  if (!seen.problem || alertShowing_) return;
  alertShowing_ = true;
  platform::AlertSpec spec;
  spec.messageText = QStringLiteral("The Operation Couldn\u2019t Be Completed");
  spec.informativeText = *seen.problem;
  spec.buttons = {tr("OK")};
  spec.escapeButton = 0;
  QWidget* host = reference_->window ? static_cast<QWidget*>(reference_->window) : window();
  const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
  platform::Dialogs::shared().beginAlert(host, spec, [self = QPointer(this), weakSession](int) {
    if (self) self->alertShowing_ = false;
    if (const auto session = weakSession.lock()) session->setProblem(std::nullopt);
  });
}

void WorkspaceContent::installCapture() {
  const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
  const std::weak_ptr<EditorSide> weakSide = side_;
  inputs_.session->captureNavigationPosition = [weakSession, weakSide]() -> std::optional<WorkspaceNavigationPosition> {
    const auto session = weakSession.lock();
    const auto side = weakSide.lock();
    if (!session || !side) return std::nullopt;
    if (WorkspaceDocument* document = session->document()) {
      if (const std::optional<EditorReveal> pending = side->reveals().pending(document->url())) {
        if (const auto* history = std::get_if<EditorReveal::History>(&pending->value)) return history->position;
      }
    }
    if (side->proxy().boundDocumentID() == session->editorID()) {
      return workspacePosition(side->proxy().captureNavigationPosition());
    }
    return std::nullopt;
  };
}

void WorkspaceContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  installCapture();
  scheduleEvaluation();
}

}  // namespace nv
