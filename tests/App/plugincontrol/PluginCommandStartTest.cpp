// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a plugin command: what the plugin is given (the snapshot by scope
// and API, in UTF-16 offsets) and every refusal before the run exists, each
// silent or one alert, always leaving the gate free and the document as it
// was.
#include <QJsonArray>

#include "App/plugincontrol/OfficialPlugin.h"
#include "tests/App/plugincontrol/PluginCommandFixture.h"

namespace nv {
namespace {

using Event = PluginNativePanel::Event;

// In UTF-16 units the emoji takes 4 and 5, the space 6, "time" 7 to 10 and the newline 11. Offsets
// counted in code points or UTF-8 bytes would differ from the expected ones after the emoji.
const QString teaTime = QStringLiteral("Tea \U0001F600 time\n");

// Builds a manifest whose format and API numbers are the same. `rest` goes in as it stands right
// after the scope, so it must be empty or start with a comma. API 4 with id "four" gives
// "org.example.four" named "Tool four".
QByteArray manifestOf(int api, const QString& id, const QString& scope, const QString& rest = {}) {
  return QStringLiteral(R"({"format":%1,"api":%1,"id":"org.example.%2","version":"1.0.0","name":"Tool %2",)"
                        R"("scope":"%3"%4})")
      .arg(QString::number(api), id, scope, rest)
      .toUtf8();
}
// The toggle defaults to true, so a run that receives false got it from the submitted form or the
// given parameters and not from the default.
const QString toggleForm =
    QStringLiteral(R"(,"ui":{"schema":1,"fields":[{"kind":"toggle","id":"a","label":"A","default":true}]})");

class PluginCommandStartTest : public testing::PluginCommandTest {};

TEST_F(PluginCommandStartTest, TheSnapshotFollowsScopeAndAPIInUTF16Offsets) {
  struct Case {
    const char* name;
    QByteArray manifest;
    // Location and length, whereas the plugin receives start and end. {4, 7} becomes 4 and 11 for
    // a document plugin, but 0 and 7 for a selection plugin, whose text starts at the selection.
    platform::Range selection;
    std::optional<PluginHostEvent> event;
    std::optional<PluginParameters> parameters;
    QString text;
    qint64 start, end;
    // Undefined is what QJsonObject::value() returns for a missing key, so it demands that the key
    // is absent, which differs from the empty array expected for API 4 responses.
    QJsonValue params, responses, event_;
  };
  const PluginHostEvent action = PluginHostEvent::make(PluginHostEvent::Kind::viewAction, QStringLiteral("refresh"));
  const QJsonObject given{{QStringLiteral("a"), false}};
  const PluginParameters givenParameters{{QStringLiteral("a"), PluginParameterValue::boolean(false)}};
  const QString viewTool = toggleForm + QStringLiteral(R"(,"permissions":["view.present"])");
  const std::vector<Case> cases = {
      {"API 1 document: the whole source, the selection in document offsets after the emoji",
       manifestOf(1, QStringLiteral("one"), QStringLiteral("document")),
       {4, 7},
       std::nullopt,
       std::nullopt,
       teaTime,
       4,
       11,
       QJsonValue::Undefined,
       QJsonValue::Undefined,
       QJsonValue::Undefined},
      {"API 1 selection: only the selected text, from 0, its end counting two units for the emoji",
       manifestOf(1, QStringLiteral("sel"), QStringLiteral("selection")),
       {4, 7},
       std::nullopt,
       std::nullopt,
       QStringLiteral("\U0001F600 time"),
       0,
       7,
       QJsonValue::Undefined,
       QJsonValue::Undefined,
       QJsonValue::Undefined},
      {"API 4 document with given parameters and a view action: no form defaults, responses, the event",
       manifestOf(4, QStringLiteral("four"), QStringLiteral("document"), viewTool),
       {0, 0},
       action,
       givenParameters,
       teaTime,
       0,
       0,
       given,
       QJsonArray(),
       QJsonValue::Undefined},
      {"API 2 selection: the submitted form, neither responses nor the event",
       manifestOf(2, QStringLiteral("twosel"), QStringLiteral("selection"), toggleForm),
       {0, 3},
       action,
       std::nullopt,
       QStringLiteral("Tea"),
       0,
       3,
       given,
       QJsonValue::Undefined,
       QJsonValue::Undefined},
  };
  // One window serves all cases. The selection can only be set and captured once the editor holds
  // its document, hence the wait for bound().
  testing::CommandWindow document(teaTime);
  ASSERT_TRUE(document.bound());
  PluginController& controller = PluginController::shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A form shown is submitted with `a` off; the result message is dismissed.
    answerPanels({Event{Event::Kind::submit, givenParameters}, Event{Event::Kind::cancel}});
    // A new plugin for each case, so its input count starts at zero and the single input read
    // below belongs to this case.
    const auto plugin = answering(PluginResult::Noop{});
    document.textView().setSelectedRange(c.selection);
    // The first eight characters of the case name, such as "API 1 do" and "API 1 se", differ
    // between the cases and name the packages. Where c.parameters is empty and the manifest has a
    // form, the queued submit event supplies the values.
    controller.run(installed(QString::fromLatin1(c.name).left(8), c.manifest), &document.proxy(), document.source(),
                   c.event, c.parameters);
    // The command is registered before run() returns. Without this check ended() could succeed at
    // once on a command that never started.
    ASSERT_TRUE(controller.runningID());
    ASSERT_TRUE(ended());
    // Has to stop the case on failure, because input() reads the first entry. The status is
    // printed since it holds the reason if the run was refused.
    ASSERT_EQ(plugin->inputs().size(), 1u) << controller.status().toStdString();
    const QJsonObject input = plugin->input();
    EXPECT_EQ(input.value(QStringLiteral("text")).toString(), c.text);
    const QJsonObject selection = input.value(QStringLiteral("selection")).toObject();
    EXPECT_EQ(selection.value(QStringLiteral("start")).toInteger(), c.start);
    EXPECT_EQ(selection.value(QStringLiteral("end")).toInteger(), c.end);
    EXPECT_EQ(input.value(QStringLiteral("params")), c.params);
    EXPECT_EQ(input.value(QStringLiteral("responses")), c.responses);
    // The event reaches a plugin only with document scope. The API 2 selection case passes the
    // same view action and must not find the key in its input.
    if (c.event && input.value(QStringLiteral("scope")) == QStringLiteral("document")) {
      EXPECT_EQ(input.value(QStringLiteral("event")).toObject().value(QStringLiteral("kind")),
                QStringLiteral("view.action"));
    } else {
      EXPECT_FALSE(input.contains(QStringLiteral("event")));
    }
    EXPECT_EQ(controller.status(), QStringLiteral("No changes needed."));
  }
  EXPECT_EQ(document.editor.text, teaTime);
}

// The plugin holds its answer, which keeps the command in its running phase long enough to be
// looked at. The run ends only after release().
TEST_F(PluginCommandStartTest, GivenParametersSkipTheFormAndStartRunning) {
  testing::CommandWindow document(teaTime);
  ASSERT_TRUE(document.bound());
  answerPanels({Event{Event::Kind::cancel}});
  const auto plugin = answering(PluginResult::Noop{}, true);
  PluginController& controller = PluginController::shared();
  controller.run(installed(QStringLiteral("formed"),
                           manifestOf(2, QStringLiteral("formed"), QStringLiteral("document"), toggleForm)),
                 &document.proxy(), document.source(), std::nullopt,
                 PluginParameters{{QStringLiteral("a"), PluginParameterValue::boolean(false)}});
  // Checked without turning the event loop: with the parameters given, run() itself goes straight
  // to the running phase.
  EXPECT_EQ(controller.phase(), PluginController::Phase::running);
  EXPECT_EQ(controller.runningName(), QStringLiteral("Tool formed"));
  // The input arrives later than the phase change. release() completes only runs that already
  // exist, so calling it before this point would leave the plugin holding.
  ASSERT_TRUE(testwait::runUntil([&] { return !plugin->inputs().empty(); }));
  ASSERT_EQ(panels.size(), 1u);
  // A single content, the running one, shows that the form was never put on the panel, not even
  // briefly.
  ASSERT_EQ(panels[0]->contents.size(), 1u);
  EXPECT_TRUE(panels[0]->contents[0] == PluginNativePanel::Model::Content::running);
  plugin->release();
  ASSERT_TRUE(ended());
}

// Each case sets one obstacle, calls run(), removes the obstacle and then checks that nothing is
// left behind. All cases share one plugin, so a single refused command that got through would show
// in its inputs. The end of the test runs a plugin refused earlier, now with a selection, to show
// that the obstacle was the cause.
TEST_F(PluginCommandStartTest, RefusalsAreSilentOrOneAlertAndLeaveTheGateFree) {
  testing::CommandWindow document(teaTime);
  ASSERT_TRUE(document.bound());
  PluginController& controller = PluginController::shared();
  PluginCommandGate& gate = PluginCommandGate::shared();
  const auto plugin = answering(PluginResult::Noop{});
  const InstalledPlugin documentTool =
      installed(QStringLiteral("doc"), manifestOf(1, QStringLiteral("doc"), QStringLiteral("document")));
  const InstalledPlugin selectionTool =
      installed(QStringLiteral("sel"), manifestOf(1, QStringLiteral("sel"), QStringLiteral("selection")));
  // Reading the workspace needs a session for the window. The lookups hand out none here, because
  // the test never calls workspaceFor().
  const InstalledPlugin folderTool =
      installed(QStringLiteral("folder"), manifestOf(3, QStringLiteral("folder"), QStringLiteral("document"),
                                                     toggleForm + R"(,"permissions":["workspace.read"])"));
  // Three copies of a valid listing, each no longer matching what is installed in one respect: the
  // content hash, the generation, or the plugin itself. The first two are refused silently, while
  // the missing plugin brings up an alert.
  InstalledPlugin replaced = documentTool;
  replaced.contentHash = QString(64, u'f');
  InstalledPlugin otherGeneration = documentTool;
  otherGeneration.generation = QUuid::createUuid();
  InstalledPlugin gone = documentTool;
  gone.manifest = PluginManifest::make(
      {.id = QStringLiteral("org.example.gone"), .version = QStringLiteral("1.0.0"), .name = QStringLiteral("Gone")});

  // `before` and `after` bracket the call to run(). `after` comes ahead of the checks, so the
  // state they see is what run() left and not the obstacle. `runAgain` tells whether the alert
  // must offer that button.
  struct Case {
    const char* name;
    std::function<void()> before;
    InstalledPlugin plugin;
    bool withProxy;
    std::function<void()> after;
    QString alert;  // empty: nothing shown
    bool runAgain;
  };
  const QUuid otherRun = QUuid::createUuid();
  const std::vector<Case> cases = {
      {"a command in progress",
       [&] { controller.setRunningID(otherRun); },
       documentTool,
       true,
       [&] { controller.setRunningID(std::nullopt); },
       {},
       false},
      {"no editor", [] {}, documentTool, false, [] {}, {}, false},
      {"no editable document",
       [] { lookups().editable = false; },
       documentTool,
       true,
       [] { lookups().editable = true; },
       {},
       false},
      {"the gate held by another command",
       [&] { ASSERT_TRUE(gate.begin(otherRun)); },
       documentTool,
       true,
       [&] { gate.end(otherRun); },
       {},
       false},
      {"a package replaced since listing", [] {}, replaced, true, [] {}, {}, false},
      {"a listing of another generation", [] {}, otherGeneration, true, [] {}, {}, false},
      {"a plugin no longer installed", [] {}, gone, true, [] {},
       QStringLiteral("The plugin could not complete. Your document was not changed."), false},
      {"a caret-only selection", [] {}, selectionTool, true, [] {},
       QStringLiteral("Select some text before running this plugin."), true},
      {"a workspace plugin in a plain document window", [] {}, folderTool, true, [] {},
       QStringLiteral("Open a document in a workspace folder to run this plugin."), true},
  };
  // A caret without length. Document plugins do not mind it, so it only matters to the selection
  // plugin.
  document.textView().setSelectedRange({2, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sheets add up over the cases, and the count of one below would fail without clearing them.
    dialogs->alerts.clear();
    dialogs->sheets.clear();
    // A marker: silent refusals must leave it alone, and refusals with an alert must replace it
    // with the alert's text.
    controller.setStatus(QStringLiteral("before"));
    c.before();
    controller.run(c.plugin, c.withProxy ? &document.proxy() : nullptr, document.source());
    c.after();
    EXPECT_FALSE(controller.pending());
    EXPECT_FALSE(controller.task());
    EXPECT_FALSE(controller.phase());
    EXPECT_FALSE(gate.isHeld());
    // Gives work that run() might have posted a chance to reach the plugin before its inputs are
    // checked.
    testwait::turn();
    EXPECT_TRUE(plugin->inputs().empty());
    if (c.alert.isEmpty()) {
      EXPECT_TRUE(dialogs->alerts.empty());
      EXPECT_EQ(controller.status(), QStringLiteral("before"));
      continue;
    }
    ASSERT_EQ(dialogs->sheets.size(), 1u);
    EXPECT_EQ(dialogs->sheetWindows[0], document.window.data());
    EXPECT_EQ(dialogs->sheets[0].first.informativeText, c.alert);
    EXPECT_EQ(platform::alertButtons(dialogs->sheets[0].first).contains(QStringLiteral("Run Again")), c.runAgain);
    EXPECT_EQ(controller.status(), c.alert);
  }
  EXPECT_EQ(document.editor.text, teaTime);

  // With a selection the same plugin runs.
  document.textView().setSelectedRange({0, 3});
  controller.run(selectionTool, &document.proxy(), document.source());
  ASSERT_TRUE(ended());
  // One input in total, from this run, also confirms that none of the refused commands above
  // reached the plugin.
  EXPECT_EQ(plugin->inputs().size(), 1u);

  // A note one byte over the limit is refused before any run, saying why.
  testing::CommandWindow large(QString(1048577, u'a'));
  ASSERT_TRUE(large.bound());
  dialogs->sheets.clear();
  controller.run(documentTool, &large.proxy(), large.source());
  testwait::turn();
  // Still the one input from the run before, so the large note was not handed over.
  EXPECT_EQ(plugin->inputs().size(), 1u);
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheets[0].first.informativeText,
            QStringLiteral("This document exceeds the 1 MiB plugin input limit. Your document was not changed."));
  EXPECT_FALSE(gate.isHeld());
}

// The same plugin is run twice with no editable document. The plain command is refused, while the
// one carrying a view action goes ahead, so the event is what lifts the check. TearDown() resets
// the lookups.
TEST_F(PluginCommandStartTest, AViewActionRunsWhereTheFrontWorkspaceShowsNoDocument) {
  testing::CommandWindow document(teaTime);
  ASSERT_TRUE(document.bound());
  lookups().editable = false;
  answerPanels({Event{Event::Kind::cancel}});
  const auto plugin = answering(PluginResult::Noop{});
  const InstalledPlugin tool =
      installed(QStringLiteral("viewer"), manifestOf(4, QStringLiteral("viewer"), QStringLiteral("document"),
                                                     toggleForm + R"(,"permissions":["view.present"])"));
  PluginController& controller = PluginController::shared();
  controller.run(tool, &document.proxy(), document.source());
  EXPECT_FALSE(controller.runningID());
  controller.run(tool, &document.proxy(), document.source(),
                 PluginHostEvent::make(PluginHostEvent::Kind::viewAction, QStringLiteral("refresh")),
                 PluginParameters{{QStringLiteral("a"), PluginParameterValue::boolean(true)}});
  EXPECT_TRUE(controller.runningID());
  ASSERT_TRUE(ended());
  EXPECT_EQ(plugin->inputs().size(), 1u);
}

TEST_F(PluginCommandStartTest, OfficialPackagesGoToTheCheckOrAskForReinstalling) {
  testing::CommandWindow document(teaTime);
  ASSERT_TRUE(document.bound());
  PluginController& controller = PluginController::shared();
  const auto plugin = answering(PluginResult::Noop{});
  // An official id whose package is not an approved release.
  const QString templates = QStringLiteral("app.norvel.quick-templates");
  // A precondition: if this id were not a known official one, the package would be treated like
  // any other plugin and the checks below would mean nothing.
  ASSERT_TRUE(OfficialPlugin::forID(templates));
  const InstalledPlugin unapproved = installed(
      QStringLiteral("templates"),
      QStringLiteral(R"({"format":2,"api":2,"id":"%1","version":"1.0.0","name":"Templates","scope":"document",)"
                     R"("ui":{"schema":1,"fields":[]}})")
          .arg(templates)
          .toUtf8());
  controller.setStatus(QStringLiteral("before"));
  controller.run(unapproved, &document.proxy(), document.source());
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheets[0].first.informativeText, QStringLiteral("Reinstall this official plugin."));
  EXPECT_FALSE(platform::alertButtons(dialogs->sheets[0].first).contains(QStringLiteral("Run Again")));
  // Unlike the refusals with an alert in the test above, this one leaves the status as it was.
  EXPECT_EQ(controller.status(), QStringLiteral("before"));

  // The approved Markdown check is the check controller's, even while a command runs.
  const InstalledPlugin check =
      install(PluginPackage::load(QUrl::fromLocalFile(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE))));
  const QUuid otherRun = QUuid::createUuid();
  // Marks a command as running, which makes run() refuse an ordinary plugin. The official check is
  // passed on in spite of it, and PluginController opens no panel and keeps nothing pending for
  // it.
  controller.setRunningID(otherRun);
  controller.run(check, &document.proxy(), document.source());
  controller.setRunningID(std::nullopt);
  EXPECT_TRUE(panels.empty());
  EXPECT_FALSE(controller.pending());
  // Stops the check controller's work before the test ends, as it uses the editor of a window that
  // is about to be destroyed.
  MarkdownCheckController::shared().cancel();
  testwait::turn();
  // Covers both halves: neither the unapproved package nor the check went through the scripted
  // runtime.
  EXPECT_TRUE(plugin->inputs().empty());
}

}  // namespace
}  // namespace nv
