// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin manager and the Plugins menu on a real X server. In the
// application started on a note with one plugin installed: the Plugins
// menu of the document window lists the plugin with its shortcut, and
// "Manage Plugins…" clicked there opens the one "plugins" window, 600 ×
// 430 and drawn, with the plugin's row and, behind its toggle, an
// automation's report; choosing it again brings the same window forward. In a document window with the test host's
// editor: the plugin's Ctrl+Alt+J starts its command, the running command disables the plugin items and enables "Cancel
// Plugin Command", and choosing that cancels the command, the check and the automation in that order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "App/chrome/EditorFocusKeys.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginCommands.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginManagerRow.h"
#include "App/plugincontrol/PluginManagerView.h"
#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/plugins/PluginStore.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "tests/App/app/NorvelApplicationFixture.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/ScriptPackageFolder.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv::testing {
namespace {

// Works the Plugins menu in two settings: one test starts the whole application and goes on to its
// manager window, the other builds its own command table, editor and document window. Both first
// install the package described here, so the controller has one plugin to list. In the second test
// a run hook records the request and takes the gate, so the test itself decides when the command
// ends. The manifest's "command" and "option" with "j" are what the menu shows as Ctrl+Alt+J.
const QByteArray tidyManifest =
    R"({"format":4,"api":4,"id":"org.example.tidy","version":"1.0.0","name":"Tidy Notes","scope":"document",)"
    R"("ui":{"schema":1,"fields":[]},"permissions":["editor.extend"],)"
    R"("contributions":{"shortcut":{"key":"j","modifiers":["command","option"]}}})";

// The three members at the end are filled only by the test that builds its own window; in the
// other they stay null, and TearDown handles both cases.
class PluginManagerWindowTest : public NorvelApplicationTest {
 protected:
  // The skips come before the base fixture's SetUp, so a skipped test has set up nothing. The
  // controller is reset after it, so that it starts in the environment the base has prepared.
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
    NorvelApplicationTest::SetUp();
    PluginController::resetForTesting();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a skip. The same conditions are tested again so that
    // the base fixture is not torn down without having been set up.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !xdotool({QStringLiteral("version")})) return;
    // The hook holds references to locals of the test body, which are gone by now, so it is
    // removed before anything else can start a run.
    PluginController::shared().setRunHook({});
    // The order matters: the table's inputs also refer to locals of the test, and the pane in the
    // window was built from the editor host's inputs and styles. The host therefore goes last,
    // after deferred deletions have run.
    table.reset();
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor.reset();
    NorvelApplicationTest::TearDown();
    PluginController::resetForTesting();
  }

  // Installs the plugin into the store the controller opens under XDG_DATA_HOME.
  void installTidy() const {
    // The path has to match the controller's own: data directory, application identifier, then
    // "Plugins". In any other folder the plugin would be installed but not listed.
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    PluginStore store(
        QUrl::fromLocalFile(data + u'/' + platform::applicationIdentifier() + QStringLiteral("/Plugins")));
    store.install(writeScriptPackage(makeFolder(QStringLiteral("Tidy.norvelplug"), {}), tidyManifest,
                                     "export default () => ({kind: \"noop\"});\n"),
                  false);
  }
  // Returns the first window with the document identifier, or null while there is none, so the
  // caller can poll it during start-up.
  static platform::SceneWindow* documentWindow() {
    for (platform::SceneWindow* candidate : platform::WindowEnvironment::shared().windows()) {
      if (candidate->sceneIdentifier() == QLatin1String("document")) return candidate;
    }
    return nullptr;
  }
  // Compares the whole title and does not look into submenus; null means that the menu has no such
  // item.
  static QAction* menuItem(const QMenu* shown, const QString& title) {
    for (QAction* action : shown->actions()) {
      if (action->text() == title) return action;
    }
    return nullptr;
  }
  // Opens `menu` from `bar` and clicks its item `title`, all on the X server.
  static void choose(WindowInput& input, QMenuBar& bar, QMenu& menu, const QString& title) {
    // The geometry of a menu's title is in the bar's own coordinates, which is why the bar is
    // passed along with the point.
    input.click(bar, bar.actionGeometry(menu.menuAction()).center());
    ASSERT_TRUE(testwait::until([&] { return menu.isVisible(); }));
    // The item is looked up after the menu has opened, so its place and enabled state are those of
    // the menu on screen.
    QAction* item = menuItem(&menu, title);
    ASSERT_NE(item, nullptr) << title.toStdString();
    ASSERT_TRUE(item->isEnabled()) << title.toStdString();
    input.click(menu, menu.actionGeometry(item).center());
    // Waiting for the menu to close keeps a later click from landing on it. A failed ASSERT here
    // returns from this helper only, and the test body goes on.
    ASSERT_TRUE(testwait::until([&] { return !menu.isVisible(); }));
  }
  // Compares every third pixel in both directions with the top left one and stops at the first
  // difference. For 600 × 430 that is at most 200 by 144 samples. An empty image counts as not
  // drawn, and detail that falls between the samples is not seen.
  static bool isDrawn(const QImage& image) {
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) {
        if (image.pixel(x, y) != image.pixel(0, 0)) return true;
      }
    }
    return false;
  }

  std::unique_ptr<platform::CommandTable> table;
  std::unique_ptr<EditorPaneHost> editor;
  QPointer<platform::SceneWindow> window;
};

