// SPDX-License-Identifier: GPL-3.0-or-later
// Launch maintenance: only the release identifier removes the shared formula
// cache and migrates; the migration flag is set first and stops later runs;
// an empty or absent earlier suite sets the flag only; a filled one carries
// settings, themes and the documents folder over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include "App/shell/PredecessorMigration.h"
#include "Platform/files/StoredValues.h"
#include "Platform/files/UserDefaults.h"
#include "tests/App/shell/ShellSandbox.h"

namespace nv {
namespace {

// Runs the migration against folders below a temporary home and an in-memory settings store, then
// compares what is left on disk and which keys were written. Tests seed the earlier suite, the
// cache or the Documents folder, call the migration with a chosen identifier and check the result.
// Cache checks first drain the global thread pool, while settings and folder checks can follow the
// call directly. The last test looks at the inputs built for the running application instead.
class PredecessorMigrationTest : public nv::testing::ShellSandbox {
 protected:
  // The store is passed as a plain pointer that the fixture keeps owning, so the inputs must not
  // outlive the test. The cache path is computed here and captured by value, so the callback does
  // not need the fixture.
  PredecessorMigrationInputs inputs(const QString& identifier) const {
    PredecessorMigrationInputs in;
    in.identifier = identifier;
    in.defaults = defaults.get();
    in.applicationSupport = inHome(QStringLiteral("data"));
    in.documents = inHome(QStringLiteral("Documents"));
    in.cachesFolder = [caches = inHome(QStringLiteral("cache"))] { return std::optional<QString>(caches); };
    return in;
  }
  // The shared formula cache with one record in it.
  QString fillFormulaCache() const { return makeFile(QStringLiteral("cache/MarkdownEngineLatex/a.mathcache")); }
  // Waits for the whole global pool, without a timeout. Checking the cache before this could see a
  // folder whose removal is still under way.
  static void waitForBackgroundWork() { QThreadPool::globalInstance()->waitForDone(); }

