// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace screen: the choice of the document and folders a new
// session starts with, windows opened for a folder, a tab, a restored state,
// a new tab beside a workspace and no folder at all, changes of the root
// and of the synced-folder list, and the scene state it keeps.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include "App/chrome/ContentUnavailableView.h"
#include "App/shell/CloseDelegate.h"
#include "App/shell/NewTabFolder.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceMemory.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/NativeTabPlacement.h"
#include "Platform/text/Uuid.h"
#include "tests/App/shell/WorkspaceScreenFixture.h"

namespace nv::testing {
namespace {

using ScreenContent = WorkspaceTab::Content;
using ScreenState = WorkspaceScreen::InitialState;

// Each call draws a new identity, which the choice below does not depend on: the expected states
// hold only a document and folders.
WorkspaceTab screenTab(const ScreenContent& initial, const QStringList& expanded) {
  return WorkspaceTab::make(QUrl::fromLocalFile(QStringLiteral("/w")), initial, expanded, QUuid::createUuid());
}

// Checks the choice as a plain function, without windows. Saved state comes first; without it the
// initial content decides: a document brings the tab's folders, remembered content takes the
// memory's entry, and empty content takes the tab's folders or, without a tab, the inherited ones.
TEST(WorkspaceScreenInitialState, EachRowOfTheChoice) {
  // Every source has paths of its own: "m" for the memory, "i" for inherited, "t" for the tab,
  // "s", "a" and "b" for saved texts. A wrong result therefore shows which source it was taken
  // from.
  const WorkspaceMemory::Entry memory{QStringLiteral("/w/m.md"), {QStringLiteral("/w/m")}};
  const QStringList inherited{QStringLiteral("/w/i")};
  struct Case {
    const char* name;
    // Filled by position in the rows: the initialised flag, the saved document, the saved folders
    // as one text, the initial content, the tab, the memory's entry and the inherited folders.
    WorkspaceScreen::InitialInputs inputs;
    ScreenState expected;
  };
  // Saved folders are one path per line. "\n\n/w/a\n\n/w/b\n" yields two folders, while "\n\n"
  // yields none yet still counts as saved because the text is not empty, so the memory's "/w/m" is
  // not used. Either the flag or a non-empty text is enough to count as saved state.
  const Case cases[] = {
      {"saved and initialised: the saved texts, over the tab, the memory and the inherited folders",
       {true, QStringLiteral("/w/s.md"), QStringLiteral("/w/a\n/w/b"),
        ScreenContent::document(QUrl::fromLocalFile(QStringLiteral("/w/t.md"))),
        screenTab(ScreenContent::document(QUrl::fromLocalFile(QStringLiteral("/w/t.md"))), {QStringLiteral("/w/t")}),
        memory, inherited},
       {QStringLiteral("/w/s.md"), {QStringLiteral("/w/a"), QStringLiteral("/w/b")}}},
      {"initialised with empty texts: nothing, not the memory",
       {true, {}, {}, ScreenContent::remembered(), std::nullopt, memory, std::nullopt},
       {}},
      {"saved texts while not initialised; empty lines and a trailing line feed dropped",
       {false, {}, QStringLiteral("\n\n/w/a\n\n/w/b\n"), ScreenContent::remembered(), std::nullopt, memory, inherited},
       {std::nullopt, {QStringLiteral("/w/a"), QStringLiteral("/w/b")}}},
      {"only line feeds saved: no folder, and still the saved state",
       {false, {}, QStringLiteral("\n\n"), ScreenContent::remembered(), std::nullopt, memory, std::nullopt},
       {}},
      {"an initial document with the tab's folders",
       {false,
        {},
        {},
        ScreenContent::document(QUrl::fromLocalFile(QStringLiteral("/w/t.md"))),
        screenTab(ScreenContent::document(QUrl::fromLocalFile(QStringLiteral("/w/t.md"))), {QStringLiteral("/w/t")}),
        memory,
        inherited},
       {QStringLiteral("/w/t.md"), {QStringLiteral("/w/t")}}},
      {"remembered: the memory's document and folders",
       {false,
        {},
        {},
        ScreenContent::remembered(),
        screenTab(ScreenContent::remembered(), {QStringLiteral("/w/t")}),
        memory,
        inherited},
       {QStringLiteral("/w/m.md"), {QStringLiteral("/w/m")}}},
      {"remembered without a document: the memory's folders alone",
       {false,
        {},
        {},
        ScreenContent::remembered(),
        std::nullopt,
        WorkspaceMemory::Entry{std::nullopt, {"/w/m"}},
        std::nullopt},
       {std::nullopt, {QStringLiteral("/w/m")}}},
      {"remembered without an entry: nothing",
       {false, {}, {}, ScreenContent::remembered(), std::nullopt, std::nullopt, inherited},
       {}},
      {"empty with a tab: the tab's folders, not the inherited ones",
       {false,
        {},
        {},
        ScreenContent::empty(),
        screenTab(ScreenContent::empty(), {QStringLiteral("/w/t")}),
        memory,
        inherited},
       {std::nullopt, {QStringLiteral("/w/t")}}},
      {"empty without a tab: the inherited folders",
       {false, {}, {}, ScreenContent::empty(), std::nullopt, memory, inherited},
       {std::nullopt, inherited}},
      {"empty without a tab or inherited folders: nothing",
       {false, {}, {}, ScreenContent::empty(), std::nullopt, memory, std::nullopt},
       {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WorkspaceScreen::initialState(row.inputs), row.expected);
  }
}

// Windows over one small tree on disk. Their sessions are built while the event loop runs, so
// tests fetch them through sessionOf() rather than directly after making a window.
class WorkspaceScreenWindows : public WorkspaceScreenTest {
 protected:
  void SetUp() override {
    WorkspaceScreenTest::SetUp();
    a = file(QStringLiteral("ws/a.md"), "# A\n");
    // Two folders below the root, so revealing this note has to open both "notes" and "deep";
    // tests tell a reveal from a plain restore by whether "deep" is listed.
    plan = file(QStringLiteral("ws/notes/deep/plan.md"), "# Plan\n");
    other = file(QStringLiteral("ws/other/o.md"), "# O\n");
    // Beside "ws" and not under it, which makes it the document that a session on the root has to
    // refuse.
    outside = file(QStringLiteral("elsewhere/x.md"), "# X\n");
    root = folder(QStringLiteral("ws"));
    notes = folder(QStringLiteral("ws/notes"));
    deep = folder(QStringLiteral("ws/notes/deep"));
    otherFolder = folder(QStringLiteral("ws/other"));
    elsewhere = folder(QStringLiteral("elsewhere"));
  }

  // The window's session once it is built and registered.
  static WorkspaceSession* sessionOf(platform::SceneWindow& window) {
    // Waits for two things, that the screen has a session and that the registry returns the same
    // one for this window. The result can be null after a timeout, which is why callers assert it
    // before use.
    WorkspaceScreen& screen = screenOf(window);
    EXPECT_TRUE(testwait::until(
        [&] { return screen.session() && WorkspaceWindows::session(&window) == screen.session().get(); }));
    return screen.session().get();
  }

  QString a, plan, other, outside, root, notes, deep, otherFolder, elsewhere;
};

TEST_F(WorkspaceScreenWindows, OpenFolderRestoresTheRememberedNoteWithoutRevealingIt) {
  // Has to come before openFolder(), since this opener is what makes the window and adds it to
  // screenWindows.
  installScreenOpener();
  // Recorded before the folder opens, because the new session starts from this entry. It lists
  // "notes" but not "deep", although the note lies in "deep".
  WorkspaceMemory::record(plan, {notes}, root, *standard);
  WorkspaceWindows::openFolder(root);
  ASSERT_EQ(screenWindows.size(), 1);
  platform::SceneWindow& window = *screenWindows[0];
  EXPECT_EQ(window.sceneIdentifier(), QStringLiteral("workspace-tab"));
  EXPECT_EQ(window.frame()->size(), WorkspaceScreen::defaultSize);
  WorkspaceSession* session = sessionOf(window);
  ASSERT_TRUE(session);

  // The scene state as the screen wrote it: "deep" was not revealed. (The
  // sidebar then shows the open note's row, which opens "deep" in the tree.)
  EXPECT_EQ(documentOf(*session), plan);
  EXPECT_EQ(text(window, QStringLiteral("workspace.document")), plan);
  // Just the folder from the memory. A reveal would have added "deep", as the next test shows for
  // a document named by a tab.
  EXPECT_EQ(text(window, QStringLiteral("workspace.expanded")), notes);
  EXPECT_EQ(window.sceneStorage().value(QStringLiteral("workspace.initialized")), QVariant(true));
  // The identity is stored on first appearance and handed to tab restoration.
  const QString identity = text(window, QStringLiteral("workspace.tabIdentity"));
  // The stored text must parse to the identity the screen uses, or a relaunched window would come
  // back under another one.
  EXPECT_EQ(parseStrictUuid(identity), screenOf(window).tabIdentity());
  EXPECT_TRUE(testwait::until([&] { return registeredIdentities.contains(screenOf(window).tabIdentity()); }));
  EXPECT_EQ(screenOf(window).body()->currentWidget(), screenOf(window).content());
  EXPECT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("plan"); }))
      << window.title().toStdString();
}

