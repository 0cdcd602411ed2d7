// The windowed start-up in this process: which window the launch opens,
// the menu bar every window shares, the window kinds' sizes and the single
// settings and plugins windows.
#include <QLabel>

#include "App/findnotes/DocumentFile.h"
#include "App/shell/AppDocumentController.h"
#include "tests/App/app/NorvelApplicationFixture.h"

namespace nv::testing {
namespace {

TEST_F(NorvelApplicationTest, EveryWindowHasTheMenusInTheirOrderWithTheWorkspaceItemsAfterTheDocumentOnes) {
  NorvelApp& app = start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  const auto entry = waitForWorkspace(makeFolder(QStringLiteral("Notes"), {}));
  ASSERT_TRUE(entry);
  app.commands().evaluate();
  EXPECT_EQ(menuTitles(app, *entry->window),
            (QStringList{"File", "Edit", "View", "Format", "Plugins", "Window", "Help"}));
  const QStringList file = itemTitles(menu(app, *entry->window, QStringLiteral("File")));
  ASSERT_GE(file.size(), 4);
  EXPECT_EQ(file.mid(0, 4), (QStringList{"New", "Open…", "Open Recent", "New Document in Folder"}));
  EXPECT_EQ(file.last(), QStringLiteral("Quit Norvel"));
  const QStringList edit = itemTitles(menu(app, *entry->window, QStringLiteral("Edit")));
  EXPECT_EQ(edit.mid(0, 6), (QStringList{"Undo", "Redo", "Cut", "Copy", "Paste", "Select All"}));
  EXPECT_TRUE(edit.contains(QStringLiteral("Settings…")));
  EXPECT_EQ(
      itemTitles(menu(app, *entry->window, QStringLiteral("Window"))).mid(0, 5),
      (QStringList{"Minimize", "Show Previous Tab", "Show Next Tab", "Move Tab to New Window", "Merge All Windows"}));
  EXPECT_EQ(itemTitles(menu(app, *entry->window, QStringLiteral("Plugins"))), QStringList{"Plugins…"});
  EXPECT_EQ(itemTitles(menu(app, *entry->window, QStringLiteral("Help"))), QStringList{"About Norvel"});

  // The sidebar item follows the workspace window's sidebar, and is off in a document window.
  QAction* hide = item(menu(app, *entry->window, QStringLiteral("View")), QStringLiteral("Hide Sidebar"));
  ASSERT_TRUE(hide);
  EXPECT_TRUE(hide->isEnabled());
  hide->trigger();
  app.commands().evaluate();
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
  ASSERT_EQ(app.documents().appDocuments().size(), 1);
  AppDocument* document = app.documents().appDocuments().first();
  EXPECT_FALSE(document->fileURL());
  EXPECT_TRUE(document->file().text().isEmpty());
  ASSERT_EQ(document->windows().size(), 1);
  platform::SceneWindow* window = document->windows().first();
  ASSERT_TRUE(testwait::until([&] { return window->isKeyWindow(); }));
  EXPECT_EQ(window->frame()->size(), QSize(960, 720));

  // A document window has no sidebar to switch.
  app.commands().evaluate();
  QAction* sidebar = item(menu(app, *window, QStringLiteral("View")), QStringLiteral("Hide Sidebar"));
  ASSERT_TRUE(sidebar);
  EXPECT_FALSE(sidebar->isEnabled());
}

TEST_F(NorvelApplicationTest, SettingsAndPluginsWindowsExistOnceAndThePluginsWindowDoesNotGrow) {
  NorvelApp& app = start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  ASSERT_TRUE(waitForWorkspace(makeFolder(QStringLiteral("Notes"), {})));
  for (const QString& scene : {NorvelApp::settingsScene(), NorvelApp::pluginsScene()}) {
    app.openWindow(scene);
    app.openWindow(scene);
  }
  QList<platform::SceneWindow*> settings, plugins;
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
  testwait::turn();
  const QSize fitted = frame->size();
  frame->resize(fitted + QSize(300, 200));
  testwait::turn();
  EXPECT_EQ(frame->size(), fitted);
}

}  // namespace
}  // namespace nv::testing
