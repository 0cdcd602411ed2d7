// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace window registry: one window per folder, the tab opener and
// its queue, registration, closing and expiry, on real sessions.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "App/shell/CloseDelegate.h"
#include "App/shell/WorkspacePlacement.h"
#include "App/shell/WorkspaceSessionFocus.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"

namespace nv {
namespace {

using nv::testing::WorkspaceWindowsTest;

// One folder is followed through its whole life: queued without an opener, pending until its
// window registers, brought forward while the window is open, and opened anew once it is closed.
// Each spelling of the path, through a link or with "..", has to lead to the same entry, which is
// kept under the canonical path.
TEST_F(WorkspaceWindowsTest, FolderOpensInOneWindowAndIsBroughtForwardAfterwards) {
  const QString ws = folder(QStringLiteral("ws"));
  const QString a = file(QStringLiteral("ws/notes/a.md"), "# A\n");
  const QString linked = link(QStringLiteral("linked"), ws);

  // Twice, before any opener exists: one tab waits.
  WorkspaceWindows::openFolder(linked);
  WorkspaceWindows::openFolder(linked, a);
  ASSERT_EQ(WorkspaceWindows::queuedTabs().size(), 1);
  EXPECT_EQ(WorkspaceWindows::queuedTabs().first().root, QUrl::fromLocalFile(ws));
  // The second call named a.md, but the folder was already pending, so that call neither queued a
  // tab nor changed the waiting one. Its content is still what the first call asked for.
  EXPECT_EQ(WorkspaceWindows::queuedTabs().first().initial, WorkspaceTab::Content::remembered());
  // The same folder counts twice while it waits, once for the queued tab and once for its pending
  // entry. After registration both are gone and the window alone counts, giving 1.
  EXPECT_EQ(WorkspaceWindows::openWindowCount(), 2) << "the queued tab and the pending folder";
  EXPECT_TRUE(WorkspaceWindows::pendingFolders().contains(ws));
  EXPECT_TRUE(WorkspaceWindows::folderOpenRequested());
  EXPECT_EQ(WorkspaceWindows::restoration().phase(), NativeTabRestoration::Phase::live);

  installWindowOpener();
  EXPECT_TRUE(requested.isEmpty()) << "the queue is flushed on the next turn";
  // The turn flushes the queue into the opener, which makes the window and registers it with its
  // tab. That registration is what removes the pending entry.
  testwait::turn();
  ASSERT_EQ(requested.size(), 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(WorkspaceWindows::queuedTabs().isEmpty());
  EXPECT_TRUE(WorkspaceWindows::pendingFolders().isEmpty()) << "the window registered with its tab";
  EXPECT_EQ(WorkspaceWindows::openWindowCount(), 1);
  EXPECT_EQ(WorkspaceWindows::session(opened[0].window), opened[0].session.get());

  // The same folder by another spelling: the window comes forward with the document.
  WorkspaceWindows::openFolder(ws + QStringLiteral("/notes/.."), a);
  // No second tab is requested. The session of the window already open takes the document and
  // expands its parent folder.
  EXPECT_EQ(requested.size(), 1);
  ASSERT_NE(opened[0].session->document(), nullptr);
  EXPECT_EQ(opened[0].session->document()->url(), a);
  EXPECT_TRUE(opened[0].session->tree().isExpanded(ws + QStringLiteral("/notes")));
  EXPECT_TRUE(opened[0].window->frame()->isVisible());
  EXPECT_EQ(WorkspaceWindows::openDocumentURLs(), QList<QString>{a});

  // A document that does not open reveals nothing; the window still comes forward.
  const QString image = file(QStringLiteral("ws/pictures/p.txt"), "x");
  WorkspaceWindows::openFolder(ws, image);
  EXPECT_EQ(opened[0].session->document()->url(), a);
  EXPECT_FALSE(opened[0].session->tree().isExpanded(ws + QStringLiteral("/pictures")));

  // Closed, the folder opens a new window.
  ASSERT_TRUE(opened[0].window->performClose());
  // `opened` still shares ownership of the session, so its state can be read after the window has
  // closed.
  EXPECT_TRUE(opened[0].session->isShutDown());
  EXPECT_EQ(WorkspaceWindows::openWindowCount(), 0);
  WorkspaceWindows::openFolder(ws);
  // Closing removed the registry entry, so the folder no longer has a window to bring forward and
  // the opener is asked again.
  EXPECT_EQ(requested.size(), 2);
}

TEST_F(WorkspaceWindowsTest, WindowWhoseDocumentCannotBeSavedStaysOpen) {
  const QString ws = folder(QStringLiteral("ws"));
  const QString a = file(QStringLiteral("ws/sub/a.md"), "# A\n");
  installWindowOpener();
  WorkspaceWindows::openFolder(ws, a);
  ASSERT_EQ(opened.size(), 1u);
  const Opened& shown = opened[0];
  shown.session->document()->setText(QStringLiteral("# A changed\n"));
  // The document lies in `sub` because this replaces its parent folder with a file, which must not
  // be the workspace root.
  makeUnsavable(a);

  // The close is refused as a whole: the window does not start closing, the session stays
  // registered, and the unsaved text remains in an open document with the problem recorded.
  EXPECT_FALSE(shown.window->performClose());
  EXPECT_FALSE(shown.window->isClosing());
  EXPECT_EQ(WorkspaceWindows::session(shown.window), shown.session.get());
  EXPECT_TRUE(shown.session->problem().has_value());
}

// The delegate in front answers for saving and hands everything else on.
class RecordingDelegate : public platform::WindowDelegate {
 public:
  // The answer to a close request. The request is logged before the answer is given, so refused
  // requests show up in the log too.
  bool allowsClose = true;
  QStringList log;
  bool windowShouldClose(platform::SceneWindow&) override {
    log.append(QStringLiteral("shouldClose"));
    return allowsClose;
  }
  // Stands for the callbacks that have nothing to do with closing and must still get through to
  // the delegate behind.
  void windowDidBecomeKey(platform::SceneWindow&) override { log.append(QStringLiteral("becameKey")); }
};

TEST_F(WorkspaceWindowsTest, CloseDelegateStandsInFrontOfThePreviousDelegate) {
  const QString ws = folder(QStringLiteral("ws"));
  platform::SceneWindow* window = make(QStringLiteral("W"));
  RecordingDelegate previous;
  previous.allowsClose = false;
  // Set before registering, because registration puts its own delegate in front of whichever one
  // the window has at that moment.
  window->setDelegate(&previous);
  auto session = WorkspaceWindows::share(new WorkspaceSession(ws, WorkspaceFileOperations(), false));
  WorkspaceWindows::registerWindow(*window, session, makeSide(), std::nullopt);

  auto* delegate = qobject_cast<CloseDelegate*>(window->delegate());
  ASSERT_NE(delegate, nullptr);
  EXPECT_EQ(delegate->previous(), &previous);
  // The session has no document open, so saving cannot be what stands in the way. The refusal
  // comes from the delegate behind.
  EXPECT_FALSE(window->performClose()) << "the previous delegate still refuses";
  ASSERT_TRUE(activate(*window));
  // The close request arrived once, followed by the key change from `activate`, so both kinds of
  // callback are passed on and neither is repeated.
  EXPECT_EQ(previous.log, (QStringList{"shouldClose", "becameKey"}));

  // Registering again with the same session keeps one entry and puts the delegate back.
  window->setDelegate(&previous);
  WorkspaceWindows::registerWindow(*window, session, makeSide(), std::nullopt);
  EXPECT_EQ(WorkspaceWindows::registry().size(), 1);
  EXPECT_EQ(window->delegate(), delegate);
  // The existing close delegate is reused with the recorder behind it. If it took itself as the
  // previous delegate, handing a callback on would never end.
  EXPECT_EQ(delegate->previous(), &previous);

  previous.allowsClose = true;
  ASSERT_TRUE(window->performClose());
  EXPECT_TRUE(WorkspaceWindows::registry().isEmpty());
  testwait::turn();
  EXPECT_TRUE(session->isShutDown());
}

// A session belongs to one window at a time. Registering it with a second window must remove every
// tie to the first, or closing the first would shut down a session that is now shown elsewhere.
TEST_F(WorkspaceWindowsTest, SessionMovingToAnotherWindowLeavesTheOldWindowAlone) {
  const QString ws = folder(QStringLiteral("ws"));
  const Opened first = registerNew(ws);
  platform::SceneWindow* second = make(QStringLiteral("second"));
  WorkspaceWindows::registerWindow(*second, first.session, makeSide(), std::nullopt);

  EXPECT_EQ(WorkspaceWindows::registry().size(), 1);
  EXPECT_EQ(WorkspaceWindows::session(second), first.session.get());
  // The old window has no entry left, and the registry still holds one in all.
  EXPECT_EQ(WorkspaceWindows::session(first.window), nullptr);
  EXPECT_EQ(first.window->delegate(), nullptr) << "its close delegate is uninstalled";
  ASSERT_TRUE(first.window->performClose());
  EXPECT_FALSE(first.session->isShutDown());
  EXPECT_EQ(WorkspaceWindows::session(second), first.session.get());
}

// Deleting the window skips `performClose`, so no delegate is asked about saving. Its destruction
// alone has to remove the entry and shut the session down, and with `saveDelay` at 3600 the edit
// reaches the file only through that shutdown.
TEST_F(WorkspaceWindowsTest, WindowDestroyedWithoutClosingShutsItsSessionDown) {
  const QString ws = folder(QStringLiteral("ws"));
  const QString a = file(QStringLiteral("ws/a.md"), "# A\n");
  const Opened shown = registerNew(ws);
  ASSERT_TRUE(shown.session->open(a, false));
  shown.session->document()->setText(QStringLiteral("# Last edit\n"));

  delete shown.window;
  EXPECT_TRUE(WorkspaceWindows::registry().isEmpty());
  EXPECT_TRUE(shown.session->isShutDown());
  QFile saved(a);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "# Last edit\n") << "the last edits are saved";
}

TEST_F(WorkspaceWindowsTest, PendingFolderExpiresUnlessReplaced) {
  WorkspaceWindows::pendingLifetime() = 0.05;
  const QString ws = folder(QStringLiteral("ws"));
  const QString other = folder(QStringLiteral("other"));
  int opens = 0;
  WorkspaceWindows::installOpener([&](const WorkspaceTab&) { ++opens; });  // the window never registers

  WorkspaceWindows::openFolder(ws);
  WorkspaceWindows::openFolder(ws);
  // The second call finds the folder still pending and does nothing, so the opener runs once.
  EXPECT_EQ(opens, 1);
  // With an opener installed nothing is queued, so the count of 1 is the pending entry alone.
  EXPECT_EQ(WorkspaceWindows::openWindowCount(), 1);
  ASSERT_TRUE(testwait::until([] { return WorkspaceWindows::pendingFolders().isEmpty(); }));
  WorkspaceWindows::openFolder(ws);
  EXPECT_EQ(opens, 2) << "after the limit the folder opens again";

  // An entry that a later request replaced outlives the earlier timer.
  WorkspaceWindows::openFolder(other);
  const QUuid later = QUuid::createUuid();
  // Replaces the ID as a newer request for the same folder would. The timer started by
  // `openFolder` belongs to the earlier ID and must not remove an entry that holds another.
  WorkspaceWindows::pendingFolders()[other] = later;
  // Runs long enough for the earlier timer to fire. If it went by the folder alone, the entry
  // would be gone afterwards.
  testwait::run(200);
  EXPECT_EQ(WorkspaceWindows::pendingFolders().value(other), later);
}

TEST_F(WorkspaceWindowsTest, ActiveSessionIsTheKeyOrElseTheMainWindows) {
  const QString ws = folder(QStringLiteral("ws"));
  const Opened shown = registerNew(ws);
  platform::SceneWindow* stranger = make(QStringLiteral("stranger"));

  ASSERT_TRUE(activate(*shown.window));
  EXPECT_EQ(WorkspaceWindows::activeSession(), shown.session.get());
  ASSERT_TRUE(activate(*stranger));
  // A key scene window without a session gives null. There is no fallback to the workspace window
  // that was active before, so a command cannot act on a window that is not in front.
  EXPECT_EQ(WorkspaceWindows::activeSession(), nullptr);

  ASSERT_TRUE(activate(*shown.window));
  QDialog dialog;  // key: no scene window; main: the workspace window
  dialog.setModal(true);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // Qt reporting the dialog as active is not enough. The window environment must also have noticed
  // that no scene window is key, as only then does the main window decide.
  ASSERT_TRUE(testwait::until([] { return platform::WindowEnvironment::shared().keyWindow() == nullptr; }));
  EXPECT_EQ(WorkspaceWindows::activeSession(), shown.session.get());
  dialog.close();
}

TEST_F(WorkspaceWindowsTest, KeyWindowPublishesItsSessionGuarded) {
  const QString ws = folder(QStringLiteral("ws"));
  platform::SceneWindow* window = make(QStringLiteral("W"));
  // Owned by the test and not passed to `share`, so the `delete` below ends it at once, while the
  // window is still key and still publishes it.
  auto* session = new WorkspaceSession(ws, WorkspaceFileOperations(), false);
  publishWorkspaceSession(*window, session);
  ASSERT_TRUE(activate(*window));
  EXPECT_EQ(focusedWorkspaceSession(), session);
  delete session;
  // The published value watches the session's lifetime, so a reader gets null and not a dangling
  // pointer.
  EXPECT_EQ(focusedWorkspaceSession(), nullptr);
  publishWorkspaceSession(*window, nullptr);
  // Publishing null removes the key altogether, which is different from storing an empty session
  // under it.
  EXPECT_FALSE(window->focusedValues().value(workspaceSessionKey()).has_value());
}

TEST_F(WorkspaceWindowsTest, PlacementPutsTheWindowAfterItsSourceOnTheNextTurn) {
  const QString ws = folder(QStringLiteral("ws"));
  const Opened source = registerNew(ws);
  // `registerNew` goes around `openFolder`, so a folder can have several windows here. The
  // neighbour is placed behind the source so that "right after the source" and "at the end" are
  // different positions.
  const Opened neighbour = registerNew(ws);
  platform::WindowTabGroup::addTabbedWindow(*source.window, *neighbour.window,
                                            platform::WindowTabGroup::Ordering::above);
  const auto placedTab = [&](bool asTab) {
    const WorkspaceTab tab =
        WorkspaceTab::make(QUrl::fromLocalFile(ws), WorkspaceTab::Content::empty(), {}, QUuid::createUuid());
    auto placement = std::make_shared<Placement>();
    placement->source = source.window;
    placement->asTab = asTab;
    // `registerWindow` finds the placement by the tab's ID, so it must be entered before
    // `openWindow` is called with the same tab.
    WorkspaceWindows::placements().insert(tab.id, placement);
    return tab;
  };

  const Opened placed = openWindow(placedTab(true));
  EXPECT_TRUE(WorkspaceWindows::placements().isEmpty());
  // Registration has already claimed the placement. Tabbing is disallowed until the window is
  // placed, which keeps it from joining a group on its own, and goes back to automatic afterwards.
  EXPECT_EQ(placed.window->tabbingMode(), platform::SceneWindow::TabbingMode::disallowed);
  EXPECT_EQ(placed.window->tabGroup(), nullptr) << "placed on the next turn";
  testwait::turn();
  ASSERT_NE(source.window->tabGroup(), nullptr);
  // The placed window goes between the two. Appending it would have given source, neighbour,
  // placed.
  EXPECT_EQ(source.window->tabGroup()->windows(),
            (QList<platform::TabbedWindow*>{source.window, placed.window, neighbour.window}));
  EXPECT_EQ(source.window->frame(), placed.window->frame());
  EXPECT_EQ(placed.window->frame()->selectedPage(), placed.window);
  EXPECT_EQ(placed.window->tabbingMode(), platform::SceneWindow::TabbingMode::automatic);

  // A window destroyed while its placement waits is left alone.
  const Opened gone = openWindow(placedTab(true));
  // Registration has scheduled the placement, but the window goes before the turn that would carry
  // it out. The scheduled step must notice this, and the group keeps its three windows.
  delete gone.window;
  testwait::turn();
  EXPECT_EQ(source.window->tabGroup()->windows().size(), 3);
}

}  // namespace
}  // namespace nv