  static void writeEarlierSuite(const QVariantMap& values) {
    // The suite object ends with this helper, so the migration has to find the values by suite
    // name. A failed assertion leaves only the helper, not the calling test.
    const auto suite = platform::UserDefaults::suite(predecessorSuite());
    ASSERT_TRUE(suite);
    for (auto it = values.cbegin(); it != values.cend(); ++it) suite->set(it.value(), it.key());
  }
  // A missing flag and a stored false both read as false.
  bool migrated() const { return platform::storedBool(*defaults, migratedFromPredecessorKey()).value_or(false); }
};

TEST_F(PredecessorMigrationTest, OtherIdentifiersDoNothing) {
  // Filled on purpose: a migration that ran by mistake would leave a theme in the settings.
  writeEarlierSuite({{QStringLiteral("editorTheme"), QStringLiteral("sumi")}});
  for (const QString& identifier : {QStringLiteral("app.norvel.Norvel.dev"), QStringLiteral("APP.NORVEL.NORVEL"),
                                    QStringLiteral("app.norvel.macos"), QString()}) {
    SCOPED_TRACE(identifier.toStdString());
    // Made anew for each identifier, so every pass starts with a cache that could be lost.
    const QString record = fillFormulaCache();

    migrateFromPredecessor(inputs(identifier));
    waitForBackgroundWork();

    EXPECT_TRUE(QFileInfo::exists(record));
    EXPECT_TRUE(defaults->dictionary().isEmpty());
  }
}

TEST_F(PredecessorMigrationTest, FirstRunWithoutTheEarlierSuiteSetsTheFlagOnlyAndASuiteAppearingLaterIsIgnored) {
  const QString record = fillFormulaCache();
  migrateFromPredecessor(inputs(releaseIdentifier()));
  waitForBackgroundWork();
  EXPECT_FALSE(QFileInfo::exists(platform::paths::deletingLastComponent(record)));
  // Comparing the full key list also proves that nothing else was written.
  EXPECT_EQ(defaults->dictionary().keys(), QStringList{migratedFromPredecessorKey()});
  EXPECT_TRUE(migrated());

  // The second run removes the cache again and ignores the suite that appeared.
  writeEarlierSuite({{QStringLiteral("editorTheme"), QStringLiteral("sumi")}});
  // A migrating run would move this folder to Documents/Norvel, so finding it still in place shows
  // that the flag stopped the run.
  makeFolder(QStringLiteral("Documents/Lumeno"));
  fillFormulaCache();
  migrateFromPredecessor(inputs(releaseIdentifier()));
  waitForBackgroundWork();
  EXPECT_FALSE(QFileInfo::exists(inHome(QStringLiteral("cache/MarkdownEngineLatex"))));
  EXPECT_EQ(defaults->dictionary().keys(), QStringList{migratedFromPredecessorKey()});
  EXPECT_TRUE(isDirectory(inHome(QStringLiteral("Documents/Lumeno"))));
}

TEST_F(PredecessorMigrationTest, AnEmptyEarlierSuiteSetsTheFlagOnly) {
  const auto suite = platform::UserDefaults::suite(predecessorSuite());
  ASSERT_TRUE(suite);
  // Setting and removing one key leaves a suite whose file exists but holds nothing, which is a
  // different case from an absent suite.
  suite->set(QStringLiteral("x"), QStringLiteral("gone"));
  suite->remove(QStringLiteral("gone"));
  suite->flush();
  ASSERT_TRUE(QFileInfo::exists(platform::UserDefaults::path(predecessorSuite())));
  makeFolder(QStringLiteral("Documents/Lumeno"));

  migrateFromPredecessor(inputs(releaseIdentifier()));

  EXPECT_EQ(defaults->dictionary().keys(), QStringList{migratedFromPredecessorKey()});
  EXPECT_TRUE(isDirectory(inHome(QStringLiteral("Documents/Lumeno"))));
}

TEST_F(PredecessorMigrationTest, AFilledEarlierSuiteIsMigratedOnceWithTheFlagSetFirst) {
  // The earlier suite's own flag must not undo the one set before migrating.
  writeEarlierSuite(
      {{QStringLiteral("sidebarSortOrder"), QStringLiteral("modified")}, {migratedFromPredecessorKey(), false}});
  makeFile(QStringLiteral("data/Lumeno/Themes/dusk.json"), "{}");
  makeFile(QStringLiteral("data/Lumeno/Themes/README.md"), "about themes");
  makeFile(QStringLiteral("Documents/Lumeno/Notes.md"), "# Notes");
  QStringList written;
  // Records keys in the order they are written, which the final contents of the store could not
  // show.
  QObject::connect(defaults.get(), &platform::UserDefaults::changed, [&](const QString& key) { written.append(key); });

  migrateFromPredecessor(inputs(releaseIdentifier()));
  waitForBackgroundWork();

  // The flag appears once and first, so the false stored in the earlier suite was not copied over
  // it.
  EXPECT_EQ(written, (QStringList{migratedFromPredecessorKey(), QStringLiteral("sidebarSortOrder")}));
  EXPECT_TRUE(migrated());
  EXPECT_EQ(platform::storedString(*defaults, QStringLiteral("sidebarSortOrder")), QStringLiteral("modified"));
  EXPECT_TRUE(QFileInfo(inHome(QStringLiteral("data/Norvel/Themes/dusk.json"))).isFile());
  EXPECT_FALSE(QFileInfo::exists(inHome(QStringLiteral("data/Norvel/Themes/README.md"))));
  EXPECT_TRUE(QFileInfo(inHome(QStringLiteral("Documents/Norvel/Notes.md"))).isFile());
  // The documents folder is moved, not copied.
  EXPECT_FALSE(QFileInfo::exists(inHome(QStringLiteral("Documents/Lumeno"))));

  // A second run carries nothing over again.
  makeFile(QStringLiteral("Documents/Lumeno/Later.md"), "# Later");
  // Removed so that a second migration would show by bringing the key back.
  defaults->remove(QStringLiteral("sidebarSortOrder"));
  migrateFromPredecessor(inputs(releaseIdentifier()));
  EXPECT_FALSE(defaults->contains(QStringLiteral("sidebarSortOrder")));
  EXPECT_TRUE(isDirectory(inHome(QStringLiteral("Documents/Lumeno"))));
}

TEST_F(PredecessorMigrationTest, TheRunningApplicationsInputsUseItsFolders) {
  const PredecessorMigrationInputs current = PredecessorMigrationInputs::current();
  ASSERT_TRUE(current.applicationSupport);
  EXPECT_EQ(QDir::cleanPath(*current.applicationSupport), QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")));
  EXPECT_EQ(current.defaults, nullptr);
}

}  // namespace
}  // namespace nv
