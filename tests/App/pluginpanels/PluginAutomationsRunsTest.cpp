// SPDX-License-Identifier: GPL-3.0-or-later
// Automation runs over a scripted controller and a manual clock: one run at
// a time behind the command gate, in installed and queue order, reports
// kept only while the run still counts, the opening put back after edits,
// and the stop when a user command begins.
#include <gtest/gtest.h>

#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "tests/App/pluginpanels/AutomationHostFake.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using Kind = PluginHostEvent::Kind;
using testing::automationPlugin;

// Steps PluginAutomations through whole runs, with a manual clock for time and a fake host in
// place of the gate and the plugin controller. A test grants a plugin, causes an event, moves the
// clock and calls one pass; a run that starts then stays in progress until the clock reaches the
// scripted reply or the run is cancelled. The host's record of runs shows what was started, the
// queues show what still waits, and the reports show what was kept. A note is open and in front
// before the first grant.
class PluginAutomationsRuns : public testing::AutomationSandbox {
 protected:
  void SetUp() override {
    AutomationSandbox::SetUp();
    ASSERT_TRUE(session->open(ws("a.md"), false));
    host->front = session.get();
    host->reply = QStringLiteral("done");
    // The delay is in seconds of the manual clock, so a started run stays open for as long as a
    // test needs to act during it.
    host->replyAfter = 0.5;
  }
  void grant(const InstalledPlugin& plugin, const QString& root) {
    // Appending first gives the host's list the order of the grant calls, and that order decides
    // which plugin runs first.
    host->plugins.append(plugin);
    automations->setGranted(plugin, root, true);
  }
  // Another program changed a file of `root`.
  void changeFiles(const QString& root) { host->handlers.at(root)({{root + "/x.md", false, false, false}}); }
  // One pass `seconds` later, and the turn on which a started run calls the controller.
  void passAfter(double seconds) {
    host->manualClock.advance(seconds);
    // The pass reads the clock, so the clock moves first. The tick only starts the run's task; the
    // controller is called on the event-loop turn after it.
    automations->tick();
    testwait::turn();
  }
  // The controller's answer comes; the run ends.
  void answer() {
    host->manualClock.advance(host->replyAfter);
    // Moving the clock makes the reply due, but the run finishes on later turns, so the event loop
    // has to run until it has. No pass is made here, so nothing new starts.
    ASSERT_TRUE(testwait::until([this] { return !automations->isRunning(); }));
  }
  std::vector<Kind> kindsRun() const {
    std::vector<Kind> kinds;
    for (const auto& run : host->runs) kinds.push_back(run.kind);
    return kinds;
  }
};

