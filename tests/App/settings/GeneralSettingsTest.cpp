// SPDX-License-Identifier: GPL-3.0-or-later
// The General page end to end, offscreen: the default folder's row and its
// buttons (a chosen, a cancelled and a deleted folder, the file manager asked
// without the page waiting), the language menu with its relaunch note, the
// synced-folder list as folders come and go, and the updates section last.
#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <atomic>

#include "App/settings/GeneralSettings.h"
#include "App/settings/SettingsButton.h"
#include "App/settings/SettingsGroup.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsPathLabel.h"
#include "App/settings/UpdateSettings.h"
#include "App/shell/CloudWorkspaces.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/Relaunch.h"
#include "Platform/files/StoredValues.h"
#include "tests/App/shell/ShellSandbox.h"

namespace nv {
namespace {

// Drives a live settings page by clicking its buttons and menus, with scripted folder dialogs, a
// stubbed quit and a workspace list held by the fixture. Tests build the page through makePage,
// which hands it the fixture's defaults and list, so a write made past the page, or a second page,
// shows whether it follows the shared state. A dialog's answer has to be queued before the click
// that uses it. The quit stub captures the fixture and is therefore removed before the base
// tear-down.
class GeneralSettingsTest : public nv::testing::ScriptedShellSandbox {
 protected:
  void SetUp() override {
    ScriptedShellSandbox::SetUp();
    ASSERT_EQ(applanguage::initial(), AppLanguage::system) << "the tests' run started in the system's language";
    setRelaunchQuit({[this](std::function<void(bool)> ended) {
      ++quits;
      // Answers as a quit that did not go through: the request is counted, yet no relaunch may
      // stay requested.
      ended(false);
    }});
  }
  void TearDown() override {
    setRelaunchQuit({});
    ScriptedShellSandbox::TearDown();
  }

  std::unique_ptr<GeneralSettings> makePage(platform::FileViewerRoutes routes = {}) {
    auto page = std::make_unique<GeneralSettings>(GeneralSettings::Services{defaults.get(), &list, std::move(routes)});
    page->resize(472, page->sizeHint().height());
    page->show();
    return page;
  }

  // Chooses the menu's item titled `title` as a user would.
  static void choose(SettingsMenu* menu, const QString& title) {
    // Connected before the click, because callers read the outcome as soon as click() returns, so
    // the item has to be picked while click() is still running. With the shown menu as its
    // context, the timer is dropped if the menu goes first.
    QObject::connect(menu, &SettingsMenu::menuAboutToShow, menu, [title](QMenu* shown) {
      QTimer::singleShot(30, shown, [title, shown] {
        for (QAction* item : shown->actions()) {
          if (item->text() == title) shown->setActiveAction(item);
        }
        QTest::keyClick(shown, Qt::Key_Return);
      });
    });
    menu->click();
    // Without this, a second call on the same menu would run the earlier title's handler as well.
    // The null receiver drops every listener of the signal, not just the one added above.
    QObject::disconnect(menu, &SettingsMenu::menuAboutToShow, nullptr, nullptr);
  }

