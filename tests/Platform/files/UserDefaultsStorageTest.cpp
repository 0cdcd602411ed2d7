// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store's file: what lasts across launches and kills,
// unreadable files kept aside, outside edits followed and merged, failed
// writes, links, coalescing and modes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Platform/files/DefaultsBinding.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv::platform {
namespace {

// Drives UserDefaults against real files in a temporary config folder. A set() changes the values
// in memory; a flush, a delayed write or the end of the suite then brings them to store.json and
// its .bak. The tests play the other parties: they write broken or edited files from outside, open
// second and read-only suites on the same store, and run a separate program that gets killed.
// Warnings logged meanwhile are gathered in this list, which each test starts empty.
QStringList storeWarnings;

// Qt takes a plain function pointer as message handler, which is why the list is a global.
// Messages of other types are dropped while this is installed.
void collectStoreWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg) storeWarnings.append(message);
}

class SettingsStore : public ::testing::Test {
 protected:
  // The variable has to be set before a suite is opened, so that its path leads into the temporary
  // folder and not into the user's own settings.
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    environment_.set("XDG_CONFIG_HOME", QFile::encodeName(root_.filePath(QStringLiteral("config"))));
    storeWarnings.clear();
    previousHandler_ = qInstallMessageHandler(collectStoreWarnings);
  }
  void TearDown() override {
    qInstallMessageHandler(previousHandler_);
    environment_.restore();
  }

  QString folder() const { return root_.filePath(QStringLiteral("config/app.norvel.Norvel")); }
  // Asks UserDefaults for the path, while folder() spells it out, so tests that use both also
  // check where the store lies.
  QString file(const QString& suite = QStringLiteral("store")) const { return UserDefaults::path(suite); }

  // Writes in place, as an outside program might, not through writeAtomically. It returns nothing
  // because ASSERT_TRUE may only be used in a void function.
  void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  // A file that is missing or cannot be opened gives empty bytes, the same as an empty file, so
  // tests that care check for existence separately.
  static QByteArray readFile(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  static QJsonObject readObject(const QString& path) { return QJsonDocument::fromJson(readFile(path)).object(); }
  QStringList unreadableFiles() const {
    return QDir(folder()).entryList({QStringLiteral("store.unreadable-*.json")}, QDir::Files);
  }

  QTemporaryDir root_;
  nv::testing::ScopedEnvironment environment_;
  // TearDown runs even if SetUp stopped at its ASSERT. This is then still null, which makes Qt go
  // back to its default handler.
  QtMessageHandler previousHandler_ = nullptr;
};

// Builds the stored form of one value, for example {"type": "bool", "value": true}.
QJsonObject taggedValue(const char* type, const QJsonValue& value) {
  return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("value"), value}};
}

// Runs the helper program on the suite "store" in a process of its own. Gives -1 if it did not
// start or finish within 30 seconds, -2 if it died from a crash or signal, and otherwise its exit
// code. Only a non-zero exit code adds a failure here, so a caller can expect the -2 of a
// deliberate kill.
int runSettingsStore(const QString& mode) {
  QProcess run;
  run.start(QStringLiteral(NORVEL_SETTINGS_RUN), {mode, QStringLiteral("store")});
  if (!run.waitForFinished(30000)) return -1;
  if (run.exitStatus() == QProcess::CrashExit) return -2;
  if (run.exitCode() != 0) ADD_FAILURE() << mode.toStdString() << ": " << run.readAllStandardError().toStdString();
  return run.exitCode();
}

TEST_F(SettingsStore, ValuesOfEveryKindLastAcrossLaunchesAndAKill) {
  ASSERT_EQ(runSettingsStore(QStringLiteral("write")), 0);
  // A second process does the reading, so the values can only have come from disk.
  EXPECT_EQ(runSettingsStore(QStringLiteral("read")), 0);
  EXPECT_EQ(runSettingsStore(QStringLiteral("kill")), -2);
  // Opened in this process after the child was killed, with no chance for the child to tidy up.
  auto suite = UserDefaults::suite(QStringLiteral("store"));
  EXPECT_EQ(suite->object(QStringLiteral("killed")), QVariant(QStringLiteral("yes")));
  EXPECT_EQ(suite->object(QStringLiteral("size")), QVariant(18.5));
}

