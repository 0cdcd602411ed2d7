// The application's own saves, seen by a real directory watcher and the
// real one-second pass: the autosaves of an edited document never count as
// workspace changes, while another program's write to the same file does.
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
  async::ContinuousClock clock;
};

TEST_F(PluginAutomationsOwnSaves, AutosavesAreNoChangeAndAnotherProgramsWriteIs) {
  host->realClock = &clock;
  host->realWatchers = true;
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
  testwait::run(3000);
  EXPECT_TRUE(queue(watcher, ws()).empty());
  // The one-second pass ran meanwhile and saw the edits.
  EXPECT_EQ(queue(typing, ws()), std::vector{Kind::documentChange});

  ASSERT_EQ(QProcess::execute("sh", {"-c", "printf 'four\\n' >> \"$0\"", ws("a.md")}), 0);
  EXPECT_TRUE(testwait::until([&] { return queue(watcher, ws()) == std::vector{Kind::workspaceChange}; }));
}

}  // namespace
}  // namespace nv
