// SPDX-License-Identifier: GPL-3.0-or-later
// Windows restored on a real X server: each frame comes back where it was,
// the front one active; activating another through the X server changes the
// order the next save keeps.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "App/shell/WindowRestoration.h"
#include "Platform/runtime/NotificationCenter.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

// Runs two sessions in one process against a single state file. The first opens two labelled
// windows, saves them, suspends restoration and closes them; the second builds a new
// WindowRestoration on the same path and has it recreate the windows through a callback. The
// folder path stored as each window's presented value tells them apart throughout. Window and
// focus changes arrive asynchronously, so the test polls with until() before it compares stacking
// order, geometry and the stored file. On platforms other than xcb the test is skipped.
class WindowRestorationWindowTest : public testing::SceneWindowTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    ASSERT_TRUE(state.isValid());
    // Set before the test body asks for defaultFilePath(), with XDG_STATE_HOME naming a folder
    // that is this test's own.
    environment.set("XDG_STATE_HOME", state.path().toUtf8());
  }
  void TearDown() override {
    // Goes first, so that no WindowRestoration is alive while the windows are deleted. A window
    // already destroyed has left a null QPointer in the list, and deleting null does nothing.
    restoration.reset();
    for (const QPointer<platform::SceneWindow>& window : made) delete window.data();
    SceneWindowTest::TearDown();
  }
  // Used by both sessions, so a restored window is built just like a first one. The presented
  // value must stay a QString, because the test reads it back with any_cast<QString>.
  platform::SceneWindow* labelled(const QString& folder) {
    auto* window = new platform::SceneWindow(QStringLiteral("workspace"), QSize(400, 300));
    made.append(window);
    window->setPresentedValue(folder);
    window->setTitle(QDir(folder).dirName());
    auto* label = new QLabel(QStringLiteral("Folder %1").arg(QDir(folder).dirName()));
    label->setAlignment(Qt::AlignCenter);
    window->setContentWidget(label);
    window->sceneStorage().setValue(QStringLiteral("workspace.document"), folder + QStringLiteral("/a.md"));
    return window;
  }

  QTemporaryDir state;
  testing::ScopedEnvironment environment;
  std::unique_ptr<WindowRestoration> restoration;
  QList<QPointer<platform::SceneWindow>> made;
};

TEST_F(WindowRestorationWindowTest, FramesComeBackWhereTheyWereAndTheFrontOneIsActive) {
  ASSERT_TRUE(QDir(state.path()).mkpath(QStringLiteral("Left")));
  ASSERT_TRUE(QDir(state.path()).mkpath(QStringLiteral("Right")));
  const QString left = state.filePath(QStringLiteral("Left"));
  const QString right = state.filePath(QStringLiteral("Right"));
  // Both sizes differ from the 400 by 300 a window is constructed with, so a match later cannot
  // come from the default. The frames overlap by 150 by 100 pixels, from (300, 220), so the
  // screenshot shows which is in front.
  const QRect leftRect(30, 40, 420, 280);
  const QRect rightRect(300, 220, 420, 280);

  // The last session: Right in front of Left.
  restoration = std::make_unique<WindowRestoration>(WindowRestoration::defaultFilePath());
  platform::SceneWindow* first = labelled(left);
  first->frame()->setGeometry(leftRect);
  ASSERT_TRUE(activate(*first));
  platform::SceneWindow* second = labelled(right);
  second->frame()->setGeometry(rightRect);
  ASSERT_TRUE(activate(*second));
  // The order matters: save while both windows are open, suspend, and only then close, so that the
  // file still has both entries for the next session.
  restoration->saveNow();
  restoration->suspendForTermination();
  for (const QPointer<platform::SceneWindow>& window : made) window->close();
  // Windows left from the first session would be counted in the size check after the restore.
  ASSERT_TRUE(testwait::until([] { return platform::WindowEnvironment::shared().windows().isEmpty(); }));

  // The next launch.
  int posted = 0;
  // Registered before restoreWindows(), so a notification posted during that call is counted too.
  const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      WindowRestoration::didFinishRestoringWindowsNotification(), nullptr,
      [&](const platform::Notification&) { ++posted; });
  restoration = std::make_unique<WindowRestoration>(WindowRestoration::defaultFilePath());
  restoration->restoreWindows([this](const RestorableWindow& entry, WindowRestoration::Made done) {
    platform::SceneWindow* window = labelled(std::any_cast<QString>(entry.presentedValue));
    window->sceneStorage().setValues(entry.storage);
    done(window);
  });
  ASSERT_TRUE(testwait::until([&] { return posted == 1; }));
  platform::NotificationCenter::defaultCenter().removeObserver(observer);

  // The X server hands focus to each frame as it is shown, back to front: wait for the last.
  ASSERT_TRUE(testwait::until([&] {
    // There may be no key window while focus moves between frames, hence the null check.
    const platform::SceneWindow* key = platform::WindowEnvironment::shared().keyWindow();
    return key && std::any_cast<QString>(key->presentedValue()) == right;
  }));
  const QList<platform::SceneWindow*> windows = platform::WindowEnvironment::shared().windows();
  ASSERT_EQ(windows.size(), 2);
  // The list runs front to back, so Right, activated last before the save, is expected at index 0.
  platform::SceneWindow* front = windows[0];
  platform::SceneWindow* back = windows[1];
  EXPECT_EQ(std::any_cast<QString>(front->presentedValue()), right);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(front->frame()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(back->frame()));
  ASSERT_TRUE(QTest::qWaitForWindowActive(front->frame()));
  EXPECT_TRUE(testwait::until([&] { return front->frame()->geometry() == rightRect; }))
      << front->frame()->geometry().x() << "," << front->frame()->geometry().y();
  EXPECT_TRUE(testwait::until([&] { return back->frame()->geometry() == leftRect; }));
  EXPECT_EQ(back->sceneStorage().value(QStringLiteral("workspace.document")), QVariant(left + QStringLiteral("/a.md")));
  testwait::run(100);
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
  EXPECT_TRUE(screen.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/window-restoration-two-frames.png")));

  // Left activated through the X server: the next save keeps it in front.
  ASSERT_TRUE(activate(*back));
  // Nothing here calls saveNow(): the restoration object has to write the new order itself. The
  // size is checked before first(), which needs a non-empty list.
  ASSERT_TRUE(testwait::until([&] {
    const auto stored = WindowRestoration::read(WindowRestoration::defaultFilePath());
    return stored && stored->size() == 2 && std::any_cast<QString>(stored->first().presentedValue) == left;
  }));
}

}  // namespace
}  // namespace nv
