// SPDX-License-Identifier: GPL-3.0-or-later
// The application delegate: the start-up gate and its one deferred step,
// what that step closes and whether it opens the default folder, files and
// folders handed to the application, reopening, and the answers to a quit.
#include <gtest/gtest.h>

#include <csignal>

#include "App/plugincontrol/PluginController.h"
#include "App/shell/AppUpdates.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Platform/async/Cancellation.h"
#include "Platform/async/OneShot.h"
#include "Platform/files/RecoveryCopy.h"
#include "tests/App/shell/DelegateFixture.h"

namespace nv {
namespace {

using nv::testing::DelegateTest;

// Drives the delegate through its life with recorders from the fixture in place of dialogs,
// documents and the process exit. willFinishLaunching connects it to the restoration notification,
// the open requests and the quit signal; once launch and restoration have both been reported,
// finishStartup runs on a later turn. That step, opening and reopening leave their results in
// static flags and in the WorkspaceWindows queues, which belong to the process and not to a
// delegate. Quitting goes through the shared QuitController, which saves the windows, waits for a
// pending plugin run and then counts up `exits`.
enum class StartupEvent { launch, restoration };

// Launch is a direct call on this delegate. Restoration is posted to the centre shared by the
// process and arrives only while an observer is registered.
void deliver(NorvelDelegate& delegate, StartupEvent event) {
  if (event == StartupEvent::launch) {
    delegate.didFinishLaunching();
  } else {
    platform::NotificationCenter::defaultCenter().post(WindowRestoration::didFinishRestoringWindowsNotification());
  }
}

TEST_F(DelegateTest, EitherOrderOfLaunchAndRestorationSchedulesTheStartupStepOnceOnALaterTurn) {
  // The flags and the registry outlive a delegate, so each order starts by resetting them.
  // Otherwise the second round would find the step already run.
  for (const auto& order : {std::pair{StartupEvent::launch, StartupEvent::restoration},
                            std::pair{StartupEvent::restoration, StartupEvent::launch}}) {
    SCOPED_TRACE(order.first == StartupEvent::launch ? "launch first" : "restoration first");
    resetProcessFlags();
    resetRegistry();
    NativeTabRestoration tabs;
    delegate = makeDelegate();
    delegate->setRestoration(&tabs);
    delegate->willFinishLaunching();
    // Zero stands for no observer, so this shows that willFinishLaunching has registered one.
    ASSERT_NE(delegate->restorationObserver(), 0u);

    deliver(*delegate, order.first);
    deliver(*delegate, order.second);
    // Two separate facts: startupFinished says the gate has opened, startupRan says the deferred
    // step has run. Right after the second event the first is true and the second still false.
    EXPECT_TRUE(delegate->startupFinished());
    EXPECT_TRUE(AppUpdates::exists());
    // The observer is dropped once the gate opens, so a repeated notification no longer reaches
    // the delegate.
    EXPECT_EQ(delegate->restorationObserver(), 0u);
    EXPECT_EQ(tabs.phase(), NativeTabRestoration::Phase::restoring);
    EXPECT_FALSE(NorvelDelegate::startupRan());

    // Repeated events schedule nothing more.
    deliver(*delegate, order.first);
    deliver(*delegate, order.second);
    ASSERT_TRUE(testwait::until([] { return NorvelDelegate::startupRan(); }));
    // One more turn gives a step scheduled twice the chance to run before the counts are checked.
    testwait::turn();
    EXPECT_EQ(queuedRoots(), QStringList{defaultFolder()});
    EXPECT_EQ(dialogs->closeCount, 1);
    // The recorder lives through both rounds, so its count goes back to zero for the next one.
    dialogs->closeCount = 0;
    // willFinishLaunching made the shared controller listen for the quit signal. The next round's
    // delegate has to find it not listening.
    QuitController::shared().stopListening();
  }
}

TEST_F(DelegateTest, WithoutTheRestorationNotificationTheStepNeverRunsAndTheObserverStays) {
  delegate = makeDelegate();
  delegate->willFinishLaunching();
  delegate->didFinishLaunching();
  // Two turns are time enough for a deferred step to run, had one been scheduled.
  testwait::turn();
  testwait::turn();
  // Launch alone sets launchFinished but leaves the gate shut.
  EXPECT_TRUE(delegate->launchFinished());
  EXPECT_FALSE(delegate->startupFinished());
  EXPECT_FALSE(NorvelDelegate::startupRan());
  EXPECT_NE(delegate->restorationObserver(), 0u);
  // The centre belongs to the process and may have other observers of this notification, so the
  // count is a lower bound.
  EXPECT_GE(platform::NotificationCenter::defaultCenter().observerCount(
                WindowRestoration::didFinishRestoringWindowsNotification()),
            1);
  EXPECT_TRUE(WorkspaceWindows::queuedTabs().isEmpty());
}

TEST_F(DelegateTest, RestorationAfterTheDelegateHasGoneOnlyFinishesTabRestoration) {
  delegate = makeDelegate();
  delegate->willFinishLaunching();
  delegate->didFinishLaunching();
  // The delegate goes while the gate is half open. A notification that still reached it would run
  // on a destroyed object.
  delegate.reset();

  platform::NotificationCenter::defaultCenter().post(WindowRestoration::didFinishRestoringWindowsNotification());
  testwait::turn();
  testwait::turn();

  // The phase moves on without a delegate, so tab restoration does not depend on one.
  EXPECT_EQ(restoration.phase(), NativeTabRestoration::Phase::restoring);
  EXPECT_FALSE(NorvelDelegate::startupRan());
  EXPECT_TRUE(WorkspaceWindows::queuedTabs().isEmpty());
}

// What was there before the deferred start-up step ran.
enum class Prior {
  nothing,
  restoredWindow,
  queuedTab,
  pendingFolder,
  folderRequested,
  openedByEvent,
  // A window that exists but has not entered the registry yet. It has to count, or the default
  // folder would open beside it.
  unregisteredWorkspaceWindow,
  editedUntitled,
  fileDocument,
};

// What finishStartup finds and the two results it must give. They are separate because closing the
// untitled documents and opening the default folder follow different conditions. `name` becomes
// part of the test's name, so it may hold only letters and digits.
struct StartupCase {
  const char* name;
  Prior prior;
  bool closesUnedited;
  bool opensDefaultFolder;
};

class FinishStartupTest : public DelegateTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(FinishStartupTest, ClosesUneditedUntitledDocumentsAndOpensTheDefaultFolderOnlyWhenNothingElseIsThere) {
  const StartupCase& c = GetParam();
  const QString elsewhere = folder(QStringLiteral("elsewhere"));
  // Two unedited untitled documents are present in each case, so they do not count as something
  // already there: with nothing else, the default folder still opens.
  QList<platform::DocumentController::Document*> unedited = {documents.add(std::nullopt, false),
                                                             documents.add(std::nullopt, false)};
  switch (c.prior) {
    case Prior::nothing:
      break;
    case Prior::restoredWindow:
      registerNew(elsewhere);
      break;
    case Prior::queuedTab:
      WorkspaceWindows::queuedTabs().append(
          WorkspaceTab::make(QUrl::fromLocalFile(elsewhere), WorkspaceTab::Content::empty(), {}, QUuid::createUuid()));
      break;
    case Prior::pendingFolder:
      WorkspaceWindows::pendingFolders().insert(elsewhere, QUuid::createUuid());
      break;
    case Prior::folderRequested:
      WorkspaceWindows::folderOpenRequested() = true;
      break;
    case Prior::openedByEvent:
      NorvelDelegate::openedDocumentsByEvent() = true;
      break;
    case Prior::unregisteredWorkspaceWindow:
      // make() builds a window without registering it, unlike registerNew() above.
      make(QStringLiteral("still registering"));
      break;
    case Prior::editedUntitled:
      documents.add(std::nullopt, true);
      break;
    case Prior::fileDocument:
      documents.add(file(QStringLiteral("kept.md"), "# Kept\n"), false);
      break;
  }
  // Taken after the switch, so it includes a document the case added. With a file document it is
  // 3, and 1 is left afterwards, the file itself.
  const qsizetype before = documents.held.size();

