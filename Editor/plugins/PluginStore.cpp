// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginStore.h"

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/text/Uuid.h"

namespace nv {

namespace {

// Holds the opening and reading side of the store. reload() rebuilds the issues, the registry, the
// accepted entries and the writable flag from disk; it passes each record to checkRecord(), which
// either adds an entry or throws and so causes an issue. list() answers from that memory, while
// package() reloads and then reads the payload once more. The public methods here assert the main
// thread, as nothing else guards this state.
const QString& registryName() {
  static const QString name = QStringLiteral("registry.json");
  return name;
}

using pluginkit::fail;

[[noreturn]] void failTampered() {
  fail(plugincode::tamperedPackage, QStringLiteral("Installed payload differs from its registered identity."));
}

PluginDirectory openRoot(const QUrl& root) {
  if (!root.isLocalFile()) fail(plugincode::ioFailure, QStringLiteral("Store root must be a local directory."));
  // An existing folder is fine; anything else throws filesystem_error.
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(root.toLocalFile()).toStdString()));
  // The folder has to exist before it can be opened. A failure in either step leaves the
  // constructor by exception, so no store without an open root ever exists.
  return PluginDirectory::open(root);
}

// The issue for the exception being handled, at `location` followed by the
// error's own pointer.
PluginDiagnostic currentIssue(const QString& location) {
  try {
    // Rethrows the exception in flight to sort it by type, so this may be called only from within
    // a catch block; with nothing in flight the program would terminate.
    throw;
  } catch (const PluginKitError& error) {
    return {error.code(), location + error.path(), error.message()};
  } catch (...) {
    return {plugincode::invalidRecord, location, QStringLiteral("Cannot load this plugin record.")};
  }
}

// The record keeps its own copy of the manifest, so that copy and the hash both have to agree with
// what the folder holds.
bool matches(const PluginPackage& package, const InstalledPlugin& installed) {
  return package.manifest() == installed.manifest && package.contentHash() == installed.contentHash;
}

}  // namespace

void PluginStore::failUnavailable() {
  fail(plugincode::pluginUnavailable, QStringLiteral("Plugin is missing or quarantined. Inspect store issues."));
}

PluginStore::PluginStore(const QUrl& root) : directory_(openRoot(root)) {
  Q_ASSERT(platform::isMainThread());
  reload();
}

void PluginStore::reload() noexcept {
  Q_ASSERT(platform::isMainThread());
  // Cleared before anything is read, so a failed reload shows nothing from the one before.
  // Iterators and references into entries_ do not survive a reload.
  issues_.clear();
  entries_.clear();
  registry_ = Registry{};
  writable_ = true;

  // Only a registry that is not there makes an empty store: any other
  // failure could hide installed plugins, and a write would then lose them.
  const int statError = pluginstore::registryStat()(directory_.fd());
  // writable_ stays true here, which lets the first install create the registry.
  if (statError == ENOENT) return;
  try {
    if (statError != 0) {
      fail(plugincode::ioFailure, QStringLiteral("Cannot open required file ") + registryName() + QLatin1Char('.'));
    }
    registry_ = Registry::decode(directory_.readRequiredFile(registryName(), pluginstore::registryBytes, false));
  } catch (...) {
    registry_ = Registry{};
    // Makes withStoreLock() refuse each mutation, so the empty registry held in memory cannot
    // replace the file that could not be read.
    writable_ = false;
    issues_.push_back(currentIssue(registryName()));
    return;
  }

  std::vector<QString> contested;
  for (const auto& [key, record] : registry_.records) {
    try {
      checkRecord(key, record, contested);
    } catch (...) {
      issues_.push_back(currentIssue(key));
    }
  }
}

void PluginStore::checkRecord(const QString& key, const Record& record, std::vector<QString>& contested) {
  if (!parseStrictUuid(key)) fail(plugincode::invalidRecord, QStringLiteral("Invalid registry record key."));
  Entry entry = pluginstore::decodeRecord(record);
  const QString folder = uuidString(entry.directory);
  // Compared as text, so the key has to be spelled exactly as uuidString() writes it.
  if (key != folder) {
    fail(plugincode::invalidRecord, QStringLiteral("Registry key does not match its opaque payload directory."));
  }
  const PluginPackage package = PluginPackage::read(directory_.openPackageDirectory(folder), entry.installed.source);
  // The payload is judged before the id is looked at, so a damaged record cannot contest a sound
  // one that has the same id.
  if (!matches(package, entry.installed)) failTampered();

  // The first valid record of an id is withdrawn again when a second one
  // turns up, and every later one is refused.
  const QString id = entry.installed.manifest.id();
  // With three valid records of one id, the first is added, the second finds it, erases it and
  // marks the id as contested, and the third is stopped by that mark. Without the mark the third
  // would be accepted, because the entry is gone by then.
  const bool seen = std::find(contested.begin(), contested.end(), id) != contested.end();
  if (!seen && entries_.emplace(id, std::move(entry)).second) return;
  entries_.erase(id);
  if (!seen) contested.push_back(id);
  fail(plugincode::duplicateId, QStringLiteral("Multiple registry records claim the same plugin id."));
}

std::vector<InstalledPlugin> PluginStore::list() const {
  Q_ASSERT(platform::isMainThread());
  std::vector<InstalledPlugin> plugins;
  plugins.reserve(entries_.size());
  for (const auto& [id, entry] : entries_) plugins.push_back(entry.installed);
  return plugins;
}

PluginPackage PluginStore::package(const QString& id) {
  Q_ASSERT(platform::isMainThread());
  reload();
  // Looked up only after the reload, which rebuilds the map.
  const auto found = entries_.find(id);
  if (found == entries_.end()) failUnavailable();
  const InstalledPlugin& installed = found->second.installed;
  if (!installed.enabled) fail(plugincode::disabled, QStringLiteral("Plugin is disabled."));
  PluginPackage package =
      PluginPackage::read(directory_.openPackageDirectory(uuidString(found->second.directory)), installed.source);
  if (!matches(package, installed)) {
    // The payload changed after the reload had accepted it. Dropping the entry keeps list() from
    // offering it any longer; `installed` refers into that entry and must not be used past this
    // point.
    entries_.erase(found);
    failTampered();
  }
  return package;
}

}  // namespace nv
