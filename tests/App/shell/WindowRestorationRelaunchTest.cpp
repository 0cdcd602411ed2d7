// SPDX-License-Identifier: GPL-3.0-or-later
// A relaunch end to end: two workspace windows grouped as tabs and a
// document window are saved at quit, torn down, and recreated through the
// workspace screen and the document controller; tab restoration, finished
// when the did-finish notification arrives, groups the workspace windows
// into one frame again.
#include <gtest/gtest.h>

#include "App/editorwindow/EditorWindowAttachment.h"
#include "App/shell/AppDocumentController.h"
#include "App/shell/WindowRestoration.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceMemory.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/WorkspaceScreenFixture.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv {
namespace {

// Plays two runs of the application in one process and compares the windows before and after. The
// tabs and restoration members are replaced between the runs, while the saved window file carries
// the state across. Order matters at both ends: grouping is frozen and the windows saved before
// any of them closes, and in the second run tab restoration finishes only once the notification
// says the windows are back. Window lists run front to back, but windows are recreated back to
// front.
class WindowRestorationRelaunchTest : public testing::WorkspaceScreenTest {
 protected:
  void SetUp() override {
    WorkspaceScreenTest::SetUp();
    // Set before the test asks for the default window file path, so both runs resolve it under the
    // same test folders.
    environment.set("HOME", folder(QStringLiteral("home")).toUtf8());
    environment.set("XDG_STATE_HOME", folder(QStringLiteral("state")).toUtf8());
    // Windows register with the tab restoration of the current run.
    SessionWindowTag::restorationRegistrar() = [this](const QUuid& id, platform::SceneWindow& window,
                                                      const QString& snapshot, NativeTabRestoration::Save save) {
      // Reads tabs at call time, so after the swap between runs windows reach the new object. A
      // pointer captured here would dangle.
      tabs->registerWindow(id, window, snapshot, std::move(save));
    };
    // A copy of the function assigned above, hence the order. Document windows thus register with
    // the same tabs object as workspace windows.
    EditorWindowAttachment::restorationRegistrar() = SessionWindowTag::restorationRegistrar();
    WindowRestoration::setRegistrationCheck([this](const QUuid& id) { return tabs->isRegistered(id); });
    documents = std::make_unique<AppDocumentController>(documentDefaults.get());
    platform::DocumentController::setShared(documents.get());
  }
  void TearDown() override {
    // The observer refers to locals of the test body, which are gone by now, so it is removed
    // before anything below could post.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    restoration.reset();
    // Iterates over a copy, because closing a document changes the controller's list.
    for (AppDocument* document : QList<AppDocument*>(documents->appDocuments())) documents->close(*document);
    WorkspaceScreenTest::TearDown();
    documents.reset();
    EditorWindowAttachment::restorationRegistrar() = {};
    WindowRestoration::setRegistrationCheck({});
  }