TEST_F(WorkspaceScreenWindows, TabDocumentIsRevealedAndTheRelaunchUsesTheSavedStateAlone) {
  // Names the note and one unrelated folder; the note's own parent folders are left out, so they
  // can get into the state only through the reveal.
  const WorkspaceTab tab =
      WorkspaceTab::make(QUrl::fromLocalFile(root), ScreenContent::document(QUrl::fromLocalFile(plan)), {otherFolder},
                         QUuid::createUuid());
  platform::SceneWindow* first = shown(WorkspaceScreen::tabScene(), std::any(tab));
  WorkspaceSession* session = sessionOf(*first);
  ASSERT_TRUE(session);
  EXPECT_EQ(documentOf(*session), plan);
  // The order matters: the folders leading to the note from the outside in, then the tab's own,
  // joined by line feeds.
  EXPECT_EQ(text(*first, QStringLiteral("workspace.expanded")), (QStringList{notes, deep, otherFolder}).join(u'\n'));

  // The user closes "other"; the memory names another note.
  session->tree().setExpanded(otherFolder, false);
  // The scene state follows the tree's change, so the wait is for the folder to leave the saved
  // text, not just the tree.
  EXPECT_TRUE(
      testwait::until([&] { return !text(*first, QStringLiteral("workspace.expanded")).contains(otherFolder); }));
  // As a relaunch may find it: "deep" closed as well.
  first->sceneStorage().setValue(QStringLiteral("workspace.expanded"), notes);
  // State and value are copied while the window still exists; together they are all that the
  // second window gets from the first.
  const QHash<QString, QVariant> saved = first->sceneStorage().values();
  const std::any presented = first->presentedValue();
  first->close();
  testwait::turn();
  // Recorded after the close, so this is the entry in place when the second window starts. Were
  // the memory consulted, "a.md" would open with "other" expanded.
  WorkspaceMemory::record(a, {otherFolder}, root, *standard);

  platform::SceneWindow* again = shown(WorkspaceScreen::tabScene(), presented, saved);
  WorkspaceSession* restored = sessionOf(*again);
  ASSERT_TRUE(restored);
  EXPECT_EQ(documentOf(*restored), plan);
  // The tab value still names the note, yet "deep" stays closed: a document restored from saved
  // state is not revealed, so folders the user closed stay closed.
  EXPECT_EQ(text(*again, QStringLiteral("workspace.expanded")), notes);
  EXPECT_FALSE(restored->tree().expanded().contains(otherFolder));
  // The identity comes from the saved state, so the relaunched window is the same tab as before to
  // tab restoration.
  EXPECT_EQ(screenOf(*again).tabIdentity(), parseStrictUuid(saved.value("workspace.tabIdentity").toString()));
}

