// SPDX-License-Identifier: GPL-3.0-or-later
// The updates section and "Check for Updates…": both disabled while the
// updater cannot check, the status line for that and for a failed run,
// "Check Now" clearing the mark, the switch going to the updater, and a
// package-managed build with its one row of text and no menu item.
#include <gtest/gtest.h>

#include <QLabel>

#include "App/app/StandardCommands.h"
#include "App/settings/SettingsButton.h"
#include "App/settings/SettingsToggle.h"
#include "App/settings/UpdateCommands.h"
#include "App/settings/UpdateSettings.h"
#include "App/shell/AppUpdates.h"
#include "tests/App/shell/FakeSoftwareUpdater.h"

namespace nv {
namespace {

using nv::testing::FakeSoftwareUpdater;

// Checks what the updates section and the Help menu show for one AppUpdates whose updater is a
// fake, so that no real check runs. make() builds the AppUpdates and keeps in `fake` the updater
// its factory returned; a test changes that fake, then reads the section's labels and buttons.
// Section and menu get the same AppUpdates pointer, so they have to agree. AppUpdates owns the
// fake, so `fake` may be used only while the object from make() lives.
class UpdateSettingsTest : public ::testing::Test {
 protected:
  // Sets a feed and a key together, or leaves both as builtIn() gives them; the second case is the
  // package-managed build. The version and build are fixed in both, so the title compared below
  // does not depend on the real build.
  std::unique_ptr<AppUpdates> make(bool ownFeed) {
    AppInfo info = AppInfo::builtIn();
    info.shortVersion = QStringLiteral("0.1");
    info.build = QString();
    if (ownFeed) {
      info.feed = QStringLiteral("https://updates.norvel.example/feed.xml");
      info.publicKey = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    }
    return std::make_unique<AppUpdates>(AppUpdates::Environment{info,
                                                                [this](const AppInfo&) {
                                                                  auto updater =
                                                                      std::make_unique<FakeSoftwareUpdater>();
                                                                  // The pointer is taken before the return, which
                                                                  // hands the ownership over.
                                                                  fake = updater.get();
                                                                  return updater;
                                                                },
                                                                [] { return true; }});
  }
  // The Help menu's titles, and whether each is enabled.
  static QList<std::pair<QString, bool>> help(AppUpdates* updates) {
    // The commands are built anew on each call, so the list shows the state at that moment and has
    // to be asked for again after a change.
    platform::CommandItems items;
    StandardCommands({}).build(items);
    UpdateCommands([updates] { return updates; }).build(items);
    QList<std::pair<QString, bool>> titles;
    for (const auto& [place, item] : items.items()) {
      // An item without an isEnabled function counts as enabled.
      if (place == platform::CommandPlace::help) titles.append({item.title, !item.isEnabled || item.isEnabled()});
    }
    return titles;
  }

  // Stays null when the factory is not called, which the package-managed test relies on.
  FakeSoftwareUpdater* fake = nullptr;
};

TEST_F(UpdateSettingsTest, TheMenuItemAndCheckNowFollowTheUpdaterAndAFailedRunShowsUntilTheUserChecks) {
  auto updates = make(true);
  // Set before the section is made, so its very first state is that of an updater that cannot
  // check.
  fake->setCanCheck(false);
  UpdateSettings section(updates.get());
  EXPECT_EQ(section.rows().size(), 2);
  EXPECT_EQ(section.titleLabel()->text(), QStringLiteral("Norvel 0.1 (?)"));
  EXPECT_EQ(section.statusLabel()->text(), QStringLiteral("Checking for Updates…"));
  EXPECT_FALSE(section.checkNowButton()->isEnabled());
  EXPECT_EQ(help(updates.get()),
            (QList<std::pair<QString, bool>>{{"About Norvel", true}, {"Check for Updates…", false}}));

  // The failure arrives while the updater still cannot check. The status line keeps its "Checking"
  // text and turns to the failure only once checking is possible, so the failure has to be
  // remembered meanwhile.
  updates->updateCycleFinished(platform::UpdateCheckKind::background,
                               platform::UpdateError{platform::UpdateError::feedNotFetched, QStringLiteral("x")});
  EXPECT_EQ(section.statusLabel()->text(), QStringLiteral("Checking for Updates…"));
  fake->setCanCheck(true);
  EXPECT_EQ(section.statusLabel()->text(), QStringLiteral("Update check failed. You can try again."));
  EXPECT_TRUE(section.checkNowButton()->isEnabled());
  EXPECT_EQ(help(updates.get()).last(), std::pair(QStringLiteral("Check for Updates…"), true));

  section.checkNowButton()->click();
  EXPECT_TRUE(section.statusLabel()->isHidden());
  EXPECT_EQ(fake->userChecks, 1);

  // The switch asks the updater on every read and writes there.
  EXPECT_FALSE(section.automaticToggle()->isOn());
  section.automaticToggle()->click();
  EXPECT_TRUE(fake->automatic);
  // The value is changed behind the switch's back, with no signal. A switch that kept its own copy
  // would still read as on here.
  fake->automatic = false;
  EXPECT_FALSE(section.automaticToggle()->isOn());
}

TEST_F(UpdateSettingsTest, APackageManagedBuildSaysWhereUpdatesComeFromAndOffersNothingElse) {
  auto updates = make(false);
  // With no fake there is nothing to steer, so the rest of this test reads only the section and
  // the menu.
  EXPECT_FALSE(fake) << "no updater is made";
  UpdateSettings section(updates.get());
  ASSERT_EQ(section.rows().size(), 1);
  EXPECT_FALSE(section.automaticToggle());
  EXPECT_FALSE(section.checkNowButton());
  EXPECT_EQ(section.titleLabel()->text(), QStringLiteral("Norvel 0.1 (?)"));
  EXPECT_EQ(section.statusLabel()->text(),
            QStringLiteral("Updates come from the package manager or the place you installed Norvel from."));
  // Comparing the whole list shows that the update item is absent, not just disabled.
  EXPECT_EQ(help(updates.get()), (QList<std::pair<QString, bool>>{{"About Norvel", true}}));
}

}  // namespace
}  // namespace nv
