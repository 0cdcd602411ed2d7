// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceScreen.h"

#include <QCoreApplication>
#include <QShowEvent>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/appearance/ThemedWindow.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/look/AppearanceSuite.h"
#include "App/shell/CloseDelegate.h"
#include "App/shell/CloudWorkspaces.h"
#include "App/shell/NewTabFolder.h"
#include "App/shell/WindowStyleSource.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/text/Uuid.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

// Builds a workspace window and decides which folder and note it starts with. makeWindow() ties
// the screen's root to the window's presented value, and the two init functions settle what is
// inherited from the active session before a page is chosen. The first show fixes the identity and
// the root and builds the session, whose start comes from the saved scene state, the tab, the
// remembered entry or the inherited folders. A changed root comes back through rootChanged(),
// which drops the session and builds another. updateBody() then picks the page that fits.
QStringList sortedExpanded(const WorkspaceSession& session) {
  QStringList paths(session.tree().expanded().cbegin(), session.tree().expanded().cend());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The lines of a saved "workspace.expanded", empty ones dropped.
QStringList expandedLines(const QString& text) { return text.split(u'\n', Qt::SkipEmptyParts); }

// An empty path is no folder.
std::optional<QString> presentedFolder(const std::any& value) {
  // The value may hold an optional or a plain string. The pointer form of any_cast gives null for
  // another type instead of throwing, so an unknown or empty value means no folder.
  std::optional<QString> folder;
  if (const auto* optional = std::any_cast<std::optional<QString>>(&value)) folder = *optional;
  if (const auto* path = std::any_cast<QString>(&value)) folder = *path;
  if (folder && folder->isEmpty()) return std::nullopt;
  return folder;
}

// Takes a tab or an optional one; a value of another type counts as no tab.
std::optional<WorkspaceTab> presentedTab(const std::any& value) {
  if (const auto* tab = std::any_cast<std::optional<WorkspaceTab>>(&value)) return *tab;
  if (const auto* tab = std::any_cast<WorkspaceTab>(&value)) return *tab;
  return std::nullopt;
}

// The scene window holding `widget`; null outside one.
platform::SceneWindow* enclosingSceneWindow(QWidget* widget) {
  // The walk begins with the widget itself, then goes up through its parents.
  for (; widget; widget = widget->parentWidget()) {
    if (auto* window = qobject_cast<platform::SceneWindow*>(widget)) return window;
  }
  return nullptr;
}

// Links resolved and "." and ".." removed, as the tree keeps its root.
QString resolvedFolder(const QString& folder) { return platform::paths::canonical(folder); }

}  // namespace

// Returns null for a scene id other than the folder and tab scenes. Otherwise the window comes
// back not yet shown, and its session waits for the screen's first show.
platform::SceneWindow* WorkspaceScreen::makeWindow(const QString& sceneId, const std::any& presentedValue,
                                                   const QHash<QString, QVariant>& restoredState, Services services) {
  Q_ASSERT(platform::isMainThread());
  if (sceneId != folderScene() && sceneId != tabScene()) return nullptr;
  auto* window = new platform::SceneWindow(sceneId, defaultSize);
  window->setTitle(QObject::tr("Folder"));
  // Must come before the screen is made: the init functions already ask whether there is saved
  // state when they choose the first page.
  window->sceneStorage().setValues(restoredState);
  // The bindings hold the window weakly. Once it is gone, a read gives no value and a write is
  // dropped.
  const QPointer<platform::SceneWindow> weakWindow = window;

  WorkspaceScreen* screen = nullptr;
  if (sceneId == folderScene()) {
    // Stored back in one form, an optional string, with an empty path turned into no folder.
    window->setPresentedValue(presentedFolder(presentedValue));
    Binding<std::optional<QString>> root{[weakWindow]() -> std::optional<QString> {
                                           return weakWindow ? presentedFolder(weakWindow->presentedValue())
                                                             : std::nullopt;
                                         },
                                         [weakWindow](const std::optional<QString>& folder) {
                                           if (weakWindow) weakWindow->setPresentedValue(folder);
                                         }};
    screen = initForFolder(std::move(root), window->sceneStorage(), services);
  } else {
    window->setPresentedValue(presentedTab(presentedValue));
    Binding<std::optional<WorkspaceTab>> tab{[weakWindow]() -> std::optional<WorkspaceTab> {
                                               return weakWindow ? presentedTab(weakWindow->presentedValue())
                                                                 : std::nullopt;
                                             },
                                             [weakWindow](const std::optional<WorkspaceTab>& value) {
                                               if (weakWindow) weakWindow->setPresentedValue(value);
                                             }};
    screen = initForTab(std::move(tab), window->sceneStorage(), services);
  }
  // adoptFolder() merely writes the root; this connection is what leads from there to a session.
  QObject::connect(window, &platform::SceneWindow::presentedValueChanged, screen, &WorkspaceScreen::rootChanged);
  // The content is looked up at the time of the call, since a change of root replaces it.
  window->setTabSelectionFocus([held = QPointer(screen)] {
    if (WorkspaceContent* content = held ? held->content() : nullptr) content->focusTextOfShownNote();
  });
  window->setContentWidget(screen);
  return window;
}