  // Called directly, without a delegate, so the result depends only on the state prepared above.
  NorvelDelegate::finishStartup(*defaults);

  // Dialogs are closed in every case, also where the documents stay.
  EXPECT_EQ(dialogs->closeCount, 1);
  if (c.closesUnedited) {
    EXPECT_EQ(documents.closed, unedited);
    EXPECT_EQ(documents.held.size(), before - 2);
    // Stray open panels were closed first.
    EXPECT_EQ(documents.panelClosesAtClose, (QList<int>{1, 1}));
  } else {
    // One edited untitled document keeps the two unedited ones open as well.
    EXPECT_TRUE(documents.closed.isEmpty());
  }
  EXPECT_EQ(queuedRoots().contains(defaultFolder()), c.opensDefaultFolder);
  // The queue may hold one tab for two reasons: the default folder was added, or the case had
  // queued its own. In the other cases it must be empty.
  EXPECT_EQ(queuedRoots().size(), c.opensDefaultFolder || c.prior == Prior::queuedTab ? 1 : 0);

  // The step runs once per process.
  documents.add(std::nullopt, false);
  // The document just added is untitled and unedited, so a second run would close it and raise
  // both counts.
  NorvelDelegate::finishStartup(*defaults);
  EXPECT_EQ(dialogs->closeCount, 1);
  EXPECT_EQ(documents.closed.size(), c.closesUnedited ? 2 : 0);
}

// Nothing is the only case that opens the default folder, and EditedUntitled the only one that
// closes no document.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishStartupTest,
    ::testing::Values(StartupCase{"Nothing", Prior::nothing, true, true},
                      StartupCase{"RestoredWindow", Prior::restoredWindow, true, false},
                      StartupCase{"QueuedTab", Prior::queuedTab, true, false},
                      StartupCase{"PendingFolder", Prior::pendingFolder, true, false},
                      StartupCase{"FolderRequested", Prior::folderRequested, true, false},
                      StartupCase{"OpenedByEvent", Prior::openedByEvent, true, false},
                      StartupCase{"UnregisteredWorkspaceWindow", Prior::unregisteredWorkspaceWindow, true, false},
                      StartupCase{"EditedUntitled", Prior::editedUntitled, false, false},
                      StartupCase{"FileDocument", Prior::fileDocument, true, false}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

TEST_F(DelegateTest, OpenEventOpensFoldersAsWorkspacesAndTheRestAsDocumentsInOrder) {
  const QString notes = folder(QStringLiteral("notes"));
  const QString target = folder(QStringLiteral("target"));
  // A link to a folder. The queue must show the folder it points to, so that one folder reached by
  // two paths has one root.
  const QString linked = link(QStringLiteral("linked"), target);
  const QString markdown = file(QStringLiteral("a.md"), "# A\n");
  const QString missing = platform::paths::deletingLastComponent(markdown) + QStringLiteral("/missing.md");
  delegate = makeDelegate();

  // Folders and documents are mixed on purpose: each kind keeps its own order, whatever stands
  // between.
  delegate->openDocuments({OpenItem::file(markdown), OpenItem::file(notes),
                           OpenItem::unusable(QStringLiteral("https://example.com/b.md")), OpenItem::file(missing),
                           OpenItem::unusable(QString()), OpenItem::file(linked)});

  // Folder tabs are queued within the call, while the document opens later and has to be waited
  // for.
  EXPECT_EQ(queuedRoots(), (QStringList{notes, target}));
  EXPECT_TRUE(NorvelDelegate::openedDocumentsByEvent());
  EXPECT_TRUE(testwait::until([&] { return documents.opened.size() == 1; }));
  // Leaves time for a second document to turn up before the list is compared.
  testwait::turn();
  // The missing file is told, not opened.
  EXPECT_EQ(documents.opened, (QStringList{markdown}));
  // Only the missing file is told. The two unusable items raise no alert here.
  ASSERT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->alerts[0].messageText, QStringLiteral("“missing.md” could not be opened."));
}

TEST_F(DelegateTest, OpenEventsWithOneItemReachTheDelegateThroughTheOpenRequests) {
  const QString notes = folder(QStringLiteral("notes"));
  const QString markdown = file(QStringLiteral("a.md"), "# A\n");
  delegate = makeDelegate();
  delegate->willFinishLaunching();

  // A folder alone hands nothing to the document windows.
  OpenRequests::shared().deliver({OpenItem::file(notes)});
  EXPECT_EQ(queuedRoots(), QStringList{notes});
  // The flag may stay false because the queued tab alone already keeps the default folder from
  // opening at start-up.
  EXPECT_FALSE(NorvelDelegate::openedDocumentsByEvent());

  OpenRequests::shared().deliver({OpenItem::file(markdown)});
  EXPECT_TRUE(NorvelDelegate::openedDocumentsByEvent());
  EXPECT_TRUE(testwait::until([&] { return documents.opened == QStringList{markdown}; }));
}

TEST_F(DelegateTest, ReopenOpensTheDefaultFolderOnlyWhenNothingIsThere) {
  delegate = makeDelegate();
  // With a visible window the answer alone matters: no folder opens, although no workspace is
  // there.
  EXPECT_TRUE(delegate->shouldHandleReopen(true));
  EXPECT_TRUE(WorkspaceWindows::queuedTabs().isEmpty());

  {
    // A single document window is enough to keep the default folder away. It is closed again so
    // that the next reopen really finds nothing.
    platform::DocumentController::Document* document = documents.add(file(QStringLiteral("a.md"), "# A\n"), false);
    EXPECT_TRUE(delegate->shouldHandleReopen(false));
    EXPECT_TRUE(WorkspaceWindows::queuedTabs().isEmpty());
    document->close();
  }

  // The reopen event reaches the delegate through the open requests.
  delegate->willFinishLaunching();
  OpenRequests::shared().deliverReopen();
  EXPECT_EQ(queuedRoots(), QStringList{defaultFolder()});
  // The tab now waiting for its window counts as one.
  EXPECT_TRUE(delegate->shouldHandleReopen(false));
  // Without this rule, a second click before the window appears would queue the same folder twice.
  EXPECT_EQ(queuedRoots().size(), 1);
}

// Quitting with two workspace windows, each with an edited document.
class QuitTest : public DelegateTest {
 protected:
  // The windows come first and the delegate last. It does not go through willFinishLaunching, so
  // the tests ask the controller to quit directly.
  void SetUp() override {
    DelegateTest::SetUp();
    first = openEdited(QStringLiteral("one"));
    second = openEdited(QStringLiteral("two"));
    delegate = makeDelegate();
  }
  // Leaves the disk and the document apart: the file holds "# Note" while the session's text is "#
  // Edited one" or "# Edited two". A later read thus tells whether the quit saved it. The paths go
  // into `notes` in order of opening, so notes[0] belongs to `first`.
  Opened openEdited(const QString& name) {
    const QString root = folder(name);
    const QString note = file(name + QStringLiteral("/notes/note.md"), "# Note\n");
    Opened shown = registerNew(root);
    EXPECT_TRUE(shown.session->open(note, false));
    shown.session->document()->setText(QStringLiteral("# Edited ") + name + u'\n');
    notes.append(note);
    return shown;
  }
  // A plugin run that stages writes, finishing when the test says.
  void stagePluginRun() {
    // Copies of a OneShot share one state: the coroutine waits on its copy, and finishRun resumes
    // it through another.
    const async::OneShot<void> finish;
    PluginController& plugins = PluginController::shared();
    // The running ID and the staging flag are set by hand to make the controller look busy with
    // unfinished writes.
    plugins.setRunningID(QUuid::createUuid());
    plugins.setStagingWorkspaceWrites(true);
    bool started = false;
    // The lambda captures nothing and takes all it needs as parameters. Those are copied into the
    // coroutine's frame, whereas captures would go with the temporary lambda while the coroutine
    // is still suspended.
    plugins.setTask(
        async::spawnOnMain([](async::OneShot<void> finish, int* cancels, bool* started) -> async::Task<void> {
          // A cancellation is only counted and does not end the run. This keeps the quit waiting
          // until the test calls finishRun.
          const async::CancellationHandler counting([cancels] { ++*cancels; });
          *started = true;
          co_await finish;
        }(finish, &cancelRequests, &started)));
    // Waits until the cancellation handler is in place, so that the quit's request is sure to be
    // counted.
    ASSERT_TRUE(testwait::until([&] { return started; }));
    finishRun = [finish] { finish.tryResume(); };
  }

