// SPDX-License-Identifier: GPL-3.0-or-later
// The writing side of the plugin store: install, replace, enable, disable
// and uninstall, each under the store lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <QFile>
#include <QUuid>
#include <algorithm>
#include <optional>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginStore.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/text/Uuid.h"

namespace nv {

namespace posix = platform::posix;

namespace {

using pluginkit::fail;

// Lets go of the lock before its descriptor closes.
struct Unlock {
  // Borrowed: the UniqueFd in withStoreLock() owns the descriptor and closes it.
  int fd;
  ~Unlock() { ::flock(fd, LOCK_UN); }
};

}  // namespace

// Frames every mutation of the store. The reload happens under the lock, since another process may
// have written after the last one, and the mutation then works on what the disk holds now. It must
// not be nested: a second call would open the lock file anew, and flock() treats that descriptor
// as a rival even within one process, so the inner call would fail as busy.
void PluginStore::withStoreLock(const std::function<void()>& mutation) {
  Q_ASSERT(platform::isMainThread());
  int error = 0;
  // O_NOFOLLOW refuses a symbolic link under this name, and O_NONBLOCK keeps the open from waiting
  // on something that is not a regular file. The type is then checked on the open descriptor, so
  // the file examined is the file locked.
  const posix::UniqueFd lock = posix::openFileAt(directory_.fd(), QStringLiteral(".lock"),
                                                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600, error);
  if (!lock) fail(plugincode::ioFailure, QStringLiteral("Cannot open plugin store lock."));
  // Never waits: a writer elsewhere makes this one fail at once.
  struct stat status {};
  // flock() stands last, so a lock is taken only on a regular file that has a single name. When it
  // fails there is nothing to unlock, and closing the descriptor is enough.
  if (::fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
      ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    fail(plugincode::ioFailure, QStringLiteral("Plugin store is busy or its lock is invalid."));
  }
  // Declared after `lock` and therefore destroyed before it, on a return as well as on an
  // exception.
  const Unlock unlock{lock.get()};
  reload();
  if (!writable_) {
    fail(plugincode::invalidStore, QStringLiteral("Repair the plugin registry before changing installed plugins."));
  }
  mutation();
}

// The records come by value: callers change a copy while registry_ still mirrors the disk, and a
// failed encoding, size check or write leaves it that way. The byte limit is the one reload()
// passes when it reads the file back, and a registry of exactly that size is accepted.
void PluginStore::writeRegistry(qint64 format, std::map<QString, Record> records) {
  Registry next{format, std::move(records)};
  const QByteArray bytes = next.encode();
  if (bytes.size() > pluginstore::registryBytes) {
    fail(plugincode::storeLimit, QStringLiteral("Plugin registry exceeds its byte limit."));
  }
  directory_.publishAtomically(QStringLiteral("registry.json"), bytes);
  registry_ = std::move(next);
}

// `before` is the registry as it stood ahead of the write. Claimed records in it are skipped, so
// only a record that stays can keep a folder from being removed.
void PluginStore::removeClaimedFolders(const Claims& claims, const Registry& before) const {
  const auto claimed = [&](const QString& key) {
    return std::any_of(claims.begin(), claims.end(), [&](const auto& claim) { return claim.first == key; });
  };
  for (const auto& [key, entry] : claims) {
    // A damaged or crafted record may name a folder that is not its own: it
    // is removed only when its key names it too and no other record does.
    const QString folder = uuidString(entry.directory);
    if (folder != key) continue;
    const bool shared = std::any_of(before.records.begin(), before.records.end(), [&](const auto& other) {
      if (claimed(other.first)) return false;
      if (other.first == folder) return true;
      try {
        return pluginstore::decodeRecord(other.second).directory == entry.directory;
      } catch (const PluginKitError&) {
        // A record that cannot be decoded yields no folder to compare, so it does not hold this
        // one back.
        return false;
      }
    });
    if (!shared) directory_.removePackageDirectory(folder);
  }
}

InstalledPlugin PluginStore::install(const PluginPackage& package, bool replacing) {
  // Filled from inside the callback. It is set whenever withStoreLock() returns, since the
  // mutation has then run to its end; each failure leaves by exception.
  std::optional<InstalledPlugin> installed;
  withStoreLock([&] { installed = installLocked(package, replacing); });
  return *installed;
}

InstalledPlugin PluginStore::installLocked(const PluginPackage& package, bool replacing) {
  const QString id = package.manifest().id();
  if (entries_.count(id) != 0 && !replacing) {
    fail(plugincode::duplicateId,
         QStringLiteral("This id is already installed. Explicit replacement confirmation is required."));
  }
  // entries_ knows accepted plugins only; the claims also cover records that were quarantined.
  // When replacing, they are the records to drop from the new registry.
  const Claims claims = pluginstore::claimingRecords(registry_, id);
  if (!claims.empty() && !replacing) {
    fail(plugincode::duplicateId, QStringLiteral("This id has an installed or damaged record. Confirm replacement "
                                                 "explicitly."));
  }

  const QUuid generation = QUuid::createUuid();
  // A replacement gets a new folder too, so the old payload stays whole until the registry no
  // longer names it.
  const QUuid directory = QUuid::createUuid();
  const QString folder = uuidString(directory);
  // No registry key can have this form, so a staging folder left by a crash is never loaded as a
  // plugin.
  const QString staging = QStringLiteral(".install-") + uuidString(QUuid::createUuid());
  if (::mkdirat(directory_.fd(), QFile::encodeName(staging).constData(), 0700) != 0) {
    fail(plugincode::ioFailure, QStringLiteral("Cannot create a new output directory."));
  }
  const PluginDirectory stagingDirectory = directory_.openPackageDirectory(staging);

  Entry entry{.directory = directory, .installed = {.manifest = package.manifest()}};
  std::map<QString, Record> records = registry_.records;
  try {
    // The package's own bytes, not its source folder, which may have changed.
    stagingDirectory.createFile(QStringLiteral("manifest.json"), package.manifestData());
    stagingDirectory.createFile(package.payloadFilename(), package.payloadData());
    // Read back from disk, so that the record describes what was really written rather than what
    // was meant to be.
    const PluginPackage staged = PluginPackage::read(stagingDirectory, package.source());
    if (staged.contentHash() != package.contentHash()) {
      fail(plugincode::changedPackage, QStringLiteral("Staged payload identity does not match."));
    }
    entry.installed = InstalledPlugin{.manifest = staged.manifest(),
                                      .generation = generation,
                                      .enabled = true,
                                      .contentHash = staged.contentHash(),
                                      .source = package.source()};
    for (const auto& [key, claim] : claims) records.erase(key);
    // The key has to be the folder's own name, or checkRecord() would reject the record at the
    // next reload.
    records[folder] = pluginstore::encodeRecord(entry);
    // The last step of the block: whatever fails up to and including the rename leaves the payload
    // under its staging name, which is the one the handler removes. With noReplace an existing
    // folder of the final name makes the rename fail instead of being overwritten.
    if (posix::renameAt(directory_.fd(), staging, directory_.fd(), folder, posix::RenameMode::noReplace) != 0) {
      fail(plugincode::ioFailure, QStringLiteral("Cannot atomically publish output."));
    }
  } catch (...) {
    directory_.removePackageDirectory(staging);
    throw;
  }

  // Copied now because writeRegistry() overwrites registry_, and the cleanup needs to know which
  // records existed earlier.
  const Registry before = registry_;
  try {
    writeRegistry(registry_.format, std::move(records));
  } catch (...) {
    // The folder is already published but no registry on disk names it, so it is taken away again
    // and the previous version stays installed.
    directory_.removePackageDirectory(folder);
    throw;
  }
  entries_.insert_or_assign(id, entry);
  // Old folders may go only once the new registry is written. In the opposite order a crash in
  // between would leave a registry that names a missing folder.
  removeClaimedFolders(claims, before);
  return entry.installed;
}

void PluginStore::setEnabled(const QString& id, bool enabled) {
  withStoreLock([&] { setEnabledLocked(id, enabled); });
}

void PluginStore::setEnabledLocked(const QString& id, bool enabled) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) failUnavailable();
  // Nothing is written when the state is already as asked, and the generation stays the same.
  if (found->second.installed.enabled == enabled) return;
  // Changed on a copy, so that a failed write leaves the entry in memory as it was. `found` stays
  // valid meanwhile, as writeRegistry() does not touch entries_.
  Entry entry = found->second;
  entry.installed.enabled = enabled;
  entry.installed.generation = QUuid::createUuid();
  std::map<QString, Record> records = registry_.records;
  // Replaces the existing record, since an accepted record's key is the name of its folder.
  records[uuidString(entry.directory)] = pluginstore::encodeRecord(entry);
  writeRegistry(registry_.format, std::move(records));
  found->second = std::move(entry);
}

void PluginStore::uninstall(const QString& id) {
  withStoreLock([&] { uninstallLocked(id); });
}

void PluginStore::uninstallLocked(const QString& id) {
  // Searches the registry rather than entries_, so a plugin that was quarantined and is not listed
  // can still be removed.
  const Claims claims = pluginstore::claimingRecords(registry_, id);
  if (claims.empty()) failUnavailable();
  std::map<QString, Record> records = registry_.records;
  for (const auto& [key, claim] : claims) records.erase(key);
  const Registry before = registry_;
  // Written before any folder is removed, as in installLocked(): if it throws, the plugin is still
  // installed, in memory and with its payload.
  writeRegistry(registry_.format, std::move(records));
  entries_.erase(id);
  removeClaimedFolders(claims, before);
}

}  // namespace nv
