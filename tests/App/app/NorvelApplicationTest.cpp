// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed start-up in this process: which window the launch opens,
// the menu bar every window shares, the window kinds' sizes and the single
// settings and plugins windows.
#include <QLabel>
#include <QProcess>
#include <QToolButton>

#include "App/documents/DocumentFile.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/shell/AppDocumentController.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"
#include "tests/App/app/NorvelApplicationFixture.h"

namespace nv::testing {
namespace {

// Starts the application with various arguments and checks what the user would see. Most tests
// follow one path: make a folder, start on it, wait for its workspace window, then act through
// menus, buttons or the document controller and inspect the windows that result. Opening a folder
// takes several event loop turns, so those results are polled, while windows opened by a command
// are expected right after the call. Command states are brought up to date with evaluate() before
// menus are read.
TEST_F(NorvelApplicationTest, AFirstLaunchWithoutArgumentsOpensTheWelcomeNoteOfTheDefaultFolder) {
  start();
  const auto entry = waitForWorkspace(defaultFolder());
  ASSERT_TRUE(entry) << "no workspace window on " << defaultFolder().toStdString();
  EXPECT_EQ(entry->window->frame()->size(), QSize(1180, 760));
  EXPECT_TRUE(entry->window->sceneIdentifier().startsWith(QStringLiteral("workspace")));
  expectDefaultFolderShown(entry);
  // The welcome note belongs to the workspace's session, so it must not also appear among the
  // documents that have windows of their own.
  EXPECT_TRUE(app().documents().appDocuments().isEmpty());
}

TEST_F(NorvelApplicationTest, AHandedFolderOpensInsteadOfTheDefaultFolder) {
  const QString folder = makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md"), QStringLiteral("b.md")});
  start({folder});
  ASSERT_TRUE(waitForWorkspace(folder));
  // That nothing more opens cannot be waited for as a condition, so the event loop runs on for a
  // while to give a stray second window its chance to appear.
  testwait::run(200);
  EXPECT_EQ(workspaceEntries().size(), 1);
  // The default folder must not even be created when the launch was given something else to open.
  EXPECT_FALSE(QFileInfo::exists(defaultFolder()));
}

TEST_F(NorvelApplicationTest, AHandedFileOpensADocumentWindowAndNoWorkspace) {
  const QString file = makeFolder(QStringLiteral("Loose"), {QStringLiteral("loose.md")}) + QStringLiteral("/loose.md");
  NorvelApp& opened = start({file});
  ASSERT_TRUE(testwait::until([&] { return opened.documents().appDocuments().size() == 1; }));
  // The document holds the canonical path, so the expected one is brought to the same form.
  EXPECT_EQ(opened.documents().appDocuments().first()->fileURL(), platform::paths::canonical(file));
  testwait::run(200);
  // The count is taken after the extra run, so a workspace that opened late would be caught as
  // well.
  EXPECT_TRUE(workspaceEntries().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(defaultFolder()));
}

// A path that is not there is told, and the launch goes on to the window it
// shows when handed nothing; a good path beside it still opens.
TEST_F(NorvelApplicationTest, AMissingPathIsToldAndTheUsualWindowShows) {
  const QString missing = home() + QStringLiteral("/no/such/folder");
  start({missing});
  ASSERT_TRUE(waitForWorkspace(defaultFolder())) << "no window after a missing path";
  // An assertion, because the next lines index the first alert. The message names just the last
  // part of the path, here "folder" from "/no/such/folder".
  ASSERT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->alerts[0].messageText, QStringLiteral("“folder” could not be opened."));
  EXPECT_EQ(dialogs->alerts[0].informativeText, QStringLiteral("There is no file or folder at this place."));
}

TEST_F(NorvelApplicationTest, AMissingPathBesideAGoodOneOpensTheGoodOne) {
  const QString folder = makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")});
  // The missing path comes first, which shows that its failure does not stop the arguments after
  // it. It costs one alert, and no default window is added.
  start({home() + QStringLiteral("/gone.md"), folder});
  ASSERT_TRUE(waitForWorkspace(folder));
  EXPECT_EQ(dialogs->alerts.size(), 1u);
  testwait::run(200);
  EXPECT_EQ(workspaceEntries().size(), 1);
}

TEST_F(NorvelApplicationTest, ASecondLaunchHandsItsArgumentsToTheRunningOneAndEnds) {
  start({makeFolder(QStringLiteral("First"), {QStringLiteral("a.md")})});
  // Called with no notes, makeFolder() only returns the path again, so the folder's content stays
  // as it was.
  ASSERT_TRUE(waitForWorkspace(makeFolder(QStringLiteral("First"), {})));
  const QString second = makeFolder(QStringLiteral("Second"), {QStringLiteral("b.md")});

  QProcess launch;
  // The second process gets the temporary home and XDG folders that SetUp put into this process's
  // environment, so both look for a running instance in the same place.
  launch.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  launch.start(QStringLiteral(NORVEL_EXECUTABLE), {second});
  ASSERT_TRUE(launch.waitForStarted());
  // The running instance answers from its event loop.
  ASSERT_TRUE(testwait::until([&] { return launch.state() == QProcess::NotRunning; }, 60000));
  EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
  // waitForWorkspace() would not do here, as it accepts only a single open window. The entries are
  // searched instead, without relying on their order.
  EXPECT_TRUE(testwait::until([&] {
    for (const auto& entry : workspaceEntries()) {
      if (entry->session->tree().root() == second) return true;
    }
    return false;
  }));
  // Both windows must be open: the handed folder gets its own and does not replace the first.
  EXPECT_EQ(workspaceEntries().size(), 2);
}

TEST_F(NorvelApplicationTest, EveryWindowHasTheMenusInTheirOrderWithTheWorkspaceItemsAfterTheDocumentOnes) {
  NorvelApp& app = start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  const auto entry = waitForWorkspace(makeFolder(QStringLiteral("Notes"), {}));
  ASSERT_TRUE(entry);
  // Item titles and enabled states are computed by evaluate(), so it runs before the menus are
  // read and again after each change that affects them.
  app.commands().evaluate();
  EXPECT_EQ(menuTitles(app, *entry->window),
            (QStringList{"File", "Edit", "View", "Format", "Plugins", "Window", "Help"}));
  const QStringList file = itemTitles(menu(app, *entry->window, QStringLiteral("File")));
  // Guards last() below, which must not be called on an empty list.
  ASSERT_GE(file.size(), 4);
  EXPECT_EQ(file.mid(0, 4), (QStringList{"New", "Open…", "Open Recent", "New Document in Folder"}));
  EXPECT_EQ(file.last(), QStringLiteral("Quit Norvel"));
  const QStringList edit = itemTitles(menu(app, *entry->window, QStringLiteral("Edit")));
  // Only the start of the menu is fixed here, so items added further down do not break the test.
  EXPECT_EQ(edit.mid(0, 6), (QStringList{"Undo", "Redo", "Cut", "Copy", "Paste", "Select All"}));
  EXPECT_TRUE(edit.contains(QStringLiteral("Settings…")));
  EXPECT_EQ(
      itemTitles(menu(app, *entry->window, QStringLiteral("Window"))).mid(0, 5),
      (QStringList{"Minimize", "Show Previous Tab", "Show Next Tab", "Move Tab to New Window", "Merge All Windows"}));
  // No plugin installed: the shipped official plugins are offered.
  EXPECT_EQ(itemTitles(menu(app, *entry->window, QStringLiteral("Plugins"))),
            (QStringList{"Check Markdown…", "Insert Template…", "Chinese Typography…", "Cancel Plugin Command",
                         "Manage Plugins…"}));
  EXPECT_EQ(itemTitles(menu(app, *entry->window, QStringLiteral("Help"))), QStringList{"About Norvel"});

  // The sidebar item follows the workspace window's sidebar, and is off in a document window.
  QAction* hide = item(menu(app, *entry->window, QStringLiteral("View")), QStringLiteral("Hide Sidebar"));
  ASSERT_TRUE(hide);
  EXPECT_TRUE(hide->isEnabled());
  hide->trigger();
  app.commands().evaluate();
  // The item changes its title with the state, so finding "Show Sidebar" is itself the proof that
  // the sidebar was hidden.
  EXPECT_TRUE(item(menu(app, *entry->window, QStringLiteral("View")), QStringLiteral("Show Sidebar")));
}

TEST_F(NorvelApplicationTest, FileNewOpensAnEmptyUntitledDocumentWindow) {
  NorvelApp& app = start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  const auto entry = waitForWorkspace(makeFolder(QStringLiteral("Notes"), {}));
  ASSERT_TRUE(entry);
  app.commands().evaluate();
  QAction* newDocument = item(menu(app, *entry->window, QStringLiteral("File")), QStringLiteral("New"));
  ASSERT_TRUE(newDocument);
  newDocument->trigger();
  // Checked without waiting, so the command has to create the document before trigger() returns.
  // The workspace window is not counted, which is why the number is 1.
  ASSERT_EQ(app.documents().appDocuments().size(), 1);
  AppDocument* document = app.documents().appDocuments().first();
  // No file URL means the document has no place on disk yet.
  EXPECT_FALSE(document->fileURL());
  EXPECT_TRUE(document->file().text().isEmpty());
  ASSERT_EQ(document->windows().size(), 1);
  platform::SceneWindow* window = document->windows().first();
  // The new window must be key before the commands are evaluated again, so that the sidebar item
  // is judged for it and not for the workspace window.
  ASSERT_TRUE(testwait::until([&] { return window->isKeyWindow(); }));
  EXPECT_EQ(window->frame()->size(), QSize(960, 720));

  // A document window has no sidebar to switch.
  app.commands().evaluate();
  // Without a sidebar the item keeps the title "Hide Sidebar" and is switched off, not removed.
  QAction* sidebar = item(menu(app, *window, QStringLiteral("View")), QStringLiteral("Hide Sidebar"));
  ASSERT_TRUE(sidebar);
  EXPECT_FALSE(sidebar->isEnabled());
}

TEST_F(NorvelApplicationTest, TheAddTabButtonOpensAWindowOfTheSameKindRightAfterTheSelectedOne) {
  NorvelApp& app = start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  const auto entry = waitForWorkspace(makeFolder(QStringLiteral("Notes"), {}));
  ASSERT_TRUE(entry);
  platform::WindowFrame* frame = entry->window->frame();
  ASSERT_TRUE(frame->addTabButton());
  frame->addTabButton()->click();
  ASSERT_EQ(frame->pages().size(), 2);
  // The order of pages is the order of tabs: the window that was there stays at 0 and the new one
  // follows at 1. Equal scene identifiers show that both are of the same kind.
  EXPECT_EQ(frame->pages().at(0), entry->window.data());
  EXPECT_EQ(frame->pages().at(1)->sceneIdentifier(), entry->window->sceneIdentifier());

  AppDocument* document = app.documents().newDocument();
  platform::WindowFrame* documentFrame = document->windows().first()->frame();
  documentFrame->addTabButton()->click();
  // For a document window the button makes a whole new document, not a second window on the first
  // one, so two documents are expected.
  ASSERT_EQ(app.documents().appDocuments().size(), 2);
  ASSERT_EQ(documentFrame->pages().size(), 2);
  EXPECT_EQ(documentFrame->pages().at(0), document->windows().first());
  // Looks up the document from the window, which ties the second tab to the newly added document.
  EXPECT_EQ(app.documents().document(documentFrame->pages().at(1)), app.documents().appDocuments().last());
}

TEST_F(NorvelApplicationTest, SettingsAndPluginsWindowsExistOnceAndThePluginsWindowDoesNotGrow) {
  NorvelApp& app = start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  ASSERT_TRUE(waitForWorkspace(makeFolder(QStringLiteral("Notes"), {})));
  for (const QString& scene : {NorvelApp::settingsScene(), NorvelApp::pluginsScene()}) {
    app.openWindow(scene);
    // The second call must find the window made by the first, so that one window for each scene is
    // left to count below.
    app.openWindow(scene);
  }
  QList<platform::SceneWindow*> settings, plugins;
  // Counting over all windows of the process would also reveal a duplicate that the application
  // itself no longer refers to.
  for (platform::SceneWindow* window : platform::WindowEnvironment::shared().windows()) {
    if (window->sceneIdentifier() == NorvelApp::settingsScene()) settings.append(window);
    if (window->sceneIdentifier() == NorvelApp::pluginsScene()) plugins.append(window);
  }
  ASSERT_EQ(settings.size(), 1);
  ASSERT_EQ(plugins.size(), 1);
  EXPECT_EQ(plugins.first()->title(), QStringLiteral("Plugins"));
  EXPECT_TRUE(plugins.first()->findChild<QLabel*>());

  platform::WindowFrame* frame = plugins.first()->frame();
  ASSERT_TRUE(testwait::until([&] { return frame->isVisible(); }));
  // One more turn lets pending layout work finish, so that the size read next is the settled one.
  testwait::turn();
  const QSize fitted = frame->size();
  frame->resize(fitted + QSize(300, 200));
  testwait::turn();
  // The request for 300 by 200 more must have no lasting effect: after a turn the frame is back
  // at, or never left, the size measured before.
  EXPECT_EQ(frame->size(), fitted);
}

}  // namespace
}  // namespace nv::testing
