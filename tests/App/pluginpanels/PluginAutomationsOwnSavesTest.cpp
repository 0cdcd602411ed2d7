// SPDX-License-Identifier: GPL-3.0-or-later
// The application's own saves, seen by the real directory watcher and the
// real one-second pass: an edited note saved atomically three times runs its
// change once and never counts as a change of the workspace, while another
// program's write to the same file does.
#include <gtest/gtest.h>

#include <QProcess>

#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/async/Clock.h"
#include "tests/App/pluginpanels/AutomationHostFake.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using Kind = PluginHostEvent::Kind;

class PluginAutomationsOwnSaves : public testing::AutomationSandbox {
 protected:
  int runsOf(Kind kind) const {
    return int(
        std::count_if(host->runs.begin(), host->runs.end(), [kind](const auto& run) { return run.kind == kind; }));
  }
  async::ContinuousClock clock;
};

TEST_F(PluginAutomationsOwnSaves, AutosavesRunTheNoteChangeOnceAndAnotherProgramsWriteIsAWorkspaceChange) {
  host->realClock = &clock;
  host->realWatchers = true;
  host->replyAfter = 0.5;
  const InstalledPlugin watcher = testing::automationPlugin("watcher", {Kind::workspaceChange});
  const InstalledPlugin typing = testing::automationPlugin("typing", {Kind::documentChange});
  host->plugins = {watcher, typing};
  ASSERT_TRUE(session->open(ws("a.md"), false));
  host->front = session.get();
  automations->setGranted(watcher, ws(), true);
  automations->setGranted(typing, ws(), true);

  WorkspaceDocument& document = *session->document();
  document.setSaveDelay(0.1);
  for (const char* text : {"# one\n", "# one\ntwo\n", "# one\ntwo\nthree\n"}) {
    document.setText(text);
    ASSERT_TRUE(testwait::until([&] { return !document.isDirty(); }));
    testwait::run(300);
  }
  ASSERT_EQ(read(ws("a.md")), "# one\ntwo\nthree\n");
  testwait::run(5000);
  EXPECT_EQ(runsOf(Kind::documentChange), 1);
  EXPECT_EQ(runsOf(Kind::workspaceChange), 0);
  EXPECT_TRUE(queue(watcher, ws()).empty());

  ASSERT_EQ(QProcess::execute("sh", {"-c", "printf 'four\\n' >> \"$0\"", ws("a.md")}), 0);
  EXPECT_TRUE(testwait::until([&] { return runsOf(Kind::workspaceChange) == 1; }, 6000));
  EXPECT_EQ(host->mostAtOnce, 1);
}

}  // namespace
}  // namespace nv
