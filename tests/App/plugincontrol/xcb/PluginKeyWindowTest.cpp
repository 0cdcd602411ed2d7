// SPDX-License-Identifier: GPL-3.0-or-later
// The key-window rule on a real X server: a pending plugin command keeps
// running while an alert on its own window takes the focus or a popup menu
// opens, and is cancelled when another document window becomes key; two
// alerts on one window show one after the other. Screenshots show the alert
// over the run's window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PluginTestHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/Xdotool.h"

namespace nv::pluginkeywindowtest {
namespace {

// Checks what focus changes between windows, alerts and menus do to a pending plugin command.
// SetUp opens two document windows and activates the run's window, and only then writes an
// invocation, its id and the running phase straight into the controller, so the switching done
// before that has no command to cancel. The tests move the focus through xdotool or open alerts
// through the shared dialogs, then read the controller's pending invocation and phase. TearDown
// closes alerts before it deletes the windows they belong to.
class PluginKeyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!testing::xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
    ASSERT_TRUE(temp.isValid());
    environment.set("XDG_DATA_HOME", QFile::encodeName(temp.path()));
    PluginController::resetForTesting();
    // The window made last comes to the front, so the run's window has to be activated again after
    // both exist.
    runWindow = make(QStringLiteral("Run.md"), QPoint(40, 40));
    otherWindow = make(QStringLiteral("Other.md"), QPoint(560, 80));
    ASSERT_TRUE(activate(*runWindow));

    PluginController& controller = PluginController::shared();
    // The invocation is tied to runWindow, which is what makes that window the run's own. Both
    // callbacks answer true throughout, so their answer never changes during a test.
    auto invocation = std::make_shared<PluginController::Invocation>(
        QUuid::createUuid(), testing::scriptPlugin(), nullptr, PluginSnapshot{}, 0, runWindow, [] { return true; },
        [] { return true; });
    controller.setPending(invocation);
    controller.setRunningID(invocation->id);
    controller.setPhase(PluginController::Phase::running);
  }
  void TearDown() override {
    for (QWidget* box : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(box)) box->close();
    }
    // The loop runs over copies of the two pointers. Deleting a window clears each QPointer to it,
    // the fixture's included, and deleting null after a skipped SetUp does nothing.
    for (const QPointer<platform::SceneWindow>& window : {runWindow, otherWindow}) delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testwait::run(50);
    PluginController::resetForTesting();
    environment.restore();
  }

  // Each window gets its title as tabbing identifier, so the two differ. At 480 wide, the run's
  // window reaches from x 40 to 520 and the other starts at 560, so neither covers the other's
  // content.
  platform::SceneWindow* make(const QString& title, QPoint at) {
    auto* window = new platform::SceneWindow(QStringLiteral("document"), QSize(480, 320));
    window->setTitle(title);
    window->setTabbingIdentifier(title);
    auto* label = new QLabel(title);
    label->setAlignment(Qt::AlignCenter);
    window->setContentWidget(label);
    window->makeKeyAndOrderFront();
    window->frame()->move(at);
    return window;
  }

  // Returns false if the window does not become active in Qt's default waiting time; the caller
  // decides whether that fails the test.
  static bool activate(platform::SceneWindow& window) {
    window.makeKeyAndOrderFront();
    // The X server's own focus: the test's server runs no window manager.
    testing::xdotool(
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window.frame()->winId())});
    return QTest::qWaitForWindowActive(window.frame());
  }

  // The alert that has the focus, once it has.
  static QMessageBox* focusedAlert() {
    QMessageBox* box = nullptr;
    testwait::until([&] {
      // With no active window the cast gives null and polling goes on. After a timeout the last
      // value found is returned, so callers check it.
      box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
      return box && box->isVisible();
    });
    return box;
  }

  // Counts as well as finds: the tests use the size of the list to show that one alert is up and
  // the other is not.
  static QList<QMessageBox*> shownAlerts() {
    QList<QMessageBox*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) shown.append(box);
    }
    return shown;
  }

  // The wait lets pending painting reach the screen, and window id 0 grabs the whole screen, so
  // the alert and what lies behind it are in one picture. A failed ASSERT here leaves only this
  // helper, not the test.
  static void saveScreen(const QString& name) {
    testwait::run(150);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name));
  }

  // The answer passed to an alert's callback is an index into this button list: 0 is "OK", 1 is
  // "Run Again".
  static platform::AlertSpec alert(const QString& text) {
    return {QStringLiteral("Plugins"), text, {QStringLiteral("OK"), QStringLiteral("Run Again")}, 0, false, {}};
  }

  QTemporaryDir temp;
  testing::ScopedEnvironment environment;
  QPointer<platform::SceneWindow> runWindow;
  QPointer<platform::SceneWindow> otherWindow;
};