  testing::ScopedEnvironment environment;
  std::unique_ptr<NativeTabRestoration> tabs = std::make_unique<NativeTabRestoration>();
  std::unique_ptr<platform::UserDefaults> documentDefaults = platform::UserDefaults::inMemory();
  std::unique_ptr<AppDocumentController> documents;
  std::unique_ptr<WindowRestoration> restoration;
  platform::NotificationCenter::Token observer = 0;
};

TEST_F(WindowRestorationRelaunchTest, GroupedWorkspaceWindowsAndADocumentWindowComeBack) {
  const QString root = folder(QStringLiteral("ws"));
  const QString notes = folder(QStringLiteral("ws/notes"));
  const QString a = file(QStringLiteral("ws/a.md"), "# A\n");
  file(QStringLiteral("ws/notes/plan.md"), "# Plan\n");
  const QString other = folder(QStringLiteral("other"));
  const QString solo = file(QStringLiteral("solo.md"), "# Solo\n");
  // The folder scene opens root from this record: the wait for a below and the closing check on
  // the expanded notes folder both depend on it.
  WorkspaceMemory::record(a, {notes}, root, *standard);

  // The last run: nothing was restored, so tab restoration went on at once.
  restoration = std::make_unique<WindowRestoration>(WindowRestoration::defaultFilePath());
  tabs->finishRestoring();
  platform::SceneWindow* first = shown(WorkspaceScreen::folderScene(), std::any(root));
  ASSERT_TRUE(testwait::until([&] { return WorkspaceWindows::session(first); }));
  ASSERT_TRUE(testwait::until([&] { return text(*first, WorkspaceScreen::documentKey()) == a; }));
  const WorkspaceTab tab =
      WorkspaceTab::make(QUrl::fromLocalFile(other), WorkspaceTab::Content::empty(), {}, QUuid::createUuid());
  platform::SceneWindow* second = shown(WorkspaceScreen::tabScene(), std::any(tab));
  ASSERT_TRUE(testwait::until([&] { return WorkspaceWindows::session(second); }));
  platform::WindowTabGroup::addTabbedWindow(*first, *second, platform::WindowTabGroup::Ordering::above);
  ASSERT_TRUE(testwait::until([&] { return first->frame() == second->frame(); }));
  first->makeKeyAndOrderFront();
  // The two frames get different rectangles so that a mix-up between them shows after the
  // relaunch.
  first->frame()->setGeometry(20, 30, 760, 520);

  bool opened = false;
  documents->open(solo, true, [&](AppDocument*, bool, const auto&) { opened = true; });
  ASSERT_TRUE(testwait::until([&] { return opened; }));
  platform::SceneWindow* document = documents->appDocuments().first()->windows().first();
  document->frame()->setGeometry(60, 70, 500, 400);
  // Brought forward last, which makes the front-to-back order document, first, second. The lists
  // indexed below rely on it.
  document->makeKeyAndOrderFront();
  const QUuid firstId = screenOf(*first).tabIdentity();
  const QUuid secondId = screenOf(*second).tabIdentity();
  // The group text reaches scene storage some time after the windows are joined. Saving earlier
  // could store a first window that does not yet name the second. Identities appear there in upper
  // case without braces.
  ASSERT_TRUE(testwait::until([&] {
    return tabs->isRegistered(firstId) && tabs->isRegistered(secondId) &&
           !text(*document, QStringLiteral("document.tabGroup")).isEmpty() &&
           text(*first, WorkspaceScreen::groupKey()).contains(secondId.toString(QUuid::WithoutBraces).toUpper());
  }));

  // Quitting.
  tabs->freezeForTermination();
  // Saved while all three windows are open and suspended before the first one closes, so the
  // closing is not recorded as a shrinking window list.
  restoration->saveNow();
  restoration->suspendForTermination();
  const QList<RestorableWindow> before = WindowRestoration::openWindows();
  ASSERT_EQ(before.size(), 3);
  // The first window's frame is listed twice because the second shares it as a tab.
  const QList<QRect> frames = {document->frame()->geometry(), first->frame()->geometry(), first->frame()->geometry()};
  for (const QPointer<platform::SceneWindow>& window : screenWindows) window->close();
  for (AppDocument* open : QList<AppDocument*>(documents->appDocuments())) documents->close(*open);
  ASSERT_TRUE(testwait::until([] { return platform::WindowEnvironment::shared().windows().isEmpty(); }));
  // Clears what the first run registered, so sessions found later belong to the recreated windows.
  resetRegistry();

  // The next launch, as the application delegate drives it.
  tabs = std::make_unique<NativeTabRestoration>();
  int posted = 0;
  bool bothRegisteredWhenPosted = false;
  observer = platform::NotificationCenter::defaultCenter().addObserver(
      WindowRestoration::didFinishRestoringWindowsNotification(), nullptr, [&](const platform::Notification&) {
        ++posted;
        // Sampled before finishRestoring, because both windows must already be registered at the
        // moment of posting for tab restoration to group them.
        bothRegisteredWhenPosted = tabs->isRegistered(firstId) && tabs->isRegistered(secondId);
        tabs->finishRestoring();
      });
  QList<RestorableWindow> handed;
  restoration = std::make_unique<WindowRestoration>(WindowRestoration::defaultFilePath());
  restoration->restoreWindows([&](const RestorableWindow& entry, WindowRestoration::Made made) {
    // Entries arrive as second, first, document. Prepending turns them into document, first,
    // second, which lines up with before and frames.
    handed.prepend(entry);  // asked back to front
    if (entry.sceneIdentifier == QLatin1String("document")) {
      WindowRestoration::restoreDocumentWindow(*documents, entry, std::move(made));
    } else {
      platform::SceneWindow* window =
          WorkspaceScreen::makeWindow(entry.sceneIdentifier, entry.presentedValue, entry.storage, services());
      if (window) screenWindows.append(window);
      // Called for a null window as well, so this entry still gets its answer.
      made(window);
    }
  });
  ASSERT_TRUE(testwait::until([&] { return posted == 1; }, 10000));
  EXPECT_TRUE(bothRegisteredWhenPosted);

  ASSERT_EQ(handed.size(), 3);
  for (qsizetype i = 0; i < handed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(handed[i].sceneIdentifier, before[i].sceneIdentifier);
    EXPECT_TRUE(handed[i].storage == before[i].storage);
    EXPECT_EQ(handed[i].geometry, frames[i]);
  }
  const QList<platform::SceneWindow*> windows = platform::WindowEnvironment::shared().windows();
  ASSERT_EQ(windows.size(), 3);
  platform::SceneWindow* restoredDocument = windows[0];
  platform::SceneWindow* restoredFirst = windows[1];
  platform::SceneWindow* restoredSecond = windows[2];
  EXPECT_EQ(restoredDocument->sceneIdentifier(), QStringLiteral("document"));
  EXPECT_EQ(documents->document(restoredDocument)->fileURL(), std::optional<QString>(solo));
  EXPECT_EQ(restoredDocument->frame()->geometry(), frames[0]);
  // The presented value is held as an optional although the scene was given a plain QString.
  // any_cast must name the stored type exactly or it throws.
  EXPECT_EQ(std::any_cast<std::optional<QString>>(restoredFirst->presentedValue()), root);
  EXPECT_EQ(std::any_cast<std::optional<WorkspaceTab>>(restoredSecond->presentedValue()), tab);
  EXPECT_EQ(screenOf(*restoredFirst).tabIdentity(), firstId);
  EXPECT_EQ(screenOf(*restoredSecond).tabIdentity(), secondId);
  // One frame again, where it was.
  ASSERT_TRUE(testwait::until([&] { return restoredFirst->frame() == restoredSecond->frame(); }));
  EXPECT_EQ(restoredFirst->frame()->pages(), (QList<platform::SceneWindow*>{restoredFirst, restoredSecond}));
  EXPECT_EQ(restoredFirst->frame()->geometry(), frames[1]);
  // The workspace comes back on its document with its folder expanded.
  WorkspaceSession* session = WorkspaceWindows::session(restoredFirst);
  // The session may be registered later than its window is made. The wait also assigns the
  // pointer, so the checks below do not use a null one.
  ASSERT_TRUE(testwait::until([&] { return (session = WorkspaceWindows::session(restoredFirst)) != nullptr; }));
  EXPECT_TRUE(testwait::until([&] { return documentOf(*session) == a; }));
  EXPECT_TRUE(session->tree().expanded().contains(notes));
  // Leaves time for a second notification, which the count would reveal.
  testwait::run(50);
  EXPECT_EQ(posted, 1);
}

}  // namespace
}  // namespace nv
