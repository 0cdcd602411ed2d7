// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The root view of a workspace window, in both workspace scenes: "workspace"
// presents an optional folder path, "workspace-tab" an optional
// WorkspaceTab. The screen decides which folder the window shows, builds
// the window's one session once (from the window's saved scene state, else
// the tab it was opened for, else the folder's memory), writes the scene
// state and then hands everything to the workspace content. Without a
// folder it shows the "No Folder" placeholder, which adopts the folder of a
// neighbouring workspace window while the window has no saved state.
//
// The scene state lives in the window's SceneStorage under the keys below;
// the presented value is the window's presentedValue(). Main thread only.
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QWidget>
#include <any>
#include <memory>
#include <optional>

#include "App/shell/WorkspaceMemory.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/runtime/Binding.h"

class QStackedWidget;

namespace nv {

class CloudWorkspaces;
class ContentUnavailableView;
class NativeTabRestoration;
class WorkspaceContent;
class WorkspaceSession;

namespace platform {
class SceneStorage;
class SceneWindow;
class UserDefaults;
}  // namespace platform

// What a workspace screen reads and tells; null members take the
// application's own: the standard and the appearance suites, the shared
// synced-folder list and the registry's tab restoration.
struct WorkspaceScreenServices {
  platform::UserDefaults* standard = nullptr;
  platform::UserDefaults* appearance = nullptr;
  CloudWorkspaces* cloud = nullptr;
  NativeTabRestoration* restoration = nullptr;
};

class WorkspaceScreen : public QWidget {
 public:
  using Services = WorkspaceScreenServices;

  // The document to open and the folders to expand when a session is built.
  struct InitialState {
    std::optional<QString> document;
    QStringList expanded;
    bool operator==(const InitialState&) const = default;
  };
  // What the choice of the initial state depends on.
  struct InitialInputs {
    bool savedInitialized = false;
    QString savedDocument;
    QString savedExpanded;
    WorkspaceTab::Content initial;
    std::optional<WorkspaceTab> tab;
    std::optional<WorkspaceMemory::Entry> memory;
    std::optional<QStringList> inheritedExpanded;
  };

  static QString folderScene() { return QStringLiteral("workspace"); }
  static QString tabScene() { return QStringLiteral("workspace-tab"); }
  static constexpr QSize defaultSize{1180, 760};

  static QString documentKey() { return QStringLiteral("workspace.document"); }
  static QString expandedKey() { return QStringLiteral("workspace.expanded"); }
  // The caret and scroll position in the note (WorkspaceSavedPosition).
  static QString positionKey() { return QStringLiteral("workspace.position"); }
  static QString initializedKey() { return QStringLiteral("workspace.initialized"); }
  static QString identityKey() { return QStringLiteral("workspace.tabIdentity"); }
  static QString groupKey() { return QStringLiteral("workspace.tabGroup"); }

  // A window of `sceneId` ("workspace" or "workspace-tab"; null for any
  // other) with a screen as its content, titled "Folder" until the content
  // names it, not yet shown. `presentedValue` is empty for none, a folder
  // path for "workspace" (QString or std::optional<QString>; an empty path
  // is none), a WorkspaceTab (or std::optional of one) for "workspace-tab";
  // anything else counts as none. `restoredState` is the window's saved
  // scene state. The window presents the value as a std::optional of its
  // scene's type.
  static platform::SceneWindow* makeWindow(const QString& sceneId, const std::any& presentedValue,
                                           const QHash<QString, QVariant>& restoredState = {}, Services services = {});

  // The "workspace" screen over a binding to the window's folder.
  static WorkspaceScreen* initForFolder(Binding<std::optional<QString>> root, platform::SceneStorage& storage,
                                        Services services = {}, QWidget* parent = nullptr);
  // The "workspace-tab" screen over a binding to the window's tab.
  static WorkspaceScreen* initForTab(Binding<std::optional<WorkspaceTab>> tab, platform::SceneStorage& storage,
                                     Services services = {}, QWidget* parent = nullptr);
  ~WorkspaceScreen() override;

  // The first rule that applies: saved scene state, the initial content,
  // the folder's memory, nothing.
  static InitialState initialState(const InitialInputs& inputs);

  std::optional<QString> root() const { return root_.get(); }
  // The two-way binding to the window's folder.
  const Binding<std::optional<QString>>& rootBinding() const { return root_; }
  const std::optional<WorkspaceTab>& tab() const { return tab_; }
  const std::optional<QString>& inheritedRoot() const { return inheritedRoot_; }
  const std::optional<QStringList>& inheritedExpanded() const { return inheritedExpanded_; }
  bool isNewTab() const { return isNewTab_; }
  const std::shared_ptr<WorkspaceSession>& session() const { return session_; }
  const QUuid& provisionalIdentity() const { return provisionalIdentity_; }

  // The saved identity when it is a UUID, else the provisional one.
  QUuid tabIdentity() const;
  bool hasSavedState() const;
  // The root; else none when there is saved state, else the inherited root.
  std::optional<QString> effectiveRoot() const;

  // The folder the new-tab probe found; ignored when there is saved state.
  void adoptFolder(const QString& folder);
  // The root's value changed (not called for the initial value).
  void rootChanged();
  // The synced-folder list changed.
  void cloudFoldersChanged();
  // Builds the session once a folder is known; nothing when one exists.
  void buildSessionIfNeeded();

  // The parts shown, for tests.
  QStackedWidget* body() const { return body_; }
  WorkspaceContent* content() const;
  ContentUnavailableView* placeholder() const { return placeholder_; }
  // The placeholder's new-tab probe; null when it has none.
  QWidget* newTabProbe() const { return probe_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  WorkspaceScreen(Binding<std::optional<QString>> root, std::optional<WorkspaceTab> tab,
                  platform::SceneStorage& storage, Services services, QWidget* parent);
  // Fills the inherited values from the active workspace when `inherit`.
  void inheritFromActiveSession(bool inherit);
  // Steps taken on the first show.
  void appear();
  void updateBody();
  void showPlaceholder();
  void releaseSession();

  Binding<std::optional<QString>> root_;
  std::optional<WorkspaceTab> tab_;
  std::optional<QString> inheritedRoot_;
  std::optional<QStringList> inheritedExpanded_;
  bool isNewTab_ = false;
  std::shared_ptr<WorkspaceSession> session_;
  Services services_;
  Binding<QString> savedDocument_;
  Binding<QString> savedExpanded_;
  Binding<QString> savedPosition_;
  Binding<bool> savedInitialized_;
  Binding<QString> savedIdentity_;
  Binding<QString> savedGroup_;
  QUuid provisionalIdentity_;
  bool appeared_ = false;

  QStackedWidget* body_ = nullptr;
  QWidget* placeholderPage_ = nullptr;
  ContentUnavailableView* placeholder_ = nullptr;
  QPointer<QWidget> probe_;
  QWidget* emptyPage_ = nullptr;
  QPointer<WorkspaceContent> content_;
};

}  // namespace nv
