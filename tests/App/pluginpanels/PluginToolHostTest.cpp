// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "App/pluginpanels/PluginToolContent.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "App/pluginpanels/PluginToolSidebar.h"
#include "App/pluginpanels/PluginToolWindow.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"

namespace nv {
namespace {

// Drives the shared tool host with real windows and checks which tool belongs to which source
// window. Presenting a tool stores one entry under its source window and shows it either in a tool
// window of its own or, for a sidebar tool of a workspace, in the sidebar panel that listens to
// the host. A new tool for the same source replaces the entry, and an entry also leaves when its
// tool is closed, its plugin fails reconciling or its source window goes. Actions carry the entry
// they came from, so the host can drop those of an entry that has left. Tests hold entries and
// guarded window pointers to look at them after that point.
InstalledPlugin installed(const QString& id, const QString& name, QUuid generation = QUuid::createUuid(),
                          bool enabled = true) {
  return InstalledPlugin{
      PluginManifest::make({.id = id, .version = "1.0.0", .name = name}), generation, enabled, QString(64, u'a'), {}};
}

// The one action has the id "recount", which the tests below look for when they press the button
// or call the host directly.
PluginToolView toolView(const QString& title, PluginToolView::Placement placement) {
  return PluginToolView::make(title, placement,
                              {PluginToolView::Text{QStringLiteral("12 words.")},
                               PluginToolView::Action{QStringLiteral("recount"), QStringLiteral("Recount")}});
}

class PluginToolHostTest : public testing::WorkspaceWindowsTest {
 protected:
  // The host is shared by the whole process, so tools left open would leak into the next test.
  // Reconciling with an empty list closes them, and the loop gets a turn before the base fixture
  // takes the source windows down.
  void TearDown() override {
    host.reconcile({});
    testwait::turn();
    WorkspaceWindowsTest::TearDown();
  }

  // Makes the window and activates it, so that it is the key window when a tool is presented from
  // it. A failed activation is recorded but does not stop the test.
  platform::SceneWindow* documentWindow(const QString& title = QStringLiteral("Note")) {
    platform::SceneWindow* window = make(title, QStringLiteral("Norvel.document"));
    EXPECT_TRUE(activate(*window));
    return window;
  }

  PluginToolHost& host = PluginToolHost::shared();
  // installed() draws a fresh generation on each call, so the plugin is made once per test.
  // Presenting and reconciling with this same value is what makes the generations match.
  const InstalledPlugin counter = installed(QStringLiteral("org.example.counter"), QStringLiteral("Counter"));
};

TEST_F(PluginToolHostTest, AWindowToolOpensCentredAndKeyAndReplacesTheWindowsLastOne) {
  platform::SceneWindow* note = documentWindow();
  host.present(toolView(QStringLiteral("Word Count"), PluginToolView::Placement::window), counter, note, {});
  // Entries are keyed by source window, and value() gives a null pointer for a window without one.
  // Holding the pointer keeps the entry readable after it has been replaced.
  const PluginToolHost::EntryPointer first = host.entries().value(note);
  ASSERT_TRUE(first && first->toolWindow);
  PluginToolWindow* window = first->toolWindow.data();
  EXPECT_EQ(window->size(), QSize(560, 420));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Word Count \u00B7 Counter"));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(window->content()->showsTitle()) << "the title bar shows the title";
  const QPoint centre = note->screen()->availableGeometry().center();
  // The Manhattan length adds the horizontal and the vertical offset, so the frame may be off
  // centre by 8 pixels in total, for example 4 each way.
  EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 8);
  EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(host.sidebarEntry(note), nullptr) << "a window tool never shows in the sidebar";

