// SPDX-License-Identifier: GPL-3.0-or-later
// The update window on a real X server: what it shows, a real click on
// "Skip This Version", and Escape as "Remind Me Later".
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "Platform/updates/UpdateWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv::platform {
namespace {

// Opens real update windows on an item with known values, sends them input through the X server
// with xdotool and watches the choice that reaches the callback. Input and answer both travel
// through the event loop, so the tests wait for a condition after each action. The windows are
// held in a `QPointer`, which turns null if closing deletes them.
UpdateItem shownUpdate() {
  UpdateItem item;
  item.version = "130";
  item.shortVersion = "1.3";
  item.architecture = "x86_64";
  item.releasePage = "https://norvel.test.example/releases/1.3";
  item.packageAddress = "https://downloads.test.example/norvel-1.3-x86_64.tar.gz";
  item.packageLength = 4096;
  item.packageSHA256 = QString(64, u'e');
  item.notes = "Faster export.\n<b>Not markup</b> & fewer bugs.";
  return item;
}

// Returns null when no button has exactly this text; the critical update test relies on that to
// show that the button is absent.
QPushButton* buttonTitled(QWidget& window, const QString& title) {
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (button->text() == title) return button;
  }
  return nullptr;
}

class UpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
};

TEST_F(UpdateWindowTest, ShowsTheUpdateAndTakesARealClick) {
  std::optional<UpdaterUserInterface::Choice> chosen;
  QPointer<UpdateWindow> window =
      new UpdateWindow("Norvel", "1.1", "110", shownUpdate(), [&](UpdaterUserInterface::Choice c) { chosen = c; });
  window->move(80, 80);
  window->show();
  // Until the window is on screen, its global position is not settled and a click could miss it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->windowTitle(), "Software Update");
  auto* notes = window->findChild<QPlainTextEdit*>("notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_TRUE(notes->isReadOnly());
  // The tags must appear as typed: notes come from the feed and are shown as plain text.
  EXPECT_EQ(notes->toPlainText(), "Faster export.\n<b>Not markup</b> & fewer bugs.");
  EXPECT_EQ(window->findChild<QLabel*>("packageSHA256")->text(), "SHA-256: " + QString(64, u'e'));
  testshot::save(*window, "update-window.png");

  QPushButton* skip = buttonTitled(*window, "Skip This Version");
  ASSERT_NE(skip, nullptr);
  // xdotool moves the pointer in screen coordinates, so the button's centre is converted from its
  // own.
  const QPoint at = skip->mapToGlobal(skip->rect().center());
  ASSERT_TRUE(nv::testing::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
  ASSERT_TRUE(testwait::until([&] { return chosen.has_value(); }, 5000));
  EXPECT_EQ(chosen, UpdaterUserInterface::Choice::skipThisVersion);
  // The null test comes first because the window may already have been deleted when it closed.
  ASSERT_TRUE(testwait::until([&] { return window.isNull() || !window->isVisible(); }, 5000));
}

TEST_F(UpdateWindowTest, ACriticalUpdateCannotBeSkippedAndEscapeRemindsLater) {
  UpdateItem item = shownUpdate();
  item.critical = true;
  int answers = 0;
  std::optional<UpdaterUserInterface::Choice> chosen;
  QPointer<UpdateWindow> window = new UpdateWindow("Norvel", "1.1", "110", item, [&](UpdaterUserInterface::Choice c) {
    chosen = c;
    ++answers;
  });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(buttonTitled(*window, "Skip This Version"), nullptr);
  window->activateWindow();
  // The key goes to whichever window has the focus, so Escape is sent only once this one is
  // active.
  ASSERT_TRUE(testwait::until([&] { return window->isActiveWindow(); }, 5000));
  ASSERT_TRUE(nv::testing::xdotool({"key", "Escape"}));
  ASSERT_TRUE(testwait::until([&] { return chosen.has_value(); }, 5000));
  EXPECT_EQ(chosen, UpdaterUserInterface::Choice::remindMeLater);
  // Leaves time for a second answer, as would come if Escape and the closing of the window each
  // reported one.
  testwait::run(100);
  EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace nv::platform