TEST_F(SettingsStore, AnUnreadableFileIsKeptAsideAndTheBackupUsed) {
  const QByteArray backup =
      QJsonDocument(QJsonObject{{QStringLiteral("kept"), taggedValue("bool", true)}}).toJson(QJsonDocument::Compact);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Each file fails for a different reason: broken syntax, valid JSON that is no object, bytes
  // that are not UTF-8, and a well-formed object that is refused for its size alone.
  const Case cases[] = {
      {"a syntax error", "{\"kept\": {\"type\": \"bool\", \"value\": fals"},
      {"a top-level array", "[{\"type\": \"bool\", \"value\": true}]"},
      {"invalid UTF-8", "{\"kept\": {\"type\": \"string\", \"value\": \"\xff\xfe\"}}"},
      {"a 5 MiB file", "{\"big\": {\"type\": \"string\", \"value\": \"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}}"},
  };
  for (const Case& c : cases) {
    for (const bool withBackup : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with a backup" : ", without a backup"));
      // Files kept aside and backups from the round before would otherwise be counted in this one.
      QDir(folder()).removeRecursively();
      writeFile(file(), c.bytes);
      if (withBackup) writeFile(file() + QStringLiteral(".bak"), backup);
      const QVariantMap expected = withBackup ? QVariantMap{{QStringLiteral("kept"), true}} : QVariantMap();

      // Read-only: the .bak's values, nothing renamed.
      {
        auto readOnly = UserDefaults::openReadOnly(QStringLiteral("store"));
        EXPECT_EQ(readOnly->dictionary(), expected);
        EXPECT_FALSE(readOnly->set(true, QStringLiteral("other")));
        EXPECT_EQ(readFile(file()), c.bytes);
        EXPECT_TRUE(unreadableFiles().isEmpty());
      }

      // Cleared again so that the count below covers only the writable open.
      storeWarnings.clear();
      auto suite = UserDefaults::suite(QStringLiteral("store"));
      EXPECT_EQ(suite->dictionary(), expected);
      const QStringList aside = unreadableFiles();
      ASSERT_EQ(aside.size(), 1);
      EXPECT_EQ(readFile(folder() + QLatin1Char('/') + aside.first()), c.bytes);
      // The file was renamed, not copied: its bytes are under the new name and the old name is
      // free.
      EXPECT_FALSE(QFile::exists(file()));
      ASSERT_EQ(storeWarnings.size(), 1);
      // The warning has to name the file kept aside, so that the user can find it.
      EXPECT_TRUE(storeWarnings.first().contains(aside.first()));

      suite->flush();
      auto reopened = UserDefaults::suite(QStringLiteral("store"));
      EXPECT_EQ(reopened->dictionary(), expected);
      // Still one: the second open found nothing unreadable, so it put nothing more aside.
      EXPECT_EQ(unreadableFiles().size(), 1);
    }
  }
}

TEST_F(SettingsStore, AnUnreadableNameThatIsTakenGetsANumber) {
  writeFile(file(), "not json");
  // The suite is dropped at once; opening it is what moves the file aside.
  UserDefaults::suite(QStringLiteral("store"));
  writeFile(file(), "still not json");
  UserDefaults::suite(QStringLiteral("store"));
  const QStringList aside = unreadableFiles();
  ASSERT_EQ(aside.size(), 2);
  QStringList contents;
  for (const QString& name : aside) contents.append(QString::fromUtf8(readFile(folder() + QLatin1Char('/') + name)));
  // The names decide the listing order, so the contents are sorted to compare them whichever file
  // came first.
  contents.sort();
  EXPECT_EQ(contents, (QStringList{QStringLiteral("not json"), QStringLiteral("still not json")}));
}

TEST_F(SettingsStore, EntriesThatDoNotDecodeReadAsAbsentAndAreWrittenBack) {
  // Well-formed JSON in the stored form, but with a type the store does not know.
  const QJsonObject odd{{QStringLiteral("type"), QStringLiteral("colour")}, {QStringLiteral("value"), 3}};
  writeFile(file(), QJsonDocument(QJsonObject{{QStringLiteral("odd"), odd},
                                              {QStringLiteral("spellChecking"), taggedValue("string", "yes")}})
                        .toJson());
  auto suite = UserDefaults::suite(QStringLiteral("store"));
  EXPECT_FALSE(suite->contains(QStringLiteral("odd")));
  DefaultsBinding<bool> spelling(*suite, QStringLiteral("spellChecking"), false);
  // "yes" is stored as a string, and the binding does not turn it into true; it falls back to its
  // default.
  EXPECT_FALSE(spelling.value());
  // An unrelated change gives the flush something to write. The file is then written anew, and
  // both odd entries must come through unaltered.
  suite->set(true, QStringLiteral("wordCountVisible"));
  suite->flush();
  const QJsonObject written = readObject(file());
  EXPECT_EQ(written.value(QStringLiteral("odd")), odd);
  EXPECT_EQ(written.value(QStringLiteral("spellChecking")), taggedValue("string", "yes"));
  EXPECT_EQ(written.value(QStringLiteral("wordCountVisible")), taggedValue("bool", true));
}

