// SPDX-License-Identifier: GPL-3.0-or-later
// The command table and the workspace items of the File menu, on real
// sessions in real frames: order, enabling from the key window, shortcuts,
// the Open Folder panel and the registry's opener.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <any>

#include "App/shell/WorkspaceCommands.h"
#include "App/shell/WorkspaceHistoryFocus.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Platform/window/WindowEnvironment.h"
#include "tests/App/shell/WorkspaceCommandsFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace nv {
namespace {

using platform::CommandItem;
using platform::CommandItems;
using platform::CommandPlace;

// The tests build a command table, evaluate it and read the resulting menus back as plain actions.
// This group forwards `build` to a function, so a test can supply its own items and change them
// between evaluations; the other tests use the real workspace group from the fixture. Changes to
// the key window, history or quick open reach the menus at a later evaluation, so tests wait for
// `settled()` before reading them. Enabled states are compared as strings of eight digits in menu
// order, where "00110000" means that only the third and fourth items are on.
class CommandsTestGroup : public platform::CommandGroup {
 public:
  explicit CommandsTestGroup(std::function<void(CommandItems&)> build) : build_(std::move(build)) {}
  void build(CommandItems& items) override { build_(items); }

 private:
  std::function<void(CommandItems&)> build_;
};

using nv::testing::WorkspaceCommandsTest;

TEST_F(WorkspaceCommandsTest, ItemsHaveTheirTitlesShortcutsAndOnePlaceInTheFileMenu) {
  makeTable();
  platform::SceneWindow* window = make(QStringLiteral("plain"));
  // The window was made after the table's first evaluation, so it gets its bar from these. The
  // second one would show any items that are added twice.
  table->evaluate();
  table->evaluate();
  QMenuBar* bar = table->menuBar(window->frame());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(window->frame()->menuBar(), bar);
  QList<QString> shown;
  for (const QAction* menu : bar->actions()) {
    // A menu without items stays in the bar's action list but hidden, so only the visible ones are
    // compared.
    if (menu->isVisible()) shown.append(menu->text());
  }
  EXPECT_EQ(shown, QList<QString>{QStringLiteral("File")}) << "menus without items stay off the bar";

  struct Expected {
    const char16_t* title;
    QKeySequence keys;
  };
  const Expected expected[] = {
      {u"New Document in Folder", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)},
      {u"New Folder", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
      {u"Open Folder\u2026", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O)},
      {u"Open Default Folder", QKeySequence()},
      {u"Open Quickly\u2026", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
      {u"Go Back", QKeySequence()},
      {u"Go Forward", QKeySequence()},
      {u"Back to Note", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R)},
  };
  const QList<QAction*> actions = items(window);
  ASSERT_EQ(actions.size(), std::size(expected)) << "two evaluations leave one set of actions";
  for (qsizetype i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actions[i]->text(), QString::fromUtf16(expected[i].title));
    // The ellipsis in a title is the single character U+2026, not three full stops.
    EXPECT_FALSE(actions[i]->text().contains(u'.'));
    EXPECT_EQ(actions[i]->shortcut(), expected[i].keys);
    // Each frame has its own bar with the same keys. An application-wide context would make such a
    // key ambiguous in Qt as soon as two frames are open.
    EXPECT_EQ(actions[i]->shortcutContext(), Qt::WindowShortcut);
  }
  const QList<QAction*> file = bar->actions().first()->menu()->actions();
  // Eight items and one separator.
  ASSERT_EQ(file.size(), 9);
  EXPECT_TRUE(file[2]->isSeparator()) << "after the second item";
}