TEST_F(WorkspaceScreenWindows, NewTabBesideTheKeyWorkspaceShowsItsFolderAndEndsRestoring) {
  platform::SceneWindow* first = shown(WorkspaceScreen::folderScene(), std::any(root));
  WorkspaceSession* firstSession = sessionOf(*first);
  ASSERT_TRUE(firstSession);
  firstSession->tree().setExpanded(notes, true);
  // Opening a window with a folder of its own leaves restoration collecting. This makes sure the
  // later change to live comes from the new tab.
  ASSERT_EQ(restoration.phase(), NativeTabRestoration::Phase::collecting);

  // An empty value means no folder was asked for. The window is only made, not shown, because
  // inheriting from the key workspace is settled at creation and the two checks below must already
  // hold.
  platform::SceneWindow* tab = made(WorkspaceScreen::folderScene(), std::any());
  EXPECT_TRUE(screenOf(*tab).isNewTab());
  EXPECT_EQ(screenOf(*tab).inheritedRoot(), root);
  tab->makeKeyAndOrderFront();
  WorkspaceSession* session = sessionOf(*tab);
  ASSERT_TRUE(session);
  EXPECT_NE(session, firstSession);
  EXPECT_EQ(session->tree().root(), root);
  // The expanded folders come from the first window's tree as it stands now, not from the memory.
  EXPECT_EQ(sortedExpanded(*session), QStringList{notes});
  EXPECT_EQ(documentOf(*session), QString());
  // The inherited folder became the window's own value.
  EXPECT_EQ(std::any_cast<std::optional<QString>>(tab->presentedValue()), root);
  EXPECT_EQ(restoration.phase(), NativeTabRestoration::Phase::live);

  // A new "workspace-tab" window inherits likewise and presents a tab of its own.
  platform::SceneWindow* tabWindow = shown(WorkspaceScreen::tabScene(), std::any());
  WorkspaceSession* tabSession = sessionOf(*tabWindow);
  ASSERT_TRUE(tabSession);
  EXPECT_EQ(sortedExpanded(*tabSession), QStringList{notes});
  const auto presented = std::any_cast<std::optional<WorkspaceTab>>(tabWindow->presentedValue());
  ASSERT_TRUE(presented);
  EXPECT_EQ(presented->root, QUrl::fromLocalFile(root));
  // The inherited folders are written into the tab value as well, so the window's own value
  // describes what it opened with.
  EXPECT_EQ(presented->expanded, QStringList{notes});
}

