// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the open windows and recreating them through a factory of plain
// scene windows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "App/shell/WindowRestoration.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/runtime/NotificationCenter.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv {
namespace {

// These tests drive saving and restoring through one JSON file in a temporary state folder. SetUp
// points the environment there, counts the "finished restoring" notification in `posted` and
// creates the object under test. A test then either opens windows and saves them, or writes the
// file by hand, before handing `factory()` to `restoreWindows`. The factory makes windows through
// `makeWindow` and counts its calls, so a test can tell an entry that was skipped from one that
// was recreated. TearDown undoes the process-wide hooks before the windows are deleted.
class WindowRestorationTest : public testing::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state.isValid());
    // The variable must be set before `defaultFilePath()` is asked, since the path is built from
    // it: a state folder /tmp/x gives /tmp/x/app.norvel.Norvel/windows.json. Otherwise the tests
    // would work on the user's own file.
    environment.set("XDG_STATE_HOME", state.path().toUtf8());
    file = WindowRestoration::defaultFilePath();
    ASSERT_TRUE(QDir(state.path()).mkdir(QStringLiteral("A")));
    ASSERT_TRUE(QDir(state.path()).mkdir(QStringLiteral("B")));
    folderA = state.filePath(QStringLiteral("A"));
    folderB = state.filePath(QStringLiteral("B"));
    // The observer is in place before any restoration starts, so a notification posted early is
    // counted too.
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        WindowRestoration::didFinishRestoringWindowsNotification(), nullptr,
        [this](const platform::Notification&) { ++posted; });
    restoration = std::make_unique<WindowRestoration>(file);
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    // The check is static and may hold references to a test's local variables, so it is cleared
    // before the next test can reach it.
    WindowRestoration::setRegistrationCheck({});
    restoration.reset();
    // The guarded pointers turn null when a window is deleted elsewhere, and deleting null does
    // nothing, so a window that is already gone is not deleted twice.
    for (const QPointer<platform::SceneWindow>& window : made) delete window.data();
    SceneWindowTest::TearDown();
  }

  // The window gets its value and storage but is neither placed nor shown. In a restoring test its
  // geometry and its place in the order must therefore come from the restoration itself.
  platform::SceneWindow* makeWindow(const QString& scene, std::any value, const QHash<QString, QVariant>& storage) {
    auto* window = new platform::SceneWindow(scene, QSize(400, 300));
    made.append(window);
    window->setPresentedValue(std::move(value));
    window->sceneStorage().setValues(storage);
    return window;
  }
  // Plain windows of the stored scene; the "later" scene answers on a later turn.
  WindowRestoration::Factory factory() {
    return [this](const RestorableWindow& entry, WindowRestoration::Made done) {
      ++factoryCalls;
      platform::SceneWindow* window = makeWindow(entry.sceneIdentifier, entry.presentedValue, entry.storage);
      if (entry.sceneIdentifier == QLatin1String("later")) {
        // The answer comes after the factory has returned, so the restoration has to keep waiting
        // for this window and cannot post its notification on the strength of the factory call
        // alone.
        QTimer::singleShot(0, [done, window] { done(window); });
      } else {
        done(window);
      }
    };
  }
  void writeFile(const QByteArray& bytes) {
    QFile out(file);
    // Opening a file does not create its folders, and the state file lies one folder below the
    // temporary one.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  // A file that cannot be opened gives the same empty array as an empty file.
  QByteArray fileBytes() const {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  static QRect geometry(const platform::SceneWindow& window) { return window.frame()->geometry(); }

  QTemporaryDir state;
  testing::ScopedEnvironment environment;
  QString file;
  QString folderA;
  QString folderB;
  platform::NotificationCenter::Token observer = 0;
  int posted = 0;
  int factoryCalls = 0;
  std::unique_ptr<WindowRestoration> restoration;
  QList<QPointer<platform::SceneWindow>> made;
};

TEST_F(WindowRestorationTest, WindowsComeBackWithTheirValuesStorageGeometryAndOrder) {
  EXPECT_EQ(file, state.path() + QStringLiteral("/app.norvel.Norvel/windows.json"));
  const WorkspaceTab tab = WorkspaceTab::make(QUrl::fromLocalFile(folderB), WorkspaceTab::Content::remembered(),
                                              {folderB}, QUuid::createUuid());
  platform::SceneWindow* back =
      makeWindow(QStringLiteral("later"), QUrl::fromLocalFile(folderA), {{QStringLiteral("later.flag"), true}});
  platform::SceneWindow* middle =
      makeWindow(QStringLiteral("workspace-tab"), tab, {{QStringLiteral("workspace.expanded"), folderB}});
  // The value goes in as an optional string but is read back below as a plain QString. `any_cast`
  // throws on any other type, so the restored type matters as well as the text.
  platform::SceneWindow* front = makeWindow(QStringLiteral("workspace"), std::optional<QString>(folderA),
                                            {{QStringLiteral("workspace.document"), QStringLiteral("/n.md")},
                                             {QStringLiteral("workspace.initialized"), true}});
  const QList<QRect> rects = {QRect(10, 20, 300, 200), QRect(40, 50, 320, 210), QRect(70, 80, 340, 220)};
  QList<platform::SceneWindow*> backToFront = {back, middle, front};
  // Each window is brought to the front in turn, so the last one ends on top and the stacking is
  // the reverse of the creation order.
  for (qsizetype i = 0; i < backToFront.size(); ++i) {
    backToFront[i]->frame()->setGeometry(rects[i]);
    backToFront[i]->makeKeyAndOrderFront();
  }
  // Copied now because the window is closed before the restored storage can be compared with it.
  const QHash<QString, QVariant> frontStorage = front->sceneStorage().values();
  restoration->saveNow();
  const std::optional<QList<RestorableWindow>> stored = WindowRestoration::read(file);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 3);
  // The file lists windows front to back: entry 0 is the window ordered front last, and entry 2 is
  // the one ordered front first.
  EXPECT_EQ((*stored)[0].sceneIdentifier, QStringLiteral("workspace"));
  EXPECT_EQ((*stored)[2].sceneIdentifier, QStringLiteral("later"));

  // Quitting: what is torn down now stays in the file.
  restoration->suspendForTermination();
  const QByteArray before = fileBytes();
  // Without the suspension these closings would count as the user closing windows, and the save
  // below would write an empty list over the session.
  for (const QPointer<platform::SceneWindow>& window : made) window->close();
  testwait::turn();
  restoration->saveNow();
  EXPECT_EQ(fileBytes(), before);
  // No old window may remain, or the count of three below could include windows that were never
  // restored.
  ASSERT_TRUE(testwait::until([] { return platform::WindowEnvironment::shared().windows().isEmpty(); }));

  // A new object stands for the next launch; the suspension of the old one does not carry over.
  restoration = std::make_unique<WindowRestoration>(file);
  restoration->restoreWindows(factory());
  ASSERT_TRUE(testwait::until([&] { return posted == 1; }));
  const QList<platform::SceneWindow*> windows = platform::WindowEnvironment::shared().windows();
  ASSERT_EQ(windows.size(), 3);
  EXPECT_EQ(windows[0]->sceneIdentifier(), QStringLiteral("workspace"));
  EXPECT_EQ(std::any_cast<QString>(windows[0]->presentedValue()), folderA);
  EXPECT_TRUE(windows[0]->sceneStorage().values() == frontStorage);
  // Rectangles were assigned back to front while the windows are listed front to back, so window 0
  // has rectangle 2 and window 2 has rectangle 0.
  EXPECT_EQ(geometry(*windows[0]), rects[2]);
  EXPECT_EQ(std::any_cast<WorkspaceTab>(windows[1]->presentedValue()), tab);
  EXPECT_EQ(windows[1]->sceneStorage().value(QStringLiteral("workspace.expanded")), QVariant(folderB));
  EXPECT_EQ(geometry(*windows[1]), rects[1]);
  EXPECT_EQ(std::any_cast<QUrl>(windows[2]->presentedValue()), QUrl::fromLocalFile(folderA));
  EXPECT_EQ(windows[2]->sceneStorage().value(QStringLiteral("later.flag")), QVariant(true));
  EXPECT_EQ(geometry(*windows[2]), rects[0]);
  EXPECT_TRUE(windows[0]->isKeyWindow());
  // Waiting for one notification would not reveal a second, so the loop runs on a little before
  // counting again.
  testwait::run(50);
  EXPECT_EQ(posted, 1);
}

