// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/CloudWorkspaces.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

#include "App/editorwindow/SettingsVocabulary.h"
#include "Editor/workspace/CloudWorkspace.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "Platform/files/StoredValues.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/Dialogs.h"

namespace nv {

namespace {

// The stored paths as folders, in order; not looked up on disk.
QList<QString> loadCloudFolders(const platform::UserDefaults& defaults) {
  QList<QString> folders;
  // A list that was never stored reads as an empty one.
  for (const QString& path :
       platform::storedStringArray(defaults, CloudWorkspaces::pathsKey()).value_or(QStringList())) {
    folders.append(platform::paths::standardized(path));
  }
  return folders;
}

}  // namespace

CloudWorkspaces& CloudWorkspaces::shared() {
  Q_ASSERT(platform::isMainThread());
  static CloudWorkspaces* const list =
      new CloudWorkspaces(platform::UserDefaults::standard(), std::make_shared<HomeSyncFolderProbe>());
  return *list;
}

CloudWorkspaces::CloudWorkspaces(platform::UserDefaults& defaults, std::shared_ptr<SyncFolderProbe> probe)
    : defaults_(defaults), probe_(std::move(probe)) {
  // Loading only fills the list and writes nothing back to the store.
  folders_.setIfChanged(loadCloudFolders(defaults_));
}

QString CloudWorkspaces::pathsKey() { return settingskeys::icloudWorkspacePaths().key(); }

void CloudWorkspaces::add() {
  Q_ASSERT(platform::isMainThread());
  // The panel and the alerts run while this call is still on the stack, so a second request can
  // arrive meanwhile and is dropped here. The rollback below clears the flag on every return path.
  if (adding_) return;
  const QScopedValueRollback adding(adding_, true);

  const QString driveRoot = probe_->driveRoot();
  platform::OpenPanelSpec panel;
  panel.canChooseFiles = false;
  panel.canChooseDirectories = true;
  panel.canCreateDirectories = true;
  panel.allowsMultipleSelection = false;
  if (platform::FileManager::defaultManager().fileExists(driveRoot)) panel.directory = driveRoot;
  panel.prompt = QCoreApplication::translate("CloudWorkspaces", "Add");
  panel.message = QCoreApplication::translate("CloudWorkspaces", "Choose a synced folder to use as a workspace.");
  const QStringList picked = platform::Dialogs::shared().runOpenPanel(panel);
  if (picked.isEmpty() || picked.first().isEmpty()) return;

  // Links are resolved before comparing, because the lookup in the list matches paths exactly and
  // one folder can be reached by several routes.
  const QString folder = platform::paths::canonical(picked.first());
  // Checked before the probe is asked, so a folder already listed is passed over quietly even if
  // it no longer syncs.
  if (folders_.peek().contains(folder)) return;
  const std::optional<SyncFolderValues> values = probe_->values(folder);
  // The drive's root itself is refused; a folder inside it can pass. Both sides are canonical,
  // otherwise a linked root would slip through. The test for missing values has to come before the
  // two that read them.
  if (folder == platform::paths::canonical(driveRoot) || !values || !values->synced || values->excludedFromSync) {
    showFailure(QCoreApplication::translate("CloudWorkspaces", "Select a folder that a sync service keeps in sync."));
    return;
  }
  // Enabling comes before listing, so a failure leaves both the list and the stored paths as they
  // were.
  if (const auto enabled = CloudWorkspace(folder).enable(); !enabled) {
    showFailure(enabled.error().localizedDescription());
    return;
  }
  // The new folder goes last: A, B plus C gives A, B, C. The list has to change before save(),
  // which writes whatever folders_ holds.
  folders_.set(folders_.peek() + QList<QString>{folder});
  save();
}

void CloudWorkspaces::remove(const QString& folder) {
  Q_ASSERT(platform::isMainThread());
  QList<QString> kept = folders_.peek();
  // The path is only standardized, not looked up on disk, so an entry can be removed after its
  // folder is gone.
  kept.removeAll(platform::paths::standardized(folder));
  setFolders(std::move(kept));
  save();
}

void CloudWorkspaces::save() {
  Q_ASSERT(platform::isMainThread());
  defaults_.set(QStringList(folders_.peek()), pathsKey());
}

void CloudWorkspaces::showFailure(const QString& message) {
  platform::Dialogs::shared().runAlert(
      {QCoreApplication::translate("CloudWorkspaces", "Couldn’t Enable Synced Workspace"), message, {}, {}, false, {}});
}

}  // namespace nv