TEST_F(WorkspaceCommandsTest, TableBuildsGroupsInOrderIntoMenusAndPlacesAndRebuildsOnlyOnANewShape) {
  // These are declared before the table, so they outlive the closures that refer to them.
  bool withExtra = false;
  bool checked = false;
  int chosen = 0;
  platform::CommandTable commands;
  commands.add(std::make_unique<CommandsTestGroup>([&](CommandItems& items) {
    items.add(CommandPlace::help, CommandItem::action(QStringLiteral("Guide"), {}, {}, [&] { ++chosen; }));
    items.add(CommandPlace::fileQuit, CommandItem::action(QStringLiteral("Quit"), {}, {}, {}));
    items.add(CommandPlace::viewSidebar,
              CommandItem::toggle(QStringLiteral("Sidebar"), {}, {}, [&] { return checked; }, {}));
  }));
  // This group is added second, yet its New item comes first in the File menu: the place decides
  // first, and the order of the groups only decides within one place, as with Quit and Quit Later.
  commands.add(std::make_unique<CommandsTestGroup>([&](CommandItems& items) {
    items.add(CommandPlace::fileQuit, CommandItem::action(QStringLiteral("Quit Later"), {}, {}, {}));
    items.add(CommandPlace::fileNewItem,
              CommandItem::submenu(QStringLiteral("New"), {CommandItem::action(QStringLiteral("Note"), {}, {}, {})}));
    if (withExtra) items.add(CommandPlace::help, CommandItem::separator());
  }));
  platform::SceneWindow* window = make(QStringLiteral("plain"));
  commands.evaluate();
  QMenuBar* bar = commands.menuBar(window->frame());
  ASSERT_NE(bar, nullptr);
  const auto describe = [](const QMenu* menu) {
    QStringList titles;
    for (const QAction* action : menu->actions())
      titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles.join(u',');
  };
  QStringList menus;
  for (const QAction* menu : bar->actions()) {
    if (menu->isVisible()) menus.append(menu->text() + u':' + describe(menu->menu()));
  }
  EXPECT_EQ(menus.join(u' '), QStringLiteral("File:New,Quit,Quit Later View:Sidebar Help:Guide"));

  // The index counts hidden menus too: File is 0, a menu without items is 1 and View is 2.
  QAction* sidebar = bar->actions()[2]->menu()->actions().first();
  EXPECT_TRUE(sidebar->isCheckable());
  EXPECT_FALSE(sidebar->isChecked());
  // Only the state changes here, not the list of items, so the same action object must be kept and
  // updated.
  checked = true;
  commands.evaluate();
  EXPECT_EQ(bar->actions()[2]->menu()->actions().first(), sidebar) << "updated in place";
  EXPECT_TRUE(sidebar->isChecked());

  // The additional separator changes the list of items itself, which calls for a rebuild.
  withExtra = true;
  commands.evaluate();
  // The bar is asked for again, since a rebuild may not keep the earlier menus and actions.
  QMenuBar* rebuilt = commands.menuBar(window->frame());
  ASSERT_NE(rebuilt, nullptr);
  QMenu* help = rebuilt->actions().last()->menu();
  EXPECT_EQ(describe(help), QStringLiteral("Guide,-"));
  help->actions().first()->trigger();
  EXPECT_EQ(chosen, 1);
}