TEST_F(WorkspaceScreenWindows, NoFolderPlaceholderAdoptsTheFolderItsProbeFinds) {
  // No workspace window exists yet, so there is nothing to inherit and the window starts on the
  // placeholder.
  platform::SceneWindow* lone = made(WorkspaceScreen::tabScene(), std::any());
  WorkspaceScreen& screen = screenOf(*lone);
  EXPECT_FALSE(screen.isNewTab());
  EXPECT_FALSE(screen.effectiveRoot());
  ASSERT_TRUE(screen.placeholder());
  // The stack's page is a widget around the placeholder, hence the comparison with its parent.
  EXPECT_EQ(screen.body()->currentWidget(), screen.placeholder()->parentWidget());
  EXPECT_EQ(screen.placeholder()->title(), QStringLiteral("No Folder"));
  EXPECT_EQ(screen.placeholder()->description(), QStringLiteral("Choose one with File > Open Folder\u2026"));
  EXPECT_EQ(screen.placeholder()->symbol(), QStringLiteral("folder"));
  // The probe is what lets this window still find a folder later; a window with saved state gets
  // none, as the next test shows.
  ASSERT_TRUE(dynamic_cast<NewTabFolder::LookupView*>(screen.newTabProbe()));

  // Added as a tab beside a workspace window: the probe finds its folder.
  platform::SceneWindow* workspace = shown(WorkspaceScreen::folderScene(), std::any(otherFolder));
  ASSERT_TRUE(sessionOf(*workspace));
  // Placed beside the workspace before it is shown. The window was made too early to inherit at
  // creation, so only the probe can bring it the folder.
  NativeTabPlacement::apply(*lone, workspace, true);
  lone->makeKeyAndOrderFront();
  WorkspaceSession* session = sessionOf(*lone);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->tree().root(), otherFolder);
  // Turned from false to true: adopting a folder makes the window count as a new tab.
  EXPECT_TRUE(screen.isNewTab());
  const auto presented = std::any_cast<std::optional<WorkspaceTab>>(lone->presentedValue());
  ASSERT_TRUE(presented);
  EXPECT_EQ(presented->root, QUrl::fromLocalFile(otherFolder));
  // Empty rather than remembered content, so adopting a folder does not open the note last used
  // there.
  EXPECT_EQ(presented->initial, ScreenContent::empty());
}

TEST_F(WorkspaceScreenWindows, SavedStateWithoutFolderShowsThePlaceholderWithoutProbe) {
  platform::SceneWindow* first = shown(WorkspaceScreen::folderScene(), std::any(root));
  // Waits until the first window is registered as a workspace. Without one to inherit from, the
  // checks below would pass for no reason.
  ASSERT_TRUE(sessionOf(*first));
  // A key workspace exists, but saved state keeps the window from inheriting.
  platform::SceneWindow* window =
      shown(WorkspaceScreen::folderScene(), std::any(), {{QStringLiteral("workspace.initialized"), true}});
  WorkspaceScreen& screen = screenOf(*window);
  // The initialised flag alone counts as saved state, even with no document, folders or root
  // beside it.
  EXPECT_TRUE(screen.hasSavedState());
  EXPECT_FALSE(screen.effectiveRoot());
  EXPECT_FALSE(screen.session());
  ASSERT_TRUE(screen.placeholder());
  EXPECT_EQ(screen.body()->currentWidget(), screen.placeholder()->parentWidget());
  EXPECT_FALSE(screen.newTabProbe());
  // Even a direct call is refused, so a window restored without a folder stays without one.
  screen.adoptFolder(root);
  EXPECT_FALSE(screen.root());
}