TEST_F(PluginAutomationsRuns, ARunGoesFromIdleToRunningToCancellingAndBackToIdle) {
  const InstalledPlugin watcher = automationPlugin("watcher", {Kind::workspaceChange});
  grant(watcher, ws());
  EXPECT_FALSE(automations->isRunning());

  changeFiles(ws());
  passAfter(1.9);
  EXPECT_TRUE(host->runs.empty()) << "ready only 2 s after the change";
  // Together with the 1.9 s before it this reaches exactly 2 s, so the limit itself already counts
  // as ready.
  passAfter(0.1);
  // Running: the controller was asked once, for the workspace in front, without an action.
  ASSERT_TRUE(automations->isRunning());
  EXPECT_FALSE(automations->isCancelling());
  ASSERT_TRUE(automations->active().has_value());
  EXPECT_EQ(automations->active()->kind, Kind::workspaceChange);
  EXPECT_EQ(automations->active()->root, ws());
  EXPECT_EQ(automations->active()->url, ws("a.md"));
  ASSERT_EQ(host->runs.size(), 1u);
  EXPECT_EQ(host->runs[0].plugin, "com.example.watcher");
  EXPECT_EQ(host->runs[0].workspace, session.get());
  EXPECT_EQ(host->runs[0].action, std::nullopt);
  EXPECT_TRUE(host->current());
  // The event leaves the queue when its run starts, not when it ends, so a change during the run
  // can be queued afresh.
  EXPECT_TRUE(queue(watcher, ws()).empty());

  answer();
  EXPECT_FALSE(automations->active().has_value());
  EXPECT_EQ(host->renderWakeUps, 1) << "the end of a run wakes the waiting renders";
  ASSERT_EQ(automations->reports().size(), 1u);
  const PluginAutomations::Report& report = automations->reports().front();
  EXPECT_EQ(report.plugin, "com.example.watcher");
  EXPECT_EQ(report.generation, watcher.generation);
  EXPECT_EQ(report.name, "watcher");
  EXPECT_EQ(report.workspace, "ws");
  EXPECT_EQ(report.text, "done");

  // Cancelling: the run stays until the controller returns, and keeps nothing.
  changeFiles(ws());
  passAfter(2);
  ASSERT_TRUE(automations->isRunning());
  automations->cancelActive();
  EXPECT_TRUE(automations->isCancelling());
  EXPECT_TRUE(automations->isRunning());
  EXPECT_FALSE(host->current());
  // The manual clock has not moved since the run began, so the reply is not due; it is the
  // cancelling that ends the run.
  ASSERT_TRUE(testwait::until([this] { return !automations->isRunning(); }));
  EXPECT_FALSE(automations->active().has_value());
  EXPECT_EQ(automations->reports().size(), 1u);
  // Cancelling directly drops the event, unlike a user command, which puts it back.
  EXPECT_TRUE(queue(watcher, ws()).empty());
  EXPECT_EQ(host->renderWakeUps, 2);
  EXPECT_EQ(host->mostAtOnce, 1);
}

TEST_F(PluginAutomationsRuns, OneRunAtATimeInInstalledOrderAndNeverAgainstTheGate) {
  const InstalledPlugin first = automationPlugin("first", {Kind::workspaceChange});
  const InstalledPlugin second = automationPlugin("second", {Kind::workspaceChange});
  grant(first, ws());
  grant(second, ws());
  changeFiles(ws());

  host->gateHeld = true;
  // The events were ready after 2 s, so only the gate holds them back. They must stay queued
  // through the blocked passes, or nothing would run once it opens.
  passAfter(3);
  host->gateHeld = false;
  host->gateRendering = true;
  passAfter(1);
  EXPECT_TRUE(host->runs.empty()) << "a user command or a render holds the gate";
  host->gateRendering = false;

  passAfter(1);
  ASSERT_EQ(host->runs.size(), 1u);
  EXPECT_EQ(host->runs[0].plugin, "com.example.first");
  // Both plugins had the same event at the same time. The pass starts only the first, and the
  // second keeps its own in its queue.
  EXPECT_EQ(queue(second, ws()), std::vector{Kind::workspaceChange});
  passAfter(0.2);
  EXPECT_EQ(host->runs.size(), 1u) << "no second run while one is in progress";
  answer();
  EXPECT_EQ(host->runs.size(), 1u) << "the second waits for the next pass";
  passAfter(0.3);
  ASSERT_EQ(host->runs.size(), 2u);
  EXPECT_EQ(host->runs[1].plugin, "com.example.second");
  answer();
  EXPECT_EQ(host->mostAtOnce, 1);
  EXPECT_EQ(automations->reports().size(), 2u);
}

