// SPDX-License-Identifier: GPL-3.0-or-later
// The synced-workspace list: loading from the settings, adding a folder
// (once, through links too), the refusals with their alert, a revision
// store that cannot be enabled, removing, and what observers hear.
#include <gtest/gtest.h>

#include <QSet>

#include "App/shell/CloudWorkspaces.h"
#include "Editor/workspace/CloudWorkspace.h"
#include "Platform/files/StoredValues.h"
#include "tests/App/shell/ShellSandbox.h"

namespace nv {
namespace {

// The home folder as the drive (HOME is the sandbox's), with folders a
// test marks as left out of sync.
class MarkingSyncProbe : public HomeSyncFolderProbe {
 public:
  // Matched by exact string, so a mark only takes effect when it has the same form as the path the
  // list asks about.
  QSet<QString> excluded;
  std::optional<SyncFolderValues> values(const QString& folder) const override {
    // The home probe answers first. A folder it has no values for stays without values even if it
    // is marked, so a mark can only turn a known folder into an excluded one.
    auto found = HomeSyncFolderProbe::values(folder);
    if (found && excluded.contains(folder)) found->excludedFromSync = true;
    return found;
  }
};

class CloudWorkspacesTest : public nv::testing::ScriptedShellSandbox {
 protected:
  std::unique_ptr<CloudWorkspaces> makeList() { return std::make_unique<CloudWorkspaces>(*defaults, probe); }
  // Empty when no list of strings is stored, which lets a test tell "never saved" from "saved as
  // an empty list".
  std::optional<QStringList> stored() const {
    return platform::storedStringArray(*defaults, CloudWorkspaces::pathsKey());
  }
  // Counts the list's changes.
  static std::shared_ptr<int> countChanges(CloudWorkspaces& list) {
    // The count is shared between the test and the connection. The list is also the connection's
    // context, so the connection ends with the list.
    auto count = std::make_shared<int>(0);
    QObject::connect(&list, &platform::ObservableObject::didChange, &list, [count](const QString& property) {
      if (property == QLatin1String("folders")) ++*count;
    });
    return count;
  }
  const QString rejection = QStringLiteral("Select a folder that a sync service keeps in sync.");
  const QString failureTitle = QStringLiteral("Couldn’t Enable Synced Workspace");
  std::shared_ptr<MarkingSyncProbe> probe = std::make_shared<MarkingSyncProbe>();
};

TEST_F(CloudWorkspacesTest, LoadsTheStoredPathsInOrderWithoutLookingThemUp) {
  // None of these folders is created by the test, yet all are kept. Only the text is tidied:
  // "/synced/b/" loses its slash and "/gone/../synced/c" becomes "/synced/c".
  defaults->set(QStringList{"/synced/b/", "/synced/a", "/gone/../synced/c"}, CloudWorkspaces::pathsKey());
  EXPECT_EQ(makeList()->folders(), (QList<QString>{"/synced/b", "/synced/a", "/synced/c"}));

  defaults->set(QStringLiteral("/synced/a"), CloudWorkspaces::pathsKey());
  EXPECT_TRUE(makeList()->folders().isEmpty());
  // One element of the wrong type discards the whole list, not just that element.
  defaults->set(QVariantList{QStringLiteral("/synced/a"), 3}, CloudWorkspaces::pathsKey());
  EXPECT_TRUE(makeList()->folders().isEmpty());
}

TEST_F(CloudWorkspacesTest, AddingAFolderEnablesItsStoreAppendsItOnceAndSaves) {
  defaults->set(QStringList{"/synced/earlier"}, CloudWorkspaces::pathsKey());
  const QString notes = makeFolder(QStringLiteral("Sync/Notes"));
  const QString viaLink = makeLink(QStringLiteral("NotesLink"), notes);
  auto list = makeList();
  const auto changes = countChanges(*list);

  // The choice has to be queued before add(), because the panel is answered inside that call.
  dialogs->chooseNext({notes});
  list->add();
  ASSERT_EQ(dialogs->panels.size(), 1u);
  const platform::OpenPanelSpec& panel = dialogs->panels[0];
  EXPECT_FALSE(panel.canChooseFiles);
  EXPECT_TRUE(panel.canChooseDirectories);
  EXPECT_TRUE(panel.canCreateDirectories);
  EXPECT_FALSE(panel.allowsMultipleSelection);
  EXPECT_EQ(panel.directory, QDir::homePath());
  EXPECT_EQ(panel.prompt, QStringLiteral("Add"));
  EXPECT_EQ(panel.message, QStringLiteral("Choose a synced folder to use as a workspace."));

  EXPECT_EQ(list->folders(), (QList<QString>{"/synced/earlier", notes}));
  EXPECT_EQ(stored(), (QStringList{"/synced/earlier", notes}));
  // A separate object over the same path sees the store enabled, so that state does not live in
  // the list.
  EXPECT_TRUE(CloudWorkspace(notes).isEnabled());
  EXPECT_EQ(*changes, 1);

  // Again, directly and through a link: passed over without a word.
  dialogs->chooseNext({notes});
  list->add();
  dialogs->chooseNext({viaLink});
  list->add();
  EXPECT_EQ(list->folders(), (QList<QString>{"/synced/earlier", notes}));
  EXPECT_TRUE(dialogs->alerts.empty());
  EXPECT_EQ(*changes, 1);

  // A cancelled panel changes nothing.
  list->add();
  // No choice was queued for this call, which the scripted dialogs treat as a cancelled panel.
  EXPECT_EQ(list->folders().size(), 2);
  EXPECT_EQ(*changes, 1);
}

TEST_F(CloudWorkspacesTest, RefusedFoldersShowWhyAndLeaveTheListAlone) {
  const QString excluded = makeFolder(QStringLiteral("Sync/Private"));
  probe->excluded.insert(excluded);
  const QString plainFile = makeFile(QStringLiteral("Sync/note.md"));
  const QString homeViaLink = makeLink(QStringLiteral("HomeLink"), home());
  struct Case {
    const char* name;
    QString picked;
  };
  // The reasons differ but the alert is the same for each. The link case shows that the pick is
  // resolved before it is compared with the root.
  const std::vector<Case> cases{
      {"the drive's root", home()},
      {"the drive's root through a link", homeViaLink},
      {"a folder left out of sync", excluded},
      {"a missing folder", inHome(QStringLiteral("Sync/Missing"))},
      {"a file", plainFile},
  };
  auto list = makeList();
  const auto changes = countChanges(*list);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the single alert expected below belongs to this pick. The
    // list itself is shared, so a folder wrongly accepted would also upset the later cases.
    dialogs->alerts.clear();
    dialogs->chooseNext({c.picked});
    list->add();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, failureTitle);
    EXPECT_EQ(dialogs->alerts[0].informativeText, rejection);
    EXPECT_EQ(platform::alertButtons(dialogs->alerts[0]), QStringList{"OK"});
    EXPECT_TRUE(list->folders().isEmpty());
    // A refusal does not save at all, not even an empty list.
    EXPECT_FALSE(stored());
  }
  EXPECT_EQ(*changes, 0);
  // The refusal comes before the store is enabled, so the excluded folder gains none.
  EXPECT_FALSE(CloudWorkspace(excluded).isEnabled());
}

