// SPDX-License-Identifier: GPL-3.0-or-later
// Automation runs and fenced-block renders on the scripted runtime: which
// preconditions let the plugin run, what each result and failure answers,
// the checkpoints that stop a run whose document moved on, and how renders
// wait for, give way to and come back after user commands at the gate.
#include <QImage>
#include <QJsonArray>
#include <QUuid>
#include <stdexcept>

#include "Platform/runtime/CancellationError.h"
#include "tests/App/plugincontrol/PluginControllerBackgroundFixture.h"

namespace nv {
namespace {

using testing::ScriptedBackgroundRuns;
using Kind = PluginHostEvent::Kind;

// The string is built on first use and returned by reference, so the scripted answer and the
// answer the table expects come from one place.
const QString& ranText() {
  static const QString text = QStringLiteral("ran");
  return text;
}

// The base fixture supplies the runtime script, the session, the gate and the clock. These helpers
// put them into a known state, because every table row below reuses the same set.
class PluginControllerBackgroundTest : public testing::PluginBackgroundTest {
 protected:
  // A fresh plugin answering "ran", a.md open with its own text, the gate free.
  InstalledPlugin freshAutomation() {
    // The script ignores its input, so whether this text comes back depends only on the checks
    // before and after the run.
    runs->answer([](const QJsonObject&) { return ScriptedBackgroundRuns::result(PluginResult::Text{ranText()}); });
    // EXPECT is used here because a fatal ASSERT needs a function that returns void, and this one
    // returns the plugin.
    EXPECT_TRUE(session->open(root + QStringLiteral("/a.md"), false));
    // An earlier row may have left another document in the session, such as the 1 MiB one, so both
    // the file and its text are set again.
    session->document()->setText(QStringLiteral("# a.md\n"));
    return automationPlugin();
  }
  // big.md of `bytes` UTF-8 bytes, one letter of them two bytes long, opened.
  void openDocumentOfBytes(qsizetype bytes) {
    // The two-byte letter makes the UTF-8 and UTF-16 sizes differ by one. For 1,048,577 bytes the
    // file holds 1,048,575 letters "a" and one "é", which is 1,048,576 UTF-16 units.
    const QString big = root + QStringLiteral("/big.md");
    write(big, QByteArray(bytes - 2, 'a') + QStringLiteral("\u00E9").toUtf8());
    ASSERT_TRUE(session->open(big, false));
    // This proves that the two counts really differ, without which the limit rows could not tell a
    // byte count from a unit count.
    ASSERT_EQ(session->document()->text().size(), bytes - 1);
  }
  // A render of `id` that holds the gate's slot until its task is cancelled.
  async::TaskHandle<void> holdRenderSlot(const QUuid& id) {
    // The lambda captures nothing and takes its values as parameters. Parameters are kept in the
    // coroutine's frame, while captures would die with the temporary lambda as soon as the task is
    // spawned.
    async::TaskHandle<void> task =
        async::spawnOnMain([](PluginCommandGate* gate, async::Clock* clock, QUuid id) -> async::Task<void> {
          // A refused acquire leaves at once and skips end(), since there is no slot to give back.
          if (!co_await gate->acquireRender(id, [] {})) co_return;
          try {
            // The wake-up time lies far beyond the times these tests set, so in practice only a
            // cancellation ends the sleep.
            co_await clock->sleepUntil(1e9);
          } catch (const CancellationError&) {
          }
          // Because the cancellation is caught above, control still arrives here and the slot is
          // released. Letting the exception escape would leave the gate rendering for the next
          // row.
          gate->end(id);
        }(&gate, &clock, id));
    // After an earlier render the gate makes the next one wait. Moving the clock to the time it
    // names lets this task in without real waiting.
    at(gate.renderAfter());
    return task;
  }
};

// Each row starts from a state in which the run would succeed and then spoils one thing, so a
// wrong answer points at the one check that row covers.
TEST_F(PluginControllerBackgroundTest, AnAutomationRunsOnlyWhenEveryCheckHolds) {
  // One id serves all rows, which lets the loop end the command after each of them, whether or not
  // that row began it.
  const QUuid command = QUuid::createUuid();
  const QUuid renderer = QUuid::createUuid();
  // Filled only by the row that occupies the render slot. The loop empties it again after
  // cancelling the task.
  std::optional<async::TaskHandle<void>> render;
  // The folder is a sibling of the root and not inside it, so a file in it belongs to the
  // workspace only while the folder is listed as a cloud folder.
  const QString cloud = QDir::cleanPath(root + QStringLiteral("/../cloud"));
  QDir().mkpath(cloud);
  write(cloud + QStringLiteral("/outside.md"), "# Outside\n");
  const QString png = root + QStringLiteral("/cat.png");
  QImage(4, 4, QImage::Format_RGB32).save(png);
  const QString generic = controller().message(std::make_exception_ptr(std::runtime_error("input")));
  struct Case {
    const char* name;
    // The arguments are references, so a row can replace the check or the workspace pointer that
    // the loop passes to runAutomation() afterwards.
    std::function<void(InstalledPlugin&, std::function<bool()>&, WorkspaceSession*&)> arrange;
    std::optional<QString> answer;
    // This is kept apart from the answer because the two can differ: the last row answers with a
    // message although the plugin never ran.
    bool runs;
  };
  // Rows that expect no answer are silent refusals. Only the row that passes the automation's own
  // size check and then meets the snapshot's limit expects a message.
  const std::vector<Case> cases = {
      {"every check holds", [](auto&, auto&, auto&) {}, ranText(), true},
      {"the automation no longer counts", [](auto&, auto& current, auto&) { current = [] { return false; }; },
       std::nullopt, false},
      {"a user command holds the gate", [&](auto&, auto&, auto&) { ASSERT_TRUE(gate.begin(command)); }, std::nullopt,
       false},
      {"a render holds the slot",
       [&](auto&, auto&, auto&) {
         render = holdRenderSlot(renderer);
         // The holder takes the slot in its own task, so the row waits until the gate reports it.
         // Starting earlier could let the automation find the gate free.
         ASSERT_TRUE(testwait::runUntil([&] { return gate.isRendering(); }));
       },
       std::nullopt, false},
      {"the plugin was disabled", [&](auto& plugin, auto&, auto&) { disable(plugin.manifest.id()); }, std::nullopt,
       false},
      {"the plugin was installed again", [&](auto&, auto&, auto&) { automationPlugin(); }, std::nullopt, false},
      {"an image is shown in the document's place",
       [&](auto&, auto&, auto&) {
         ASSERT_TRUE(session->activate(png));
         // Confirms that the image really took the document's place, so the refusal can be put
         // down to this state.
         ASSERT_FALSE(session->isShowingWorkingDocument());
       },
       std::nullopt, false},
      {"no workspace session", [](auto&, auto&, auto& workspace) { workspace = nullptr; }, std::nullopt, false},
      {"a document outside every root",
       [&](auto&, auto&, auto&) {
         // Opened from a synchronised folder that is then no longer one.
         session->setCloudFolders({cloud});
         // The order matters: the file is opened while its folder still counts, and the folder is
         // dropped afterwards. The next two checks confirm that the document stays open but no
         // longer has a root.
         ASSERT_TRUE(session->open(cloud + QStringLiteral("/outside.md"), false));
         session->setCloudFolders({});
         ASSERT_TRUE(session->document());
         ASSERT_FALSE(session->rootContainingDocument());
       },
       std::nullopt, false},
      // Counted in UTF-8: 1,048,576 UTF-16 units would pass.
      {"1,048,577 UTF-8 bytes", [&](auto&, auto&, auto&) { openDocumentOfBytes(1048577); }, std::nullopt, false},
      // Past the check, the snapshot's own encoded limit refuses it before the runner, saying so.
      {"exactly 1,048,576 UTF-8 bytes", [&](auto&, auto&, auto&) { openDocumentOfBytes(1048576); },
       QStringLiteral("This document exceeds the 1 MiB plugin input limit. Your document was not changed."), false},
  };
  // The rows share one session, gate and runtime, so each pass has to rebuild the good state first
  // and free the gate at its end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledPlugin plugin = freshAutomation();
    std::function<bool()> current = [] { return true; };
    WorkspaceSession* workspace = session.get();
    c.arrange(plugin, current, workspace);
    // Run counts add up over the rows, so each row compares with the count taken just before its
    // own call.
    const std::size_t before = runs->runCount();
    auto call = start(controller().runAutomation(plugin, workspace, Kind::documentChange, std::nullopt, current));
    ASSERT_TRUE(finished(call));
    EXPECT_EQ(call->answer, c.answer);
    EXPECT_EQ(runs->runCount() > before, c.runs);
    gate.end(command);
    // The exchange empties the optional before the cancel, so later rows do not cancel the same
    // task again.
    if (render) std::exchange(render, std::nullopt)->cancel();
    // Cancelling only asks the task to stop, and it frees the slot when it next resumes. Without
    // this wait the next row could meet a gate that is still occupied.
    ASSERT_TRUE(testwait::runUntil([&] { return !gate.isRendering() && !gate.isHeld(); }));
  }
}

// Text and error messages come back as the answer, and results that would change or reach
// something are refused. The document, the dialogs and the disk are checked to show that a refusal
// has no side effect.
TEST_F(PluginControllerBackgroundTest, AnAutomationAnswersWithTextOrAReportAndNeverChangesAnything) {
  const auto request = [](PluginHostRequest::Operation operation) {
    return PluginResult::Request{PluginHostRequest::make(QStringLiteral("r1"), std::move(operation))};
  };
  const QString denied = QStringLiteral("The plugin requested access outside its permissions.");
  struct Case {
    const char* name;
    // An outcome is either a plugin result or a plain failure code such as "timeout", and the rows
    // use both forms.
    PluginRunOutcome outcome;
    std::optional<QString> answer;
  };
  const std::vector<Case> cases = {
      {"text", ScriptedBackgroundRuns::result(PluginResult::Text{QStringLiteral("3 broken links")}),
       QStringLiteral("3 broken links")},
      {"the plugin's own error, verbatim",
       ScriptedBackgroundRuns::result(
           PluginResult::Error::make(QStringLiteral("unsupported-input"), QStringLiteral("Nothing to index here."))),
       QStringLiteral("Nothing to index here.")},
      {"nothing to do", ScriptedBackgroundRuns::result(PluginResult::Noop{}), std::nullopt},
      {"a time-out", QStringLiteral("timeout"),
       QStringLiteral("The plugin took too long. Your document was not changed.")},
      {"a memory limit", QStringLiteral("memory-limit"),
       QStringLiteral("The plugin used too much memory. Your document was not changed.")},
      {"edits are refused",
       ScriptedBackgroundRuns::result(PluginResult::Edits{{PluginEdit{0, 0, QStringLiteral("X")}}}), denied},
      {"a network request is refused without a prompt",
       ScriptedBackgroundRuns::result(request(PluginHostRequest::Network{
           QStringLiteral("https://api.example.com/"), QStringLiteral("GET"), std::nullopt, {}})),
       denied},
      {"a workspace write is refused",
       ScriptedBackgroundRuns::result(PluginResult::WorkspaceWrites{{PluginWorkspaceWrite::make(
           QStringLiteral("b.md"), PluginWorkspaceWrite::Document{QStringLiteral("# B\n")})}}),
       denied},
  };
  const QString text = QStringLiteral("# a.md\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The outcome is copied into the script, so the script does not depend on the loop's row
    // staying alive.
    runs->answer([outcome = c.outcome](const QJsonObject&) { return outcome; });
    // The plugin holds "document.write" on purpose: the edits row shows that an automation's edits
    // are refused even when the plugin has been granted that permission.
    const InstalledPlugin plugin = automationPlugin(R"(["workspace.read","automation.run","document.write"])");
    // Setting the text again before each run keeps a change made in one row from hiding in the
    // comparison of the next.
    session->document()->setText(text);
    auto call = automation(plugin);
    ASSERT_TRUE(finished(call));
    EXPECT_EQ(call->answer, c.answer);
    EXPECT_EQ(session->document()->text(), text);
    EXPECT_TRUE(dialogs->alerts.empty() && dialogs->sheets.empty()) << "no prompt";
  }
  // The write row asked for "# B\n" in this file. Reading it back from disk shows that the text
  // written by the fixture is still there.
  QFile b(root + QStringLiteral("/b.md"));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), "# b.md\n");
}