  Opened first;
  Opened second;
  QStringList notes;
  std::function<void()> finishRun;
  int cancelRequests = 0;
};

// A window whose note the disk refuses does not hold the quit: its text
// goes to a recovery copy in the data folder, offered at the next start.
TEST_F(QuitTest, AWindowThatCannotSaveLeavesItsTextInARecoveryCopyAndTheQuitGoesOn) {
  ASSERT_TRUE(activate(*first.window));
  // Only the second window's note is refused, so the first shows that one failure does not stop
  // the other saves.
  makeUnsavable(notes[1]);
  // The recovery folder may already hold copies. The new one is found by taking the earlier names
  // away from the later list.
  const QStringList copiesBefore = platform::recoveryCopies();

  QuitController::shared().requestQuit();

  ASSERT_TRUE(testwait::until([&] { return exits == 1; }));
  EXPECT_EQ(contents(notes[0]), QByteArray("# Edited one\n"));
  QStringList added = platform::recoveryCopies();
  for (const QString& copy : copiesBefore) added.removeOne(copy);
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(contents(QDir(platform::recoveryFolder()).filePath(added.first())), QByteArray("# Edited two\n"));
  EXPECT_EQ(restoration.phase(), NativeTabRestoration::Phase::frozen);
}

TEST_F(QuitTest, WithoutPendingPluginWorkEveryWindowSavesAndTheApplicationEnds) {
  const QUuid id = QUuid::createUuid();
  QStringList stored;
  // The callback collects what this window is asked to store, which shows at the end that the quit
  // reached it.
  restoration.registerWindow(id, *first.window, QString(), [&](const QString& text) { stored.append(text); });

  QuitController::shared().requestQuit();

  // No turn of the event loop lies between request and exit: without plugin work the quit
  // completes within the call.
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(QuitController::shared().state(), QuitController::State::terminating);
  // The open windows were stored for the next launch, and nothing is written after.
  const auto kept = WindowRestoration::read(windowRestoration->filePath());
  ASSERT_TRUE(kept);
  // The file is read back from disk and must name both windows, not just the one registered above.
  EXPECT_EQ(kept->size(), 2);
  EXPECT_TRUE(windowRestoration->isSuspended());
  EXPECT_EQ(contents(notes[0]), QByteArray("# Edited one\n"));
  EXPECT_EQ(contents(notes[1]), QByteArray("# Edited two\n"));
  EXPECT_EQ(restoration.phase(), NativeTabRestoration::Phase::frozen);
  EXPECT_FALSE(stored.isEmpty());
}

TEST_F(QuitTest, APendingPluginRunIsWaitedForThenEveryWindowSavesAgain) {
  stagePluginRun();
  QuitController::shared().requestQuit();
  // The quit has asked the run to stop and now depends on it. `exits` moves only after the run has
  // ended.
  EXPECT_EQ(QuitController::shared().state(), QuitController::State::waitingForReply);
  EXPECT_EQ(cancelRequests, 1);
  ASSERT_TRUE(finishRun);

  // A quit asked for meanwhile starts nothing new.
  QuitController::shared().requestQuit();
  // A second request during the wait must not cancel the run again.
  EXPECT_EQ(cancelRequests, 1);

  // What the plugin wrote before it stopped is saved too.
  first.session->document()->setText(QStringLiteral("# Written by the plugin\n"));
  finishRun();
  // Resuming the run does not end the application within the same call; the exit follows on a
  // later turn.
  EXPECT_EQ(exits, 0);
  ASSERT_TRUE(testwait::until([&] { return exits == 1; }));
  // This text was set while the quit was already waiting, so only a save made after the run can
  // have written it.
  EXPECT_EQ(contents(notes[0]), QByteArray("# Written by the plugin\n"));
  EXPECT_EQ(restoration.phase(), NativeTabRestoration::Phase::frozen);
}

TEST_F(QuitTest, APendingPluginRunThenAFailingSaveStillEndsWithTheTextKept) {
  stagePluginRun();
  QuitController::shared().requestQuit();
  ASSERT_EQ(QuitController::shared().state(), QuitController::State::waitingForReply);

  // Gives the second window something unsaved again, and the note is then blocked, so the failure
  // falls in the save that follows the run.
  second.session->document()->setText(QStringLiteral("# Edited again\n"));
  makeUnsavable(notes[1]);
  const QStringList copiesBefore = platform::recoveryCopies();
  finishRun();
  ASSERT_TRUE(testwait::until([&] { return exits == 1; }));
  QStringList added = platform::recoveryCopies();
  for (const QString& copy : copiesBefore) added.removeOne(copy);
  ASSERT_EQ(added.size(), 1);
  // The copy holds the text set during the wait, not the one from before the quit.
  EXPECT_EQ(contents(QDir(platform::recoveryFolder()).filePath(added.first())), QByteArray("# Edited again\n"));
}

TEST_F(DelegateTest, SigtermAsksToQuitOnALaterTurn) {
  delegate = makeDelegate();
  delegate->willFinishLaunching();
  ASSERT_TRUE(QuitController::shared().isListening());

  ASSERT_EQ(std::raise(SIGTERM), 0);
  // raise() returns after the signal handler has run, and the state is still idle. The handler
  // only leaves word, as little is allowed inside one, and the event loop asks for the quit later.
  EXPECT_EQ(QuitController::shared().state(), QuitController::State::idle);
  EXPECT_TRUE(testwait::until([&] { return exits == 1; }));
}

TEST_F(DelegateTest, ClosingTheLastWindowQuitsOnlyWhenTheUserClosedItAndNothingIsOpening) {
  delegate = makeDelegate();
  delegate->willFinishLaunching();
  // Whether to quit is decided after the close, not within it, so two turns pass before `exits` is
  // read.
  const auto closeAndSettle = [](platform::SceneWindow* window) {
    EXPECT_TRUE(window->performClose());
    testwait::turn();
    testwait::turn();
  };

  // Before the start-up step has run.
  closeAndSettle(make(QStringLiteral("early")));
  EXPECT_EQ(exits, 0);

  // Set by hand to stand past the start-up step without running it, so that only the conditions
  // below decide.
  NorvelDelegate::startupRan() = true;
  // A folder's tab still waits for its window.
  WorkspaceWindows::queuedTabs().append(WorkspaceTab::make(QUrl::fromLocalFile(folder(QStringLiteral("queued"))),
                                                           WorkspaceTab::Content::empty(), {}, QUuid::createUuid()));
  closeAndSettle(make(QStringLiteral("while queued")));
  EXPECT_EQ(exits, 0);
  // Cleared so that the queued tab does not also hold back the quit in the steps that follow.
  WorkspaceWindows::queuedTabs().clear();

  // Another window is still open.
  platform::SceneWindow* remaining = make(QStringLiteral("remaining"));
  closeAndSettle(make(QStringLiteral("one of two")));
  EXPECT_EQ(exits, 0);

  // Closed by the application itself.
  {
    // While this object lives, closes count as the application's own. The turns run after it has
    // gone and still bring no exit, so what counts is who closed the window at the moment of
    // closing.
    const QuitController::ApplicationClosing closing;
    EXPECT_TRUE(remaining->performClose());
  }
  testwait::turn();
  testwait::turn();
  EXPECT_EQ(exits, 0);

  // None of the exceptions applies any more, so this close alone raises the count.
  closeAndSettle(make(QStringLiteral("last")));
  EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace nv