TEST_F(WindowRestorationTest, AClosedWindowLeavesTheFileWithinTheDebounce) {
  platform::SceneWindow* kept = makeWindow(QStringLiteral("workspace"), folderA, {});
  platform::SceneWindow* closed = makeWindow(QStringLiteral("workspace"), folderB, {});
  kept->makeKeyAndOrderFront();
  closed->makeKeyAndOrderFront();
  restoration->saveNow();
  ASSERT_EQ(WindowRestoration::read(file)->size(), 2);
  // No `saveNow()` follows, so the closing itself has to schedule the write that shortens the
  // file.
  closed->close();
  ASSERT_TRUE(testwait::until([&] { return WindowRestoration::read(file)->size() == 1; }, 5000));
  EXPECT_EQ(std::any_cast<QString>(WindowRestoration::read(file)->first().presentedValue), folderA);
  // A change of scene state is written too.
  kept->sceneStorage().setValue(QStringLiteral("workspace.document"), QStringLiteral("/z.md"));
  EXPECT_TRUE(testwait::until([&] {
    return WindowRestoration::read(file)->first().storage.value(QStringLiteral("workspace.document")) ==
           QVariant(QStringLiteral("/z.md"));
  }));
}

// The timed write goes to a queue; a later saveNow() must not be overtaken by it.
TEST_F(WindowRestorationTest, ATimedWriteStillQueuedNeverOvertakesSaveNow) {
  const QString key = QStringLiteral("workspace.document");
  platform::SceneWindow* window = makeWindow(QStringLiteral("workspace"), folderA, {});
  window->makeKeyAndOrderFront();
  restoration->saveNow();
  // The names differ by round, "/older-0.md" and "/newer-0.md" and then "/older-1.md" and
  // "/newer-1.md", so a value left from an earlier round cannot pass for the current one.
  for (int round = 0; round < 3; ++round) {
    const QString older = QStringLiteral("/older-%1.md").arg(round);
    const QString newer = QStringLiteral("/newer-%1.md").arg(round);
    window->sceneStorage().setValue(key, older);
    // The delay plus 50 ms makes the timer due, so the single turn that follows is enough to fire
    // it.
    testwait::block(int(WindowRestoration::saveDelaySeconds * 1000) + 50);
    testwait::turn();  // the timed write of `older` is handed to the queue
    window->sceneStorage().setValue(key, newer);
    restoration->saveNow();
    // If the queued write landed last, the file would hold the older name here.
    EXPECT_EQ(WindowRestoration::read(file)->first().storage.value(key), QVariant(newer)) << round;
  }
}

