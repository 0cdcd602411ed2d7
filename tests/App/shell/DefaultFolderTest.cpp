// SPDX-License-Identifier: GPL-3.0-or-later
// The default folder: first-run seeding into Documents, the recovery alert
// (retry, choose another folder, cancel) with a folder that cannot be made,
// re-entry while the alert is up, the seeded path on later runs, and the
// folder chooser of the settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "App/shell/DefaultFolder.h"
#include "Editor/workspace/WelcomeDocuments.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/StoredValues.h"
#include "tests/App/shell/ShellSandbox.h"

namespace nv {
namespace {

class DefaultFolderTest : public nv::testing::ScriptedShellSandbox {
 protected:
  void SetUp() override {
    ScriptedShellSandbox::SetUp();
    // The flag belongs to the process, not to a test. Left true by an earlier test, it would make
    // openDefault() return without doing anything.
    DefaultFolder::isOpening() = false;
  }
  std::optional<QString> storedPath() const { return platform::storedString(*defaults, DefaultFolder::pathKey()); }
  // A missing value and one that is not a boolean both count as not seeded.
  bool seeded() const { return platform::storedBool(*defaults, DefaultFolder::seededKey()).value_or(false); }
  QString standard() const { return inHome(QStringLiteral("Documents/Norvel")); }
  // A file where the standard folder should go, so that it cannot be made.
  void blockStandardFolder() { makeFile(QStringLiteral("Documents/Norvel"), "in the way"); }
};

TEST_F(DefaultFolderTest, StandardFolderIsTheProductFolderInDocuments) {
  EXPECT_EQ(DefaultFolder::appName(), QStringLiteral("Norvel"));
  EXPECT_EQ(DefaultFolder::standardURL(), standard());
  // With no path stored, the lookup falls back to the standard folder.
  EXPECT_EQ(DefaultFolder::url(*defaults), standard());
}

TEST_F(DefaultFolderTest, FirstRunSeedsTheStandardFolderAndOpensOnTheWelcomeDocument) {
  DefaultFolder::openDefault(*defaults);

  ASSERT_TRUE(isDirectory(standard()));
  ASSERT_EQ(queued().size(), 1);
  // A queued entry pairs the folder to open with the document to show in it; on a first run that
  // is the welcome document.
  const auto [root, document] = queued().first();
  EXPECT_EQ(root, standard());
  EXPECT_EQ(platform::paths::deletingLastComponent(document), standard());
  EXPECT_TRUE(QFileInfo(document).isFile());
  EXPECT_GE(QDir(standard()).entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(seeded());
  // Seeding the standard folder sets only the seeded flag. The path key stays unset, and later
  // runs reach the folder through the fallback.
  EXPECT_FALSE(defaults->contains(DefaultFolder::pathKey()));
  EXPECT_TRUE(dialogs->alerts.empty());
  EXPECT_FALSE(DefaultFolder::isOpening());
}

TEST_F(DefaultFolderTest, FailedSetupShowsTheRecoveryAlertAndChoosingAFolderSeedsAndStoresIt) {
  blockStandardFolder();
  const QString other = makeFolder(QStringLiteral("Elsewhere"));
  const QString linkToOther = makeLink(QStringLiteral("ElsewhereLink"), other);
  // Both answers are queued ahead, because the alert, the panel and the seeding of the chosen
  // folder all run within the one openDefault() call.
  dialogs->clickNext(QStringLiteral("Choose Folder"));
  dialogs->chooseNext({linkToOther});

  DefaultFolder::openDefault(*defaults);

  ASSERT_EQ(dialogs->alerts.size(), 1u);
  const platform::AlertSpec& alert = dialogs->alerts[0];
  EXPECT_EQ(alert.messageText, QStringLiteral("Could not set up the default folder"));
  // The same creation is tried here to obtain its error. The alert's text is the folder's path, a
  // blank line and that error's description.
  const auto blocked = platform::FileManager::defaultManager().createDirectory(standard(), true);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(alert.informativeText, standard() + QStringLiteral("\n\n") + blocked.error().localizedDescription());
  EXPECT_EQ(alert.buttons, (QStringList{"Retry", "Choose Folder", "Cancel"}));
  // An index into the buttons: 0 is Retry, 1 is Choose Folder and 2 is Cancel, so Escape cancels.
  EXPECT_EQ(alert.escapeButton, 2);

  ASSERT_EQ(dialogs->panels.size(), 1u);
  const platform::OpenPanelSpec& panel = dialogs->panels[0];
  EXPECT_FALSE(panel.canChooseFiles);
  EXPECT_TRUE(panel.canChooseDirectories);
  EXPECT_TRUE(panel.canCreateDirectories);
  EXPECT_FALSE(panel.allowsMultipleSelection);
  // The panel starts at the standard folder even though a regular file stands there at this point.
  EXPECT_EQ(panel.directory, standard());
  EXPECT_EQ(panel.prompt, QStringLiteral("Choose"));
  EXPECT_EQ(panel.message, QStringLiteral("Choose the folder to open when nothing else is open."));

  // The pick was a link; the folder it leads to is what gets stored, queued and seeded.
  EXPECT_EQ(storedPath(), other);
  EXPECT_TRUE(seeded());
  ASSERT_EQ(queued().size(), 1);
  EXPECT_EQ(queued().first().first, other);
  EXPECT_EQ(platform::paths::deletingLastComponent(queued().first().second), other);
  EXPECT_TRUE(QFileInfo(queued().first().second).isFile());
}

TEST_F(DefaultFolderTest, RetrySeedsTheSameFolderOnceItCanBeMade) {
  blockStandardFolder();
  dialogs->clickNext(QStringLiteral("Retry"));  // still blocked
  // The blocking file is removed while the second alert is up, before its answer is acted on. The
  // first retry fails and brings up this alert, the second succeeds, and so two alerts are shown
  // in all.
  dialogs->clickNext(QStringLiteral("Retry"), [this] { ASSERT_TRUE(QFile::remove(standard())); });

  DefaultFolder::openDefault(*defaults);

  EXPECT_EQ(dialogs->alerts.size(), 2u);
  EXPECT_TRUE(dialogs->panels.empty());
  ASSERT_EQ(queued().size(), 1);
  EXPECT_EQ(queued().first().first, standard());
  EXPECT_TRUE(seeded());
  // Retrying keeps to the standard folder, so no path is stored.
  EXPECT_FALSE(storedPath());
}

TEST_F(DefaultFolderTest, CancelOpensNothingAndTheNextCallAsksAgain) {
  blockStandardFolder();
  dialogs->clickNext(QStringLiteral("Cancel"));
  DefaultFolder::openDefault(*defaults);
  EXPECT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_TRUE(queued().isEmpty());
  EXPECT_FALSE(seeded());
  // Cancelling must clear the flag as well, or the next call would be taken for a nested one and
  // ignored.
  EXPECT_FALSE(DefaultFolder::isOpening());

  // No answer at all (the alert closed) stops as Cancel does.
  DefaultFolder::openDefault(*defaults);
  // The count runs on from the first call: one alert each.
  EXPECT_EQ(dialogs->alerts.size(), 2u);
  EXPECT_TRUE(queued().isEmpty());
  EXPECT_FALSE(seeded());
}

TEST_F(DefaultFolderTest, ChooseFolderThenCancellingThePanelStops) {
  blockStandardFolder();
  dialogs->clickNext(QStringLiteral("Choose Folder"));
  // An empty choice stands for a cancelled panel. The set-up then ends instead of going back to
  // the alert, so the alert count stays at one.
  dialogs->chooseNext({});
  DefaultFolder::openDefault(*defaults);
  EXPECT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->panels.size(), 1u);
  EXPECT_TRUE(queued().isEmpty());
  EXPECT_FALSE(storedPath());
  EXPECT_FALSE(seeded());
}

TEST_F(DefaultFolderTest, ASecondCallFromInsideTheAlertDoesNothing) {
  blockStandardFolder();
  bool openingMeanwhile = false;
  // Runs while the alert is up, when the flag is already true. The nested openDefault() must
  // return at once; otherwise it would show a second alert.
  dialogs->clickNext(QStringLiteral("Cancel"), [&] {
    openingMeanwhile = DefaultFolder::isOpening();
    DefaultFolder::openDefault(*defaults);
  });
  DefaultFolder::openDefault(*defaults);
  EXPECT_TRUE(openingMeanwhile);
  EXPECT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_TRUE(queued().isEmpty());
  EXPECT_FALSE(DefaultFolder::isOpening());
}

TEST_F(DefaultFolderTest, MissingWelcomeTemplateIsASetupFailure) {
  QTemporaryDir noTemplates;
  // The templates folder is shared by the whole process, so it is swapped for an empty one only
  // around the call. It is put back before the checks, since a failing ASSERT leaves the test
  // early.
  const QString saved = std::exchange(WelcomeDocuments::templatesFolder(), noTemplates.path());
  dialogs->clickNext(QStringLiteral("Cancel"));
  DefaultFolder::openDefault(*defaults);
  WelcomeDocuments::templatesFolder() = saved;

  ASSERT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->alerts[0].informativeText,
            standard() + QStringLiteral("\n\nCould not load the welcome document template."));
  EXPECT_TRUE(queued().isEmpty());
  // The flag is set only once the welcome document is in place, so the next call tries the set-up
  // again.
  EXPECT_FALSE(seeded());
}

TEST_F(DefaultFolderTest, SeededOpensTheStoredFolderOrElseTheStandardOneWithoutSeeding) {
  struct Case {
    const char* name;
    // Called inside the loop, so the regular file is made only when its case runs.
    std::function<QString()> stored;  // the path to store; none when null
    bool usesStored;
  };
  const QString chosen = makeFolder(QStringLiteral("Chosen"));
  // Only an existing directory is used as stored. A path that is gone, is a file or is empty falls
  // back to the standard folder, as if nothing were stored.
  const std::vector<Case> cases{
      {"nothing stored", nullptr, false},
      {"an existing folder", [&] { return chosen; }, true},
      {"a deleted folder", [&] { return inHome(QStringLiteral("Gone")); }, false},
      {"a regular file", [&] { return makeFile(QStringLiteral("plain.txt")); }, false},
      {"an empty path", [] { return QString(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder on disk and the queues outlive a case. Without this clearing, the checks for one
    // queued tab and for a newly made folder could pass or fail because of the case before.
    QDir(standard()).removeRecursively();
    WorkspaceWindows::queuedTabs().clear();
    WorkspaceWindows::pendingFolders().clear();
    defaults->removeObject(DefaultFolder::pathKey());
    if (c.stored) defaults->set(c.stored(), DefaultFolder::pathKey());
    defaults->set(true, DefaultFolder::seededKey());

    DefaultFolder::openDefault(*defaults);

    const QString expected = c.usesStored ? chosen : standard();
    ASSERT_EQ(queued().size(), 1);
    // The document half is empty: a seeded run opens the folder alone, without the welcome
    // document.
    EXPECT_EQ(queued().first(), std::pair(expected, QString()));
    // The standard folder was removed at the top of the loop, so finding it here shows that the
    // call made it again.
    EXPECT_TRUE(isDirectory(expected));
    EXPECT_TRUE(QDir(expected).isEmpty()) << "seeded again";
    EXPECT_TRUE(dialogs->alerts.empty());
  }
}

TEST_F(DefaultFolderTest, SeededFolderThatCannotBeMadeOpensAllTheSame) {
  // Once seeded, a folder that cannot be made raises no recovery alert; its tab is queued even
  // though a regular file holds the path.
  blockStandardFolder();
  defaults->set(true, DefaultFolder::seededKey());
  DefaultFolder::openDefault(*defaults);
  EXPECT_TRUE(dialogs->alerts.empty());
  ASSERT_EQ(queued().size(), 1);
  EXPECT_EQ(queued().first().first, standard());
}

TEST_F(DefaultFolderTest, ChooseAndStoreStoresTheResolvedPickOnly) {
  const QString target = makeFolder(QStringLiteral("Picked"));
  // The pick needs both its link followed and its trailing "/./" dropped before it equals the
  // target.
  const QString viaLink = makeLink(QStringLiteral("PickedLink"), target) + QStringLiteral("/./");

  dialogs->chooseNext({});
  EXPECT_FALSE(DefaultFolder::chooseAndStore(*defaults));
  EXPECT_FALSE(defaults->contains(DefaultFolder::pathKey()));
  ASSERT_EQ(dialogs->panels.size(), 1u);
  EXPECT_EQ(dialogs->panels[0].directory, standard());

  dialogs->chooseNext({viaLink});
  EXPECT_TRUE(DefaultFolder::chooseAndStore(*defaults));
  EXPECT_EQ(storedPath(), target);
  // Unlike a choice made from the recovery alert, this one only stores the path: it seeds nothing,
  // leaves the flag alone and queues no tab.
  EXPECT_TRUE(QDir(target).isEmpty());
  EXPECT_FALSE(seeded());
  EXPECT_TRUE(queued().isEmpty());

  // The next panel starts at the stored folder.
  dialogs->chooseNext({});
  DefaultFolder::chooseAndStore(*defaults);
  EXPECT_EQ(dialogs->panels.back().directory, target);
}

TEST_F(DefaultFolderTest, StoredValuesOfAnotherTypeReadAsAbsent) {
  const QString chosen = makeFolder(QStringLiteral("Chosen"));
  // A list where a string belongs, and below it the text "true" where a boolean belongs. Neither
  // is converted, so the path falls back to the standard folder and the set-up counts as not yet
  // done.
  defaults->set(QStringList{chosen}, DefaultFolder::pathKey());
  defaults->set(QStringLiteral("true"), DefaultFolder::seededKey());
  EXPECT_EQ(DefaultFolder::url(*defaults), standard());
  DefaultFolder::openDefault(*defaults);
  // Not seeded: the first-run setup ran (and succeeded without asking).
  EXPECT_TRUE(dialogs->alerts.empty());
  EXPECT_TRUE(seeded());
  ASSERT_EQ(queued().size(), 1);
  // A document in the tab is the sign that seeding ran, as a seeded run leaves it empty.
  EXPECT_FALSE(queued().first().second.isEmpty());
}

TEST(DefaultFolderWelcomeLanguage, FirstSupportedInterfaceLanguageWins) {
  struct Case {
    QStringList languages;
    const char* expected;
  };
  // Languages are tried in order and the first supported one wins, with "en" when none is.
  // Traditional Chinese is passed over, so "zh-Hant-TW", "ja" gives "ja". The script outweighs the
  // region: "zh-Hant-CN" is not taken for "zh-Hans" although "zh-CN" is. Underscores and letter
  // case make no difference.
  const std::vector<Case> cases{
      {{}, "en"},
      {{"en-US"}, "en"},
      {{"ja-JP", "en-US"}, "ja"},
      {{"ja"}, "ja"},
      {{"zh-Hans-CN"}, "zh-Hans"},
      {{"zh-CN"}, "zh-Hans"},
      {{"zh_SG"}, "zh-Hans"},
      {{"zh"}, "zh-Hans"},
      {{"zh-Hant-TW", "ja"}, "ja"},
      {{"zh-TW", "zh-HK"}, "en"},
      {{"zh-Hant-CN", "en"}, "en"},
      {{"de-DE", "fr", "ja-JP"}, "ja"},
      {{"de-DE", "fr"}, "en"},
      {{"EN-gb"}, "en"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultFolder::welcomeLanguage(c.languages), QLatin1String(c.expected))
        << c.languages.join(u',').toStdString();
  }
  // Every answer is a language the welcome documents have.
  for (const Case& c : cases) {
    // A supported code comes back unchanged from the lookup, so equality here means that no
    // substitute was needed.
    EXPECT_EQ(WelcomeDocuments::language(DefaultFolder::welcomeLanguage(c.languages)), QLatin1String(c.expected));
  }
}

}  // namespace
}  // namespace nv
