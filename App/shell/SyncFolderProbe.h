// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the synced-workspace list asks of a sync service: where its drive
// folder is, and whether a folder is kept in sync or left out of it.
#include <QString>
#include <optional>

namespace nv {

struct SyncFolderValues {
  bool synced = false;
  bool excludedFromSync = false;
  bool operator==(const SyncFolderValues&) const = default;
};

class SyncFolderProbe {
 public:
  virtual ~SyncFolderProbe() = default;
  // The drive's own root folder, which is never a workspace by itself.
  virtual QString driveRoot() const = 0;
  // The folder's sync values; none when they cannot be read.
  virtual std::optional<SyncFolderValues> values(const QString& folder) const = 0;
};

// Folders kept in sync by a service outside the application: the home
// folder stands for the drive, and every folder that reads as a directory
// counts as synced. Any thread.
class HomeSyncFolderProbe : public SyncFolderProbe {
 public:
  QString driveRoot() const override;
  std::optional<SyncFolderValues> values(const QString& folder) const override;
};

}  // namespace nv
