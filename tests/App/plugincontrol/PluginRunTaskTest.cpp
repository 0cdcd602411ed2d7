// SPDX-License-Identifier: GPL-3.0-or-later
// The task of a plugin command: the form in the panel, the workspace
// capture, the run, its outcome told once, and one end that closes the
// panel, removes the observers, cancels the transaction and frees the gate,
// whether the run ended by its result, an error, a cancel or a replacement.
#include <QFileInfo>
#include <QJsonArray>

#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "Platform/async/SpawnedTask.h"
#include "tests/App/plugincontrol/PluginCommandFixture.h"

namespace nv {
namespace {

using Event = PluginNativePanel::Event;
using Content = PluginNativePanel::Model::Content;

// Plain ASCII, so characters and UTF-8 bytes count alike, and an offset such as the selection {2,
// 1} below falls on the letter "A" of the heading.
const QString note = QStringLiteral("# A\n\nFirst note.\n");
// No "ui" and no "permissions": a run with this manifest meets neither a form nor a workspace
// capture, so its outcome has to be told without a panel.
const QByteArray plainTool =
    R"({"format":1,"api":1,"id":"org.example.plain","version":"1.0.0","name":"Plain","scope":"document"})";
// The toggle makes the run stop at a form first, and "workspace.read" makes it capture the
// workspace before the plugin gets its input. The default is true, so a false in the input can
// come only from the form's answer.
const QByteArray folderTool =
    R"({"format":3,"api":3,"id":"org.example.folder","version":"1.0.0","name":"Folder Tool","scope":"document",)"
    R"("ui":{"schema":1,"fields":[{"kind":"toggle","id":"a","label":"A","default":true}]},)"
    R"("permissions":["workspace.read"]})";

// The same code and message as the script in the first test returns, for the tests that replace
// the runner with a scripted answer.
PluginResult badInput() {
  return PluginResult::Error::make(QStringLiteral("unsupported-input"), QStringLiteral("Bad input"));
}

// A panel that does `onRunning` when it first shows the running state.
class WatchedPanel final : public testing::ScriptedPluginPanel {
 public:
  using ScriptedPluginPanel::ScriptedPluginPanel;
  // Set by the test after the panel is made. It is used up by its first call, so showing the
  // running state again does nothing more.
  std::function<void()> onRunning;

 protected:
  void didShow(Model::Content content, const QString& text) override {
    // std::exchange empties the member before the call, so a callback that makes the panel show
    // running again does not run twice. The comparison has to stay above the std::move of
    // `content`, and the callback acts before the base class handles the state.
    if (content == Content::running && onRunning) std::exchange(onRunning, {})();
    ScriptedPluginPanel::didShow(std::move(content), text);
  }
};

class PluginRunTaskTest : public testing::PluginCommandTest {
 protected:
  // What must hold after any ended run, so that the next command can start: the shared controller
  // names no run and the gate is free. The status is left out on purpose, as its sentence outlives
  // the run and is checked by the tests themselves.
  void expectCleared() {
    PluginController& controller = PluginController::shared();
    EXPECT_FALSE(controller.runningID());
    EXPECT_FALSE(controller.pending());
    EXPECT_FALSE(controller.phase());
    EXPECT_FALSE(controller.runningName());
    EXPECT_FALSE(controller.task());
    EXPECT_FALSE(PluginCommandGate::shared().isHeld());
  }
};

TEST_F(PluginRunTaskTest, ARealRunnerErrorLeavesTheDocumentAndOffersRunAgain) {
  // This test starts the real runner process, unlike the ones below that use answering(), so
  // without that program there is nothing to test.
  if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty())
    GTEST_SKIP() << "the plugin runner is not built beside this program";
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  // The script itself succeeds; what it returns is a result of kind "error". The message must
  // travel from there through the runner and the controller to the status and the sheet.
  const InstalledPlugin plugin =
      installed(QStringLiteral("plain"), plainTool,
                R"(function run(s){ return {kind: "error", code: "unsupported-input", message: "Bad input"}; })");
  PluginController& controller = PluginController::shared();