TEST_F(WorkspaceCommandsTest, ItemsFollowTheKeyWindowHistoryAndQuickOpen) {
  const QString ws = folder(QStringLiteral("ws"));
  const QString a = file(QStringLiteral("ws/a.md"), "# A\n");
  const QString b = file(QStringLiteral("ws/b.md"), "# B\n");
  const QString picture = file(QStringLiteral("ws/pic.png"), "not really");
  const Opened shown = registerNew(ws);
  publishWorkspace(shown);
  // This window publishes no session, history or quick open, so it shows which items work without
  // a workspace.
  platform::SceneWindow* document = make(QStringLiteral("document"), QStringLiteral("Norvel.document"));
  makeTable();

  ASSERT_TRUE(activate(*document));
  ASSERT_TRUE(settled());
  // Open Folder and Open Default Folder need no workspace in the key window.
  EXPECT_EQ(enabled(document), "00110000");

  ASSERT_TRUE(activate(*shown.window));
  ASSERT_TRUE(settled());
  // The workspace adds New Document, New Folder and Open Quickly. Nothing has been opened yet, so
  // both history items and Back to Note stay off.
  EXPECT_EQ(enabled(shown.window), "11111000");
  QAction* goBack = items(shown.window)[5];

  // Going back needs an earlier entry, so two notes are opened: with b.md shown, a.md lies behind
  // it.
  ASSERT_TRUE(shown.session->open(a, false));
  ASSERT_TRUE(shown.session->open(b, false));
  ASSERT_TRUE(settled());
  EXPECT_EQ(enabled(shown.window), "11111100");
  EXPECT_EQ(items(shown.window)[5], goBack) << "the action is the same one";

  goBack->trigger();
  ASSERT_TRUE(settled());
  EXPECT_EQ(shown.session->document()->url(), a);
  // At a.md nothing lies behind and b.md lies ahead, so digits six and seven swap.
  EXPECT_EQ(enabled(shown.window), "11111010");

  ASSERT_TRUE(shown.session->activate(picture));
  ASSERT_TRUE(settled());
  // Showing the picture turns on Back to Note and leaves Go Forward on, so the picture does not
  // cut off the history ahead.
  EXPECT_EQ(enabled(shown.window), "11111011");
  items(shown.window)[7]->trigger();
  EXPECT_TRUE(shown.session->isShowingWorkingDocument());
  ASSERT_TRUE(settled());
  EXPECT_EQ(enabled(shown.window), "11111010");

  ASSERT_TRUE(shown.session->activate(picture));
  quickOpen->show();
  ASSERT_TRUE(settled());
  // Go Forward and Back to Note go off while Open Quickly itself stays on. Closing the panel must
  // bring both back, since the session has not changed.
  EXPECT_EQ(enabled(shown.window), "11111000") << "quick open shows";
  quickOpen->close();
  ASSERT_TRUE(settled());
  EXPECT_EQ(enabled(shown.window), "11111011");

  // Without a published history, Go Back stays off although the session could.
  shown.window->focusedValues().remove(workspaceHistoryKey());
  ASSERT_TRUE(settled());
  EXPECT_TRUE(shown.session->canGoForward());
  // Back to Note stays on, as it does not depend on the published history.
  EXPECT_EQ(enabled(shown.window), "11111001");
}