  // Starts as true, so the test fails if the signal never comes with the entry changed.
  bool firstVisibleWhenSecondShows = true;
  QObject::connect(&host, &PluginToolHost::entriesChanged, [&, firstWindow = QPointer(window)] {
    // Samples only once the map no longer holds the first entry, and the last sample counts. A
    // window already deleted is read as not visible, through the guarded pointer.
    if (host.entries().value(note) != first) firstVisibleWhenSecondShows = firstWindow && firstWindow->isVisible();
  });
  host.present(toolView(QStringLiteral("Counter"), PluginToolView::Placement::window), counter, note, {});
  // The lambda refers to locals of this test while the host lives on, so it must be disconnected
  // here. It was connected without a receiver, so the call removes whatever is connected to this
  // signal.
  QObject::disconnect(&host, &PluginToolHost::entriesChanged, nullptr, nullptr);
  EXPECT_FALSE(firstVisibleWhenSecondShows) << "the first window closes before the second shows";
  const PluginToolHost::EntryPointer second = host.entries().value(note);
  ASSERT_TRUE(second && second->toolWindow);
  EXPECT_NE(second->id, first->id);
  EXPECT_EQ(second->toolWindow->windowTitle(), QStringLiteral("Counter")) << "a title equal to the plugin's name";
  // Runs the pending deleteLater() calls at once; without this the closed window would still exist
  // here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first->toolWindow) << "deleted once closed";
  EXPECT_EQ(host.entries().size(), 1);
}

TEST(PluginToolWindowTitle, ShowsTheToolsTitleThenThePluginsNameUnlessEqual) {
  // The names are compared exactly: "Counter" twice gives one "Counter", while "counter" differs
  // in case and keeps both parts. Tags and entities pass through unchanged.
  const struct {
    QString title, name, expected;
  } cases[] = {
      {"Word Count", "Counter", "Word Count \u00B7 Counter"},
      {"Counter", "Counter", "Counter"},
      {"counter", "Counter", "counter \u00B7 Counter"},
      {"<b>Bold</b> &amp;", "Counter", "<b>Bold</b> &amp; \u00B7 Counter"},
  };
  for (const auto& c : cases) {
    const PluginToolView tool = toolView(c.title, PluginToolView::Placement::window);
    EXPECT_EQ(toolWindowTitle(tool, installed(QStringLiteral("org.example.counter"), c.name)), c.expected)
        << c.title.toStdString();
  }
}

TEST_F(PluginToolHostTest, ASidebarToolShowsInAWorkspacesSidebarAndInAWindowElsewhere) {
  const Opened workspace = registerNew(folder(QStringLiteral("notes")));
  ASSERT_TRUE(activate(*workspace.window));
  int reveals = 0;
  // The first callback names the window whose entry the panel shows; the second is called to
  // reveal the column and is only counted here. Both refer to objects declared earlier, which
  // outlive the panel.
  PluginToolSidebar panel([window = workspace.window]() -> QWidget* { return window; }, [&] { ++reveals; }, host);
  EXPECT_EQ(panel.maximumHeight(), 0) << "empty: no room taken";

  const QString title = QStringLiteral("<i>Links</i>");
  host.present(toolView(title, PluginToolView::Placement::sidebar), counter, workspace.window, {});
  const PluginToolHost::EntryPointer entry = host.sidebarEntry(workspace.window);
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->toolWindow) << "no window of its own";
  EXPECT_EQ(panel.shownEntry(), entry->id);
  EXPECT_EQ(reveals, 1);
  EXPECT_EQ(panel.title()->text(), title);
  EXPECT_EQ(panel.title()->textFormat(), Qt::PlainText) << "markup shows literally";
  EXPECT_EQ(panel.closeButton()->accessibleName(), QStringLiteral("Close Plugin View"));
  EXPECT_EQ(panel.closeButton()->toolTip(), QStringLiteral("Close Plugin View"));
  EXPECT_FALSE(panel.closeButton()->icon().isNull()) << "the xmark symbol";
  ASSERT_TRUE(panel.content());
  EXPECT_FALSE(panel.content()->showsTitle());
  EXPECT_EQ(panel.maximumHeight(), PluginToolSidebar::tallest);

  // Counts only clicks that carry the id "recount", so a wrong id would leave it at 0.
  int actions = 0;
  // The same title and window as before, but now with a handler. The click below therefore proves
  // that the panel's button belongs to the newer entry.
  host.present(toolView(title, PluginToolView::Placement::sidebar), counter, workspace.window,
               [&](const QString& id) { actions += id == QStringLiteral("recount"); });
  EXPECT_EQ(reveals, 2) << "a new entry reveals the column again";
  panel.content()->stack()->findChild<QPushButton*>(QStringLiteral("action"))->click();
  EXPECT_EQ(actions, 1);

  // Closing in the panel takes the entry out of the host as well, and the panel gives its room
  // back. An entry that leaves does not reveal the column, so the count stays at 2.
  panel.closeButton()->click();
  EXPECT_TRUE(host.entries().isEmpty());
  EXPECT_TRUE(panel.shownEntry().isNull());
  EXPECT_EQ(panel.content(), nullptr);
  EXPECT_EQ(panel.maximumHeight(), 0);
  EXPECT_EQ(reveals, 2);

  platform::SceneWindow* note = documentWindow();
  // The placement is a wish: the same sidebar tool presented from a document window falls back to
  // a tool window.
  host.present(toolView(title, PluginToolView::Placement::sidebar), counter, note, {});
  ASSERT_TRUE(host.entries().value(note));
  EXPECT_TRUE(host.entries().value(note)->toolWindow) << "a document window has no sidebar";
  EXPECT_EQ(host.sidebarEntry(note), nullptr);
  EXPECT_TRUE(panel.shownEntry().isNull()) << "another window's tool never shows here";
}

