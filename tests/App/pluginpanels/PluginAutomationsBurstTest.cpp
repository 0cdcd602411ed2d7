// SPDX-License-Identifier: GPL-3.0-or-later
// A burst of file changes against the real directory watcher, workspace,
// note, command gate, clock and one-second pass: another process creates
// 10,000 files in a granted root, and the plugin runs once, after the burst.
#include <gtest/gtest.h>

#include <QProcess>

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/async/Clock.h"
#include "tests/App/pluginpanels/AutomationHostFake.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using Kind = PluginHostEvent::Kind;

class PluginAutomationsBurst : public testing::AutomationSandbox {
 protected:
  void SetUp() override {
    AutomationSandbox::SetUp();
    host->realClock = &clock;
    host->realWatchers = true;
    host->gate = {[this] { return gate.isHeld(); }, [this] { return gate.isRendering(); },
                  [this] { gate.resumeRenderWaiters(); }};
    host->reply = QStringLiteral("counted");
    host->replyAfter = 0.5;
  }

  async::ContinuousClock clock;
  PluginCommandGate gate{clock,
                         {[this] { return automations && automations->isRunning(); },
                          [this] {
                            if (automations) automations->userCommandDidBegin();
                          }}};
};

TEST_F(PluginAutomationsBurst, TenThousandCreatedFilesGiveOneRunAfterTheBurst) {
  const InstalledPlugin watcher = testing::automationPlugin("watcher", {Kind::workspaceChange});
  host->plugins = {watcher};
  ASSERT_TRUE(session->open(ws("a.md"), false));
  host->front = session.get();
  automations->setGranted(watcher, ws(), true);
  const PluginAutomations::WorkspaceState& state = *automations->state(ws());
  const double quietBefore = state.workspaceReady;

  QProcess burst;
  burst.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                     QStringLiteral("cd \"$0\" && i=0; while [ $i -lt 10000 ]; do i=$((i+1)); "
                                                    ": > \"burst-$i.md\"; done"),
                                     ws()});
  ASSERT_TRUE(burst.waitForStarted());
  // Runs the loop while the files come and until the run after them ended,
  // looking at the queue and the quiet time as it goes.
  double lastQuiet = quietBefore;
  std::size_t longestQueue = 0;
  bool renderDuringRun = false;
  const auto watch = [&] {
    if (const auto queue = state.pending.find({watcher.manifest.id(), watcher.generation});
        queue != state.pending.end())
      longestQueue = std::max(longestQueue, queue->second.size());
    // A run holds renders back.
    if (automations->isRunning() && gate.canRender()) renderDuringRun = true;
    if (host->runs.empty()) lastQuiet = state.workspaceReady;
  };
  ASSERT_TRUE(testwait::until(
      [&] {
        watch();
        return burst.state() == QProcess::NotRunning && !host->runs.empty() && !automations->isRunning();
      },
      60000));
  ASSERT_EQ(burst.exitCode(), 0);
  EXPECT_EQ(QDir(ws()).entryList({QStringLiteral("burst-*.md")}, QDir::Files).size(), 10000);
  // Three more passes: nothing else starts.
  testwait::until(
      [&] {
        watch();
        return false;
      },
      3000);

  ASSERT_EQ(host->runs.size(), 1u) << "one run for the whole burst";
  EXPECT_EQ(host->runs[0].kind, Kind::workspaceChange);
  EXPECT_GT(lastQuiet, quietBefore) << "the burst counted as a change";
  EXPECT_GE(host->runs[0].started, lastQuiet) << "not before 2 s after the last change that counted";
  EXPECT_EQ(longestQueue, 1u);
  EXPECT_EQ(host->mostAtOnce, 1);
  EXPECT_FALSE(renderDuringRun);
  EXPECT_TRUE(state.recentSaves.empty());
  ASSERT_EQ(automations->reports().size(), 1u);
  EXPECT_EQ(automations->reports().front().text, "counted");
}

}  // namespace
}  // namespace nv