TEST_F(SettingsStore, OutsideEditsAreFollowedAndMerged) {
  writeFile(file(), "{}");
  auto suite = UserDefaults::suite(QStringLiteral("store"));
  DefaultsBinding<bool> hidden(*suite, QStringLiteral("sidebarShowHidden"), false);
  QSignalSpy changes(&hidden, &DefaultsBindingBase::valueChanged);
  const QJsonObject custom = taggedValue("string", "mine");
  writeFile(file(), QJsonDocument(QJsonObject{{QStringLiteral("sidebarShowHidden"), taggedValue("bool", true)},
                                              {QStringLiteral("x.custom"), custom}})
                        .toJson());
  // The change arrives through the event loop, so the test has to keep it running until the
  // binding shows the new value.
  EXPECT_TRUE(testwait::until([&] { return hidden.value(); }));
  // Leaves time for a second notification, which would make the count 2: one edit must be reported
  // once.
  testwait::run(300);
  EXPECT_EQ(changes.count(), 1);

  // The suite writes its own key into a file that others have edited, so the result must hold
  // their two entries plus this one, including x.custom, which nothing here has ever set.
  suite->set(true, QStringLiteral("spellChecking"));
  suite->flush();
  const QJsonObject written = readObject(file());
  EXPECT_EQ(written.value(QStringLiteral("sidebarShowHidden")), taggedValue("bool", true));
  EXPECT_EQ(written.value(QStringLiteral("x.custom")), custom);
  EXPECT_EQ(written.value(QStringLiteral("spellChecking")), taggedValue("bool", true));

  // A removal from outside reads as the default again; an edit made while the
  // editor's own change waits does not undo that change.
  suite->set(false, QStringLiteral("spellChecking"));
  // This edit drops sidebarShowHidden and x.custom, and says true for spellChecking while the
  // suite's own false is still unwritten.
  writeFile(file(), QJsonDocument(QJsonObject{{QStringLiteral("spellChecking"), taggedValue("bool", true)}}).toJson());
  EXPECT_TRUE(testwait::until([&] { return !hidden.value(); }));
  // One for the outside edit and one for the removal.
  EXPECT_EQ(changes.count(), 2);
  // The waiting change wins in memory, and the flush below carries false into the file over the
  // outside true.
  EXPECT_EQ(suite->object(QStringLiteral("spellChecking")), QVariant(false));
  suite->flush();
  EXPECT_EQ(readObject(file()).value(QStringLiteral("spellChecking")), taggedValue("bool", false));
}

TEST_F(SettingsStore, AReadOnlySuiteFollowsChangesAndCreatesNothing) {
  auto readOnly = UserDefaults::openReadOnly(QStringLiteral("store"));
  ASSERT_TRUE(readOnly);
  EXPECT_FALSE(readOnly->set(true, QStringLiteral("x")));
  readOnly->remove(QStringLiteral("x"));
  readOnly->flush();
  // Ends the suite before the check, so anything its destructor might write would be seen as well.
  readOnly.reset();
  // Not even the folder may appear.
  EXPECT_FALSE(QFileInfo::exists(folder()));

  auto writer = UserDefaults::suite(QStringLiteral("store"));
  writer->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  writer->flush();
  readOnly = UserDefaults::openReadOnly(QStringLiteral("store"));
  EXPECT_EQ(readOnly->object(QStringLiteral("editorTheme")), QVariant(QStringLiteral("sumi")));
  writer->set(QStringLiteral("kinari"), QStringLiteral("editorTheme"));
  writer->flush();
  // Two suites on one store: the reader is not told directly and has to notice the changed file
  // while the event loop runs.
  EXPECT_TRUE(testwait::until(
      [&] { return readOnly->object(QStringLiteral("editorTheme")) == QVariant(QStringLiteral("kinari")); }));
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 3);  // the file, its .bak, the lock
}