TEST_F(WorkspaceCommandsTest, ShortcutActsInTheFrameThatHasFocus) {
  const QString ws = folder(QStringLiteral("ws"));
  const Opened shown = registerNew(ws);
  publishWorkspace(shown);
  platform::SceneWindow* document = make(QStringLiteral("document"), QStringLiteral("Norvel.document"));
  makeTable();

  ASSERT_TRUE(activate(*document));
  ASSERT_TRUE(settled());
  // The item is disabled in this frame, so the key must not reach the workspace window behind it.
  QTest::keyClick(document->frame(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  testwait::turn();
  EXPECT_FALSE(QFileInfo::exists(ws + QStringLiteral("/Untitled.md")));

  ASSERT_TRUE(activate(*shown.window));
  ASSERT_TRUE(settled());
  // Pressed at once after the enabled state changed.
  QTest::keyClick(shown.window->frame(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  // No turn of the loop comes in between: the shortcut runs its action within the key press, and
  // the file is there when `keyClick` returns.
  EXPECT_TRUE(QFileInfo::exists(ws + QStringLiteral("/Untitled.md")));
  ASSERT_NE(shown.session->document(), nullptr);
  EXPECT_EQ(shown.session->document()->url(), ws + QStringLiteral("/Untitled.md"));
}

TEST_F(WorkspaceCommandsTest, ItemChosenAfterItsWindowClosedDoesNothing) {
  const QString ws = folder(QStringLiteral("ws"));
  const Opened shown = registerNew(ws);
  publishWorkspace(shown);
  makeTable();
  ASSERT_TRUE(activate(*shown.window));
  ASSERT_TRUE(settled());
  // The action is fetched while the window is still open, because the test needs a pointer that
  // was taken before the closing.
  QAction* newFolder = items(shown.window)[1];
  ASSERT_TRUE(newFolder->isEnabled());
  platform::SceneWindow* other = make(QStringLiteral("other"), QStringLiteral("Norvel.document"));
  ASSERT_TRUE(shown.window->performClose());
  // Chosen before the table caught up with the closed window.
  newFolder->trigger();
  // The folder starts without subfolders, so any entry here would mean the command had still run
  // on the closed window's session.
  EXPECT_TRUE(QDir(ws).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
  ASSERT_TRUE(activate(*other));
  ASSERT_TRUE(settled());
  EXPECT_EQ(enabled(other), "00110000");
}

TEST_F(WorkspaceCommandsTest, OpenerWaitsForTheFirstEvaluationAndTheLastOneWins) {
  const QString ws = folder(QStringLiteral("ws"));
  const QString other = folder(QStringLiteral("other"));
  // No opener is installed yet, so the request is queued instead of being lost.
  WorkspaceWindows::openFolder(ws);
  ASSERT_EQ(WorkspaceWindows::queuedTabs().size(), 1);

  makeTable();
  EXPECT_TRUE(requested.isEmpty()) << "flushed on the next turn";
  testwait::turn();
  ASSERT_EQ(requested.size(), 1);
  EXPECT_EQ(scenes, QStringList{QStringLiteral("workspace-tab")});
  EXPECT_EQ(requested.first().root, QUrl::fromLocalFile(ws));

  QStringList later;
  // This group belongs to no table. Creating it and building its items once is enough to take over
  // as opener.
  WorkspaceCommands replacing([&](const QString& scene, const std::any&) { later.append(scene); });
  CommandItems unused;
  replacing.build(unused);
  WorkspaceWindows::openFolder(other);
  // The second request goes to the new opener at once, without a turn of the loop, and the earlier
  // one gets nothing more.
  EXPECT_EQ(requested.size(), 1);
  EXPECT_EQ(later, QStringList{QStringLiteral("workspace-tab")});
}

TEST_F(WorkspaceCommandsTest, OpenFolderPanelBringsTheShownFolderForwardAndCancelDoesNothing) {
  nv::testing::ScriptedDialogsScope dialogs;
  const QString ws = folder(QStringLiteral("ws"));
  installWindowOpener();
  WorkspaceWindows::openFolder(ws);
  ASSERT_EQ(opened.size(), 1u);
  platform::SceneWindow* document = make(QStringLiteral("document"), QStringLiteral("Norvel.document"));
  makeTable();
  ASSERT_TRUE(activate(*document));
  ASSERT_TRUE(settled());

  // An empty choice stands for a cancelled panel.
  dialogs->chooseNext({});
  items(document)[2]->trigger();
  ASSERT_EQ(dialogs->panels.size(), 1u);
  // The whole specification is compared, so options not set here must have their default values.
  platform::OpenPanelSpec expected;
  expected.canChooseFiles = false;
  expected.canChooseDirectories = true;
  expected.prompt = QStringLiteral("Open");
  expected.message = QStringLiteral("Choose a folder to show as a tree on the left of the window.");
  EXPECT_EQ(dialogs->panels[0], expected);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(WorkspaceWindows::pendingFolders().isEmpty());

  // This is another spelling of the folder already shown. It has to be reduced to the same path
  // before it can be recognised.
  dialogs->chooseNext({ws + QStringLiteral("/../ws")});
  items(document)[2]->trigger();
  EXPECT_EQ(opened.size(), 1u) << "no second window";
  EXPECT_TRUE(testwait::until([&] { return opened[0].window->isKeyWindow(); }));
}

}  // namespace
}  // namespace nv