TEST_F(PluginAutomationsRuns, TheFirstReadyKindRunsAndEarlierWaitingKindsStayInFront) {
  const InstalledPlugin both = automationPlugin("both", {Kind::documentChange, Kind::workspaceChange});
  grant(both, ws());
  passAfter(0);  // the seeded note is no change
  session->document()->setText("one");
  // This pass notices the edit at 0 s, which makes the note's event ready at 2 s. The file change
  // that follows is also due at 2 s.
  passAfter(0);
  changeFiles(ws());
  ASSERT_EQ(queue(both, ws()), (std::vector{Kind::documentChange, Kind::workspaceChange}));
  session->document()->setText("two");
  // At 1 s the pass sees the second edit and moves the note's event on to 3 s, while the workspace
  // event keeps its time.
  passAfter(1);  // the note's events wait until 3 s from now
  passAfter(1);
  // At 2 s the front of the queue is not ready but the one behind it is. It is taken from the
  // middle, so a busy note does not block other kinds.
  EXPECT_EQ(kindsRun(), std::vector{Kind::workspaceChange});
  EXPECT_EQ(queue(both, ws()), std::vector{Kind::documentChange});
  answer();
  passAfter(1);
  EXPECT_EQ(kindsRun(), (std::vector{Kind::workspaceChange, Kind::documentChange}));
}

TEST_F(PluginAutomationsRuns, AnOpeningThatGaveNoTextWhileTheNoteChangedRunsAgainOnceItIsQuiet) {
  const InstalledPlugin opener = automationPlugin("opener", {Kind::documentOpen});
  grant(opener, ws());
  host->reply = std::nullopt;
  // No time has to pass for this: an opening queued by the grant is ready at the very next pass.
  passAfter(0);
  ASSERT_EQ(kindsRun(), std::vector{Kind::documentOpen});
  session->document()->setText("typed while it ran");
  passAfter(0.2);  // a pass sees the edit while the run goes on
  answer();
  EXPECT_EQ(queue(opener, ws()), std::vector{Kind::documentOpen});
  // The edit was seen at 0.2 s and the run ended at 0.7 s. The quiet time counts from the end of
  // the run, so the opening is due at 2.7 s and not at 2.2 s.
  EXPECT_DOUBLE_EQ(automations->state(ws())->documentReady, now() + 2);
  passAfter(1.9);
  EXPECT_EQ(host->runs.size(), 1u);
  passAfter(0.1);
  EXPECT_EQ(host->runs.size(), 2u);
  answer();
  // The second run gave no text either, but the note did not change meanwhile, so trying again
  // would only repeat the same result without end.
  EXPECT_TRUE(queue(opener, ws()).empty()) << "a quiet note is not opened again";

  // With a text the report is kept and the opening is not repeated.
  host->reply = QStringLiteral("opened");
  ASSERT_TRUE(session->open(ws("b.md"), false));
  passAfter(1);
  ASSERT_EQ(host->runs.size(), 3u);
  session->document()->setText("typed again");
  answer();
  EXPECT_TRUE(queue(opener, ws()).empty());
  ASSERT_EQ(automations->reports().size(), 1u);
  EXPECT_EQ(automations->reports().front().text, "opened");

  // Other kinds without text are not put back.
  const InstalledPlugin watcher = automationPlugin("watcher", {Kind::workspaceChange});
  grant(watcher, ws());
  host->reply = std::nullopt;
  changeFiles(ws());
  passAfter(2);
  ASSERT_EQ(host->runs.size(), 4u);
  answer();
  EXPECT_TRUE(queue(watcher, ws()).empty());
}