  controller.run(plugin, &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("Bad input"));
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  // The alert has to hang on the window of the document that ran the plugin.
  EXPECT_EQ(dialogs->sheetWindows[0], document.window.data());
  EXPECT_EQ(dialogs->sheets[0].first.informativeText, QStringLiteral("Bad input"));
  // The handler of a sheet takes the index of the pressed button, so the index is looked up by
  // title and the test does not depend on the order of the buttons.
  const QStringList buttons = platform::alertButtons(dialogs->sheets[0].first);
  ASSERT_TRUE(buttons.contains(QStringLiteral("Run Again")));
  EXPECT_EQ(document.editor.text, note);
  EXPECT_EQ(document.proxy().text(), note);
  expectCleared();

  // Emptied so that the "Bad input" expected further down must come from the second run and cannot
  // be left over from the first.
  controller.setStatus(QString());
  // Answers the sheet as a press on "Run Again" would. The second sheet is the sign that a whole
  // new run took place and failed in the same way.
  dialogs->sheets[0].second(int(buttons.indexOf(QStringLiteral("Run Again"))));
  ASSERT_TRUE(testwait::runUntil([&] { return dialogs->sheets.size() == 2; }, std::chrono::seconds(20)));
  EXPECT_EQ(controller.status(), QStringLiteral("Bad input"));
  EXPECT_EQ(document.editor.text, note);
  expectCleared();
}

TEST_F(PluginRunTaskTest, AFormRunInAWorkspaceGetsItsParametersAndTheWorkspace) {
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  workspaceFor(document.window, note.toUtf8());
  const auto plugin = answering(PluginResult::Noop{}, true);
  // The opposite of the manifest's default, to tell a submitted value from one filled in.
  const PluginParameters off{{QStringLiteral("a"), PluginParameterValue::boolean(false)}};
  PluginController& controller = PluginController::shared();
  // Has to come before the run, whose panel model is checked for a selection below.
  document.textView().setSelectedRange({2, 1});

  controller.run(installed(QStringLiteral("folder"), folderTool), &document.proxy(), document.source());
  // Checked with no wait in between: run() has already entered the parameter phase when it
  // returns.
  EXPECT_EQ(controller.phase(), PluginController::Phase::parameters);
  // The test keeps its own references to the invocation and its transaction, because the
  // controller drops the pending run at the end, and both are examined after that.
  const std::shared_ptr<PluginController::Invocation> run = controller.pending();
  ASSERT_TRUE(run);
  const std::shared_ptr<MarkdownSourceTransaction> transaction = run->transaction;
  // The panel must be waiting for an event before it can be answered.
  ASSERT_TRUE(testwait::until([&] { return !panels.empty() && panels[0]->isWaiting(); }));
  const PluginNativePanel& panel = *panels[0];
  EXPECT_EQ(panel.presentation().window, document.window.data());
  EXPECT_EQ(panel.model().name(), QStringLiteral("Folder Tool"));
  EXPECT_EQ(panel.model().scope(), PluginScope::document);
  EXPECT_TRUE(panel.model().hasSelection());
  EXPECT_EQ(panel.model().mode(), PluginNativePanel::Mode::text);
  EXPECT_EQ(panel.model().workspaceName(), QStringLiteral("ws"));
  EXPECT_FALSE(panel.model().permissionSummary());
  // Two observers while the run is alive; the same list must be empty once it has ended.
  EXPECT_EQ(run->notificationObservers.size(), 2u);

  // The submit goes to the wait in progress, while the queued cancel stays for the next one, when
  // the result is on show. Queuing it first means it is there however soon the run gets that far.
  panels[0]->events.push_back(Event{Event::Kind::cancel});  // dismisses the result
  panels[0]->answer(Event{Event::Kind::submit, off});
  // The plugin's input exists only after the capture, so its arrival shows that the form and the
  // capture are both behind. The answer is still held back here, which is why the running phase
  // can be observed.
  ASSERT_TRUE(testwait::runUntil([&] { return !plugin->inputs().empty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(controller.phase(), PluginController::Phase::running);
  const QJsonObject input = plugin->input();
  EXPECT_EQ(input.value(QStringLiteral("params")).toObject(), QJsonObject({{QStringLiteral("a"), false}}));
  EXPECT_TRUE(input.value(QStringLiteral("workspace")).isObject());
  plugin->release();

  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("No changes needed."));
  EXPECT_EQ(panels[0]->texts.back(), QStringLiteral("No changes needed."));
  EXPECT_TRUE(panels[0]->contents.back() == Content::message);
  // Exactly one close, although the run passed through the form, the running state and the
  // message.
  EXPECT_EQ(panels[0]->closes, 1);
  EXPECT_TRUE(run->notificationObservers.empty());
  // No change was applied, yet the transaction must not stay active, or it would outlive its run.
  EXPECT_NE(transaction->state(), MarkdownSourceTransaction::State::active);
  EXPECT_TRUE(dialogs->alerts.empty());
  expectCleared();
}

TEST_F(PluginRunTaskTest, AnyFormAnswerButSubmitEndsTheRunSilently) {
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  workspaceFor(document.window, note.toUtf8());
  const auto plugin = answering(PluginResult::Noop{});
  const InstalledPlugin tool = installed(QStringLiteral("folder"), folderTool);
  PluginController& controller = PluginController::shared();
  // Apply and back have no meaning for this form, so they must end the run just as cancel does.
  // The answer is scripted before run(), and the same tool and window serve all three rounds, so a
  // round that left something behind would spoil the next.
  for (const Event::Kind answer : {Event::Kind::cancel, Event::Kind::back, Event::Kind::apply}) {
    SCOPED_TRACE(int(answer));
    answerPanels({Event{answer}});
    controller.run(tool, &document.proxy(), document.source());
    ASSERT_TRUE(ended());
    // Empty, not even a sentence about cancelling: the user closed the form before anything was
    // started.
    EXPECT_EQ(controller.status(), QString());
    EXPECT_EQ(panels.back()->closes, 1);
  }
  // Counted over all three rounds: the plugin was not reached in any of them.
  EXPECT_TRUE(plugin->inputs().empty());
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(PluginRunTaskTest, TheWorkspaceInputLimitComesBeforeTheCapture) {
  // At the limit the run goes on to the capture, where an edit meanwhile
  // closes it; one byte over, the limit is told first.
  const std::pair<qsizetype, QString> cases[] = {
      {1048576, QStringLiteral("Plugin closed because the document changed. Run it again to continue.")},
      {1048577, QStringLiteral("The document and workspace data exceed this plugin\u2019s input limits.")},
  };
  const InstalledPlugin tool = installed(QStringLiteral("folder"), folderTool);
  for (const auto& [bytes, sentence] : cases) {
    SCOPED_TRACE(bytes);
    // Short lines, as notes have them.
    QString text = QStringLiteral("# A\n\n");
    while (text.size() + 64 <= bytes) text += QString(63, u'x') + u'\n';
    // Fills up to the exact size. For 1048576 the 5 opening characters and 16383 lines of 64 make
    // 1048517, which leaves 59: 58 times "y" and a newline. For 1048577 it is 59 times "y". All of
    // it is ASCII, so the characters are also the UTF-8 bytes.
    text += QString(bytes - text.size() - 1, u'y') + u'\n';
    testing::CommandWindow document(text);
    ASSERT_TRUE(document.bound());
    workspaceFor(document.window, text.toUtf8());
    const auto plugin = answering(PluginResult::Noop{});
    PluginNativePanel::setFactory([&](const PluginNativePanel::Presentation& presentation) {
      auto panel = std::make_shared<WatchedPanel>(presentation);
      // The edit falls at the moment the panel first shows running. That makes the outcome tell
      // which check came first: the changed document or the size limit.
      panel->onRunning = [&document] { document.textView().replaceCharacters({0, 0}, QStringLiteral("!")); };
      panels.push_back(panel);
      return panel;
    });
    PluginController& controller = PluginController::shared();
    // The parameters are handed over with the call, so no form answer is scripted here.
    controller.run(tool, &document.proxy(), document.source(), std::nullopt, PluginParameters{});
    ASSERT_TRUE(ended());
    EXPECT_EQ(controller.status(), sentence);
    EXPECT_TRUE(plugin->inputs().empty());
    // The next size starts with none of this round's sheets.
    dialogs->sheets.clear();
    lookups() = {};
  }
}

TEST_F(PluginRunTaskTest, CancellingWhileRunningStopsThePluginAndSaysSo) {
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  // Held, and scripted to fail: had the cancel not taken effect, "Bad input" would turn up as the
  // outcome.
  const auto plugin = answering(badInput(), true);
  PluginController& controller = PluginController::shared();
  controller.run(installed(QStringLiteral("plain"), plainTool), &document.proxy(), document.source());
  // The cancel must meet a run that is already inside the plugin, not one still being prepared.
  ASSERT_TRUE(testwait::runUntil([&] { return !plugin->inputs().empty(); }));
  controller.cancel();
  // cancel() changes the phase and the status before it returns; the final sentence comes only
  // once the run has really stopped.
  EXPECT_EQ(controller.phase(), PluginController::Phase::stopping);
  EXPECT_EQ(controller.status(), QStringLiteral("Cancelling plugin…"));
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes cancelled."));
  EXPECT_TRUE(dialogs->alerts.empty());
  EXPECT_EQ(document.editor.text, note);
  expectCleared();
}

TEST_F(PluginRunTaskTest, AReplacedRunSwallowsItsErrorAndLeavesTheNewOneAlone) {
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  const auto plugin = answering(badInput(), true);
  PluginController& controller = PluginController::shared();
  controller.run(installed(QStringLiteral("plain"), plainTool), &document.proxy(), document.source());
  ASSERT_TRUE(testwait::runUntil([&] { return !plugin->inputs().empty(); }));
  const std::shared_ptr<PluginController::Invocation> first = controller.pending();
  // A copy of the handle, since the test has to follow this task after the controller has turned
  // to another invocation.
  const async::TaskHandle<void> firstTask = *controller.task();
  // A second invocation made by hand from the first one's plugin and snapshot. It is put in the
  // controller's state without being started, which is all the first run can see of a replacement.
  auto next = std::make_shared<PluginController::Invocation>(QUuid::createUuid(), first->plugin, nullptr,
                                                             first->snapshot, 0, nullptr, nullptr, nullptr);
  controller.setPending(next);
  controller.setRunningID(next->id);
  controller.setStatus(QStringLiteral("next"));
  plugin->release();
  // Waits for the first task itself, because the controller now speaks for the other invocation.
  ASSERT_TRUE(testwait::runUntil([&] { return firstTask.isFinished(); }));
  EXPECT_EQ(controller.pending(), next);
  EXPECT_EQ(controller.runningID(), next->id);
  EXPECT_EQ(controller.status(), QStringLiteral("next"));
  EXPECT_TRUE(dialogs->alerts.empty());
  // The first run still frees the gate it held, although it must leave the pending run, the ID and
  // the status alone.
  EXPECT_FALSE(PluginCommandGate::shared().isHeld());
  // No task stands behind this invocation to clear it, and the controller is shared by the whole
  // program, so the next test would find it pending.
  controller.setPending(nullptr);
  controller.setRunningID(std::nullopt);
}

TEST_F(PluginRunTaskTest, OutcomesWithoutAPanelAreAlertsOnTheWindowUnlessItIsGone) {
  testing::CommandWindow document(note);
  ASSERT_TRUE(document.bound());
  PluginController& controller = PluginController::shared();
  const InstalledPlugin tool = installed(QStringLiteral("plain"), plainTool);

  // Nothing to change: said once, with nothing to run again.
  answering(PluginResult::Noop{});
  controller.run(tool, &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  EXPECT_EQ(controller.status(), QStringLiteral("No changes needed."));
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheets[0].first.informativeText, QStringLiteral("No changes needed."));
  // A run that had nothing to change would only say the same again.
  EXPECT_FALSE(platform::alertButtons(dialogs->sheets[0].first).contains(QStringLiteral("Run Again")));

  // The window closes while the plugin runs: the failure is in the status only.
  const auto held = answering(badInput(), true);
  controller.run(tool, &document.proxy(), document.source());
  ASSERT_TRUE(testwait::runUntil([&] { return !held->inputs().empty(); }));
  // The order matters: the plugin is released after the window is gone, so the outcome finds no
  // window to show a sheet on.
  document.destroyWindow();
  held->release();
  ASSERT_TRUE(ended());
  // The exact sentence is left open; the second check makes sure it is not the one left from the
  // run above.
  EXPECT_FALSE(controller.status().isEmpty());
  EXPECT_NE(controller.status(), QStringLiteral("No changes needed."));
  EXPECT_EQ(dialogs->alerts.size(), 1u);
  expectCleared();
}

}  // namespace
}  // namespace nv