TEST_F(PluginControllerBackgroundTest, AnAutomationsInputIsTheWholeDocumentWithTheFormsDefaults) {
  runs->answer([](const QJsonObject&) { return ScriptedBackgroundRuns::result(PluginResult::Noop{}); });
  // The toggle defaults to true and no form is shown, so the "params" object below must be filled
  // from the default alone.
  const InstalledPlugin plugin =
      automationPlugin(R"(["workspace.read","automation.run"])",
                       R"({"schema":1,"fields":[{"kind":"toggle","id":"loud","label":"Loud","default":true}]})");
  session->document()->setText(QStringLiteral("# Notes\n\nSee [b](b.md).\n"));
  ASSERT_TRUE(finished(automation(plugin, Kind::documentOpen)));
  ASSERT_EQ(runs->runCount(), 1u);
  const QJsonObject input = runs->inputs().front();
  EXPECT_EQ(input.value("api").toInt(), 4);
  EXPECT_EQ(input.value("scope").toString(), "document");
  EXPECT_EQ(input.value("text").toString(), "# Notes\n\nSee [b](b.md).\n");
  // The selection is an empty range at 0 although the whole text is sent, so a plugin has to go by
  // the scope and not by the selection.
  EXPECT_EQ(input.value("selection").toObject(), (QJsonObject{{"start", 0}, {"end", 0}}));
  EXPECT_EQ(input.value("params").toObject(), (QJsonObject{{"loud", true}}));
  EXPECT_EQ(input.value("responses").toArray(), QJsonArray());
  EXPECT_EQ(input.value("event").toObject(), (QJsonObject{{"kind", "document.open"}}));
  const QJsonObject workspace = input.value("workspace").toObject();
  EXPECT_EQ(workspace.value("document").toString(), "a.md");
  EXPECT_EQ(workspace.value("files").toArray().size(), 3);
  // The text was set in memory and holds one link, so this count comes from the open text and not
  // from the file on disk.
  EXPECT_EQ(workspace.value("links").toArray().size(), 1);

  // Without "workspace.read" the plugin sees no workspace; an empty form gives no parameters.
  const InstalledPlugin blind = automationPlugin(R"(["automation.run"])");
  ASSERT_TRUE(finished(automation(blind)));
  ASSERT_EQ(runs->runCount(), 2u);
  EXPECT_FALSE(runs->inputs().back().contains("workspace"));
  EXPECT_EQ(runs->inputs().back().value("params").toObject(), QJsonObject());
}