TEST_F(CloudWorkspacesTest, AStoreThatCannotBeEnabledShowsItsError) {
  const QString folder = makeFolder(QStringLiteral("Sync/Blocked"));
  // A regular file takes the name the store needs for its folder, so enabling must fail.
  makeFile(QStringLiteral("Sync/Blocked/.norvel-sync"), "not a folder");
  // Enabling directly first yields the error whose text the alert must repeat, so no system
  // message is spelled out here.
  const auto expected = CloudWorkspace(folder).enable();
  ASSERT_FALSE(expected);

  auto list = makeList();
  dialogs->chooseNext({folder});
  list->add();
  ASSERT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->alerts[0].messageText, failureTitle);
  EXPECT_EQ(dialogs->alerts[0].informativeText, expected.error().localizedDescription());
  EXPECT_FALSE(dialogs->alerts[0].informativeText.isEmpty());
  // A folder joins the list only after its store is enabled, so the failure leaves both the list
  // and the settings untouched.
  EXPECT_TRUE(list->folders().isEmpty());
  EXPECT_FALSE(stored());
}

TEST_F(CloudWorkspacesTest, RemoveTakesEveryOccurrenceAndAlwaysRewritesTheList) {
  // Loading keeps the duplicate "/s/a"; only add() passes over a folder that is already listed.
  defaults->set(QStringList{"/s/a", "/s/b/", "/s/a", "/s/c"}, CloudWorkspaces::pathsKey());
  auto list = makeList();
  const auto changes = countChanges(*list);

  // Nothing matches, so observers hear nothing, but the save still runs and turns the stored
  // "/s/b/" into "/s/b".
  list->remove(QStringLiteral("/s/x"));
  EXPECT_EQ(*changes, 0);
  // Rewritten from the list, in the list's form.
  EXPECT_EQ(stored(), (QStringList{"/s/a", "/s/b", "/s/a", "/s/c"}));

  list->remove(QStringLiteral("/s/a"));
  EXPECT_EQ(list->folders(), (QList<QString>{"/s/b", "/s/c"}));
  EXPECT_EQ(stored(), (QStringList{"/s/b", "/s/c"}));
  // Both occurrences go in one assignment, so observers hear one change rather than two.
  EXPECT_EQ(*changes, 1);
}

TEST_F(CloudWorkspacesTest, WritingAnEqualListTellsNoOneAndSavesNothing) {
  auto list = makeList();
  const auto changes = countChanges(*list);
  // The new list is already empty, so this assignment changes nothing.
  list->setFolders({});
  EXPECT_EQ(*changes, 0);
  list->setFolders({QStringLiteral("/s/a")});
  EXPECT_EQ(*changes, 1);
  // Setting the folders changes only the list in memory; the settings are written by save().
  EXPECT_FALSE(stored());
  list->save();
  EXPECT_EQ(stored(), QStringList{"/s/a"});
}

TEST_F(CloudWorkspacesTest, AddIsNotStartedAgainWhileItsPanelIsUp) {
  const QString notes = makeFolder(QStringLiteral("Sync/Notes"));
  auto list = makeList();
  // This answer runs while the outer add() is waiting for its panel. The inner add() has to return
  // without a panel of its own, or two would be recorded; the outer call then adds the folder as
  // usual.
  dialogs->panelAnswers.push_back([&](const platform::OpenPanelSpec&) {
    list->add();
    return QStringList{notes};
  });
  list->add();
  EXPECT_EQ(dialogs->panels.size(), 1u);
  EXPECT_EQ(list->folders(), QList<QString>{notes});
}

}  // namespace
}  // namespace nv