WorkspaceScreen* WorkspaceScreen::initForFolder(Binding<std::optional<QString>> root, platform::SceneStorage& storage,
                                                Services services, QWidget* parent) {
  // Asked before the binding is moved away. A window given a folder of its own inherits nothing.
  const bool inherit = !root();
  auto* screen = new WorkspaceScreen(std::move(root), std::nullopt, storage, services, parent);
  screen->inheritFromActiveSession(inherit);
  screen->updateBody();
  return screen;
}

WorkspaceScreen* WorkspaceScreen::initForTab(Binding<std::optional<WorkspaceTab>> tab, platform::SceneStorage& storage,
                                             Services services, QWidget* parent) {
  // The tab as first presented stays with the screen and sets its initial content, while the root
  // binding below reads the live value.
  const std::optional<WorkspaceTab> initial = tab();
  // The expanded folders a folder written later starts with: the active
  // workspace's when the screen inherits from it.
  auto captured = std::make_shared<QStringList>();
  // Presents the tab as a folder. Reading gives the local path of the tab's root. Writing makes a
  // new empty tab with a fresh identity, and does so just while there is no tab; a null folder or
  // an existing tab leaves everything as it is.
  Binding<std::optional<QString>> root{
      [tab]() -> std::optional<QString> {
        const std::optional<WorkspaceTab> current = tab();
        if (!current) return std::nullopt;
        return current->root.toLocalFile();
      },
      [tab, captured](const std::optional<QString>& folder) {
        if (!folder || tab()) return;
        tab(WorkspaceTab::make(QUrl::fromLocalFile(*folder), WorkspaceTab::Content::empty(), *captured,
                               QUuid::createUuid()));
      }};
  auto* screen = new WorkspaceScreen(std::move(root), initial, storage, services, parent);
  screen->inheritFromActiveSession(!initial);
  // The binding has already moved into the screen, so the list reaches it through the shared
  // pointer. It has to be filled before a folder can be written.
  if (screen->inheritedExpanded_) *captured = *screen->inheritedExpanded_;
  screen->updateBody();
  return screen;
}

