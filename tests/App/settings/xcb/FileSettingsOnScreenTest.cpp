// SPDX-License-Identifier: GPL-3.0-or-later
// The Files page on a real X server: real clicks choose "Custom Subfolder"
// from the image-location menu and the mapped window grows by the new row;
// typing a slash brings the warning line and the window grows again;
// "assets Subfolder" takes both rows away and the window is as high as
// before. Screenshots of the three states.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

#include "App/settings/FileSettings.h"
#include "App/settings/FileSettingsSubfolderField.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsRow.h"
#include "App/settings/SettingsTabs.h"
#include "App/settings/SettingsView.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

// Checks that the mapped window follows the Files page as rows come and go. The height measured
// with the default choice is the base, and each later step is compared with it rather than with
// the step before. These three keys hold the page's choices in the standard defaults, which
// outlive a test, so they are removed before and after each one. choose() works the storage menu
// with real clicks, and the test then reads the page directly.
const QStringList attachmentKeys{QStringLiteral("attachmentLocation"), QStringLiteral("attachmentSubfolder"),
                                 QStringLiteral("attachmentSharedFolder")};

class FileSettingsOnScreenTest : public nv::testing::SceneWindowTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    clear();
    // Only the Files page gets a factory here, while TearDown clears the factories of all pages.
    SettingsView::setPageFactory(SettingsPage::files, [] { return new FileSettings; });
  }
  void TearDown() override {
    for (SettingsPage page : allSettingsPages) SettingsView::setPageFactory(page, {});
    clear();
    SceneWindowTest::TearDown();
  }
  static void clear() {
    for (const QString& key : attachmentKeys) platform::UserDefaults::standard().remove(key);
  }

  // Opens the menu by a real click and clicks the item titled `title`.
  static void choose(testing::WindowInput& input, SettingsMenu& menu, const QString& title) {
    // Connected before the click, because the menu is announced while that click is handled. The
    // connection is cut afterwards: otherwise the second call would also run the first call's
    // handler, which looks for another title.
    const QMetaObject::Connection once =
        QObject::connect(&menu, &SettingsMenu::menuAboutToShow, &menu, [&input, title](QMenu* shown) {
          // The signal comes before the menu is on screen, so the item's place is read 150 ms
          // later. With the menu as the timer's context, the callback is dropped if the menu is
          // deleted first.
          QTimer::singleShot(150, shown, [&input, shown, title] {
            for (QAction* item : shown->actions()) {
              if (item->text() == title) return input.click(*shown, shown->actionGeometry(item).center());
            }
            // Without a matching title the menu is closed, so that the test goes on to a failed
            // expectation instead of waiting on an open menu.
            shown->close();
          });
        });
    input.click(menu, menu.rect().center());
    QObject::disconnect(once);
  }
};

TEST_F(FileSettingsOnScreenTest, ACustomSubfolderRowAndItsWarningGrowTheMappedWindow) {
  platform::SceneWindow* window = make(QStringLiteral("Settings"), QStringLiteral("settings"));
  window->setTabbingMode(platform::SceneWindow::TabbingMode::disallowed);
  auto* view = new SettingsView;
  window->setContentWidget(view);
  ASSERT_TRUE(activate(*window));
  platform::WindowFrame* frame = window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  testing::WindowInput input(*frame);
  QAbstractButton* tab = view->tabs()->button(SettingsPage::files);
  input.click(*tab, tab->rect().center());
  auto* page = dynamic_cast<FileSettings*>(view->pageWidget());
  ASSERT_TRUE(page);
  testwait::run(200);
  // Measured after the wait, once the window has taken the height of the Files page.
  const int before = frame->height();
  testshot::save(*frame, QStringLiteral("settings-files.png"));

  choose(input, *page->storageMenu(), QStringLiteral("Custom Subfolder"));
  ASSERT_TRUE(page->subfolderField());
  const int row = SettingsRow::minimumHeight + 1;  // the row and its divider
  EXPECT_TRUE(testwait::until([&] { return frame->height() == before + row; }))
      << frame->height() << " from " << before;
  EXPECT_EQ(view->width(), 520);

  FileSettingsSubfolderField* field = page->subfolderField();
  // The click gives the field the focus but leaves the caret where it hit. End moves it behind
  // "assets", so that typing "/b" gives "assets/b".
  input.click(*field, field->rect().center());
  input.key(QStringLiteral("End"), Qt::Key_End);
  input.type(QStringLiteral("/b"));
  EXPECT_EQ(field->text(), QStringLiteral("assets/b"));
  ASSERT_TRUE(page->warningLine());
  // The warning counts as a second row with its divider: with a row of 45, the window would be 90
  // higher than at the start.
  EXPECT_TRUE(testwait::until([&] { return frame->height() == before + 2 * row; }))
      << frame->height() << " from " << before;
  testwait::run(200);
  testshot::save(*frame, QStringLiteral("settings-files-subfolder-warning.png"));

  choose(input, *page->storageMenu(), QStringLiteral("assets Subfolder"));
  EXPECT_EQ(page->subfolderField(), nullptr);
  EXPECT_TRUE(testwait::until([&] { return frame->height() == before; })) << frame->height() << " from " << before;
  // Leaving the custom choice removes the row but not the text typed in it, which stays stored,
  // slash included.
  EXPECT_EQ(platform::UserDefaults::standard().string(QStringLiteral("attachmentSubfolder")),
            QStringLiteral("assets/b"));
  testwait::run(200);
  testshot::save(*frame, QStringLiteral("settings-files-assets.png"));
}

}  // namespace
}  // namespace nv