TEST_F(PluginKeyWindowTest, AnAlertOnTheRunsWindowKeepsTheCommandAndAnotherWindowCancelsIt) {
  PluginController& controller = PluginController::shared();
  // An optional, because 0 is a real answer and must differ from no answer yet.
  std::optional<int> answered;
  platform::Dialogs::shared().beginAlert(runWindow, alert(QStringLiteral("The plugin is still running.")),
                                         [&](int button) { answered = button; });
  QMessageBox* box = focusedAlert();
  ASSERT_NE(box, nullptr);
  // The alert is a top-level window of its own and so becomes the key window itself; the sheet
  // parent is what links it to the run.
  const platform::KeyWindowChange now = platform::WindowEnvironment::shared().currentKeyWindowChange();
  EXPECT_EQ(now.window, box);
  EXPECT_EQ(now.sheetParent, runWindow) << "a window-modal alert on the run's page";
  EXPECT_NE(controller.pending(), nullptr) << "its own window's sheet keeps the command";
  saveScreen(QStringLiteral("plugin-alert-on-run-window.png"));

  testing::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  ASSERT_TRUE(testwait::until([&] { return answered.has_value(); }));
  EXPECT_EQ(*answered, 0) << "Escape answers OK";
  // Without a window manager nothing hands the focus back: the run's window takes it again.
  ASSERT_TRUE(activate(*runWindow));
  EXPECT_NE(controller.pending(), nullptr);

  // A real click into the other document window makes it key.
  const QPoint inside = otherWindow->frame()->mapToGlobal(otherWindow->frame()->rect().center());
  // The windows do not overlap, so the centre of the other one, near x 800 and y 240, is a point
  // the run's window cannot take the click for.
  testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(inside.x()),
                    QString::number(inside.y()), QStringLiteral("click"), QStringLiteral("1")});
  // If the click alone has not moved the activation within two seconds, the X focus is set
  // directly. The cancellation checked next depends on the window becoming key, by either way.
  if (!testwait::until([&] { return QApplication::activeWindow() == otherWindow->frame(); }, 2000))
    activate(*otherWindow);
  ASSERT_TRUE(testwait::until([&] { return controller.pending() == nullptr; }));
  EXPECT_EQ(controller.phase(), PluginController::Phase::stopping);
  EXPECT_EQ(controller.status(), QStringLiteral("Cancelling plugin…"));
}

TEST_F(PluginKeyWindowTest, APopupMenuLeavesTheCommandAlone) {
  PluginController& controller = PluginController::shared();
  // The menu is a child of the run's window but lives on the stack: it is destroyed at the end of
  // the test body, before TearDown deletes the window, so it is not deleted twice.
  QMenu menu(runWindow);
  menu.addAction(QStringLiteral("Copy"));
  menu.addAction(QStringLiteral("Paste"));
  menu.popup(runWindow->mapToGlobal(QPoint(60, 60)));
  ASSERT_TRUE(testwait::until([&] { return menu.isVisible(); }));
  // That nothing happens cannot be polled for. The fixed wait gives a focus change time to arrive
  // and cancel the command before the check.
  testwait::run(200);
  saveScreen(QStringLiteral("plugin-popup-over-run-window.png"));
  EXPECT_NE(controller.pending(), nullptr);
  testing::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  ASSERT_TRUE(testwait::until([&] { return !menu.isVisible(); }));
  testwait::run(100);
  EXPECT_NE(controller.pending(), nullptr);
  EXPECT_EQ(controller.phase(), PluginController::Phase::running);
  // Without a window manager the closed menu leaves the X focus in no
  // window: the run's window still counts as key.
  const platform::KeyWindowChange key = platform::WindowEnvironment::shared().currentKeyWindowChange();
  EXPECT_EQ(key.window, runWindow) << "focus window: " << QGuiApplication::focusWindow();
}

TEST_F(PluginKeyWindowTest, ASecondAlertOnOneWindowWaitsForTheFirst) {
  // The second alert adds 10 to its answer, so one list shows both the order and the sender: 1 is
  // "Run Again" on the first, 11 would be the same button on the second.
  std::vector<int> answers;
  platform::Dialogs& dialogs = platform::Dialogs::shared();
  dialogs.beginAlert(runWindow, alert(QStringLiteral("First.")), [&](int button) { answers.push_back(button); });
  // The handle is kept so that the second alert can be ended from code instead of by a key.
  const platform::AlertHandle second = dialogs.beginAlert(runWindow, alert(QStringLiteral("Second.")),
                                                          [&](int button) { answers.push_back(10 + button); });
  QMessageBox* first = focusedAlert();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->informativeText(), QStringLiteral("First."));
  EXPECT_EQ(shownAlerts().size(), 1) << "the second waits";
  saveScreen(QStringLiteral("plugin-first-of-two-alerts.png"));

  // Tab to "Run Again" and press it.
  testing::xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space")});
  ASSERT_TRUE(testwait::until([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0], 1);
  // The first alert's answer may come before the second is on screen, so this polls until exactly
  // one alert is visible and it is the second.
  ASSERT_TRUE(testwait::until([&] {
    const QList<QMessageBox*> shown = shownAlerts();
    return shown.size() == 1 && shown[0]->informativeText() == QStringLiteral("Second.");
  }));
  EXPECT_NE(PluginController::shared().pending(), nullptr) << "alerts of the run's own window";

  // Ending the alert through its handle still calls its callback, once, with noButton in place of
  // a button index.
  second.end(platform::Dialogs::abortResponse);
  ASSERT_TRUE(testwait::until([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[1], 10 + platform::Dialogs::noButton);
  EXPECT_TRUE(testwait::until([&] { return shownAlerts().isEmpty(); }));
}

}  // namespace
}  // namespace nv::pluginkeywindowtest