// Binds the saved values and builds the stack, but shows no page of its own choosing: the init
// functions first set the inheritance, then call updateBody().
WorkspaceScreen::WorkspaceScreen(Binding<std::optional<QString>> root, std::optional<WorkspaceTab> tab,
                                 platform::SceneStorage& storage, Services services, QWidget* parent)
    : QWidget(parent),
      root_(std::move(root)),
      tab_(std::move(tab)),
      services_(services),
      savedDocument_(storage.binding(documentKey(), QString())),
      savedExpanded_(storage.binding(expandedKey(), QString())),
      savedPosition_(storage.binding(positionKey(), QString())),
      savedInitialized_(storage.binding(initializedKey(), false)),
      savedIdentity_(storage.binding(identityKey(), QString())),
      savedGroup_(storage.binding(groupKey(), QString())),
      provisionalIdentity_(QUuid::createUuid()) {
  Q_ASSERT(platform::isMainThread());
  // Null services are replaced by the shared ones here; later code uses the pointers without
  // checking.
  if (!services_.standard) services_.standard = &platform::UserDefaults::standard();
  if (!services_.appearance) services_.appearance = &appearanceSuite();
  if (!services_.cloud) services_.cloud = &CloudWorkspaces::shared();
  if (!services_.restoration) services_.restoration = &WorkspaceWindows::restoration();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  body_ = new QStackedWidget(this);
  layout->addWidget(body_);
  // Stands in while a root is known but the session is not built, as before the first show.
  emptyPage_ = new QWidget(body_);
  body_->addWidget(emptyPage_);

  connect(services_.cloud, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    if (property == QLatin1String("folders")) cloudFoldersChanged();
  });
}

WorkspaceScreen::~WorkspaceScreen() = default;

WorkspaceContent* WorkspaceScreen::content() const { return content_; }

// Copies the active session's root and expanded folders, so later changes there do not show up
// here. Without an active session the screen is not marked as a new tab and has no root to fall
// back on.
void WorkspaceScreen::inheritFromActiveSession(bool inherit) {
  const WorkspaceSession* active = inherit ? WorkspaceWindows::activeSession() : nullptr;
  if (!active) return;
  inheritedRoot_ = active->tree().root();
  inheritedExpanded_ = sortedExpanded(*active);
  isNewTab_ = true;
}

// Picks the starting document and expanded folders. Saved state wins over everything else, even
// when just the initialised mark is set: an empty saved document then opens nothing and does not
// fall back to the remembered one.
WorkspaceScreen::InitialState WorkspaceScreen::initialState(const InitialInputs& inputs) {
  if (inputs.savedInitialized || !inputs.savedDocument.isEmpty() || !inputs.savedExpanded.isEmpty()) {
    InitialState state;
    if (!inputs.savedDocument.isEmpty()) state.document = inputs.savedDocument;
    // "/n/a\n\n/n/b" gives the two folders /n/a and /n/b.
    state.expanded = expandedLines(inputs.savedExpanded);
    return state;
  }
  const QStringList tabExpanded = inputs.tab ? inputs.tab->expanded : QStringList();
  switch (inputs.initial.kind) {
    case WorkspaceTab::Content::Kind::document:
      return {inputs.initial.url.toLocalFile(), tabExpanded};
    case WorkspaceTab::Content::Kind::remembered:
      // A folder with no remembered entry starts with no note and nothing expanded.
      if (!inputs.memory) return {};
      return {inputs.memory->document, inputs.memory->expanded};
    case WorkspaceTab::Content::Kind::empty:
      // A tab's own list goes before the inherited one, even when it is empty.
      if (inputs.tab) return {std::nullopt, tabExpanded};
      return {std::nullopt, inputs.inheritedExpanded.value_or(QStringList())};
  }
  return {};
}

// A missing or malformed saved identity gives the provisional one, which is made once per screen
// and so stays the same between calls.
QUuid WorkspaceScreen::tabIdentity() const { return parseStrictUuid(savedIdentity_()).value_or(provisionalIdentity_); }

// One of the three is enough to count the window as set up before.
bool WorkspaceScreen::hasSavedState() const {
  return savedInitialized_() || !savedDocument_().isEmpty() || !savedExpanded_().isEmpty();
}

// The window's own folder comes first. With saved state but no folder there is no root, so a
// restored window gets the placeholder instead of the active workspace's folder.
std::optional<QString> WorkspaceScreen::effectiveRoot() const {
  if (std::optional<QString> folder = root_()) return folder;
  if (hasSavedState()) return std::nullopt;
  return inheritedRoot_;
}