TEST_F(PluginToolHostTest, ReconcileClosesTheToolsOfPluginsNoLongerEnabledInTheSameGeneration) {
  const InstalledPlugin other = installed(QStringLiteral("org.example.links"), QStringLiteral("Links"));
  // Copied from counter, so the generation is the same and only the enabled flag differs.
  InstalledPlugin disabled = counter;
  disabled.enabled = false;
  InstalledPlugin reinstalled = counter;
  // Here the plugin is still enabled under the same id, and only the generation differs. That
  // alone must close the tool.
  reinstalled.generation = QUuid::createUuid();
  const struct {
    const char* name;
    QList<InstalledPlugin> installed;
    bool counterStays, otherStays;
  } cases[] = {
      {"both enabled", {counter, other}, true, true}, {"counter disabled", {disabled, other}, false, true},
      {"counter uninstalled", {other}, false, true},  {"counter reinstalled", {reinstalled, other}, false, true},
      {"none enabled", {disabled}, false, false},     {"none installed", {}, false, false},
  };
  platform::SceneWindow* first = documentWindow(QStringLiteral("First"));
  platform::SceneWindow* second = documentWindow(QStringLiteral("Second"));
  // Two plugins have a tool each, under separate source windows, so a case can show that one
  // closes while the other stays. For "counter reinstalled" the first entry goes and the second
  // remains.
  for (const auto& c : cases) {
    host.present(toolView(QStringLiteral("Count"), PluginToolView::Placement::window), counter, first, {});
    host.present(toolView(QStringLiteral("Links"), PluginToolView::Placement::window), other, second, {});
    // Guarded, because a closed window may be deleted. Hidden and deleted both count as gone in
    // the check below.
    const QPointer<PluginToolWindow> counterWindow = host.entries().value(first)->toolWindow;
    host.reconcile(c.installed);
    EXPECT_EQ(host.entries().contains(first), c.counterStays) << c.name;
    EXPECT_EQ(host.entries().contains(second), c.otherStays) << c.name;
    EXPECT_EQ(counterWindow && counterWindow->isVisible(), c.counterStays) << c.name;
    // Empties the shared host, so the next case starts without the tools that this one left open.
    host.reconcile({});
  }
}

TEST_F(PluginToolHostTest, ActionsReachTheirHandlerOnlyWhileTheirToolIsShown) {
  platform::SceneWindow* note = documentWindow(QStringLiteral("Note"));
  platform::SceneWindow* elsewhere = documentWindow(QStringLiteral("Elsewhere"));
  QStringList received;
  const auto record = [&](const QString& id) { received << id; };
  host.present(toolView(QStringLiteral("Count"), PluginToolView::Placement::window), counter, note, record);
  const PluginToolHost::EntryPointer entry = host.entries().value(note);
  // Another window is made key first; otherwise the source window would already be in front and
  // the check below would prove nothing.
  ASSERT_TRUE(activate(*elsewhere));
  entry->toolWindow->content()->stack()->findChild<QPushButton*>(QStringLiteral("action"))->click();
  EXPECT_EQ(received, QStringList{"recount"}) << "called once";
  EXPECT_TRUE(testwait::until([&] { return note->isKeyWindow(); })) << "the source window comes forward";

  // The user closes the tool window: its entry leaves, later actions drop.
  const QPointer<PluginToolWindow> window = entry->toolWindow;
  window->close();
  EXPECT_FALSE(host.entries().contains(note));
  EXPECT_TRUE(window) << "not deleted inside its own close event";
  // Calls the host with the entry that has left, as a late action would. The handler must not run,
  // so the count stays at 1.
  host.performAction(QStringLiteral("recount"), entry);
  EXPECT_EQ(received.size(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window) << "deleted on a later turn";

  // A replaced tool's actions drop too.
  host.present(toolView(QStringLiteral("Count"), PluginToolView::Placement::window), counter, note, record);
  const PluginToolHost::EntryPointer replaced = host.entries().value(note);
  // Everything about this tool equals the one it replaces, so only the identity of the entry can
  // tell the two apart. The old entry's action is dropped, the current one's raises the count to
  // 2.
  host.present(toolView(QStringLiteral("Count"), PluginToolView::Placement::window), counter, note, record);
  host.performAction(QStringLiteral("recount"), replaced);
  EXPECT_EQ(received.size(), 1);
  host.performAction(QStringLiteral("recount"), host.entries().value(note));
  EXPECT_EQ(received.size(), 2);
}

TEST_F(PluginToolHostTest, ToolsLeaveWithTheirSourceWindow) {
  platform::SceneWindow* note = documentWindow(QStringLiteral("Note"));
  host.present(toolView(QStringLiteral("Count"), PluginToolView::Placement::window), counter, note, {});
  const QPointer<PluginToolWindow> window = host.entries().value(note)->toolWindow;
  ASSERT_TRUE(window && window->isVisible());
  // Closing the source removes the entry before close() returns; the tool window is hidden by then
  // and deleted later.
  note->close();
  EXPECT_FALSE(host.entries().contains(note)) << "closed with the will-close notification";
  EXPECT_FALSE(window && window->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window);

  // Destroyed without the notification: the entry still leaves, so a later
  // window at the same address inherits nothing.
  auto* gone = new platform::SceneWindow(QStringLiteral("document"), QSize(300, 200));
  gone->makeKeyAndOrderFront();
  host.present(toolView(QStringLiteral("Count"), PluginToolView::Placement::window), counter, gone, {});
  const QPointer<PluginToolWindow> orphan = host.entries().value(gone)->toolWindow;
  // Saved before the delete, because the window must not be used afterwards. The address is only
  // looked up again, and no entry may be found under it.
  const void* address = gone;
  delete gone;
  EXPECT_TRUE(host.entries().isEmpty());
  EXPECT_EQ(host.sidebarEntry(static_cast<const QWidget*>(address)), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(orphan);
}

}  // namespace
}  // namespace nv