TEST_F(WorkspaceScreenWindows, OutsideDocumentsAndAnUnreadableMemoryOpenTheFolderAlone) {
  // A remembered document outside the folder.
  WorkspaceMemory::record(outside, {notes}, root, *standard);
  platform::SceneWindow* remembered = shown(WorkspaceScreen::folderScene(), std::any(root));
  WorkspaceSession* session = sessionOf(*remembered);
  ASSERT_TRUE(session);
  EXPECT_EQ(documentOf(*session), QString());
  EXPECT_EQ(sortedExpanded(*session), QStringList{notes});
  // The refused note is not written to the scene state either, so a relaunch would not ask for it
  // again.
  EXPECT_EQ(text(*remembered, QStringLiteral("workspace.document")), QString());
  remembered->close();
  testwait::turn();

  // A saved document outside the folder.
  platform::SceneWindow* restored =
      shown(WorkspaceScreen::folderScene(), std::any(root),
            {{QStringLiteral("workspace.document"), outside}, {QStringLiteral("workspace.initialized"), true}});
  ASSERT_TRUE(sessionOf(*restored));
  // The same refusal by the other route: here the note comes from saved state, which the memory
  // has no part in.
  EXPECT_EQ(documentOf(*screenOf(*restored).session()), QString());
  restored->close();
  testwait::turn();

  // A memory record that is not JSON counts as no entry.
  standard->set(QStringLiteral("{not json"), WorkspaceMemory::key());
  platform::SceneWindow* unreadable = shown(WorkspaceScreen::folderScene(), std::any(root));
  WorkspaceSession* fresh = sessionOf(*unreadable);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(documentOf(*fresh), QString());
  EXPECT_TRUE(sortedExpanded(*fresh).isEmpty());
}

TEST_F(WorkspaceScreenWindows, IdentityIsStoredWhenEmptyAndKeptWhenNotAUuid) {
  platform::SceneWindow* fresh = shown(WorkspaceScreen::folderScene(), std::any(root));
  WorkspaceScreen& screen = screenOf(*fresh);
  // With nothing stored, the provisional identity made for this window is written out and becomes
  // the lasting one.
  EXPECT_EQ(text(*fresh, QStringLiteral("workspace.tabIdentity")), uuidString(screen.provisionalIdentity()));
  EXPECT_EQ(screen.tabIdentity(), screen.provisionalIdentity());

  platform::SceneWindow* odd = shown(WorkspaceScreen::folderScene(), std::any(otherFolder),
                                     {{QStringLiteral("workspace.tabIdentity"), QStringLiteral("not-a-uuid")}});
  // Text that does not parse is left as it is in storage, while the screen works under its
  // provisional identity. Only an empty value gets filled in.
  EXPECT_EQ(text(*odd, QStringLiteral("workspace.tabIdentity")), QStringLiteral("not-a-uuid"));
  EXPECT_EQ(screenOf(*odd).tabIdentity(), screenOf(*odd).provisionalIdentity());

  const QUuid kept = QUuid::createUuid();
  platform::SceneWindow* restored = shown(WorkspaceScreen::folderScene(), std::any(elsewhere),
                                          {{QStringLiteral("workspace.tabIdentity"), uuidString(kept)}});
  // A stored identity that parses wins over the provisional one.
  EXPECT_EQ(screenOf(*restored).tabIdentity(), kept);
}

TEST_F(WorkspaceScreenWindows, TabRootIgnoresAbsentFoldersAndFoldersOverATab) {
  // The screen is built without a window, on a storage and a tab owned by the test. Both are
  // declared before it because it keeps using them, and locals are destroyed in reverse order.
  platform::SceneStorage storage;
  std::optional<WorkspaceTab> held;
  const std::unique_ptr<WorkspaceScreen> screen(
      WorkspaceScreen::initForTab(Binding<std::optional<WorkspaceTab>>::to(held), storage, services()));
  // Turns a folder written by the screen into a tab value. The writes below cover its three cases:
  // no folder is ignored, a first folder makes a tab, and anything written over an existing tab is
  // ignored.
  const Binding<std::optional<QString>>& written = screen->rootBinding();
  written(std::nullopt);
  EXPECT_FALSE(held);

  // The path goes through a link to the root, so an unresolved path would differ from root in the
  // next check.
  written(link(QStringLiteral("linked"), root));
  ASSERT_TRUE(held);
  EXPECT_EQ(held->root, QUrl::fromLocalFile(root));  // links resolved
  EXPECT_EQ(held->initial, ScreenContent::empty());
  EXPECT_TRUE(held->expanded.isEmpty());
  EXPECT_EQ(screen->root(), root);

  // A copy, so that any change made by the two writes that follow would show in the comparison.
  const WorkspaceTab first = *held;
  written(otherFolder);
  written(std::nullopt);
  EXPECT_EQ(held, first);
}