// Takes a folder for a window that has none. Ignored once state is saved. The new-tab mark is set
// before the write, because the write may lead straight into buildSessionIfNeeded(), which reads
// it.
void WorkspaceScreen::adoptFolder(const QString& folder) {
  Q_ASSERT(platform::isMainThread());
  if (hasSavedState()) return;
  isNewTab_ = true;
  root_(folder);
}

void WorkspaceScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window can be shown many times; the setup belongs to the first.
  if (appeared_) return;
  appeared_ = true;
  appear();
}

void WorkspaceScreen::appear() {
  Q_ASSERT(platform::isMainThread());
  // The identity is kept before the content exists, as the content is given it.
  if (savedIdentity_().isEmpty()) savedIdentity_(uuidString(provisionalIdentity_));
  // Makes the inherited folder the window's own. If this write already builds the session through
  // rootChanged(), the call below returns at once.
  if (!root_() && !hasSavedState() && inheritedRoot_) root_(*inheritedRoot_);
  buildSessionIfNeeded();
}

// Can be called at any time: it does nothing when a session exists, and without a root it just
// refreshes the page.
void WorkspaceScreen::buildSessionIfNeeded() {
  Q_ASSERT(platform::isMainThread());
  if (session_) return;
  const std::optional<QString> root = effectiveRoot();
  if (!root) {
    updateBody();
    return;
  }
  // Has to be asked before the initialised mark is written further down; a restored window does
  // not pass this test.
  if (isNewTab_ && !savedInitialized_()) services_.restoration->beginUserInteraction();

  std::shared_ptr<WorkspaceSession> session =
      WorkspaceWindows::share(new WorkspaceSession(*root, WorkspaceFileOperations(), true));
  session->setCloudFolders(services_.cloud->folders());
  const std::optional<WorkspaceMemory::Entry> memory = WorkspaceMemory::entry(*root, *services_.standard);

  InitialInputs inputs;
  // The saved values are copied before they are overwritten below, so the reveal test still sees
  // whether this is the window's first start.
  inputs.savedInitialized = savedInitialized_();
  inputs.savedDocument = savedDocument_();
  inputs.savedExpanded = savedExpanded_();
  if (tab_) {
    inputs.initial = tab_->initial;
  } else {
    // Without a tab, a new one starts empty, while a window given its folder takes up what was
    // remembered for it.
    inputs.initial = isNewTab_ ? WorkspaceTab::Content::empty() : WorkspaceTab::Content::remembered();
  }
  inputs.tab = tab_;
  inputs.memory = memory;
  inputs.inheritedExpanded = inheritedExpanded_;
  const InitialState state = initialState(inputs);

  session->tree().restoreExpanded(state.expanded);
  // A document the session does not contain is passed over, and the window starts without it.
  if (state.document && session->contains(*state.document)) {
    (void)session->open(*state.document, false);
    // The tree is opened up to the document on a first start for that document. A restored window
    // keeps its expanded folders as saved.
    if (!inputs.savedInitialized && inputs.initial.kind == WorkspaceTab::Content::Kind::document) {
      session->tree().reveal(*state.document);
    }
  }

  const WorkspaceDocument* document = session->document();
  // Saves what was really opened, not what was asked for. From the initialised mark on,
  // hasSavedState() is true, so adoptFolder() and the inherited root no longer apply.
  savedDocument_(document ? document->url() : QString());
  savedExpanded_(sortedExpanded(*session).join(u'\n'));
  savedInitialized_(true);
  session_ = std::move(session);
  updateBody();
}

// A cleared root, or another path that resolves to the same folder, keeps the running session. A
// different folder releases it and a new one is built; the screen then no longer counts as a new
// tab.
void WorkspaceScreen::rootChanged() {
  Q_ASSERT(platform::isMainThread());
  if (session_) {
    const std::optional<QString> folder = root_();
    if (folder && resolvedFolder(*folder) != session_->tree().root()) {
      releaseSession();
      isNewTab_ = false;
    }
  }
  buildSessionIfNeeded();
}

void WorkspaceScreen::cloudFoldersChanged() {
  Q_ASSERT(platform::isMainThread());
  // Without a session there is nothing to tell; one built later reads the folders itself.
  if (session_) session_->setCloudFolders(services_.cloud->folders());
}

