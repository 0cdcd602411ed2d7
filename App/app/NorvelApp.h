// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed application: its window kinds (scenes) and its menu bar.
//
// Scenes, in order: the document group (windows of the document controller,
// 960 × 720, a new document empty), "workspace" (1180 × 760, an optional
// folder; asked again for a folder a window already presents, it brings
// that window forward), "workspace-tab" (1180 × 760, an optional tab),
// "settings" (one window) and "plugins" (one window, as large as its
// content and no larger). No window opens merely because the application
// started: windows come from restoration, from files handed to the
// application and from the default folder.
//
// The menu groups, in order: workspace, find, export, editor view,
// sidebar, toolbar, format and plugins commands, with the document items
// and the application's own items (Edit, Window, Help, Quit) beside them.
// Frames get an add-tab button: a workspace window's opens an empty window
// of its scene right after it, a document window's a new untitled document.
// Main thread only; one per process.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>
#include <any>
#include <functional>
#include <memory>

#include "Platform/window/OpenWindowAction.h"

namespace nv {

class AppDocumentController;
struct RestorableWindow;

namespace platform {
class CommandTable;
class SceneWindow;
class UserDefaults;
}  // namespace platform

class NorvelApp : public QObject {
 public:
  static constexpr QSize workspaceSize{1180, 760};
  static constexpr QSize documentSize{960, 720};

  // The scene identifiers.
  static QString workspaceScene() { return QStringLiteral("workspace"); }
  static QString workspaceTabScene() { return QStringLiteral("workspace-tab"); }
  static QString settingsScene() { return QStringLiteral("settings"); }
  static QString pluginsScene() { return QStringLiteral("plugins"); }

  // Installs the document controller, the menus and the add-tab handler;
  // opens no window. `defaults` keeps the recent documents (the standard
  // suite when null).
  explicit NorvelApp(platform::UserDefaults* defaults = nullptr);
  ~NorvelApp() override;

  static NorvelApp* shared();

  // Opens a window of `sceneId` presenting `value`: "workspace" a QString
  // folder (or nothing), "workspace-tab" a WorkspaceTab (or nothing); the
  // settings and plugins windows come forward when open. Unknown scenes
  // and values of the wrong type open nothing.
  void openWindow(const QString& sceneId, const std::any& value = {});
  platform::OpenWindowAction openWindowAction();
  // The window of `sceneId` presenting `value`, made but not shown: what
  // window restoration asks for with the window's stored state. Null for a
  // scene that cannot be made this way.
  platform::SceneWindow* makeWindow(const QString& sceneId, const std::any& value,
                                    const QHash<QString, QVariant>& restoredState = {});

  // What window restoration calls for each window it brings back: a
  // document window once its file is read (none when the file cannot be),
  // any other scene's window at once.
  void restoreWindow(const RestorableWindow& window, std::function<void(platform::SceneWindow*)> made);

  AppDocumentController& documents() const { return *documents_; }
  platform::CommandTable& commands() const { return *commands_; }
  platform::SceneWindow* settingsWindow() const;
  platform::SceneWindow* pluginsWindow() const;

  // "Quit Norvel": the quit protocol (unsaved documents reviewed, every
  // workspace saved; a failure keeps the application running).
  void quit();
  void showAbout();

 private:
  void buildCommands();
  void openSingleWindow(QPointer<platform::SceneWindow>& window, const QString& sceneId);
  static void addTab(platform::SceneWindow* selected);

  std::unique_ptr<AppDocumentController> documents_;
  std::unique_ptr<platform::CommandTable> commands_;
  QPointer<platform::SceneWindow> settings_;
  QPointer<platform::SceneWindow> plugins_;
};

}  // namespace nv
