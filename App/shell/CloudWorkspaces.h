// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folders registered as synced workspaces: each keeps a revision store
// beside its documents so that saves from several machines can be
// reconciled. The list is kept in order under "icloudWorkspacePaths" in the
// standard store and read once, when the list is made; add() asks for a
// folder, checks that it syncs and enables its store. Main thread only.
#include <QList>
#include <QString>
#include <memory>

#include "App/shell/SyncFolderProbe.h"
#include "Platform/runtime/Observation.h"

namespace nv {

namespace platform {
class UserDefaults;
}

class CloudWorkspaces : public platform::ObservableObject {
 public:
  // The application's list over the standard store, made on first use and
  // never released.
  static CloudWorkspaces& shared();
  // A list read from `defaults` (which must outlive it), asking `probe`
  // about the folders added.
  CloudWorkspaces(platform::UserDefaults& defaults, std::shared_ptr<SyncFolderProbe> probe);

  // "icloudWorkspacePaths"
  static QString pathsKey();

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Observed; writing an equal list tells no one. A write alone is not saved.
  const QList<QString>& folders() const { return folders_.get(); }
  void setFolders(QList<QString> folders) { folders_.setIfChanged(std::move(folders)); }

  // Asks for a synced folder and adds it once its revision store is
  // enabled; a folder already listed is passed over, any other refusal is
  // shown in an alert. Ignored while an earlier call is still asking.
  void add();
  // Removes every occurrence of `folder` and saves, listed or not. The
  // folder's revision store stays on disk.
  void remove(const QString& folder);
  void save();

 private:
  void showFailure(const QString& message);

  platform::UserDefaults& defaults_;
  std::shared_ptr<SyncFolderProbe> probe_;
  bool adding_ = false;
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QList<QString>> folders_{registrar_, QStringLiteral("folders")};
};

}  // namespace nv