// Needs a session; rootChanged() checks for one. The member is emptied first, so code reached from
// shutDown() finds none, and `old` keeps the session alive until the end.
void WorkspaceScreen::releaseSession() {
  const std::shared_ptr<WorkspaceSession> old = std::exchange(session_, nullptr);
  old->shutDown();
  // The registry lets go of it too; the new session registers once its
  // content is in the window.
  platform::SceneWindow* window = enclosingSceneWindow(this);
  // The entry is removed just when it holds this session, so one registered for another session
  // stays.
  if (const std::shared_ptr<WorkspaceWindows::Entry> entry = WorkspaceWindows::registry().value(window);
      entry && entry->session == old) {
    // The window stays open: its close delegate goes at once, before the new
    // session's is installed.
    entry->closeDelegate->uninstall(window);
    WorkspaceWindows::unregister(window);
  }
  if (content_) {
    // It may be on the call stack that changed the root: deleted on the next turn.
    body_->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
    content_ = nullptr;
  }
}

// Shows one of three pages: the content when there is a session, the placeholder when there is no
// root, and the blank page in between. Safe to repeat, as the content is made once per session.
void WorkspaceScreen::updateBody() {
  if (session_) {
    if (!content_) {
      WorkspaceContent::Inputs inputs;
      inputs.session = session_;
      inputs.tab = tab_;
      inputs.identity = tabIdentity();
      // The saved values go over as bindings into the scene storage, not as the text they hold
      // now.
      inputs.savedGroup = savedGroup_;
      inputs.savedDocument = savedDocument_;
      inputs.savedExpanded = savedExpanded_;
      inputs.savedPosition = savedPosition_;
      content_ = new WorkspaceContent(std::move(inputs), {services_.standard, services_.appearance}, body_);
      body_->addWidget(content_);
    }
    body_->setCurrentWidget(content_);
    return;
  }
  if (!effectiveRoot()) {
    showPlaceholder();
    return;
  }
  body_->setCurrentWidget(emptyPage_);
}

// The page is made on first use and then kept.
void WorkspaceScreen::showPlaceholder() {
  if (!placeholderPage_) {
    placeholderPage_ = new QWidget(body_);
    auto* layout = new QVBoxLayout(placeholderPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new ContentUnavailableView(
        QCoreApplication::translate("WorkspaceScreen", "No Folder"), QStringLiteral("folder"),
        QCoreApplication::translate("WorkspaceScreen", "Choose one with File > Open Folder\u2026"), placeholderPage_);
    layout->addWidget(placeholder_);
    auto* themed = new ThemedWindow(services_.appearance, nullptr, placeholderPage_);
    themed->placeOver(*placeholderPage_);
    auto* theme = new CurrentTheme(services_.appearance, nullptr, placeholderPage_);
    // Colours are resolved against the placeholder itself. The closure is run once by hand, since
    // the signal tells of later changes alone.
    const auto applyColors = [placeholder = placeholder_, theme] {
      const WindowStyle style = theme->style();
      placeholder->setColors(WindowStyleSource::resolved(style.text, placeholder),
                             WindowStyleSource::resolved(style.secondaryText, placeholder));
    };
    connect(theme, &CurrentTheme::changed, placeholder_, applyColors);
    applyColors();
    body_->addWidget(placeholderPage_);
  }
  // The probe looks for a folder to adopt, which makes sense just while nothing is saved:
  // adoptFolder() would refuse it afterwards, so the probe is then deleted.
  if (!hasSavedState() && !probe_) {
    const QPointer<WorkspaceScreen> self = this;
    probe_ = NewTabFolder([self](const QUrl& folder) {
               if (self) self->adoptFolder(folder.toLocalFile());
             }).makeView(*placeholderPage_);
  } else if (hasSavedState() && probe_) {
    delete probe_.data();
  }
  body_->setCurrentWidget(placeholderPage_);
}

}  // namespace nv
