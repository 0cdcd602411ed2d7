// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The General page of the settings: the interface language (with the note
// and "Relaunch Now" while it differs from the one this run started in),
// the default folder (shown, reset, shown in the file manager, chosen), the
// synced folders the sidebar offers as workspaces, and the updates section
// last. Every change is stored at once. Main thread only.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "App/settings/AppLanguage.h"
#include "Platform/files/FileViewer.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace nv {

namespace platform {
class UserDefaults;
template <class T>
class DefaultsBinding;
}  // namespace platform

class CloudWorkspaces;
class CurrentTheme;
class SettingsButton;
class SettingsGroup;
class SettingsMenu;
class SettingsPathLabel;

class GeneralSettings : public QWidget {
 public:
  static constexpr int groupSpacing = 22;
  static constexpr int workspaceRowHeight = 36;

  struct Services {
    platform::UserDefaults* defaults = nullptr;  // null: the standard settings
    CloudWorkspaces* workspaces = nullptr;       // null: the shared list
    platform::FileViewerRoutes fileViewer = platform::FileViewerRoutes::system();
  };

  // Over the standard settings and the shared list.
  GeneralSettings();
  explicit GeneralSettings(Services services, QWidget* parent = nullptr);
  ~GeneralSettings() override;

  // Makes the settings window show this page for its General tab, unless
  // another page was registered.
  static void registerPage();

  AppLanguage language() const { return language_; }
  QList<SettingsGroup*> groups() const { return groups_; }
  SettingsMenu* languageMenu() const { return languageMenu_; }
  // The relaunch note, while it shows.
  QWidget* relaunchNote() const;
  // Its "Relaunch Now" button; null while the note is hidden.
  SettingsButton* relaunchButton() const;
  SettingsPathLabel* folderPath() const { return folderPath_; }
  SettingsButton* useStandardButton() const { return useStandard_; }
  SettingsButton* showButton() const { return show_; }
  SettingsButton* chooseButton() const { return choose_; }
  QScrollArea* workspaceList() const { return workspaceList_; }
  // The rows of the synced-folder list, in order.
  QList<QWidget*> workspaceRows() const;
  SettingsButton* addWorkspaceButton() const { return addWorkspace_; }

 private:
  SettingsGroup* languageGroup();
  SettingsGroup* folderGroup();
  SettingsGroup* workspacesGroup();
  void chooseLanguage(AppLanguage language);
  void showRelaunchNote();
  void showFolder();
  void showWorkspaces();
  QWidget* workspaceRow(const QString& folder);

  platform::UserDefaults& defaults_;
  CloudWorkspaces& workspaces_;
  platform::FileViewerRoutes fileViewer_;
  std::unique_ptr<platform::DefaultsBinding<QString>> chosenPath_;
  AppLanguage language_;
  CurrentTheme* theme_;
  QList<SettingsGroup*> groups_;
  SettingsGroup* languageGroup_ = nullptr;
  SettingsMenu* languageMenu_ = nullptr;
  QPointer<SettingsButton> relaunchButton_;
  QLabel* folderIcon_ = nullptr;
  SettingsPathLabel* folderPath_ = nullptr;
  SettingsButton* useStandard_ = nullptr;
  SettingsButton* show_ = nullptr;
  SettingsButton* choose_ = nullptr;
  SettingsGroup* workspacesGroup_ = nullptr;
  QScrollArea* workspaceList_ = nullptr;
  QWidget* workspaceRows_ = nullptr;
  SettingsButton* addWorkspace_ = nullptr;
};

}  // namespace nv
