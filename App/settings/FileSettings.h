// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Files page of the settings window, over the standard suite. "Sidebar":
// the order of every folder window's sidebar, descending or not, with file
// extensions and hidden files shown or not. "Attachments": where pasted,
// dropped and chosen images are saved; a custom subfolder shows its name
// field and, while the stored name cannot name a folder, a warning line; a
// shared folder shows the folder and a chooser. Rows come and go as the
// choice changes, and the names typed for either stay stored meanwhile.
// Every control stores its change at once and follows changes made
// elsewhere. Main thread only.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;

namespace nv {

enum class WorkspaceSortOrder;

namespace ImageInsertion {
enum class StorageChoice;
}

namespace platform {
template <class T>
class DefaultsBinding;
}

class CurrentTheme;
class FileSettingsSharedFolder;
class FileSettingsSubfolderField;
class SettingsGroup;
class SettingsMenu;
class SettingsRow;
class SettingsToggle;

class FileSettings : public QWidget {
 public:
  static constexpr int groupSpacing = 22;
  static constexpr int footerSpacing = 6;
  static constexpr double warningPixels = 11;

  explicit FileSettings(QWidget* parent = nullptr);
  ~FileSettings() override;

  // Whether `text` names a folder beside a document, as the image insertion
  // will find it: not blank, not "." or "..", without "/", ":" or control
  // characters. Touches no file.
  static bool subfolderNameIsValid(const QString& text);

  SettingsGroup* sidebarGroup() const { return sidebar_; }
  SettingsGroup* attachmentsGroup() const { return attachments_; }
  SettingsMenu* sortMenu() const { return sortMenu_; }
  SettingsMenu* storageMenu() const { return storageMenu_; }
  // "Descending Order", "Show File Extensions", "Show Hidden Files".
  const QList<SettingsToggle*>& sidebarToggles() const { return toggles_; }
  // Each null while its row is not shown.
  FileSettingsSubfolderField* subfolderField() const;
  SettingsRow* warningLine() const;
  FileSettingsSharedFolder* sharedFolderControl() const;
  // The footer's texts that are shown, top to bottom.
  QStringList footerTexts() const;

 private:
  // The attachment rows and footer follow the stored choice and name.
  void sync();
  void addWarningLine();
  void colourWarning();

  std::unique_ptr<platform::DefaultsBinding<ImageInsertion::StorageChoice>> storage_;
  std::unique_ptr<platform::DefaultsBinding<QString>> subfolder_;
  std::unique_ptr<platform::DefaultsBinding<QString>> sharedFolderPath_;
  std::unique_ptr<platform::DefaultsBinding<WorkspaceSortOrder>> sortOrder_;
  std::unique_ptr<platform::DefaultsBinding<bool>> descending_;
  std::unique_ptr<platform::DefaultsBinding<bool>> showExtensions_;
  std::unique_ptr<platform::DefaultsBinding<bool>> showHidden_;

  CurrentTheme* theme_;
  SettingsGroup* sidebar_;
  SettingsGroup* attachments_;
  SettingsMenu* sortMenu_;
  SettingsMenu* storageMenu_;
  QList<SettingsToggle*> toggles_;
  QLabel* appliesNote_;
  QLabel* sharedNote_;
  QPointer<SettingsRow> subfolderRow_;
  QPointer<FileSettingsSubfolderField> subfolderField_;
  QPointer<SettingsRow> warning_;
  QPointer<SettingsRow> sharedRow_;
  QPointer<FileSettingsSharedFolder> sharedFolder_;
};

}  // namespace nv
