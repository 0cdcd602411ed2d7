// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin store's reading side: creating the store, quarantining damaged
// registries and records, listing and handing out packages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <optional>

#include "Editor/plugins/PluginStore.h"
#include "tests/support/PluginFailure.h"
#include "tests/support/PluginStoreFixture.h"

namespace nv {
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;
using nv::testing::PluginStoreFixture;

namespace {

// Works on a real folder: a store installs sample packages, the test then alters the registry or a
// payload directly on disk, and a store reads the result. What a store makes of it is seen through
// list() for what is still usable, issues() for what was set aside and why, and package() or a
// mutation for the failure a caller gets. Damage confined to one record leaves the other plugins
// listed and the store writable, while trouble with registry.json itself empties the list and
// blocks changes. The fixture supplies the paths, the packages and raw access to the registry.
const QString missingOrQuarantined = "Plugin is missing or quarantined. Inspect store issues.";

// Returns a vector by value, the same type as the expected list, so one EXPECT_EQ covers number,
// order and contents.
std::vector<PluginDiagnostic> issuesOf(const PluginStore& store) { return store.issues(); }

class PluginStoreTest : public PluginStoreFixture {};

TEST_F(PluginStoreTest, ANewRootIsCreatedEmptyAndWritable) {
  // Two levels below the fixture's root. The test creates neither folder, so the store's
  // constructor has to make both.
  const QUrl nested = QUrl::fromLocalFile(rootPath() + "/a/b");
  PluginStore store(nested);
  EXPECT_TRUE(QFileInfo(rootPath() + "/a/b").isDir());
  EXPECT_TRUE(store.list().empty());
  EXPECT_TRUE(store.issues().empty());
  EXPECT_TRUE(store.writable());

  // An https URL names no local folder, so the constructor itself throws. failureOf turns the
  // exception into a value with code, path and message that can be compared.
  EXPECT_EQ(failureOf([] { PluginStore(QUrl("https://example.com/Plugins")); }),
            PluginFailure("io-failure", "", "Store root must be a local directory."));
  // A link as the root is refused when the folder is opened.
  ASSERT_EQ(::symlink(QFile::encodeName(rootPath() + "/a").constData(), QFile::encodeName(rootPath() + "/link")), 0);
  // The link leads to a folder that would be fine if named directly, so it is the link that is
  // refused. Only the code is pinned, not the message.
  EXPECT_EQ(failureOf([&] { PluginStore(QUrl::fromLocalFile(rootPath() + "/link")); }).code, "io-failure");
}

TEST_F(PluginStoreTest, ListsByIdAndHandsOutTheInstalledPackage) {
  PluginStore writer(root());
  // Installed in reverse order of id, so the sorted list below cannot come from the order of
  // installation.
  for (const char* id : {"org.zeta", "com.beta", "com.alpha"}) writer.install(package(id), false);
  // A second store has nothing in memory and must find all three packages from the registry and
  // payload folders.
  PluginStore store(root());
  EXPECT_EQ(idsOf(store.list()), QStringList({"com.alpha", "com.beta", "org.zeta"}));
  EXPECT_TRUE(store.issues().empty());

  const PluginPackage handed = store.package("com.beta");
  EXPECT_EQ(handed.manifest().id(), "com.beta");
  // The fixture builds this package anew, so equal hashes and sources show that the contents came
  // back from disk unchanged.
  EXPECT_EQ(handed.contentHash(), package("com.beta").contentHash());
  EXPECT_EQ(handed.source(), package("com.beta").source());
  // An id that was never installed gets the same answer as a quarantined one.
  EXPECT_EQ(failureOf([&] { store.package("com.gamma"); }),
            PluginFailure("plugin-unavailable", "", missingOrQuarantined));
  // A disabled plugin is known and intact, so it gets its own code instead of plugin-unavailable.
  store.setEnabled("com.beta", false);
  EXPECT_EQ(failureOf([&] { store.package("com.beta"); }), PluginFailure("disabled", "", "Plugin is disabled."));
}

TEST_F(PluginStoreTest, APayloadEditedOnDiskIsWithheldAndReported) {
  PluginStore store(root());
  store.install(package("com.alpha"), false);
  store.install(package("com.beta"), false);
  write(storePath(keyOf("com.alpha") + "/command.js"), "export default () => 2;\n");

  // No reload() and no new store comes between the edit and this call, so a store that is already
  // open has to notice the change.
  EXPECT_EQ(failureOf([&] { store.package("com.alpha"); }),
            PluginFailure("plugin-unavailable", "", missingOrQuarantined));
  ASSERT_EQ(store.issues().size(), 1u);
  EXPECT_EQ(store.issues()[0], (PluginDiagnostic{"tampered-package", keyOf("com.alpha"),
                                                 "Installed payload differs from its registered identity."}));
  EXPECT_EQ(idsOf(store.list()), QStringList{"com.beta"});
  // One spoiled payload does not make the registry unusable, so installs and removals stay
  // possible.
  EXPECT_TRUE(store.writable());
}

// Each damage is done to com.alpha's record or folder; com.beta keeps loading.
TEST_F(PluginStoreTest, ADamagedRecordIsQuarantinedAloneAtItsKey) {
  const struct {
    const char* name;
    std::function<QString(PluginStoreFixture&, const QString& key)> damage;  // the key the issue is at
    // The path here is only the part below the returned key. For "entry without installed" the row
    // says /installed and the issue must be at the key followed by /installed; an empty path means
    // the key alone.
    PluginFailure issue;
  } cases[] = {
      {"value is a number",
       [](PluginStoreFixture& f, const QString& key) {
         QByteArray json = f.registryBytes();
         const QByteArray text = f.registry().records.at(key).encoded.toLatin1();
         // The quotes are replaced along with the text, which turns the JSON string into a bare
         // number. The file stays valid JSON, so the fault lies in this one value and not in the
         // registry.
         f.write(f.storePath("registry.json"), json.replace("\"" + text + "\"", "42"));
         return key;
       },
       {"invalid-record", "", "Plugin record is not valid base64 data."}},
      {"value is an object",
       [](PluginStoreFixture& f, const QString& key) {
         QByteArray json = f.registryBytes();
         const QByteArray text = f.registry().records.at(key).encoded.toLatin1();
         f.write(f.storePath("registry.json"), json.replace("\"" + text + "\"", R"({"a":"b"})"));
         return key;
       },
       {"invalid-record", "", "Plugin record is not valid base64 data."}},
      {"text with a line break",
       [](PluginStoreFixture& f, const QString& key) {
         auto registry = f.registry();
         // Base64 works in groups of four characters, so index 4 is a group boundary. A decoder
         // that skips white space would read the record unchanged, which makes this a test of
         // strictness.
         registry.records[key].encoded.insert(4, "\n");
         f.writeRegistry(registry);
         return key;
       },
       {"invalid-record", "", "Plugin record is not valid base64 data."}},
      {"key is not a UUID",
       [](PluginStoreFixture& f, const QString& key) {
         auto registry = f.registry();
         // The record is copied before the old key is erased. Its contents stay valid, so the name
         // of the key is all that is wrong.
         registry.records["plugin"] = registry.records.at(key);
         registry.records.erase(key);
         f.writeRegistry(registry);
         return QString("plugin");
       },
       {"invalid-record", "", "Invalid registry record key."}},
      {"key in lower case",
       [](PluginStoreFixture& f, const QString& key) {
         auto registry = f.registry();
         // A lower-case spelling still parses as the same UUID. It therefore gets past the check
         // for an invalid key and fails on the exact comparison with the directory's own spelling.
         registry.records[key.toLower()] = registry.records.at(key);
         registry.records.erase(key);
         f.writeRegistry(registry);
         return key.toLower();
       },
       {"invalid-record", "", "Registry key does not match its opaque payload directory."}},
      {"entry without installed",
       [](PluginStoreFixture& f, const QString& key) {
         auto registry = f.registry();
         // Valid base64 around valid JSON that holds the directory and nothing else, so decoding
         // gets as far as the missing member and names it in the path.
         registry.records[key].encoded =
             QString::fromLatin1(QByteArray(R"({"directory":")" + key.toLatin1() + "\"}").toBase64());
         f.writeRegistry(registry);
         return key;
       },
       {"invalid-json", "/installed"}},
      {"entry JSON over 128 KiB",
       [](PluginStoreFixture& f, const QString& key) {
         auto registry = f.registry();
         // The padding alone is 128 * 1024 = 131072 bytes, so the whole entry is over that. The
         // installed member is missing here too, yet the expected code is byte-limit, so size has
         // to be judged before the members.
         const QByteArray json =
             R"({"directory":")" + key.toLatin1() + R"(","pad":")" + QByteArray(131072, 'x') + "\"}";
         registry.records[key].encoded = QString::fromLatin1(json.toBase64());
         f.writeRegistry(registry);
         return key;
       },
       {"byte-limit", ""}},
      {"payload folder deleted",
       [](PluginStoreFixture& f, const QString& key) {
         // The registry is left as it was, so the record now names a folder that is gone.
         QDir(f.storePath(key)).removeRecursively();
         return key;
       },
       {"io-failure", "", "Cannot open package directory."}},
      {"payload folder replaced by a link",
       [](PluginStoreFixture& f, const QString& key) {
         const QString moved = f.storePath("moved");
         // The payload moves intact and the link leads straight to it. A store that followed links
         // would find the right contents and accept them.
         QDir().rename(f.storePath(key), moved);
         EXPECT_EQ(::symlink(QFile::encodeName(moved).constData(), QFile::encodeName(f.storePath(key)).constData()), 0);
         return key;
       },
       {"io-failure", "", "Cannot open package directory."}},
      {"one byte of the command changed",
       [](PluginStoreFixture& f, const QString& key) {
         QByteArray script = f.read(f.storePath(key + "/command.js"));
         // Changing a byte in place keeps the file's length, so a check of sizes alone would not
         // notice.
         script[0] = 'E';
         f.write(f.storePath(key + "/command.js"), script);
         return key;
       },
       {"tampered-package", "", "Installed payload differs from its registered identity."}},
      {"manifest not read back",
       [](PluginStoreFixture& f, const QString& key) {
         // An empty object is valid JSON without a format. The expected code is invalid-json and
         // not tampered-package, so the manifest is decoded before a differing identity is
         // reported.
         f.write(f.storePath(key + "/manifest.json"), "{}");
         return key;
       },
       {"invalid-json", "/format"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty root, or the damage of the previous one would add issues of
    // its own.
    QDir(rootPath()).removeRecursively();
    {
      // The inner scope ends the writer before the damage is done, so the store built afterwards
      // is the only one open on the folder.
      PluginStore writer(root());
      writer.install(package("com.alpha"), false);
      writer.install(package("com.beta"), false);
    }
    // The key is an argument, so it is looked up while the registry is still whole. The returned
    // key can differ from it, as in the two cases that rename the record.
    const QString at = c.damage(*this, keyOf("com.alpha"));
    PluginStore store(root());
    EXPECT_EQ(idsOf(store.list()), QStringList{"com.beta"});
    EXPECT_TRUE(store.writable());
    // Must be an ASSERT: the next line reads element 0.
    ASSERT_EQ(store.issues().size(), 1u);
    const PluginDiagnostic& issue = store.issues()[0];
    EXPECT_EQ((PluginFailure{issue.code, issue.path, issue.message}),
              (PluginFailure{c.issue.code, at + c.issue.path, c.issue.message}));
  }
}

TEST_F(PluginStoreTest, TwoValidRecordsOfOneIdAreBothWithheld) {
  {
    PluginStore writer(root());
    writer.install(package("com.alpha"), false);
    writer.install(package("com.beta"), false);
  }
  // Two more complete copies of com.alpha's payload, each with its own record.
  pluginstore::Registry registry = this->registry();
  // The copies keep everything of this entry except the directory, so each is a valid record
  // claiming the id com.alpha.
  const pluginstore::Entry original = entryOf("com.alpha");
  // Element 0 stays the original while the loop runs, because the loop copies its files. Sorting
  // has to wait until the loop is done.
  QStringList keys{uuidString(original.directory)};
  for (int i = 0; i < 2; ++i) {
    pluginstore::Entry copy = original;
    copy.directory = QUuid::createUuid();
    const QString key = uuidString(copy.directory);
    QDir().mkdir(storePath(key));
    for (const char* file : {"manifest.json", "command.js"})
      write(storePath(key + "/" + file), read(storePath(keys[0] + "/" + file)));
    // The record sits under the key of its own directory, since a mismatch would be quarantined as
    // invalid-record before the ids were compared.
    registry.records[key] = pluginstore::encodeRecord(copy);
    keys.append(key);
  }
  writeRegistry(registry);
  // The new UUIDs are random, so which of the three keys comes first changes from run to run.
  // Sorting gives the order in which the issues are expected.
  keys.sort();

  PluginStore store(root());
  EXPECT_EQ(idsOf(store.list()), QStringList{"com.beta"});
  const PluginDiagnostic duplicate{"duplicate-id", "", "Multiple registry records claim the same plugin id."};
  // Three records claim the id but only two issues are expected, at the second and third key in
  // sorted order. The first gets no issue, yet it is withheld as well, as the list shows.
  std::vector<PluginDiagnostic> expected{duplicate, duplicate};
  expected[0].path = keys[1];
  expected[1].path = keys[2];
  EXPECT_EQ(issuesOf(store), expected);
}

// The registry file itself is unusable: the store lists nothing, refuses every
// mutation and leaves the file alone.
TEST_F(PluginStoreTest, AnUnreadableRegistryMakesTheStoreReadOnly) {
  const struct {
    const char* name;
    std::function<void(PluginStoreFixture&)> damage;
    // Unlike the record table above, the path is complete here and starts at the registry file's
    // name.
    PluginFailure issue;
  } cases[] = {
      {"format 2",
       [](PluginStoreFixture& f) {
         QByteArray json = f.registryBytes();
         // The pattern needs the registry written without a space after the colon. It cannot match
         // inside a record, because base64 text has no quotes.
         f.write(f.storePath("registry.json"), json.replace("\"format\":1", "\"format\":2"));
       },
       {"incompatible-store", "registry.json", "Unknown plugin registry version."}},
      {"a symbolic link",
       [](PluginStoreFixture& f) {
         // The link leads to the untouched registry in the same folder, so the contents are good
         // and only the link is at fault.
         QFile::rename(f.storePath("registry.json"), f.storePath("real.json"));
         ::symlink("real.json", QFile::encodeName(f.storePath("registry.json")).constData());
       },
       {"io-failure", "registry.json"}},
      {"a second hard link",
       [](PluginStoreFixture& f) {
         ::link(QFile::encodeName(f.storePath("registry.json")).constData(),
                QFile::encodeName(f.storePath("other.json")).constData());
       },
       {"invalid-file", "registry.json"}},
      {"4194305 bytes",
       [](PluginStoreFixture& f) {
         QByteArray json = f.registryBytes();
         // Pads to one byte over 4 MiB (4 * 1024 * 1024 = 4194304). Trailing spaces are allowed in
         // JSON, so the size is the only thing wrong.
         json.append(QByteArray(4194305 - json.size(), ' '));
         f.write(f.storePath("registry.json"), json);
       },
       {"invalid-file", "registry.json"}},
      {"not JSON",
       [](PluginStoreFixture& f) { f.write(f.storePath("registry.json"), "{\"format\":1,"); },
       {"invalid-json", "registry.json"}},
      {"records not an object",
       [](PluginStoreFixture& f) { f.write(f.storePath("registry.json"), R"({"format":1,"records":[]})"); },
       {"invalid-json", "registry.json/records"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(rootPath()).removeRecursively();
    {
      PluginStore writer(root());
      writer.install(package("com.alpha"), false);
    }
    c.damage(*this);
    // Taken after the damage, so the comparison at the end shows that the refused calls did not
    // rewrite the file, not even to mend it.
    const QByteArray damaged = registryBytes();

    PluginStore store(root());
    EXPECT_FALSE(store.writable());
    EXPECT_TRUE(store.list().empty());
    ASSERT_EQ(store.issues().size(), 1u);
    EXPECT_EQ((PluginFailure{store.issues()[0].code, store.issues()[0].path, store.issues()[0].message}), c.issue);
    // Reading answers as for a missing plugin; only the mutations below name the state of the
    // store.
    EXPECT_EQ(failureOf([&] { store.package("com.alpha"); }).code, "plugin-unavailable");
    const PluginFailure invalidStore("invalid-store", "",
                                     "Repair the plugin registry before changing installed plugins.");
    EXPECT_EQ(failureOf([&] { store.install(package("com.beta"), true); }), invalidStore);
    EXPECT_EQ(failureOf([&] { store.setEnabled("com.alpha", false); }), invalidStore);
    EXPECT_EQ(failureOf([&] { store.uninstall("com.alpha"); }), invalidStore);
    EXPECT_EQ(registryBytes(), damaged);
    // The one folder is com.alpha's: the refused install left none behind and the refused
    // uninstall removed none.
    EXPECT_EQ(payloadFolders().size(), 1);
  }
}

// Only a registry that is not there is an empty store: a registry that cannot
// be looked at for another reason must not be overwritten by the next install.
TEST_F(PluginStoreTest, ARegistryThatCannotBeStatedIsNotTakenForAnEmptyOne) {
  {
    PluginStore writer(root());
    writer.install(package("com.alpha"), false);
  }
  const QByteArray before = registryBytes();
  // Swaps the hook behind registryStat() for as long as the object lives. The member initializer
  // saves the real function before the constructor body replaces it, and the destructor puts it
  // back, so a failed ASSERT cannot leave later tests with the failing hook.
  struct FailingStat {
    pluginstore::RegistryStat real = pluginstore::registryStat();
    FailingStat() {
      // The replacement reports an I/O error, not ENOENT, which would mean that the file is
      // absent.
      pluginstore::registryStat() = [](int) { return EIO; };
    }
    ~FailingStat() { pluginstore::registryStat() = real; }
  };
  // Held in an optional so that the hook can be removed in the middle of the test and is still
  // removed on an early return.
  auto failing = std::make_optional<FailingStat>();
  PluginStore store(root());
  EXPECT_FALSE(store.writable());
  EXPECT_TRUE(store.list().empty());
  ASSERT_EQ(store.issues().size(), 1u);
  EXPECT_EQ(store.issues()[0].code, "io-failure");
  EXPECT_EQ(store.issues()[0].path, "registry.json");
  EXPECT_EQ(failureOf([&] { store.install(package("com.beta"), false); }).code, "invalid-store");
  failing.reset();

  EXPECT_EQ(registryBytes(), before);
  EXPECT_EQ(payloadFolders().size(), 1);
  // The file was never damaged, so once the hook is gone the same store object recovers by reading
  // again.
  store.reload();
  EXPECT_TRUE(store.writable());
  EXPECT_EQ(idsOf(store.list()), QStringList{"com.alpha"});
}

}  // namespace

}  // namespace nv
