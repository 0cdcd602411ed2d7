// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/app/NorvelApp.h"

#include <QCoreApplication>
#include <QLayout>

#include "App/app/SidebarCommands.h"
#include "App/app/StandardCommands.h"
#include "App/app/ToolbarCommands.h"
#include "App/chrome/EditorFocusKeys.h"
#include "App/chrome/ToolbarSymbols.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/EditorViewCommands.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/FormatCommands.h"
#include "App/export/ExportCommands.h"
#include "App/find/FindCommands.h"
#include "App/plugincontrol/PluginCommands.h"
#include "App/plugincontrol/PluginManagerView.h"
#include "App/settings/AppearanceSettings.h"
#include "App/settings/EditingSettings.h"
#include "App/settings/FileSettings.h"
#include "App/settings/GeneralSettings.h"
#include "App/settings/SettingsView.h"
#include "App/settings/UpdateCommands.h"
#include "App/shell/AppDocumentController.h"
#include "App/shell/AppInfo.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/DocumentCommands.h"
#include "App/shell/QuitController.h"
#include "App/shell/WindowRestoration.h"
#include "App/shell/WorkspaceCommands.h"
#include "App/shell/WorkspaceScreen.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"

namespace nv {

namespace {

// Builds the windowed application's shared parts and turns scene identifiers into windows. The
// constructor publishes the instance and the document controller, then registers the settings
// pages and fills the command table. Requests to open a window arrive at openWindow, which brings
// a fitting window forward or gets a new one from makeWindow and shows it; restoration enters
// through restoreWindow and receives its window in a callback. The settings and plugins windows
// are held in guarded pointers that turn null when the window is destroyed, so a later request
// makes a new one.
NorvelApp*& installedNorvelApp() {
  static NorvelApp* installed = nullptr;
  return installed;
}

// The folder a "workspace" window is asked for: a path, or an optional one.
std::optional<QString> requestedFolder(const std::any& value) {
  // The pointer form of any_cast yields null on a type mismatch instead of throwing, so an empty
  // value or one of another type falls through to nullopt. The match is on the exact type: a
  // string literal stored in the any would not count as a QString.
  if (const auto* path = std::any_cast<QString>(&value)) return *path;
  if (const auto* optional = std::any_cast<std::optional<QString>>(&value)) return *optional;
  return std::nullopt;
}

// The open "workspace" window that presents the folder `value`, if any.
platform::SceneWindow* windowPresentingFolder(const std::any& value) {
  const std::optional<QString> folder = requestedFolder(value);
  // A request without a folder matches no window, so each such request goes on to make a new one.
  if (!folder || folder->isEmpty()) return nullptr;
  // Both sides of the comparison go through canonical(), so a window is matched on the folder's
  // canonical path and not on the spelling it was opened with.
  const QString wanted = platform::paths::canonical(*folder);
  for (platform::SceneWindow* window : platform::WindowEnvironment::shared().windows()) {
    // The scene must be exactly "workspace", which leaves "workspace-tab" windows out. A window
    // that is closing is passed over, since bringing it forward would leave the request with a
    // window about to go.
    if (window->sceneIdentifier() != NorvelApp::workspaceScene() || window->isClosing()) continue;
    const std::optional<QString> presented = requestedFolder(window->presentedValue());
    if (presented && !presented->isEmpty() && platform::paths::canonical(*presented) == wanted) return window;
  }
  return nullptr;
}

// What the Plugins menu asks of the windows above it: the focused
// document's actions, whether it may be edited, and the workspace root of
// the editor behind a proxy.
PluginCommands::Inputs pluginCommandInputs(platform::OpenWindowAction openWindow) {
  PluginCommands::Inputs inputs;
  // These functions look things up when they are called, not when the inputs are built, so their
  // answers follow the focus of that moment. A missing focused value and a published null pointer
  // both end as nullopt.
  inputs.document = []() -> std::optional<PluginCommands::Document> {
    DocumentActions* actions = platform::FocusedValues::current().value(documentActionsKey()).value_or(nullptr);
    if (!actions) return std::nullopt;
    return PluginCommands::Document{actions->proxy, actions->pluginSource};
  };
  inputs.openWindow = std::move(openWindow);
  inputs.hasEditableDocument = [] { return hasEditableDocument(); };
  inputs.workspaceRoot = [](MarkdownEditorProxy& proxy) -> std::optional<QString> {
    // qobject_cast passes null through and gives null for a window of another class, so a proxy
    // outside a WindowFrame simply has no workspace root.
    auto* frame = qobject_cast<platform::WindowFrame*>(proxy.window());
    WorkspaceSession* session = frame ? WorkspaceWindows::session(frame->selectedPage()) : nullptr;
    return session ? session->rootContainingDocument() : std::nullopt;
  };
  return inputs;
}

}  // namespace

NorvelApp::NorvelApp(platform::UserDefaults* defaults) : documents_(std::make_unique<AppDocumentController>(defaults)) {
  Q_ASSERT(platform::isMainThread());
  Q_ASSERT(!installedNorvelApp());
  // Set before the remaining steps, so shared() already answers for whatever they call.
  installedNorvelApp() = this;
  platform::DocumentController::setShared(documents_.get());
  toolbarsymbols::install();
  // The handler captures no instance; addTab finds it through shared() on each call and does
  // nothing when there is none.
  platform::WindowFrame::setNewTabHandler([](platform::SceneWindow* selected) { addTab(selected); });
  // The settings pages, unless a test has put its own in place.
  if (!SettingsView::hasPageFactory(SettingsPage::appearance)) {
    SettingsView::setPageFactory(SettingsPage::appearance, [] { return new AppearanceSettings; });
  }
  buildCommands();
  GeneralSettings::registerPage();
  SettingsView::setPageFactory(SettingsPage::editing, [] { return new EditingSettings; });
  SettingsView::setPageFactory(SettingsPage::files, [] { return new FileSettings; });
}

NorvelApp::~NorvelApp() {
  platform::WindowFrame::setNewTabHandler({});
  // The command groups go before the windows and the controller: DocumentCommands was built on a
  // reference to *documents_, which lives until the members are destroyed after this body.
  commands_.reset();
  // Deleting null is harmless, and the guarded pointer is null if the window was never made or is
  // already destroyed.
  delete settings_.data();
  delete plugins_.data();
  // Withdrawn only while it is still this instance's controller, so one installed later by someone
  // else stays. Without this the shared pointer would dangle once documents_ is destroyed.
  if (platform::DocumentController::shared() == documents_.get()) platform::DocumentController::setShared(nullptr);
  installedNorvelApp() = nullptr;
}

NorvelApp* NorvelApp::shared() { return installedNorvelApp(); }

platform::SceneWindow* NorvelApp::settingsWindow() const { return settings_; }

platform::SceneWindow* NorvelApp::pluginsWindow() const { return plugins_; }

void NorvelApp::buildCommands() {
  commands_ = std::make_unique<platform::CommandTable>();
  // A plain pointer for the toolbar group's callback. The group is moved into this same table, so
  // the callback must not be kept beyond the table's life.
  platform::CommandTable* table = commands_.get();
  commands_->add(std::make_unique<DocumentCommands>(*documents_));
  commands_->add(std::make_unique<WorkspaceCommands>(openWindowAction()));
  commands_->add(std::make_unique<FindCommands>());
  commands_->add(std::make_unique<ExportCommands>());
  commands_->add(std::make_unique<EditorViewCommands>());
  commands_->add(std::make_unique<SidebarCommands>());
  commands_->add(std::make_unique<ToolbarCommands>([table] { table->setNeedsEvaluation(); }));
  commands_->add(std::make_unique<FormatCommands>());
  commands_->add(std::make_unique<PluginCommands>(pluginCommandInputs(openWindowAction())));
  // Capturing `this` directly relies on the destructor resetting commands_ while the application
  // object still exists.
  commands_->add(std::make_unique<StandardCommands>(
      StandardCommands::Actions{[this] { openWindow(settingsScene()); }, [this] { showAbout(); }, [this] { quit(); }}));
  commands_->add(std::make_unique<UpdateCommands>());
}

platform::OpenWindowAction NorvelApp::openWindowAction() {
  // The action may be copied and kept by its receivers, so it holds a guarded pointer: called
  // after the application object is gone, it does nothing.
  return [app = QPointer<NorvelApp>(this)](const QString& sceneId, const std::any& value) {
    if (app) app->openWindow(sceneId, value);
  };
}

void NorvelApp::openWindow(const QString& sceneId, const std::any& value) {
  Q_ASSERT(platform::isMainThread());
  if (sceneId == settingsScene()) return openSingleWindow(settings_, sceneId);
  if (sceneId == pluginsScene()) return openSingleWindow(plugins_, sceneId);
  // Only a request for a folder can end here. With a window already presenting that folder, it
  // comes forward and no second one is made; otherwise control falls through to makeWindow.
  if (sceneId == workspaceScene()) {
    if (platform::SceneWindow* presenting = windowPresentingFolder(value)) return presenting->makeKeyAndOrderFront();
  }
  if (platform::SceneWindow* window = makeWindow(sceneId, value)) window->makeKeyAndOrderFront();
}

// Takes the member by reference so that a pointer emptied by the window's destruction is filled
// again. An open window is only brought forward.
void NorvelApp::openSingleWindow(QPointer<platform::SceneWindow>& window, const QString& sceneId) {
  if (!window) window = makeWindow(sceneId, {});
  if (window) window->makeKeyAndOrderFront();
}

// Only the workspace scenes receive `value` and `restoredState`; the settings and plugins scenes
// ignore both and return their existing window if there is one. The "document" scene yields null
// here, because its windows come from the document controller.
platform::SceneWindow* NorvelApp::makeWindow(const QString& sceneId, const std::any& value,
                                             const QHash<QString, QVariant>& restoredState) {
  Q_ASSERT(platform::isMainThread());
  if (sceneId == workspaceScene() || sceneId == workspaceTabScene()) {
    return WorkspaceScreen::makeWindow(sceneId, value, restoredState);
  }
  if (sceneId == settingsScene()) {
    if (settings_) return settings_;
    // The view titles the window after its page and fixes the window's size to its own.
    auto* view = new SettingsView;
    auto* window = new platform::SceneWindow(sceneId, view->sizeHint());
    window->setTabbingMode(platform::SceneWindow::TabbingMode::disallowed);
    window->setContentWidget(view);
    settings_ = window;
    return window;
  }
  if (sceneId == pluginsScene()) {
    if (plugins_) return plugins_;
    auto* view = new PluginManagerView;
    auto* window = new platform::SceneWindow(sceneId, view->sizeHint());
    window->setTitle(QCoreApplication::translate("NorvelApp", "Plugins"));
    window->setTabbingMode(platform::SceneWindow::TabbingMode::disallowed);
    window->setContentWidget(view);
    // The frame follows the content's fixed size: it cannot grow beyond it.
    window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    // SetFixedSize on the inner layout binds only the window, so the surrounding frame needs the
    // same constraint or it could still be resized around it. Either the frame or its layout may
    // be absent.
    if (window->frame() && window->frame()->layout()) {
      window->frame()->layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    plugins_ = window;
    return window;
  }
  return nullptr;
}

// Non-document scenes report to `made` before this returns. Document windows depend on the
// controller or on WindowRestoration, so `made` is passed along to be called from there, with null
// standing for no window.
void NorvelApp::restoreWindow(const RestorableWindow& window, std::function<void(platform::SceneWindow*)> made) {
  Q_ASSERT(platform::isMainThread());
  if (window.sceneIdentifier != QLatin1String("document")) {
    made(makeWindow(window.sceneIdentifier, window.presentedValue, window.storage));
    return;
  }
  // Only the stored type is tested: an UntitledDraft has no path to open, so it must be taken out
  // before the QString case below.
  if (std::any_cast<UntitledDraft>(&window.presentedValue)) {
    WindowRestoration::restoreDocumentWindow(*documents_, window, std::move(made));
    return;
  }
  const QString* path = std::any_cast<QString>(&window.presentedValue);
  if (!path) return made(nullptr);
  documents_->open(*path, false, [this, made](AppDocument* document, bool wasAlreadyOpen, const auto&) {
    // A document that was already open reports null, so restoration is not given a window that
    // belongs to an earlier opening.
    if (!document || wasAlreadyOpen) return made(nullptr);
    // Windows are made only if opening left the document without one, which avoids a duplicate.
    // The next line checks again, because making them may still yield none.
    if (document->windows().isEmpty()) documents_->makeWindows(*document);
    made(document->windows().isEmpty() ? nullptr : document->windows().first());
  });
}

void NorvelApp::addTab(platform::SceneWindow* selected) {
  NorvelApp* app = shared();
  if (!app || !selected) return;
  // The prefix covers both "workspace" and "workspace-tab", and the new window takes the same
  // scene as the selected one, with no value.
  if (selected->sceneIdentifier().startsWith(workspaceScene())) {
    platform::SceneWindow* window = app->makeWindow(selected->sceneIdentifier(), {});
    if (!window) return;
    // Joined to the tab group before it is brought forward, so it does not first appear as a
    // window of its own.
    platform::WindowTabGroup::addTabbedWindow(*selected, *window, platform::WindowTabGroup::Ordering::above);
    window->makeKeyAndOrderFront();
    return;
  }
  // Windows unknown to the controller, such as settings and plugins, get no tab.
  if (app->documents_->document(selected)) app->documents_->newDocumentAsTab(*selected);
}

void NorvelApp::quit() { QuitController::shared().requestQuit(); }

void NorvelApp::showAbout() {
  const QString name = DefaultFolder::appName();
  platform::AlertSpec spec;
  spec.messageText = QCoreApplication::translate("NorvelApp", "About %1").arg(name);
  // Name and version are joined into one argument, so the translated sentence needs a single
  // placeholder.
  spec.informativeText = QCoreApplication::translate("NorvelApp", "%1, a Markdown editor.")
                             .arg(name + u' ' + AppInfo::builtIn().versionText());
  spec.informational = true;
  platform::Dialogs::shared().beginAlert(nullptr, spec, [](int) {});
}

}  // namespace nv