TEST_F(WindowRestorationTest, AMissingOrUnreadableFileRestoresNothingAndStillPostsOnce) {
  // An empty optional means that no file is written at all. The entry under the unknown version is
  // otherwise complete, so it is the version that must keep it from being restored.
  const struct {
    const char* name;
    std::optional<QByteArray> bytes;
  } cases[] = {
      {"missing", std::nullopt},
      {"not JSON", QByteArray("{\"version\":1,\"windows\":[")},
      {"unknown version", QByteArray("{\"version\":2,\"windows\":[{\"scene\":\"workspace\",\"value\":null}]}")},
      {"no list", QByteArray("{\"version\":1}")},
  };
  for (const auto& each : cases) {
    QFile::remove(file);
    if (each.bytes) writeFile(*each.bytes);
    // The notification count starts again for each case, while `factoryCalls` is left alone
    // because it has to stay zero through all of them.
    posted = 0;
    restoration = std::make_unique<WindowRestoration>(file);
    restoration->restoreWindows(factory());
    ASSERT_TRUE(testwait::until([&] { return posted == 1; })) << each.name;
    testwait::run(30);
    EXPECT_EQ(posted, 1) << each.name;
    EXPECT_EQ(factoryCalls, 0) << each.name;
  }
}

TEST_F(WindowRestorationTest, GoneFoldersAreSkippedAndFramesOffEveryScreenComeOntoOne) {
  // This folder is never created; only its path goes into the file.
  const QString gone = state.filePath(QStringLiteral("gone"));
  const QJsonObject entry{{QStringLiteral("scene"), QStringLiteral("workspace")},
                          {QStringLiteral("value"), QJsonObject{{QStringLiteral("path"), gone}}}};
  // The position is far outside any ordinary screen, while the size fits on one. The size must
  // survive and only the position may change.
  QJsonObject kept{{QStringLiteral("scene"), QStringLiteral("workspace")},
                   {QStringLiteral("value"), QJsonObject{{QStringLiteral("path"), folderA}}},
                   {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("x"), -20000},
                                                            {QStringLiteral("y"), 30000},
                                                            {QStringLiteral("width"), 300},
                                                            {QStringLiteral("height"), 200}}}};
  const QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("windows"), QJsonArray{entry, kept}}};
  writeFile(QJsonDocument(root).toJson());
  restoration->restoreWindows(factory());
  ASSERT_TRUE(testwait::until([&] { return posted == 1; }));
  // Two entries give one call: the entry whose folder is gone is dropped before the factory is
  // asked.
  EXPECT_EQ(factoryCalls, 1);
  const QList<platform::SceneWindow*> windows = platform::WindowEnvironment::shared().windows();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(std::any_cast<QString>(windows.first()->presentedValue()), folderA);
  const QRect shown = geometry(*windows.first());
  EXPECT_EQ(shown.size(), QSize(300, 200));
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(shown));
}

TEST_F(WindowRestorationTest, TheNotificationWaitsForTheWindowsToRegisterForTabRestoration) {
  const QUuid id = QUuid::createUuid();
  QSet<QUuid> registered;
  // The set is captured by reference and looked up at each question, so an identity inserted later
  // changes the answer.
  WindowRestoration::setRegistrationCheck([&](const QUuid& asked) { return registered.contains(asked); });
  const QJsonObject entry{{QStringLiteral("scene"), QStringLiteral("workspace")},
                          {QStringLiteral("value"), QJsonValue()},
                          {QStringLiteral("storage"),
                           QJsonObject{{QStringLiteral("workspace.tabIdentity"), id.toString(QUuid::WithoutBraces)}}}};
  writeFile(QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("windows"), QJsonArray{entry}}})
                .toJson());
  restoration->restoreWindows(factory());
  // The window has long been made by now, but its identity is not registered, and that alone must
  // hold the notification back.
  testwait::run(100);
  EXPECT_EQ(posted, 0);
  // Inserting into the set signals nothing, so the restoration has to ask again by itself to
  // notice it.
  registered.insert(id);
  EXPECT_TRUE(testwait::until([&] { return posted == 1; }));
}

}  // namespace
}  // namespace nv
