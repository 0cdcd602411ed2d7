// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin store's writing side: install, replace, enable, disable and
// uninstall under the store lock, with a second process holding it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Editor/plugins/PluginStore.h"
#include "tests/support/PluginFailure.h"
#include "tests/support/PluginStoreFixture.h"

namespace nv {
using nv::testing::failureOf;
using nv::testing::PluginFailure;
using nv::testing::PluginStoreFixture;

namespace {

// The same message serves for a record that is damaged and for an id that has no record at all.
const QString unavailable = "Plugin is missing or quarantined. Inspect store issues.";
// Expected both when another process holds the lock and when the lock file itself is refused for
// having a second hard link.
const QString busy = "Plugin store is busy or its lock is invalid.";

// A child process that holds the store lock until this object goes.
class LockHolder {
 public:
  // Two pipes tie parent and child together. Over "ready" the child sends one byte saying whether
  // it got the lock, and the constructor waits for it, so locked() is settled once the object
  // exists. Over "release" nothing is ever sent: the child waits for the parent to close its end.
  explicit LockHolder(const QString& path) {
    // Encoded before the fork, so that the child has nothing to allocate and makes system calls
    // only.
    const QByteArray file = QFile::encodeName(path);
    int ready[2];
    int release[2];
    // On this way out pid_ and release_ stay -1 and locked_ false, so the destructor has nothing
    // to do and the test's check of locked() fails.
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    // The child never leaves this block. It must close its own copy of release[1]: while that is
    // open, the read below would never see the end of the pipe. It ends with _exit, so it neither
    // goes on with the test nor runs the parent's exit handlers.
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      // Without waiting, so a lock held elsewhere is reported as '0' and does not hang the test.
      const char locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
      if (::write(ready[1], &locked, 1) != 1) ::_exit(1);
      char end;
      // Blocks until the last write end closes, which also happens if the parent dies. The exit
      // that follows closes fd and with it gives up the lock.
      while (::read(release[0], &end, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    // Kept open for the life of this object; closing it is the signal for the child to end.
    release_ = release[1];
    char locked = '0';
    // The parent has closed its own write end, so a child that died early, or a failed fork, gives
    // an end of file here and not an endless wait.
    if (::read(ready[0], &locked, 1) != 1) locked = '0';
    ::close(ready[0]);
    locked_ = pid_ > 0 && locked == '1';
  }
  ~LockHolder() {
    // The order matters: the child exits only after this end closes, so waiting first would block
    // for good. Once waitpid returns the child is gone, and so is its hold on the lock.
    if (release_ >= 0) ::close(release_);
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

class PluginStoreMutationsTest : public PluginStoreFixture {
 protected:
  // Finds entries in the store's root that start with the prefixes of unfinished installs and
  // registry writes. After a mutation, successful or refused, none should be left.
  QStringList hiddenLeftovers() const {
    QStringList found;
    for (const QString& name : rootEntries()) {
      if (name.startsWith(".install-") || name.startsWith(".registry-")) found.append(name);
    }
    return found;
  }
};

TEST_F(PluginStoreMutationsTest, TheFirstInstallLaysOutTheStore) {
  PluginStore store(root());
  const PluginPackage given = package("com.alpha");
  const InstalledPlugin installed = store.install(given, false);
  EXPECT_EQ(installed.manifest, given.manifest());
  EXPECT_TRUE(installed.enabled);
  EXPECT_EQ(installed.contentHash, given.contentHash());
  EXPECT_EQ(installed.source, given.source());

  const QStringList folders = payloadFolders();
  ASSERT_EQ(folders.size(), 1);
  // The complete listing, so a leftover temporary entry would fail the test as well.
  EXPECT_EQ(rootEntries(), QStringList({".lock", folders[0], "registry.json"}));
  EXPECT_EQ(entriesOf(storePath(folders[0])), QStringList({"command.js", "manifest.json"}));
  struct stat lock {};
  ASSERT_EQ(::stat(QFile::encodeName(storePath(".lock")).constData(), &lock), 0);
  EXPECT_EQ(lock.st_size, 0);
  // The mask 07777 takes in the set-id and sticky bits, so the mode must be exactly 0600: access
  // for the owner and nothing else.
  EXPECT_EQ(lock.st_mode & 07777, 0600u);
  // The local variable hides the fixture's method of the same name, hence the this->.
  const pluginstore::Registry registry = this->registry();
  EXPECT_EQ(registry.format, 1);
  ASSERT_EQ(registry.records.size(), 1u);
  EXPECT_EQ(registry.records.begin()->first, folders[0]);
  // The payload folder's name, the key of the record and the directory inside it are one and the
  // same UUID. Other tests here lean on that when they build records by hand.
  EXPECT_EQ(entryOf("com.alpha"), (pluginstore::Entry{QUuid::fromString(folders[0]), installed}));
  EXPECT_TRUE(registryBytes().startsWith(R"({"format":1,"records":{")"));
  EXPECT_EQ(store.list(), std::vector{installed});
}

// Each step through a new store object on the same root.
TEST_F(PluginStoreMutationsTest, InstallDisableUninstallAndReplaceEndToEnd) {
  PluginStore(root()).install(package("com.alpha"), false);
  PluginStore(root()).install(package("com.beta"), false);
  EXPECT_EQ(idsOf(PluginStore(root()).list()), QStringList({"com.alpha", "com.beta"}));

  PluginStore(root()).setEnabled("com.alpha", false);
  PluginStore(root()).uninstall("com.beta");
  {
    PluginStore store(root());
    ASSERT_EQ(store.list().size(), 1u);
    EXPECT_FALSE(store.list()[0].enabled);
  }
  const PluginPackage newer = package("com.alpha", "2.0.0", "export default () => 'two';\n");
  const InstalledPlugin replaced = PluginStore(root()).install(newer, true);
  // com.alpha was disabled above; a replacement does not inherit that and comes back enabled.
  EXPECT_TRUE(replaced.enabled);

  PluginStore store(root());
  EXPECT_EQ(store.list(), std::vector{replaced});
  EXPECT_TRUE(store.issues().empty());
  // Read back from the store's own copy: version, hash and payload must be those of the newer
  // package.
  const PluginPackage handed = store.package("com.alpha");
  EXPECT_EQ(handed.manifest().version(), "2.0.0");
  EXPECT_EQ(handed.contentHash(), newer.contentHash());
  EXPECT_EQ(handed.payloadData(), newer.payloadData());
  // One folder is left, so the replaced version's folder and that of com.beta are both gone.
  EXPECT_EQ(payloadFolders(), QStringList{keyOf("com.alpha")});
  EXPECT_TRUE(hiddenLeftovers().isEmpty());
}

TEST_F(PluginStoreMutationsTest, AnInstalledIdNeedsConfirmedReplacement) {
  PluginStore store(root());
  const InstalledPlugin first = store.install(package("com.alpha"), false);
  store.setEnabled("com.alpha", false);
  // Taken after the disabling, which rewrites the registry. The refused install must then leave
  // these bytes and the folder as they are.
  const QByteArray before = registryBytes();
  const QString oldFolder = keyOf("com.alpha");

  EXPECT_EQ(failureOf([&] { store.install(package("com.alpha", "2.0.0"), false); }),
            PluginFailure("duplicate-id", "",
                          "This id is already installed. Explicit replacement confirmation is required."));
  EXPECT_EQ(registryBytes(), before);
  EXPECT_EQ(payloadFolders(), QStringList{oldFolder});

  // Replacing a disabled plugin: enabled again, new generation, new folder.
  const InstalledPlugin second = store.install(package("com.alpha", "2.0.0"), true);
  EXPECT_TRUE(second.enabled);
  EXPECT_NE(second.generation, first.generation);
  EXPECT_NE(keyOf("com.alpha"), oldFolder);
  EXPECT_EQ(payloadFolders(), QStringList{keyOf("com.alpha")});
  EXPECT_EQ(store.list(), std::vector{second});
}

TEST_F(PluginStoreMutationsTest, AQuarantinedRecordBlocksAPlainInstallAndGoesWithAReplacement) {
  PluginStore store(root());
  store.install(package("com.alpha"), false);
  store.install(package("com.beta"), false);
  const QString damaged = keyOf("com.alpha");
  // The payload no longer fits the content hash in its record, which quarantines com.alpha. The
  // record can still be decoded, so it goes on claiming the id.
  write(storePath(damaged + "/command.js"), "export default () => 'changed';\n");

  // The change on disk is noticed without a reload(), and the message differs from the one for a
  // healthy installed plugin.
  EXPECT_EQ(
      failureOf([&] { store.install(package("com.alpha"), false); }),
      PluginFailure("duplicate-id", "", "This id has an installed or damaged record. Confirm replacement explicitly."));
  EXPECT_EQ(failureOf([&] { store.setEnabled("com.alpha", false); }),
            PluginFailure("plugin-unavailable", "", unavailable));
  EXPECT_EQ(idsOf(store.list()), QStringList{"com.beta"});

  store.install(package("com.alpha"), true);
  EXPECT_EQ(idsOf(store.list()), QStringList({"com.alpha", "com.beta"}));
  // Confirmed replacement removes the damaged record and its folder, and not just the id's entry
  // in the list.
  EXPECT_FALSE(registry().records.count(damaged));
  EXPECT_FALSE(QFileInfo::exists(storePath(damaged)));
  // The issue found before the replacement stays until the next reload.
  EXPECT_EQ(store.issues().size(), 1u);
  store.reload();
  EXPECT_TRUE(store.issues().empty());
}

TEST_F(PluginStoreMutationsTest, ReplacingAContestedIdRemovesEveryClaimingRecord) {
  PluginStore store(root());
  store.install(package("com.alpha"), false);
  // A second complete copy of the payload with its own record.
  pluginstore::Registry registry = this->registry();
  const QString first = keyOf("com.alpha");
  pluginstore::Entry copy = entryOf("com.alpha");
  // A new directory, with the key and folder name below made from the same UUID, so that the copy
  // is consistent in itself and the shared id is the one conflict.
  copy.directory = QUuid::createUuid();
  const QString second = uuidString(copy.directory);
  QDir().mkdir(storePath(second));
  for (const char* file : {"manifest.json", "command.js"})
    write(storePath(second + "/" + file), read(storePath(first + "/" + file)));
  registry.records[second] = pluginstore::encodeRecord(copy);
  writeRegistry(registry);
  store.reload();
  // With two claimants neither is preferred: both are withheld from the list.
  EXPECT_TRUE(store.list().empty());

  // One confirmed replacement clears both records and both folders and leaves the new one.
  store.install(package("com.alpha", "3.0.0"), true);
  EXPECT_EQ(this->registry().records.size(), 1u);
  EXPECT_EQ(payloadFolders(), QStringList{keyOf("com.alpha")});
  EXPECT_EQ(store.list().at(0).manifest.version(), "3.0.0");
}

TEST_F(PluginStoreMutationsTest, SetEnabledWritesOnlyAChange) {
  PluginStore store(root());
  const InstalledPlugin installed = store.install(package("com.alpha"), false);
  const QString folder = keyOf("com.alpha");
  const QByteArray before = registryBytes();

  // Already enabled, so nothing is written. The list compares equal including the generation,
  // which a real change would renew.
  store.setEnabled("com.alpha", true);
  EXPECT_EQ(registryBytes(), before);
  EXPECT_EQ(store.list(), std::vector{installed});

  store.setEnabled("com.alpha", false);
  const InstalledPlugin disabled = PluginStore(root()).list().at(0);
  EXPECT_FALSE(disabled.enabled);
  // Disabling gives a new generation but leaves the hash and the folder alone: the registry
  // changes, the payload does not.
  EXPECT_NE(disabled.generation, installed.generation);
  EXPECT_EQ(disabled.contentHash, installed.contentHash);
  EXPECT_EQ(keyOf("com.alpha"), folder);
  EXPECT_EQ(payloadFolders(), QStringList{folder});
  EXPECT_EQ(store.list(), std::vector{disabled});
  EXPECT_EQ(failureOf([&] { store.setEnabled("com.gamma", true); }),
            PluginFailure("plugin-unavailable", "", unavailable));
}

TEST_F(PluginStoreMutationsTest, UninstallRemovesTheRecordAndOnlyThePackageFiles) {
  PluginStore store(root());
  store.install(package("com.alpha"), false);
  store.install(package("com.beta"), false);
  const QString alpha = keyOf("com.alpha");
  const QString beta = keyOf("com.beta");
  // A file that does not belong to the package. It has to survive the uninstall, and the folder
  // with it.
  write(storePath(alpha + "/notes.txt"), "mine");
  // A record that is not Base64 can never be removed by the store.
  pluginstore::Registry registry = this->registry();
  const QString junk = uuidString(QUuid::createUuid());
  registry.records[junk] = {"not base64!"};
  writeRegistry(registry);

  // The record goes although the folder cannot, since notes.txt is still in it.
  store.uninstall("com.alpha");
  EXPECT_EQ(entriesOf(storePath(alpha)), QStringList{"notes.txt"});
  // Quarantined but decodable: still uninstallable.
  write(storePath(beta + "/command.js"), "export default () => 'changed';\n");
  store.uninstall("com.beta");
  EXPECT_FALSE(QFileInfo::exists(storePath(beta)));
  // The first uninstall took the record away, so a second finds nothing to remove and fails
  // instead of passing silently.
  EXPECT_EQ(failureOf([&] { store.uninstall("com.beta"); }), PluginFailure("plugin-unavailable", "", unavailable));

  // Confirming a replacement is no error when the id is not installed. This also rewrites the
  // registry, and the undecodable record must be carried over.
  store.install(package("com.gamma"), true);
  EXPECT_EQ(this->registry().records.count(junk), 1u);
  // The folder left behind with notes.txt does not turn into a plugin, as no record names it.
  EXPECT_EQ(idsOf(store.list()), QStringList{"com.gamma"});
}

// A record of one plugin naming the folder of another, whether damaged or
// crafted, never costs the other plugin its files.
TEST_F(PluginStoreMutationsTest, RemovingARecordSparesAFolderThatIsNotItsOwn) {
  PluginStore store(root());
  store.install(package("com.healthy"), false);
  const pluginstore::Entry healthy = entryOf("com.healthy");
  // Installed and removed again just to obtain a genuine InstalledPlugin value, which the record
  // below pairs with the wrong folder.
  const InstalledPlugin crafted = store.install(package("com.crafted"), false);
  store.uninstall("com.crafted");

  // Its key is a new UUID, its directory the healthy plugin's folder.
  pluginstore::Registry registry = this->registry();
  registry.records[uuidString(QUuid::createUuid())] = pluginstore::encodeRecord({healthy.directory, crafted});
  writeRegistry(registry);
  // The record is found by the id inside it and removed, while the folder it names stays because
  // it is the healthy plugin's.
  store.uninstall("com.crafted");
  EXPECT_EQ(this->registry().records.size(), 1u);
  EXPECT_EQ(store.package("com.healthy").contentHash(), healthy.installed.contentHash);

  // Puts the same registry back, the misleading record included, to go through the replacement
  // path as well as the uninstall.
  writeRegistry(registry);
  store.install(package("com.crafted"), true);
  EXPECT_EQ(store.package("com.healthy").contentHash(), healthy.installed.contentHash);
  EXPECT_EQ(idsOf(store.list()), QStringList({"com.crafted", "com.healthy"}));

  // The other way round: a damaged record elsewhere names the folder of the
  // plugin being removed, which then stays for it.
  registry = this->registry();
  // Read from a fresh registry: the earlier copy lacks the com.crafted just installed and would
  // drop it when written. The new record keeps that plugin's directory but carries the manifest of
  // com.other, so two records name one folder.
  pluginstore::Entry other = entryOf("com.crafted");
  other.installed.manifest = package("com.other").manifest();
  registry.records[uuidString(QUuid::createUuid())] = pluginstore::encodeRecord(other);
  writeRegistry(registry);
  // Looked up before the uninstall, while com.crafted still has a record to give the key.
  const QString folder = keyOf("com.crafted");
  store.uninstall("com.crafted");
  EXPECT_TRUE(QFileInfo(storePath(folder + "/command.js")).exists());
  // com.other is not listed, since its key does not match the directory it names, yet its claim
  // was enough to keep the files.
  EXPECT_EQ(idsOf(store.list()), QStringList{"com.healthy"});
}

// A registry at exactly 4 MiB still loads; one that an install would push
// beyond it is not written, and the new payload folder goes again.
TEST_F(PluginStoreMutationsTest, ARegistryBeyondItsLimitIsNeverWritten) {
  PluginStore store(root());
  store.install(package("com.alpha"), false);
  pluginstore::Registry registry = this->registry();
  const qsizetype size = registry.encode().size();
  // Fills the registry to 4194304 bytes exactly. The literal counts what a further record adds
  // besides its value, 13 bytes: a registry of 500 bytes would get 4194304 - 500 - 13 = 4193791
  // characters. The leading comma is right because com.alpha already has a record, and "A" takes
  // one byte without escaping.
  const qsizetype padding = 4194304 - size - qsizetype(QByteArray(R"(,"padding":"")").size());
  registry.records["padding"] = {QString(padding, QLatin1Char('A'))};
  writeRegistry(registry);
  // Guards the arithmetic above: with a registry any smaller, the install below might fit and the
  // test would prove nothing.
  ASSERT_EQ(registryBytes().size(), 4194304);
  const QByteArray before = registryBytes();
  const QStringList folders = payloadFolders();

  EXPECT_EQ(failureOf([&] { store.install(package("com.beta"), false); }),
            PluginFailure("store-limit", "", "Plugin registry exceeds its byte limit."));
  // Reaching the limit refuses this one install. The store stays writable and com.alpha stays
  // listed.
  EXPECT_TRUE(store.writable());
  EXPECT_EQ(idsOf(store.list()), QStringList{"com.alpha"});
  EXPECT_EQ(store.issues().size(), 1u);  // the padding record's key
  EXPECT_EQ(registryBytes(), before);
  EXPECT_EQ(payloadFolders(), folders);
  EXPECT_TRUE(hiddenLeftovers().isEmpty());
}

TEST_F(PluginStoreMutationsTest, TheLoadedBytesAreInstalledNotTheFolderAsItIsNow) {
  const PluginPackage loaded = package("com.alpha");
  // Changes the source folder after the package was read into memory, so a store that copied from
  // the folder would install these other bytes.
  write(loaded.source().toLocalFile() + "/command.js", "export default () => 'later';\n");
  PluginStore store(root());
  store.install(loaded, false);
  EXPECT_EQ(read(storePath(keyOf("com.alpha") + "/command.js")), loaded.payloadData());
  EXPECT_EQ(store.package("com.alpha").contentHash(), loaded.contentHash());
}

TEST_F(PluginStoreMutationsTest, ALockHeldByAnotherProcessFailsEveryMutationAtOnce) {
  PluginStore store(root());
  store.install(package("com.alpha"), false);
  store.install(package("com.beta"), false);
  const QByteArray before = registryBytes();
  const QStringList entries = rootEntries();
  {
    LockHolder holder(storePath(".lock"));
    // Without the child's hold the calls below would go through and change the store. A return
    // from here still ends the child through the destructor.
    ASSERT_TRUE(holder.locked());
    const PluginFailure held("io-failure", "", busy);
    // Install, replacement, disabling and uninstall take the same lock and give the same failure.
    EXPECT_EQ(failureOf([&] { store.install(package("com.gamma"), false); }), held);
    EXPECT_EQ(failureOf([&] { store.install(package("com.alpha", "2.0.0"), true); }), held);
    EXPECT_EQ(failureOf([&] { store.setEnabled("com.alpha", false); }), held);
    EXPECT_EQ(failureOf([&] { store.uninstall("com.beta"); }), held);
    // Another store object in this process fails the same way.
    EXPECT_EQ(failureOf([&] { PluginStore(root()).uninstall("com.beta"); }), held);
    EXPECT_EQ(registryBytes(), before);
    // Neither a payload folder nor a temporary entry has appeared, so a mutation refused for the
    // lock leaves no trace in the root.
    EXPECT_EQ(rootEntries(), entries);
    // Listing still works while another process holds the lock.
    EXPECT_EQ(idsOf(store.list()), QStringList({"com.alpha", "com.beta"}));
  }
  // Released with the process's hold.
  store.uninstall("com.beta");
  EXPECT_EQ(idsOf(store.list()), QStringList{"com.alpha"});
}

TEST_F(PluginStoreMutationsTest, ALockFileThatIsNotAPlainFileIsRefused) {
  PluginStore store(root());
  const QByteArray lock = QFile::encodeName(storePath(".lock"));
  const QByteArray elsewhere = QFile::encodeName(storePath("elsewhere"));
  const PluginFailure cannotOpen("io-failure", "", "Cannot open plugin store lock.");

  // The target is relative to the store's root and does not exist yet.
  ASSERT_EQ(::symlink("elsewhere", lock.constData()), 0);
  EXPECT_EQ(failureOf([&] { store.install(package("com.alpha"), false); }), cannotOpen);
  // Opening through the link with permission to create would have made this file; that it is
  // missing shows the link was not followed.
  EXPECT_FALSE(QFileInfo::exists(storePath("elsewhere")));
  ::unlink(lock.constData());

  // A directory in the lock's place is refused in the same way as the link.
  ASSERT_EQ(::mkdir(lock.constData(), 0700), 0);
  EXPECT_EQ(failureOf([&] { store.install(package("com.alpha"), false); }), cannotOpen);
  ::rmdir(lock.constData());

  write(storePath(".lock"), {});
  // Now the lock is an empty regular file, but with two names. It can be opened, so the refusal
  // comes from a later check and carries the message of a busy or invalid lock.
  ASSERT_EQ(::link(lock.constData(), elsewhere.constData()), 0);
  EXPECT_EQ(failureOf([&] { store.install(package("com.alpha"), false); }), PluginFailure("io-failure", "", busy));
  // None of the three refused installs got as far as writing a payload or a registry.
  EXPECT_TRUE(payloadFolders().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(storePath("registry.json")));
}

}  // namespace

}  // namespace nv