TEST_F(PluginAutomationsRuns, AUserCommandStopsTheRunAndPutsBackWhatStillApplies) {
  const InstalledPlugin ticker = automationPlugin("ticker", {Kind::timer, Kind::documentChange});
  grant(ticker, ws());
  automations->userCommandDidBegin();  // nothing runs: nothing happens

  // The first timer event comes 60 s after the grant, so this single long step makes it due.
  passAfter(60);
  ASSERT_EQ(kindsRun(), std::vector{Kind::timer});
  automations->userCommandDidBegin();
  EXPECT_TRUE(automations->isCancelling());
  // The event is back as soon as the command begins, while the cancelled run is still winding
  // down, so it is not lost whatever the run does next.
  EXPECT_EQ(queue(ticker, ws()), std::vector{Kind::timer});
  automations->userCommandDidBegin();  // already cancelling: not put back twice
  EXPECT_EQ(queue(ticker, ws()), std::vector{Kind::timer});
  ASSERT_TRUE(testwait::until([this] { return !automations->isRunning(); }));
  EXPECT_EQ(queue(ticker, ws()), std::vector{Kind::timer}) << "the cancelled run puts nothing back itself";
  EXPECT_TRUE(automations->reports().empty());

  // The timer runs at the next pass; then a change of the note.
  passAfter(1);
  answer();
  session->document()->setText("edited");
  // This pass only notices the edit and starts the 2 s of quiet; the pass after it is the one that
  // runs the change.
  passAfter(0);
  passAfter(2);
  ASSERT_EQ(kindsRun(), (std::vector{Kind::timer, Kind::timer, Kind::documentChange}));
  // The user went to another note: its change is dropped.
  ASSERT_TRUE(session->open(ws("b.md"), false));
  automations->userCommandDidBegin();
  // A change belongs to the note it happened in. Put back now, it would run against the other
  // note, whereas a timer event applies to whatever is in front.
  EXPECT_TRUE(queue(ticker, ws()).empty());
  ASSERT_TRUE(testwait::until([this] { return !automations->isRunning(); }));

  // The same note still in front: its change goes back.
  passAfter(0);  // the pass sees the other note
  session->document()->setText("edited b");
  passAfter(0);
  passAfter(2);
  ASSERT_EQ(host->runs.back().kind, Kind::documentChange);
  automations->userCommandDidBegin();
  EXPECT_EQ(queue(ticker, ws()), std::vector{Kind::documentChange});
}