TEST_F(SettingsStore, AFailedWriteKeepsTheFileAndTheValuesAndWarnsOnce) {
  auto suite = UserDefaults::suite(QStringLiteral("store"));
  suite->set(1.5, QStringLiteral("first"));
  suite->flush();
  const QByteArray before = readFile(file());
  // Stands in for a full disk: every write through this suite fails before anything is touched.
  suite->setWriter([](const QString& path, QByteArrayView, const BeforeReplacing&) -> FileResult<void> {
    return FileError::posix(ENOSPC, path);
  });
  storeWarnings.clear();
  suite->set(true, QStringLiteral("second"));
  suite->flush();
  // A second try meets the same error but must not add a second warning.
  suite->flush();
  EXPECT_EQ(readFile(file()), before);
  // The value lives on in memory and stays marked as unsaved, so a later flush can still write it.
  EXPECT_EQ(suite->object(QStringLiteral("second")), QVariant(true));
  EXPECT_TRUE(suite->hasUnsavedChanges());
  EXPECT_EQ(storeWarnings.size(), 1);

  // An empty function brings back the normal writing.
  suite->setWriter({});
  suite->set(QStringLiteral("t"), QStringLiteral("third"));
  suite->flush();
  const QJsonObject written = readObject(file());
  // "second" was set while writing failed and now reaches the file together with "third".
  EXPECT_EQ(written.keys(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
  EXPECT_EQ(readFile(file() + QStringLiteral(".bak")), readFile(file()));
}

TEST_F(SettingsStore, ChangesAreCoalescedIntoOneWrite) {
  auto suite = UserDefaults::suite(QStringLiteral("store"));
  QStringList written;
  // Notes each file name, then writes as usual, so the list gives both the number and the order of
  // the writes.
  suite->setWriter([&](const QString& path, QByteArrayView bytes, const BeforeReplacing& before) {
    written.append(QFileInfo(path).fileName());
    return writeAtomically(path, bytes, before);
  });
  for (int step = 0; step < 20; ++step) suite->set(11.0 + step, QStringLiteral("editorFontSize"));
  // The loop sets 11.0 to 30.0 without returning to the event loop, so nothing can have been
  // written yet.
  EXPECT_TRUE(written.isEmpty());
  EXPECT_TRUE(testwait::until([&] { return !suite->hasUnsavedChanges(); }));
  // Runs on for a while to catch a late second write.
  testwait::run(400);
  // Twenty sets give one write of the file, followed by one of its backup.
  EXPECT_EQ(written, (QStringList{QStringLiteral("store.json"), QStringLiteral("store.json.bak")}));

  // An equal set and the removal of an absent key change nothing.
  QSignalSpy changes(suite.get(), &UserDefaults::changed);
  // 11.0 + 19 is 30.0, the value already held.
  suite->set(30.0, QStringLiteral("editorFontSize"));
  EXPECT_FALSE(suite->hasUnsavedChanges());
  suite->remove(QStringLiteral("absent"));
  EXPECT_FALSE(suite->hasUnsavedChanges());
  EXPECT_EQ(changes.count(), 0);
  // JSON has no infinity and no NaN. Both are refused, even inside a list, and the old value
  // stays.
  EXPECT_FALSE(suite->set(qInf(), QStringLiteral("editorFontSize")));
  EXPECT_FALSE(suite->set(QVariantList{qQNaN()}, QStringLiteral("list")));
  EXPECT_EQ(suite->object(QStringLiteral("editorFontSize")), QVariant(30.0));
}

TEST_F(SettingsStore, FilesLinksModesAndNames) {
  // A link stays a link; its target takes the text.
  const QString target = root_.filePath(QStringLiteral("elsewhere/settings.json"));
  writeFile(target, "{}");
  // The store's folder must exist before a link can be placed in it.
  QDir().mkpath(folder());
  ASSERT_TRUE(QFile::link(target, file()));
  {
    auto suite = UserDefaults::suite(QStringLiteral("store"));
    // No flush follows: leaving the block ends the suite, and that writes the change.
    suite->set(QStringLiteral("linked"), QStringLiteral("text"));
  }
  // Replacing the file by a rename onto its own path would have turned the link into a plain file.
  EXPECT_TRUE(QFileInfo(file()).isSymLink());
  EXPECT_EQ(readObject(target).value(QStringLiteral("text")), taggedValue("string", "linked"));

  // A new folder is the user's alone, and so are new files.
  QDir(folder()).removeRecursively();
  {
    auto first = UserDefaults::suite(QStringLiteral("one"));
    auto second = UserDefaults::suite(QStringLiteral("two"));
    first->set(1.0, QStringLiteral("a"));
    second->set(2.0, QStringLiteral("b"));
    // Called while both suites are open. Each must end up with its own key only, as the two checks
    // below show.
    UserDefaults::flushAll();
  }
  EXPECT_EQ(readObject(file(QStringLiteral("one"))).keys(), QStringList{QStringLiteral("a")});
  EXPECT_EQ(readObject(file(QStringLiteral("two"))).keys(), QStringList{QStringLiteral("b")});
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &info), 0);
  // The folder was removed above, so this mode is the one the store gave it.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The backup holds the same values as the file, so it needs the same narrow mode.
  for (const QString& path : {file(QStringLiteral("one")), file(QStringLiteral("one")) + QStringLiteral(".bak")}) {
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << path.toStdString();
  }

  // Names that are empty, stand for a folder or contain a slash give no suite, whether writable or
  // read-only.
  for (const char* name : {"", ".", "..", "../x", "a/b"}) {
    EXPECT_EQ(UserDefaults::suite(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(UserDefaults::openReadOnly(QString::fromLatin1(name)), nullptr) << name;
  }
  // This is where "../x" would have ended up: one level above the store's folder.
  EXPECT_FALSE(QFileInfo::exists(root_.filePath(QStringLiteral("config/x.json"))));
}

}  // namespace
}  // namespace nv::platform
