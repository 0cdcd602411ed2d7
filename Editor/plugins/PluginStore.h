// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder of installed plugins, which the application owns but does not
// trust: "registry.json" with one Base64 record per plugin, one payload
// folder per record named by a UUID, and ".lock", which keeps writers in
// different processes apart.
//
// Every reload reads every record and reads back and hashes every payload;
// a record that fails any check is quarantined (left on disk, not listed,
// reported in issues()) without hiding the others. Nothing is changed in
// place: payloads are staged and published by an exclusive rename, the
// registry is replaced whole, and old payload folders go last, so a crash
// leaves the old or the new store and leftovers that reloads ignore.
//
// Tied to the main thread. Errors are PluginKitErrors, apart from the
// platform's filesystem_error when the root folder cannot be created.
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/plugins/PluginDiagnostic.h"
#include "Editor/plugins/PluginDirectory.h"
#include "Editor/plugins/PluginStoreRecords.h"

class QUrl;

namespace nv {

class PluginPackage;

class PluginStore {
 public:
  // A file URL: the folder and its missing parents are created, the folder is
  // opened without following a link, and the store reloads.
  explicit PluginStore(const QUrl& root);

  // Reads the registry and every payload again. Never throws: an unreadable
  // registry makes the store read-only with one issue at "registry.json", a
  // bad record becomes an issue at its key.
  void reload() noexcept;
  // The accepted plugins, ascending by id, as the last reload or mutation
  // left them; touches no file.
  std::vector<InstalledPlugin> list() const;
  const std::vector<PluginDiagnostic>& issues() const { return issues_; }
  // False while "registry.json" exists but cannot be read or has another
  // format; every mutation then fails with "invalid-store".
  bool writable() const { return writable_; }
  // Reloads, then reads the plugin's payload again and hands it out when it
  // still matches its record.
  PluginPackage package(const QString& id);

  // Stages the package's own bytes, checks them read back, publishes them
  // under a new folder and the registry after them. An id that is installed
  // or claimed by a damaged record needs `replacing`; the records and folders
  // replaced are removed last.
  InstalledPlugin install(const PluginPackage& package, bool replacing);
  // Writes a new generation only when the state changes.
  void setEnabled(const QString& id, bool enabled);
  // Removes every record that claims the id, quarantined ones included, and
  // the payload folders that are theirs alone.
  void uninstall(const QString& id);

 private:
  using Entry = pluginstore::Entry;
  using Record = pluginstore::Record;
  using Registry = pluginstore::Registry;
  using Claims = std::vector<std::pair<QString, Entry>>;

  [[noreturn]] static void failUnavailable();
  void checkRecord(const QString& key, const Record& record, std::vector<QString>& contested);
  // Takes ".lock" without waiting, reloads, refuses a read-only store, runs
  // the mutation and lets go of the lock whatever happened.
  void withStoreLock(const std::function<void()>& mutation);
  InstalledPlugin installLocked(const PluginPackage& package, bool replacing);
  void uninstallLocked(const QString& id);
  void setEnabledLocked(const QString& id, bool enabled);
  // Publishes the registry; `registry_` follows only on success.
  void writeRegistry(qint64 format, std::map<QString, Record> records);
  // Removes the folders of replaced or uninstalled records that no other
  // record names.
  void removeClaimedFolders(const Claims& claims, const Registry& before) const;

  std::vector<PluginDiagnostic> issues_;
  PluginDirectory directory_;
  Registry registry_;
  std::map<QString, Entry> entries_;  // accepted records by plugin id
  bool writable_ = true;
};

}  // namespace nv