TEST_F(PluginAutomationsRuns, RunsThatNoLongerCountKeepNoReport) {
  const InstalledPlugin watcher = automationPlugin("watcher", {Kind::workspaceChange});
  const InstalledPlugin bystander = automationPlugin("bystander", {Kind::workspaceChange});
  grant(watcher, ws());
  grant(bystander, other());  // granted elsewhere only: never runs here
  struct Case {
    const char* what;
    std::function<void()> duringRun;
    std::function<void()> undo;
  };
  // Each case happens between the call to the controller and its answer, so the text "done" may
  // still arrive but must not become a report. The last case shows that a reconcile ends the run's
  // claim even when the plugin list is unchanged.
  const std::vector<Case> cases = {
      {"another workspace window came to the front", [this] { host->front = otherSession.get(); },
       [this] { host->front = session.get(); }},
      {"no window in front", [this] { host->front = nullptr; }, [this] { host->front = session.get(); }},
      {"the grant was revoked", [&] { automations->setGranted(watcher, ws(), false); },
       [&] { automations->setGranted(watcher, ws(), true); }},
      {"a reconcile, whatever plugin changed", [&] { automations->reconcile(host->plugins); }, [] {}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    const std::size_t before = host->runs.size();
    changeFiles(ws());
    passAfter(2);
    ASSERT_EQ(host->runs.size(), before + 1);
    item.duringRun();
    answer();
    EXPECT_TRUE(automations->reports().empty());
    // The next case needs a granted plugin and the first session in front again, or its run would
    // not start at all.
    item.undo();
  }
  for (const auto& run : host->runs) EXPECT_EQ(run.plugin, "com.example.watcher") << "granted elsewhere only";

  // A revoked grant's waiting events never run; the other plugin's do.
  automations->setGranted(bystander, ws(), true);
  changeFiles(ws());
  automations->setGranted(watcher, ws(), false);
  const std::size_t before = host->runs.size();
  passAfter(2);
  answer();
  passAfter(1);
  // Both plugins had the change queued before the revoke. Two passes give just one more run, so
  // the revoked plugin's event went with its grant.
  ASSERT_EQ(host->runs.size(), before + 1);
  EXPECT_EQ(host->runs.back().plugin, "com.example.bystander");
}

TEST_F(PluginAutomationsRuns, ANoteOverOneMebibyteOfUtf8HoldsItsRootBack) {
  const InstalledPlugin watcher = automationPlugin("watcher", {Kind::workspaceChange});
  grant(watcher, ws());
  struct Case {
    const char* what;
    QString text;
    bool runs;
  };
  // The limit is 1,048,576 bytes of UTF-8, not characters or code units: 524,288 letters of two
  // bytes and 262,144 emoji of four bytes both reach it exactly and still run, and one letter more
  // holds the root back.
  const std::vector<Case> cases = {
      {"exactly 1,048,576 ASCII bytes", QString(1048576, u'a'), true},
      {"one byte more", QString(1048577, u'a'), false},
      {"524,288 two-byte letters", QString(524288, QChar(0x436)), true},
      {"and one more", QString(524289, QChar(0x436)), false},
      {"262,144 four-byte emoji", QStringLiteral(u"\U0001F600").repeated(262144), true},
      {"one three-byte letter past it", QStringLiteral(u"\U0001F600").repeated(262144) + QChar(0x4e2d), false},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    session->document()->setText(item.text);
    const std::size_t before = host->runs.size();
    changeFiles(ws());
    passAfter(2);
    EXPECT_EQ(host->runs.size(), before + (item.runs ? 1 : 0));
    if (item.runs) answer();
    // An event held in one case is still there when the next adds its own. The queue is empty
    // after a single run, so two changes waiting together count as one.
    EXPECT_EQ(queue(watcher, ws()).empty(), item.runs) << "a held event waits";
  }
}

TEST_F(PluginAutomationsRuns, ReportTextsAreCutToWholeCharacters) {
  const InstalledPlugin watcher = automationPlugin("watcher", {Kind::workspaceChange});
  grant(watcher, ws());
  // A family emoji (seven code units) is one character.
  const QString family = QStringLiteral(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
  host->reply = family + QString(19999, u'x');
  changeFiles(ws());
  passAfter(2);
  answer();
  ASSERT_EQ(automations->reports().size(), 1u);
  // The reply has 20,000 characters, the family and 19,999 letters. Cut to 16,384 it keeps the
  // family as one and 16,383 letters, so the joined emoji is neither split nor counted by its
  // parts.
  EXPECT_EQ(automations->reports().front().text, family + QString(16383, u'x'));
}

TEST_F(PluginAutomationsRuns, AWorkspaceGoneAsTheRunBeginsEndsItWithoutTheController) {
  const InstalledPlugin watcher = automationPlugin("watcher", {Kind::workspaceChange});
  grant(watcher, ws());
  changeFiles(ws());
  host->manualClock.advance(2);
  // The tick is called without the turn that passAfter adds, so the run is already marked as
  // active while its task has not yet reached the controller.
  automations->tick();
  ASSERT_TRUE(automations->isRunning());
  // The host holds a plain pointer to the session, so it is cleared before the session is
  // destroyed.
  host->front = nullptr;
  session.reset();  // before the run's task has its first turn
  ASSERT_TRUE(testwait::until([this] { return !automations->isRunning(); }));
  EXPECT_TRUE(host->runs.empty());
  EXPECT_FALSE(automations->active().has_value());
  // A run that never reached the controller still ends in the usual way, so renders waiting for it
  // are woken.
  EXPECT_EQ(host->renderWakeUps, 1);
}

TEST_F(PluginAutomationsRuns, TheAutomationsGoneDuringARunEndItQuietly) {
  const InstalledPlugin watcher = automationPlugin("watcher", {Kind::workspaceChange});
  grant(watcher, ws());
  changeFiles(ws());
  passAfter(2);
  ASSERT_EQ(host->runs.size(), 1u);
  automations.reset();
  // The running call can still ask whether it counts after its owner is destroyed, and the answer
  // has to be no without touching that owner.
  EXPECT_FALSE(host->current());
  host->manualClock.advance(1);
  // The automations no longer exist to be asked, so the end of the run is read from the host's own
  // count.
  ASSERT_TRUE(testwait::until([this] { return host->running == 0; }));
  EXPECT_EQ(host->renderWakeUps, 0);
}

}  // namespace
}  // namespace nv
