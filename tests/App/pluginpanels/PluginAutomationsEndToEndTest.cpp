// SPDX-License-Identifier: GPL-3.0-or-later
// An automation from start to end: a JavaScript plugin installed in the
// plugin store, granted in a real workspace window, run by the plugin
// controller through the runtime and the confined runner when another
// program writes into the workspace, leaving one report and changing nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QUrl>

#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/plugins/PluginStore.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"
#include "tests/support/ScriptPackageFolder.h"

namespace nv {
namespace {

// Puts a script package on disk, installs it, grants it on the root of an open document and then
// lets a separate process create a file in that root. The shared PluginController picks up the
// installed package, and the shared PluginAutomations has to notice the write, run the script and
// keep its text as a report. Both are shared objects, so the fixture clears them around the test.
// Waiting happens on the event loop in real time.
const QByteArray automationManifest =
    R"({"format":4,"api":4,"id":"com.example.watch","version":"1.0.0","name":"Watch","scope":"document",)"
    R"("ui":{"schema":1,"fields":[]},"permissions":["document.read","automation.run"],)"
    R"("triggers":["workspace.change"]})";

class PluginAutomationsEndToEnd : public testing::WorkspaceWindowsTest {
 protected:
  void SetUp() override {
    WorkspaceWindowsTest::SetUp();
    // Skipping here leaves SetUp before the controller is reset, but TearDown still runs, so it
    // has to cope with a test that installed nothing.
    if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty())
      GTEST_SKIP() << "the plugin runner is not built beside this program";
    PluginController::resetForTesting();
  }
  void TearDown() override {
    // Grants, reports and the pass go with the plugins.
    PluginAutomations::shared().reconcile({});
    // Reconciling takes the grants away but a run already under way may still need event-loop
    // turns to end, so the controller is reset only after that.
    testwait::until([] { return !PluginAutomations::shared().isRunning(); });
    PluginController::resetForTesting();
    WorkspaceWindowsTest::TearDown();
  }
  static QStringList listing(const QString& root) {
    // Hidden entries count too, so a stray dot file in the root would show up as a change.
    // Subfolders are listed by name but not entered.
    return QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
};

TEST_F(PluginAutomationsEndToEnd, AnOutsideWriteGivesOneReportAndChangesNothing) {
  const QString root = folder(QStringLiteral("ws"));
  const QByteArray noteText = "# Note\n\nSome text.\n";
  const QString note = file(QStringLiteral("ws/note.md"), noteText);
  const PluginPackage package = testing::writeScriptPackage(
      folder(QStringLiteral("packages")) + QStringLiteral("/watch.norvelplug"), automationManifest,
      "function run(s){ return {kind: 'text', text: 'Seen by the automation.'}; }");
  {
    // The block ends the store's life before the controller is asked for its plugins, so the
    // controller has to find the package from what the install left on disk.
    PluginStore store(QUrl::fromLocalFile(folder(QStringLiteral(".data")) + u'/' + platform::applicationIdentifier() +
                                          QStringLiteral("/Plugins")));
    store.install(package, false);
  }
  PluginController& controller = PluginController::shared();
  ASSERT_EQ(controller.installed().size(), 1);

  const Opened opened = registerNew(root);
  ASSERT_TRUE(opened.session->open(note, false));
  ASSERT_TRUE(activate(*opened.window));
  ASSERT_EQ(WorkspaceWindows::activeSession(), opened.session.get());
  PluginAutomations& automations = PluginAutomations::shared();
  automations.setGranted(controller.installed().front(), *opened.session->rootContainingDocument(), true);
  // The grant was made with the session's own root and is looked up with the fixture's path, so
  // both must be the same text.
  ASSERT_TRUE(automations.isGranted(controller.installed().front(), root));
  testwait::run(1500);  // a quiet workspace runs nothing
  EXPECT_TRUE(automations.reports().empty());

  const QStringList before = listing(root);
  // The root travels as the shell's $0 and is expanded inside quotes, so spaces in the path do no
  // harm.
  ASSERT_EQ(QProcess::execute(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("printf x > \"$0\"/outside.txt"), root}),
            0);
  ASSERT_TRUE(testwait::until([&] { return !automations.reports().empty(); }, 20000));
  testwait::until([&] { return !automations.isRunning(); });
  // A run that itself counted as a workspace change would start another; these three seconds give
  // such a second report time to arrive before the count below.
  testwait::run(3000);  // and nothing more comes

  ASSERT_EQ(automations.reports().size(), 1u);
  const PluginAutomations::Report& report = automations.reports().front();
  EXPECT_EQ(report.plugin, "com.example.watch");
  EXPECT_EQ(report.name, "Watch");
  EXPECT_EQ(report.workspace, "ws");
  EXPECT_EQ(report.text, "Seen by the automation.");
  EXPECT_EQ(opened.session->document()->text(), QString::fromUtf8(noteText));
  EXPECT_FALSE(opened.session->document()->isDirty());
  EXPECT_EQ(contents(note), noteText);
  QStringList after = before;
  after.append(QStringLiteral("outside.txt"));
  after.sort();
  EXPECT_EQ(listing(root), after);
}

}  // namespace
}  // namespace nv
