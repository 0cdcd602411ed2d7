// SPDX-License-Identifier: GPL-3.0-or-later
// A tool view answered by a run: presented for the run's plugin and window,
// its actions running the plugin again with a view-action event, and an
// action after the plugin was disabled telling that the view expired.
#include "App/pluginpanels/PluginToolHost.h"
#include "Editor/plugins/PluginToolView.h"
#include "tests/App/plugincontrol/PluginCommandFixture.h"

namespace nv {
namespace {

// Drives the shared plugin controller through a whole tool view cycle: a faked run answers with a
// view, the tool host lists an entry for the window, and that entry's action handler is called
// directly, as a click would do. The run hook collects the requests that the handler starts, while
// the fixture's dialogs collect the alerts shown instead. Both tests queue the answers before
// calling run, wait for it to end, and install the hook only afterwards, so the recorded list
// leaves out the first run.
const QByteArray toolManifest =
    R"({"format":4,"api":4,"id":"org.example.tool","version":"1.0.0","name":"Tool","scope":"document",)"
    R"("ui":{"schema":1,"fields":[]},"permissions":["view.present"]})";

class PluginToolViewRunTest : public testing::PluginCommandTest {
 protected:
  void TearDown() override {
    // The controller is shared between tests and the hook captures a test's local vector by
    // reference, so it must not stay installed after the test.
    PluginController::shared().setRunHook({});
    PluginCommandTest::TearDown();
  }
  // The tool shown for `window`, once there is one.
  static PluginToolHost::EntryPointer toolFor(QWidget* window) {
    // Polls for up to 20 seconds. The wait's result is dropped: on a timeout the pointer is still
    // null, so callers assert it before use. If several entries match the window, the last one
    // listed wins.
    PluginToolHost::EntryPointer found;
    testwait::runUntil(
        [&] {
          for (const PluginToolHost::EntryPointer& tool : PluginToolHost::shared().tools()) {
            if (tool->sourceWindow == window) found = tool;
          }
          return found != nullptr;
        },
        std::chrono::seconds(20));
    return found;
  }
};

TEST_F(PluginToolViewRunTest, AViewIsPresentedAndItsActionsRunThePluginUntilItExpires) {
  testing::CommandWindow document(QStringLiteral("# Tool\n"));
  ASSERT_TRUE(document.bound());
  const PluginToolView view =
      PluginToolView::make(QStringLiteral("Counts"), std::nullopt,
                           {PluginToolView::Text{QStringLiteral("3 words")},
                            PluginToolView::Action{QStringLiteral("recount"), QStringLiteral("Recount")}});
  answering(PluginResult::View{view});
  answerPanels({PluginNativePanel::Event{PluginNativePanel::Event::Kind::submit}});
  const InstalledPlugin plugin = installed(QStringLiteral("tool"), toolManifest);
  PluginController& controller = PluginController::shared();

  controller.run(plugin, &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  const PluginToolHost::EntryPointer tool = toolFor(document.window);
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->tool, view);
  EXPECT_EQ(tool->plugin, plugin);
  EXPECT_TRUE(dialogs->sheets.empty());
  EXPECT_EQ(panels.at(0)->closes, 1);
  // A copy of the handler, so it can still be called below whatever becomes of the entry's own.
  const PluginToolHost::ActionHandler action = tool->onAction;

  std::vector<PluginController::RunRequest> runs;
  controller.setRunHook([&](const PluginController::RunRequest& request) { runs.push_back(request); });
  action(QStringLiteral("recount"));
  // Checked without waiting, so the handler has to reach the hook before it returns.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].plugin, plugin);
  EXPECT_EQ(runs[0].proxy, &document.proxy());
  EXPECT_EQ(runs[0].event, PluginHostEvent::make(PluginHostEvent::Kind::viewAction, QStringLiteral("recount")));

  // Disabled: the view has expired, and running it again makes no sense.
  setEnabled(plugin.manifest.id(), false);
  action(QStringLiteral("recount"));
  // Still the one request from before: the second call started no run and raised a sheet instead.
  EXPECT_EQ(runs.size(), 1u);
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheetWindows[0], document.window.data());
  EXPECT_EQ(dialogs->sheets[0].first.informativeText,
            QStringLiteral("This plugin view has expired. Run the plugin again."));
  EXPECT_FALSE(platform::alertButtons(dialogs->sheets[0].first).contains(QStringLiteral("Run Again")));
}

TEST_F(PluginToolViewRunTest, AnExpiredViewOffersRunAgainWhileTheEditorIsStillThere) {
  testing::CommandWindow document(QStringLiteral("# Tool\n"));
  ASSERT_TRUE(document.bound());
  answering(PluginResult::View{
      PluginToolView::make(QStringLiteral("Counts"), std::nullopt,
                           {PluginToolView::Action{QStringLiteral("recount"), QStringLiteral("Recount")}})});
  answerPanels({PluginNativePanel::Event{PluginNativePanel::Event::Kind::submit}});
  const InstalledPlugin plugin = installed(QStringLiteral("tool"), toolManifest);
  PluginController& controller = PluginController::shared();
  controller.run(plugin, &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  const PluginToolHost::EntryPointer tool = toolFor(document.window);
  ASSERT_TRUE(tool);
  const PluginToolHost::ActionHandler action = tool->onAction;

  // An action id no event can carry expires the view; "Run Again" runs the
  // plugin without an event.
  std::vector<PluginController::RunRequest> runs;
  controller.setRunHook([&](const PluginController::RunRequest& request) { runs.push_back(request); });
  // The plugin stays enabled here, unlike in the test above, so running it again remains possible
  // and the alert can offer it.
  action(QStringLiteral("Not An Id"));
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  const QStringList buttons = platform::alertButtons(dialogs->sheets[0].first);
  ASSERT_TRUE(buttons.contains(QStringLiteral("Run Again")));
  // The sheet's callback takes a button's index in the alert's order. The assertion above rules
  // out the -1 that indexOf gives for a missing label.
  dialogs->sheets[0].second(int(buttons.indexOf(QStringLiteral("Run Again"))));
  // Run Again may start the run later from the event loop, hence a wait where the direct action
  // needed none.
  ASSERT_TRUE(testwait::runUntil([&] { return !runs.empty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(runs[0].plugin, plugin);
  EXPECT_FALSE(runs[0].event);
}

}  // namespace
}  // namespace nv