  // Initialised while the fixture is constructed, which is before SetUp, so defaults must already
  // exist by then.
  CloudWorkspaces list{*defaults, std::make_shared<HomeSyncFolderProbe>()};
  int quits = 0;
};

TEST_F(GeneralSettingsTest, TheDefaultFolderRowFollowsAChosenAResetACancelledAndADeletedFolder) {
  auto page = makePage();
  EXPECT_EQ(page->folderPath()->text(), QStringLiteral("~/Documents/Norvel"));
  EXPECT_FALSE(page->useStandardButton()->isVisible());

  const QString notes = makeFolder(QStringLiteral("notes"));
  dialogs->chooseNext({notes});
  page->chooseButton()->click();
  EXPECT_EQ(page->folderPath()->text(), QStringLiteral("~/notes"));
  EXPECT_TRUE(page->useStandardButton()->isVisible());

  // An empty answer stands for a cancelled dialog; the folder chosen before must survive it.
  dialogs->chooseNext({});
  page->chooseButton()->click();
  EXPECT_EQ(page->folderPath()->text(), QStringLiteral("~/notes"));

  page->useStandardButton()->click();
  EXPECT_EQ(platform::storedString(*defaults, DefaultFolder::pathKey()), QString());
  EXPECT_EQ(page->folderPath()->text(), QStringLiteral("~/Documents/Norvel"));
  EXPECT_FALSE(page->useStandardButton()->isVisible());

  // A stored folder that is gone shows the standard one and can still be reset.
  defaults->set(inHome(QStringLiteral("deleted")), DefaultFolder::pathKey());
  // No refresh stands between the write and this check, so the page has to react to the defaults
  // changing. The label falls back because there is no folder at the path, while the reset button
  // goes by the stored key.
  EXPECT_EQ(page->folderPath()->text(), QStringLiteral("~/Documents/Norvel"));
  EXPECT_TRUE(page->useStandardButton()->isVisible());
  EXPECT_EQ(page->groups().size(), 4);
  EXPECT_TRUE(dynamic_cast<UpdateSettings*>(page->groups().last()));
}

TEST_F(GeneralSettingsTest, ShowInFileManagerAsksOnceWithoutThePageWaitingAndCreatesNothing) {
  std::atomic<int> asked = 0;
  QString shownPath;
  QSemaphore answer;
  QList<QUrl> opened;
  platform::FileViewerRoutes routes{[&](const QList<QUrl>& items) {
                                      // Written before the counter goes up: the atomic increment
                                      // publishes this plain string to the test's thread, which
                                      // waits for the count.
                                      shownPath = items.value(0).toLocalFile();
                                      ++asked;
                                      answer.acquire();
                                      return false;
                                    },
                                    [&](const QUrl& folder) {
                                      opened.append(folder);
                                      return true;
                                    }};
  auto page = makePage(routes);
  page->showButton()->click();
  int turns = 0;
  QTimer ticking;
  QObject::connect(&ticking, &QTimer::timeout, [&] { ++turns; });
  ticking.start(5);
  // Five ticks while the route is still blocked show that the event loop is alive. EXPECT rather
  // than ASSERT lets a failure still reach the release, so the blocked call can end.
  EXPECT_TRUE(testwait::until([&] { return asked == 1 && turns >= 5; }));
  answer.release();
  EXPECT_TRUE(testwait::until([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(shownPath, inHome(QStringLiteral("Documents/Norvel")));
  // The first route answered false, so the second one is asked, with the parent of the folder that
  // does not exist.
  EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(inHome(QStringLiteral("Documents")))}));
  EXPECT_FALSE(isDirectory(inHome(QStringLiteral("Documents/Norvel"))));
}

TEST_F(GeneralSettingsTest, ALanguageOtherThanTheLaunchsShowsTheRelaunchNoteAndIsStoredAtOnce) {
  auto page = makePage();
  EXPECT_EQ(page->languageMenu()->title(), QStringLiteral("System"));
  EXPECT_FALSE(page->relaunchNote());

  choose(page->languageMenu(), QStringLiteral("日本語"));
  EXPECT_EQ(page->language(), AppLanguage::japanese);
  EXPECT_EQ(defaults->object(applanguage::key()), QVariant(QStringList{"ja"}));
  ASSERT_TRUE(page->relaunchNote());
  EXPECT_TRUE(testwait::until([&] { return page->relaunchNote()->isVisible(); }));

  // A quit that is cancelled leaves the note and the choice.
  page->relaunchButton()->click();
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(relaunchRequested());
  EXPECT_TRUE(page->relaunchNote());

  // The settings window closed and opened again: the note is still due.
  page = makePage();
  // The assignment builds the new page before the old one is destroyed, so both share the stores
  // for a moment. The note returns because the launch language is still the system's while the
  // stored choice is Japanese.
  EXPECT_EQ(page->languageMenu()->title(), QStringLiteral("日本語"));
  EXPECT_TRUE(page->relaunchNote());

  choose(page->languageMenu(), QStringLiteral("System"));
  EXPECT_FALSE(page->relaunchNote());
  EXPECT_FALSE(defaults->contains(applanguage::key()));
}

TEST_F(GeneralSettingsTest, TheSyncedFolderListScrollsPastThreeAndFollowsEveryChangeOfTheList) {
  auto page = makePage();
  EXPECT_FALSE(page->workspaceList()->isVisible());
  QStringList folders;
  for (int i = 1; i <= 5; ++i) {
    folders.append(makeFolder(QStringLiteral("Sync/Folder %1").arg(i)));
    dialogs->chooseNext({folders.last()});
    page->addWorkspaceButton()->click();
  }
  dialogs->chooseNext({folders.first()});
  page->addWorkspaceButton()->click();
  // Six additions leave five rows: adding the first folder again makes no second entry.
  ASSERT_EQ(page->workspaceRows().size(), 5);
  EXPECT_TRUE(page->workspaceList()->isVisible());
  EXPECT_EQ(page->workspaceList()->height(), 108);
  EXPECT_TRUE(page->workspaceList()->verticalScrollBar()->isVisible());
  EXPECT_EQ(page->workspaceRows().first()->toolTip(), folders.first());
  const SettingsPathLabel* shown = page->workspaceRows().first()->findChild<SettingsPathLabel*>();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text(), QStringLiteral("~/Sync/Folder 1"));

  // The sidebar removes one while the page is open.
  list.remove(folders.at(2));
  EXPECT_EQ(page->workspaceRows().size(), 4);

  while (!page->workspaceRows().isEmpty()) {
    // Fetched anew on every pass, since a removal changes the rows. The loop ends because each
    // click takes one row out.
    QWidget* row = page->workspaceRows().first();
    SettingsButton* remove = row->findChild<SettingsButton*>();
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove from Sidebar"));
    remove->click();
    if (!page->workspaceRows().isEmpty()) {
      EXPECT_LE(page->workspaceList()->height(), 108);
    }
  }
  EXPECT_FALSE(page->workspaceList()->isVisible());
  EXPECT_TRUE(page->addWorkspaceButton()->isVisible());
  EXPECT_EQ(platform::storedStringArray(*defaults, CloudWorkspaces::pathsKey()), QStringList());
}

}  // namespace
}  // namespace nv