TEST_F(WorkspaceScreenWindows, RootChangesKeepTheSessionForTheSameFolderAndReplaceItOtherwise) {
  platform::SceneWindow* window = shown(WorkspaceScreen::folderScene(), std::any(root));
  WorkspaceScreen& screen = screenOf(*window);
  WorkspaceSession* session = sessionOf(*window);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->open(a, false));
  // Leaves the session with an edit to lose, which shows below whether replacing the session saves
  // it.
  session->document()->setText(QStringLiteral("# A changed\n"));

  const QString linked = link(QStringLiteral("linked"), root);
  // Two other spellings of the root: one goes down into "notes" and up again, the other follows a
  // link. Comparing plain strings would take both for new folders and shut the session down.
  for (const QString& same : {notes + QStringLiteral("/.."), linked}) {
    SCOPED_TRACE(same.toStdString());
    window->setPresentedValue(std::optional<QString>(same));
    testwait::turn();
    EXPECT_EQ(screen.session().get(), session);
    EXPECT_FALSE(session->isShutDown());
  }

  // Keeps the old session alive after the window drops it, so that it can be asked whether it was
  // shut down; this copy is also the single owner expected further down.
  const std::shared_ptr<WorkspaceSession> old = screen.session();
  window->setPresentedValue(std::optional<QString>(otherFolder));
  // Checked with no turn of the event loop in between: the shutdown and the write of the edited
  // note have finished when setPresentedValue() returns.
  EXPECT_TRUE(old->isShutDown());
  EXPECT_EQ(contents(a), QByteArray("# A changed\n"));
  EXPECT_FALSE(screen.isNewTab());
  WorkspaceSession* replaced = sessionOf(*window);
  ASSERT_TRUE(replaced);
  EXPECT_NE(replaced, old.get());
  EXPECT_EQ(replaced->tree().root(), otherFolder);
  // The flag is a boolean in the scene state, and QVariant turns true into the text "true".
  EXPECT_EQ(text(*window, QStringLiteral("workspace.initialized")), QStringLiteral("true"));
  // Nothing holds the old session any more, and closing asks the new one alone.
  EXPECT_TRUE(testwait::until([&] {
    // Objects released with deleteLater() may still hold the session. Their deletion is an event
    // of its own, delivered here explicitly for all receivers so that the count can fall to the
    // test's one copy.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return old.use_count() == 1;
  })) << old.use_count();
  const auto* closeDelegate = dynamic_cast<const CloseDelegate*>(window->delegate());
  ASSERT_TRUE(closeDelegate);
  // Close delegates can be chained. A null previous one shows that the new session's delegate took
  // the old one's place instead of being stacked on it, so closing does not reach the session that
  // was shut down.
  EXPECT_EQ(closeDelegate->previous(), nullptr);
}

TEST_F(WorkspaceScreenWindows, SyncedFolderListReachesTheLiveSession) {
  platform::SceneWindow* window = shown(WorkspaceScreen::folderScene(), std::any(root));
  WorkspaceSession* session = sessionOf(*window);
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->tree().cloudFolders().contains(elsewhere));
  // Changes the list after the session was built. The next check follows at once, so the change
  // must reach the tree during this call.
  cloud.setFolders({elsewhere});
  EXPECT_TRUE(session->tree().cloudFolders().contains(elsewhere));
  // The note lies in "elsewhere" and not under the root, so it belongs to the session only through
  // the synced folder just added.
  EXPECT_TRUE(session->contains(outside));
}

TEST_F(WorkspaceScreenWindows, OtherScenesMakeNoWindow) {
  // An unknown scene gives null rather than a window with a placeholder, so callers of
  // makeWindow() have to check the result.
  EXPECT_EQ(WorkspaceScreen::makeWindow(QStringLiteral("plugins"), std::any(), {}, services()), nullptr);
}

}  // namespace
}  // namespace nv::testing