TEST_F(PluginManagerWindowTest, ManagePluginsFromTheDocumentWindowOpensTheOneWindow) {
  // Installed before the application starts, so the plugin is already in the store when the menu
  // is first built.
  installTidy();
  const QString note = makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")}) + QStringLiteral("/a.md");
  start({note});
  platform::SceneWindow* document = nullptr;
  ASSERT_TRUE(testwait::until([&] { return (document = documentWindow()) != nullptr; }, 20000));
  platform::WindowFrame* frame = document->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  WindowInput input(*frame);
  // Evaluated by hand so that the menu's items are up to date before they are read, without
  // waiting for the event loop.
  app().commands().evaluate();
  QMenuBar* bar = app().commands().menuBar(frame);
  QMenu* plugins = menu(app(), *document, QStringLiteral("Plugins"));
  ASSERT_TRUE(bar && plugins);
  QAction* tidy = menuItem(plugins, QStringLiteral("Tidy Notes"));
  ASSERT_NE(tidy, nullptr);
  EXPECT_EQ(tidy->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Alt+J"));

  choose(input, *bar, *plugins, QStringLiteral("Manage Plugins…"));
  platform::SceneWindow* manager = nullptr;
  // The window is made in answer to the menu click, so it is polled for; being exposed and being
  // key are separate, later events.
  ASSERT_TRUE(testwait::until([&] { return (manager = app().pluginsWindow()) != nullptr; }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(manager->frame()));
  ASSERT_TRUE(testwait::until([&] { return manager->isKeyWindow(); }));
  auto* view = dynamic_cast<PluginManagerView*>(manager->contentWidget());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->size(), QSize(600, 430));
  EXPECT_EQ(manager->title(), QStringLiteral("Plugins"));
  ASSERT_EQ(view->rows().size(), 1);
  EXPECT_EQ(view->rows()[0]->texts().first(), QStringLiteral("Tidy Notes"));
  testwait::run(300);
  // Grabs the window from the X server instead of rendering the widget again, so the image holds
  // what was really painted.
  const QImage grab = manager->frame()->screen()->grabWindow(manager->frame()->winId()).toImage();
  EXPECT_TRUE(isDrawn(grab)) << "the manager is one flat colour";
  testshot::save(*manager->frame(), QStringLiteral("plugin-manager.png"));

  // An automation's report: the toggle clicked shows it, clicked again the list.
  PluginAutomations::shared().addReport(PluginController::shared().installed().first(),
                                        QStringLiteral("/home/me/Notes"), QStringLiteral("Two links are broken."));
  auto* toggle = view->findChild<QAbstractButton*>(QStringLiteral("automationResults"));
  ASSERT_NE(toggle, nullptr);
  // The toggle can be found by name while it is still hidden, so its visibility is waited for
  // before the click.
  ASSERT_TRUE(testwait::until([&] { return toggle->isVisible(); }));
  WindowInput inManager(*manager->frame());
  inManager.click(*toggle, toggle->rect().center());
  ASSERT_TRUE(testwait::until([&] { return view->mainArea() == PluginManagerView::MainArea::results; }));
  testwait::run(200);
  testshot::save(*manager->frame(), QStringLiteral("plugin-manager-results.png"));
  inManager.click(*toggle, toggle->rect().center());
  ASSERT_TRUE(testwait::until([&] { return view->mainArea() == PluginManagerView::MainArea::plugins; }));
  PluginAutomations::shared().reconcile({});

  // Again from the document window: the same window comes forward.
  document->makeKeyAndOrderFront();
  WindowInput again(*frame);
  // The document window must be key first. Otherwise the manager could still be key from before,
  // and the check after the menu choice would prove nothing.
  ASSERT_TRUE(testwait::until([&] { return document->isKeyWindow(); }));
  choose(again, *bar, *plugins, QStringLiteral("Manage Plugins…"));
  ASSERT_TRUE(testwait::until([&] { return manager->isKeyWindow(); }));
  EXPECT_EQ(app().pluginsWindow(), manager);
  // The same pointer alone would not rule out a second manager window, so the windows are counted
  // by their identifier.
  int managers = 0;
  for (platform::SceneWindow* shown : platform::WindowEnvironment::shared().windows()) {
    if (shown->sceneIdentifier() == QLatin1String("plugins")) ++managers;
  }
  EXPECT_EQ(managers, 1);
}

TEST_F(PluginManagerWindowTest, TheShortcutStartsTheCommandAndCancelStopsAllPluginWork) {
  installTidy();
  PluginController& controller = PluginController::shared();
  // The package was installed through a separate store object, so the controller is told to read
  // its list again.
  controller.refreshInstalled();
  ASSERT_EQ(controller.installed().size(), 1);
  PluginCommandGate& gate = PluginCommandGate::shared();
  // One id serves as the running id and as the gate's holder, and is used again to end the gate.
  const QUuid command = QUuid::createUuid();
  std::vector<PluginController::RunRequest> runs;
  // The run holds the gate as a running command does.
  controller.setRunHook([&](const PluginController::RunRequest& request) {
    runs.push_back(request);
    controller.setRunningID(command);
    controller.setRunningName(request.plugin.manifest.name());
    controller.setPhase(PluginController::Phase::running);
    gate.begin(command);
  });
  // Records the order of the cancel callbacks. The first entry also holds the controller's status
  // at that moment, which shows that the command was cancelled before the check.
  QStringList cancels;
  PluginCommands::Inputs inputs;
  // The document is looked up through the focused values on each call, not kept. Without a focused
  // editor there are no actions, and the commands have no document to run on.
  inputs.document = []() -> std::optional<PluginCommands::Document> {
    DocumentActions* actions = platform::FocusedValues::current().value(documentActionsKey()).value_or(nullptr);
    if (!actions) return std::nullopt;
    return PluginCommands::Document{actions->proxy, actions->pluginSource};
  };
  inputs.hasEditableDocument = [] { return hasEditableDocument(); };
  inputs.cancelMarkdownCheck = [&] { cancels.append(QStringLiteral("check after ") + controller.status()); };
  inputs.cancelAutomation = [&] { cancels.append(QStringLiteral("automation")); };
  table = std::make_unique<platform::CommandTable>();
  table->add(std::make_unique<PluginCommands>(std::move(inputs)));

  editor = std::make_unique<EditorPaneHost>(QStringLiteral("# Notes\n\nTidy me.\n"));
  EditorPaneHost& host = *editor;
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(800, 520));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  // The coordinator may not exist yet at the first polls, so it is tested before its flag.
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }));
  WindowInput input(*window->frame());
  NativeTextView* text = pane->coordinator()->textView();
  text->setFocus();
  // Moving the focus changes what the commands see. Only once the table needs no further
  // evaluation do the menu items reflect the focused editor.
  ASSERT_TRUE(testwait::until([&] { return text->hasFocus() && !table->needsEvaluation(); }));
  QMenuBar* bar = table->menuBar(window->frame());
  ASSERT_NE(bar, nullptr);
  // The enum value is used as a position in the bar, so the bar's menus have to be in the order of
  // the enum.
  QMenu* plugins = bar->actions().value(int(platform::CommandMenu::plugins))->menu();
  ASSERT_NE(plugins, nullptr);
  QAction* tidy = menuItem(plugins, QStringLiteral("Tidy Notes"));
  ASSERT_TRUE(tidy && tidy->isEnabled());

  input.key(QStringLiteral("ctrl+alt+j"), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_TRUE(testwait::until([&] { return runs.size() == 1; }));
  EXPECT_EQ(runs[0].plugin.manifest.id(), QStringLiteral("org.example.tidy"));
  // Compares addresses: the request has to carry this editor's own proxy, not one with equal
  // content.
  EXPECT_EQ(runs[0].proxy, &host.side.proxy());
  // The source is a callable, tested before it is called; it returns the document's full text, not
  // a selection.
  ASSERT_TRUE(runs[0].source);
  EXPECT_EQ(runs[0].source(), QStringLiteral("# Notes\n\nTidy me.\n"));

  // The hook has already run, but the items change only when the table is evaluated again, so both
  // are waited for.
  ASSERT_TRUE(testwait::until([&] { return !tidy->isEnabled() && !table->needsEvaluation(); }));
  QAction* cancel = menuItem(plugins, QStringLiteral("Cancel Plugin Command"));
  ASSERT_TRUE(cancel && cancel->isEnabled());
  input.click(*bar, bar->actionGeometry(plugins->menuAction()).center());
  ASSERT_TRUE(testwait::until([&] { return plugins->isVisible(); }));
  testshot::save(*plugins, QStringLiteral("plugins-menu-running.png"));
  input.click(*plugins, plugins->actionGeometry(cancel).center());
  // Waits for both callbacks before comparing, since the list is also checked for their order.
  ASSERT_TRUE(testwait::until([&] { return cancels.size() == 2; }));
  EXPECT_EQ(cancels, (QStringList{QStringLiteral("check after Cancelling plugin…"), QStringLiteral("automation")}));
  EXPECT_EQ(controller.phase(), PluginController::Phase::stopping);
  // The gate is held until the test releases it with the id it was taken with. Only then does the
  // plugin's item become available again and the cancel item go grey.
  gate.end(command);
  EXPECT_TRUE(testwait::until([&] { return tidy->isEnabled() && !cancel->isEnabled(); }));
}

}  // namespace
}  // namespace nv::testing
