// SPDX-License-Identifier: GPL-3.0-or-later
// Automation runs and fenced-block renders through the real, confined runner
// built in the tree: an automation's report made from its input, and a
// render interrupted by a user command that answers once the command ended
// and the gate's hold-off passed.
#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "tests/App/plugincontrol/PluginControllerBackgroundFixture.h"
#include "tests/App/plugincontrol/PluginRunTestSupport.h"

namespace nv {
namespace {

// Takes the workspace, gate and clock of the background fixture but runs each plugin script in the
// real runner process. A test installs a plugin with a script, starts an automation or a render as
// a task and waits in real time for its answer. The gate still follows the manual clock, so its
// hold-off passes when the test moves that clock.
class PluginControllerBackgroundEndToEnd : public testing::PluginBackgroundTest {
 protected:
  void SetUp() override {
    // Tested before the fixture is set up; without the runner the tests are skipped rather than
    // failed.
    if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty())
      GTEST_SKIP() << "the plugin runner is not built beside this program";
    PluginBackgroundTest::SetUp();
    // Must follow the base SetUp, which installs the scripted factory.
    PluginRuntime::shared().setInvocationFactory(nullptr);  // a real runner per run
  }
  static bool runnerRunning() { return !testing::childProcessesNamed(QStringLiteral("norvel-plugin-runner")).empty(); }
};

TEST_F(PluginControllerBackgroundEndToEnd, AnAutomationReportsWhatItsPluginMadeOfItsInput) {
  const QByteArray script =
      "function run(s) {\n"
      "  const params = Object.keys(s.params).length ? ':' + JSON.stringify(s.params) : '';\n"
      "  return {kind: 'text', text: s.event.kind + ':' + s.workspace.files.length + ':' + s.responses.length + ':' +\n"
      "    s.selection.start + '-' + s.selection.end + params};\n"
      "}\n";
  const InstalledPlugin plugin =
      automationPlugin(R"(["workspace.read","automation.run"])", R"({"schema":1,"fields":[]})", script);
  auto call = automation(plugin);
  ASSERT_TRUE(finished(call, std::chrono::seconds(20)));
  // The trigger's kind, three files (a.md, b.md, c.md), no responses and an empty selection at 0.
  EXPECT_EQ(call->answer, QStringLiteral("document.change:3:0:0-0"));

  const InstalledPlugin withForm = automationPlugin(
      R"(["workspace.read","automation.run"])",
      R"({"schema":1,"fields":[{"kind":"toggle","id":"loud","label":"Loud","default":true}]})", script);
  auto formCall = automation(withForm, PluginHostEvent::Kind::documentOpen);
  ASSERT_TRUE(finished(formCall, std::chrono::seconds(20)));
  // Nobody set the toggle, so true is the form's default.
  EXPECT_EQ(formCall->answer, QStringLiteral("document.open:3:0:0-0:{\"loud\":true}"));
}

TEST_F(PluginControllerBackgroundEndToEnd, ARenderInterruptedByAUserCommandAnswersAfterTheCommandEnded) {
  // Slow enough that the command comes while the runner works on it.
  const InstalledPlugin plugin = shoutPlugin(
      "function run(s) {\n"
      "  let sum = 0;\n"
      "  for (let i = 0; i < 5000000; i++) sum += i % 7;\n"
      "  return {kind: 'text', text: sum > 0 ? s.text.toUpperCase() : ''};\n"
      "}\n");
  const QUuid command = QUuid::createUuid();
  auto call = render(plugin, QStringLiteral("hello"));
  bool running = false;
  // Once seen, running stays true, even if the runner is gone at a later poll.
  ASSERT_TRUE(testwait::runUntil([&] { return running = running || (gate.isRendering() && runnerRunning()); },
                                 std::chrono::seconds(10)));

  ASSERT_TRUE(gate.begin(command));
  // Beginning a command makes the render give way and its process end.
  ASSERT_TRUE(testwait::runUntil([&] { return !gate.isRendering(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(testing::childrenNamedGoneWithin(QStringLiteral("norvel-plugin-runner"), std::chrono::seconds(2)));
  EXPECT_FALSE(call->done) << "the interrupted answer is dropped";

  gate.end(command);
  advance(0.1);
  EXPECT_FALSE(gate.isRendering()) << "no render before the hold-off passed";
  // Sets the clock to the very instant the gate names, where rendering is allowed again.
  at(gate.renderAfter());
  ASSERT_TRUE(finished(call, std::chrono::seconds(20)));
  // The caller asked once; the render was run again from its source.
  EXPECT_EQ(call->answer, QStringLiteral("HELLO"));
  EXPECT_FALSE(gate.isRendering());
}

}  // namespace
}  // namespace nv