// Every row holds the plugin's answer back, changes one thing while the run is under way and then
// lets the answer through. The plugin did answer "ran", so an empty result shows that the
// checkpoint dropped it.
TEST_F(PluginControllerBackgroundTest, AnAutomationStopsAtTheCheckpointAfterItsDocumentMovedOn) {
  struct Case {
    const char* name;
    std::function<void(std::shared_ptr<testing::BackgroundCall>&, bool& current)> meanwhile;
  };
  const std::vector<Case> cases = {
      {"the document is edited", [&](auto&, bool&) { session->document()->setText(QStringLiteral("# Edited\n")); }},
      {"another document is opened", [&](auto&, bool&) { session->open(root + QStringLiteral("/b.md"), false); }},
      {"the automation no longer counts", [](auto&, bool& current) { current = false; }},
      {"the plugin is disabled", [&](auto&, bool&) { disable(QStringLiteral("org.example.automation")); }},
      {"its task is cancelled", [](auto& call, bool&) { call->task.cancel(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument holds the result until release() is called, which opens the gap in which
    // the row makes its change.
    runs->answer([](const QJsonObject&) { return ScriptedBackgroundRuns::result(PluginResult::Text{ranText()}); },
                 true);
    // One row leaves b.md open and another disables the plugin, so each pass opens a.md and
    // installs the plugin anew.
    ASSERT_TRUE(session->open(root + QStringLiteral("/a.md"), false));
    const InstalledPlugin plugin = automationPlugin();
    // The flag is shared because the controller's copy of the check must see the value that the
    // test changes after the call has begun.
    auto current = std::make_shared<bool>(true);
    const std::size_t before = runs->runCount();
    auto call = automation(plugin, Kind::documentChange, [current] { return *current; });
    // The run has to be under way before the change. A change made earlier would be caught by the
    // checks before the run, and the checkpoint would not be reached.
    ASSERT_TRUE(testwait::runUntil([&] { return runs->runCount() > before; }));
    c.meanwhile(call, *current);
    runs->release();
    ASSERT_TRUE(finished(call));
    EXPECT_EQ(call->answer, std::nullopt);
  }
}

TEST_F(PluginControllerBackgroundTest, AFenceRendersOnlyAValidBlockOfItsOwnPlugin) {
  // Upper-casing the block's text ties the answer to the source that was sent, so a stale or empty
  // input would show.
  runs->answer([](const QJsonObject& input) {
    return ScriptedBackgroundRuns::result(PluginResult::Text{input.value("text").toString().toUpper()});
  });
  const InstalledPlugin plugin = shoutPlugin();
  struct Case {
    const char* name;
    QString source;
    QString language;
    // When empty, the loop uses the installed plugin's own generation. The last row gives a random
    // one, which matches no installation.
    std::optional<QUuid> generation;
    std::optional<QString> answer;
    bool runs;
  };
  // Each "é" takes two UTF-8 bytes, so 2,048 of them make 4,096. Its capital also takes two, so
  // the answer sits at exactly 4,096 bytes as well. One added "a" gives 4,097.
  const QString fits = QString(2048, QChar(0xE9));  // 4,096 UTF-8 bytes
  const std::vector<Case> cases = {
      {"a block of its language",
       QStringLiteral("hello"),
       QStringLiteral("norvel-shout"),
       {},
       QStringLiteral("HELLO"),
       true},
      {"exactly 4,096 bytes", fits, QStringLiteral("norvel-shout"), {}, fits.toUpper(), true},
      {"4,097 bytes", fits + u'a', QStringLiteral("norvel-shout"), {}, std::nullopt, false},
      {"a language that is no valid action",
       QStringLiteral("hello"),
       QStringLiteral("Norvel Shout"),
       {},
       std::nullopt,
       false},
      {"a language the plugin does not draw",
       QStringLiteral("hello"),
       QStringLiteral("norvel-other"),
       {},
       std::nullopt,
       false},
      {"another installation of the plugin", QStringLiteral("hello"), QStringLiteral("norvel-shout"),
       QUuid::createUuid(), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = runs->runCount();
    at(gate.renderAfter());  // the hold-off after the last render
    auto call = start(
        controller().renderFence(plugin.manifest.id(), c.generation.value_or(plugin.generation), c.language, c.source));
    ASSERT_TRUE(finished(call));
    EXPECT_EQ(call->answer, c.answer);
    EXPECT_EQ(runs->runCount() > before, c.runs);
    // The slot must be free after refused blocks as well as drawn ones, or the next row's render
    // would wait behind it.
    EXPECT_FALSE(gate.isRendering());
  }
  // The first recorded input belongs to the first row, the plain "hello" block, since it was the
  // first to reach the plugin.
  const QJsonObject input = runs->inputs().front();
  EXPECT_EQ(input.value("event").toObject(), (QJsonObject{{"kind", "render.block"}, {"action", "norvel-shout"}}));
  EXPECT_EQ(input.value("responses").toArray(), QJsonArray());
  EXPECT_FALSE(input.contains("workspace"));
}

// A fence has no place to show a message, so errors, time-outs and crashes end in no answer, like
// results of the wrong kind. The long text is one byte over the limit.
TEST_F(PluginControllerBackgroundTest, AFenceAnswersNothingForAnythingButText) {
  const InstalledPlugin plugin = shoutPlugin();
  const std::vector<std::pair<const char*, PluginRunOutcome>> outcomes = {
      {"error", ScriptedBackgroundRuns::result(
                    PluginResult::Error::make(QStringLiteral("unsupported-input"), QStringLiteral("No chart.")))},
      {"noop", ScriptedBackgroundRuns::result(PluginResult::Noop{})},
      {"edits", ScriptedBackgroundRuns::result(PluginResult::Edits{{PluginEdit{0, 0, QStringLiteral("X")}}})},
      {"text over 4,096 bytes", ScriptedBackgroundRuns::result(PluginResult::Text{QString(4097, u'a')})},
      {"time-out", QStringLiteral("timeout")},
      {"crash", QStringLiteral("worker-crashed")},
  };
  for (const auto& [name, outcome] : outcomes) {
    SCOPED_TRACE(name);
    runs->answer([outcome](const QJsonObject&) { return outcome; });
    at(gate.renderAfter());
    auto call = render(plugin, QStringLiteral("hello"));
    ASSERT_TRUE(finished(call));
    EXPECT_EQ(call->answer, std::nullopt);
  }
  // One run for each outcome shows that none of the failures was tried again.
  EXPECT_EQ(runs->runCount(), outcomes.size());
}

TEST_F(PluginControllerBackgroundTest, ARenderGivesWayToUserCommandsAndComesBackAfterThem) {
  runs->answer(
      [](const QJsonObject& input) {
        return ScriptedBackgroundRuns::result(PluginResult::Text{input.value("text").toString().toUpper()});
      },
      true);
  const InstalledPlugin plugin = shoutPlugin();
  const QUuid command = QUuid::createUuid();

  // A command taking the gate mid-render drops the answer of that run.
  auto call = render(plugin, QStringLiteral("hello"));
  // Both conditions are needed: the run must have started and the slot must be taken, so that the
  // command really interrupts a render at work.
  ASSERT_TRUE(testwait::runUntil([&] { return runs->runCount() == 1 && gate.isRendering(); }));
  // The command gets the gate although a render holds the slot, so the render does not block it.
  ASSERT_TRUE(gate.begin(command));
  ASSERT_TRUE(testwait::runUntil([&] { return !gate.isRendering(); }));
  // The caller is still waiting: losing the slot to a command postpones the render and does not
  // end it.
  EXPECT_FALSE(call->done);
  EXPECT_FALSE(controller().renderTask());

  // While held, an automation runs nothing, and the render waits.
  auto skipped = automation(automationPlugin());
  // The automation finishes while the command still holds the gate, so it is skipped and not
  // queued like the render.
  ASSERT_TRUE(finished(skipped));
  EXPECT_EQ(skipped->answer, std::nullopt);
  EXPECT_EQ(runs->runCount(), 1u);

  // The command ends; the render waits out the 0.2 s hold-off, then runs again.
  gate.end(command);
  advance(0.1);
  EXPECT_EQ(runs->runCount(), 1u);
  // With 0.1 s gone the count was still one. This moves the clock to the end of the hold-off, and
  // the second run may start.
  at(100.2);
  ASSERT_TRUE(testwait::runUntil([&] { return runs->runCount() == 2; }));
  // The interrupted first run was already dropped, so the "HELLO" checked below is the second
  // run's answer.
  runs->release();
  ASSERT_TRUE(finished(call));
  EXPECT_EQ(call->answer, QStringLiteral("HELLO"));
  EXPECT_FALSE(gate.isRendering());
}

TEST_F(PluginControllerBackgroundTest, AWaitingOrRunningRenderEndsWithNothingWhenStopped) {
  runs->answer([](const QJsonObject&) { return ScriptedBackgroundRuns::result(PluginResult::Text{ranText()}); }, true);
  const InstalledPlugin plugin = shoutPlugin();
  const QUuid command = QUuid::createUuid();

  // Cancelled while it waits: nothing, and the gate as it was.
  ASSERT_TRUE(gate.begin(command));
  auto waiting = render(plugin, QStringLiteral("a"));
  // This gives the render time to reach the gate and queue there, so the cancel meets a waiting
  // render and not one that has yet to begin.
  settle();
  waiting->task.cancel();
  // The clock is not moved here, so the render has to end through the cancel itself and not
  // because its turn came.
  ASSERT_TRUE(finished(waiting, std::chrono::seconds(2)));
  EXPECT_EQ(waiting->answer, std::nullopt);
  EXPECT_EQ(gate.owner(), command);
  EXPECT_FALSE(gate.isRendering());
  // A waiter left behind would be woken later for a render that nobody wants.
  EXPECT_EQ(gate.renderWaiterCount(), 0u);

  // Disabled while it waits: nothing, and the plugin never runs.
  auto disabled = render(plugin, QStringLiteral("b"));
  settle();
  disable(plugin.manifest.id());
  gate.end(command);
  // The gate is free and the hold-off is over, so nothing but the disabled plugin can keep this
  // render from running.
  at(gate.renderAfter());
  ASSERT_TRUE(finished(disabled));
  EXPECT_EQ(disabled->answer, std::nullopt);
  EXPECT_EQ(runs->runCount(), 0u);
  EXPECT_FALSE(gate.isRendering());

  // cancel() mid-render: nothing, and no second attempt.
  const InstalledPlugin again = shoutPlugin();
  auto running = render(again, QStringLiteral("c"));
  at(gate.renderAfter());
  ASSERT_TRUE(testwait::runUntil([&] { return runs->runCount() == 1; }));
  controller().cancel();
  ASSERT_TRUE(finished(running));
  EXPECT_EQ(running->answer, std::nullopt);
  // One second is well past the 0.2 s hold-off, so a second attempt would have shown up in the
  // count by now.
  advance(1);
  EXPECT_EQ(runs->runCount(), 1u);
  EXPECT_FALSE(gate.isRendering());
  EXPECT_FALSE(controller().renderTask());
}

}  // namespace
}  // namespace nv
