// SPDX-License-Identifier: GPL-3.0-or-later
// Automation events: what the one-second pass sees of the window in front,
// which watcher changes count as changes of the workspace, the application's
// own saves, and the bounds of the queues and of the work per batch.
#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>
#include <functional>

#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/runtime/NotificationCenter.h"
#include "tests/App/pluginpanels/AutomationHostFake.h"

namespace nv {
namespace {

using Kind = PluginHostEvent::Kind;
using Change = DirectoryWatcher::FileChange;
using testing::automationPlugin;

// Checks which events end up in the queues of granted plugins, with time, watcher and window in
// front all under the test's control. Events come in by four ways: a pass started with tick(), a
// batch handed to the recorded watch handler, a save that is posted or recorded, and a direct
// enqueue. The results are read from the per-root state, which exists once a grant was made for
// that root, so grants come first in each test. The gate stays held throughout, which lets the
// queues build up instead of being emptied by runs.
class PluginAutomationsDetection : public testing::AutomationSandbox {
 protected:
  void SetUp() override {
    AutomationSandbox::SetUp();
    host->plugins = {opener, ticker, watcher, bystander};
    // A user command holds the gate: no run takes the queued events away.
    host->gateHeld = true;
  }
  // Asks for the bystander as well, whose manifest lacks the automation permission; its queue is
  // expected to stay empty all the same.
  void grantAll(const QString& root) {
    for (const InstalledPlugin& plugin : host->plugins) automations->setGranted(plugin, root, true);
  }
  // Needs an earlier grant for the root, since the state pointer is dereferenced unchecked;
  // queue() copes with a root that has none.
  const PluginAutomations::WorkspaceState& stateOf(const QString& root) const { return *automations->state(root); }

  const InstalledPlugin opener = automationPlugin("opener", {Kind::documentOpen, Kind::documentChange});
  const InstalledPlugin ticker = automationPlugin("ticker", {Kind::timer, Kind::documentChange});
  const InstalledPlugin watcher = automationPlugin("watcher", {Kind::workspaceChange});
  const InstalledPlugin bystander = automationPlugin("bystander", {});  // never granted
};

TEST_F(PluginAutomationsDetection, ScriptedPassesQueueDocumentAndTimerEventsOfTheRootInFront) {
  ASSERT_TRUE(session->open(ws("a.md"), false));
  ASSERT_TRUE(otherSession->open(other("c.md"), false));
  host->front = session.get();
  grantAll(ws());
  const double start = now();

  // One step of a running story: each pass starts from the queues and the clock the one before
  // left behind, so rows cannot be moved or removed alone. The expected lists are the whole queues
  // in order, not just what the pass added.
  struct Pass {
    const char* what;
    std::function<void()> before;
    double advance;
    std::vector<Kind> opener, ticker;
    double documentReady;  // after `start`
  };
  const auto edit = [this](const char* text) { return [this, text] { session->document()->setText(text); }; };
  // The advances add up to 0, 1, 2, 3, 4, 5, 105, 205, 305, 306 and 365 seconds after the start.
  // The edits are seen at 1 and 2, so the ready time becomes 3 and then 4; the newly opened
  // document at 4 and the renamed one at 5 are ready at once.
  const std::vector<Pass> passes = {
      {"the seeded document is not opened again", [] {}, 0, {Kind::documentOpen}, {}, 0},
      {"an edit queues a change, ready 2 s later",
       edit("one"),
       1,
       {Kind::documentOpen, Kind::documentChange},
       {Kind::documentChange},
       3},
      {"typing on keeps one change and moves its ready time",
       edit("two"),
       1,
       {Kind::documentOpen, Kind::documentChange},
       {Kind::documentChange},
       4},
      {"a quiet pass changes nothing", [] {}, 1, {Kind::documentOpen, Kind::documentChange}, {Kind::documentChange}, 4},
      {"another document drops open and change events and is ready at once",
       [this] { ASSERT_TRUE(session->open(ws("b.md"), false)); },
       1,
       {Kind::documentOpen},
       {},
       4},
      {"a renamed document counts as opened",
       [this] { ASSERT_TRUE(session->rename(ws("b.md"), "renamed.md").has_value()); },
       1,
       {Kind::documentOpen},
       {},
       5},
      {"no window in front: nothing, not even the timer",
       [this] { host->front = nullptr; },
       100,
       {Kind::documentOpen},
       {},
       5},
      {"another root in front: nothing for this one",
       [this] { host->front = otherSession.get(); },
       100,
       {Kind::documentOpen},
       {},
       5},
      {"a picture in place of the document: nothing",
       [this] {
         // The right root is in front again, so the picture alone accounts for the missing timer.
         host->front = session.get();
         ASSERT_TRUE(session->activate(ws("pic.png")));
       },
       100,
       {Kind::documentOpen},
       {},
       5},
      {"back in front after five minutes: exactly one timer",
       [this] { session->returnToDocument(); },
       1,
       {Kind::documentOpen},
       {Kind::timer},
       5},
      {"59 s later: no second timer", [] {}, 59, {Kind::documentOpen}, {Kind::timer}, 5},
  };
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.what);
    pass.before();
    // The clock moves before the pass, so a change made by the step is stamped with the later
    // time.
    host->manualClock.advance(pass.advance);
    automations->tick();
    EXPECT_EQ(queue(opener, ws()), pass.opener);
    EXPECT_EQ(queue(ticker, ws()), pass.ticker);
    EXPECT_TRUE(queue(watcher, ws()).empty());
    EXPECT_DOUBLE_EQ(stateOf(ws()).documentReady - start, pass.documentReady);
  }
  EXPECT_EQ(stateOf(ws()).url, ws("renamed.md"));
  // The timer after five minutes away is due 60 s after it was queued.
  EXPECT_DOUBLE_EQ(stateOf(ws()).nextTimer - start, 366);
  EXPECT_EQ(queue(bystander, ws()), std::vector<Kind>{});
}

TEST_F(PluginAutomationsDetection, AGrantMadeWhileAnotherRootIsInFrontOpensItsDocumentAtTheNextPass) {
  ASSERT_TRUE(session->open(ws("a.md"), false));
  ASSERT_TRUE(otherSession->open(other("c.md"), false));
  host->front = session.get();
  automations->setGranted(ticker, other(), true);
  // The session in front belongs to another root, so the grant has no document to note yet.
  EXPECT_EQ(stateOf(other()).url, std::nullopt);

  host->front = otherSession.get();
  // Edited before the first pass over this root, which must take the current revision as its
  // starting point. The ticker listens for document changes, so a wrong comparison would show up
  // in its queue.
  otherSession->document()->setText("typed before the pass");
  automations->tick();
  EXPECT_EQ(stateOf(other()).url, other("c.md"));
  EXPECT_EQ(stateOf(other()).revision, otherSession->document()->textRevision());
  // The text the document already had is no change.
  EXPECT_TRUE(queue(ticker, other()).empty());
}

TEST_F(PluginAutomationsDetection, RelevanceFollowsTheEightRulesInOrder) {
  grantAll(ws());
  // Must follow the grants, because a save is kept in the state of the roots that hold the file.
  automations->recordSave(ws("a.md"));
  const PluginAutomations::WorkspaceState& state = stateOf(ws());
  ASSERT_TRUE(state.recentSaves.contains(ws("a.md")));
  // The root is compared by path components, not as a string prefix; that is what keeps the
  // sibling folder "ws2" out of "ws".
  const QStringList root = PluginAutomations::pathComponents(ws());

  struct Case {
    const char* what;
    Change change;
    bool counts;
  };
  // The second flag marks a change by the application itself and the third a rescan. A recorded
  // save holds back only own changes, to the saved file or its temporary file: the same path with
  // the flag off counts, and so does the temporary file of b.md, which has no recorded save.
  const std::vector<Case> cases = {
      {"a rescan counts wherever it is", {"/elsewhere", false, true, true}, true},
      {"outside the root", {"/elsewhere/a.md", false, false, false}, false},
      {"a sibling whose name begins with the root's", {ws() + "2/a.md", false, false, false}, false},
      {"the root folder itself", {ws(), false, false, true}, false},
      {"inside a hidden folder", {ws(".git/objects/ab"), false, false, false}, false},
      {"a hidden file deep down", {ws("notes/.n.md.swp"), false, false, false}, false},
      {"another program's change", {ws("b.md"), false, false, false}, true},
      {"another program's change to a saved file", {ws("a.md"), false, false, false}, true},
      {"the echo of a save", {ws("a.md"), true, false, false}, false},
      {"the temporary file of the save", {ws("a.md.sb-Xk2q"), true, false, false}, false},
      {"a temporary file of an unsaved file", {ws("b.md.sb-Xk2q"), true, false, false}, true},
      {"an own change without a save", {ws("notes/n.md"), true, false, false}, true},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    EXPECT_EQ(PluginAutomations::isRelevantChange(item.change, root, state), item.counts);
  }

  // The saved file written over in place by another program (same file
  // number, a moment after the save): no longer the save's echo.
  write(ws("a.md"), "rewritten in place, longer");
  // Path and file number still match the save here, so matching those two alone would wrongly hide
  // the change.
  EXPECT_TRUE(PluginAutomations::isRelevantChange({ws("a.md"), true, false, false}, root, state));
  // Records the rewritten file afresh. Without this the next check would pass because of the
  // rewrite above and prove nothing about the replacement.
  automations->recordSave(ws("a.md"));

  // The saved file replaced by another one: no longer the save's echo.
  write(ws("replacement.md"), "new");
  // QFile::rename does not overwrite an existing file, so the old one has to go first.
  ASSERT_TRUE(QFile::remove(ws("a.md")));
  ASSERT_TRUE(QFile::rename(ws("replacement.md"), ws("a.md")));
  EXPECT_TRUE(PluginAutomations::isRelevantChange({ws("a.md"), true, false, false}, root, state));
  // Gone: without a file number only the temporary-name rule could hold it back.
  ASSERT_TRUE(QFile::remove(ws("a.md")));
  EXPECT_TRUE(PluginAutomations::isRelevantChange({ws("a.md"), true, false, false}, root, state));
}

TEST_F(PluginAutomationsDetection, SavesAreRememberedFiveSecondsByTheirResolvedPathInEveryRootHoldingThem) {
  // A second way to the same folder. The save is posted through the link but must be stored under
  // the real path, the one the watcher reports.
  ASSERT_TRUE(QFile::link(path("ws"), path("link")));
  grantAll(ws());
  automations->setGranted(watcher, ws("notes"), true);  // a root inside another

  auto& center = platform::NotificationCenter::defaultCenter();
  // A value of the wrong type must be ignored; the count of one below covers this and the missing
  // file.
  center.postValue(WorkspaceDocument::didSaveNotification(), QStringLiteral("not a URL"));
  center.postValue(WorkspaceDocument::didSaveNotification(), QUrl::fromLocalFile(path("link/notes/n.md")));
  automations->recordSave(ws("missing.md"));  // no file number: not remembered
  EXPECT_EQ(stateOf(ws()).recentSaves.size(), 1u);
  ASSERT_TRUE(stateOf(ws()).recentSaves.contains(ws("notes/n.md")));
  EXPECT_DOUBLE_EQ(stateOf(ws()).recentSaves.at(ws("notes/n.md")).expires, now() + 5);
  EXPECT_TRUE(stateOf(ws("notes")).recentSaves.contains(ws("notes/n.md")));

  // Plays the watcher reporting the application's own change to the saved file. The handler queues
  // at once, so no pass is needed between the steps.
  const auto echo = [this] { host->handlers.at(ws())({{ws("notes/n.md"), true, false, false}}); };
  host->manualClock.advance(4.9);
  echo();
  EXPECT_TRUE(queue(watcher, ws()).empty());
  // Brings the clock to the full five seconds. The save no longer holds at its expiry time itself,
  // so the same report now counts, and the stale record is dropped.
  host->manualClock.advance(0.1);
  echo();
  EXPECT_EQ(queue(watcher, ws()), std::vector{Kind::workspaceChange});
  EXPECT_TRUE(stateOf(ws()).recentSaves.empty());
  EXPECT_DOUBLE_EQ(stateOf(ws()).workspaceReady, now() + 2);
}

TEST_F(PluginAutomationsDetection, BurstsQueueOneEventPerGrantAndStopAtTheFirstChangeThatCounts) {
  grantAll(ws());
  const InstalledPlugin second = automationPlugin("second", {Kind::workspaceChange, Kind::timer});
  host->plugins.append(second);
  automations->setGranted(second, ws(), true);
  const auto& deliver = host->handlers.at(ws());

  // No change in this batch counts, so there is no early stop and all 10,000 are examined.
  QList<Change> hidden;
  for (int index = 0; index < 10000; ++index)
    hidden.append({ws(".git/objects/" + QString::number(index)), false, false, false});
  deliver(hidden);
  EXPECT_TRUE(queue(watcher, ws()).empty());
  EXPECT_TRUE(queue(second, ws()).empty());
  EXPECT_EQ(automations->examinedChanges(), 10000);

  for (int set = 0; set < 40; ++set) {
    QList<Change> changes;
    for (int index = 0; index < 250; ++index)
      changes.append({ws(QStringLiteral("f%1-%2.md").arg(set).arg(index)), false, false, false});
    deliver(changes);
  }
  // Each of the 40 batches stops at its first file, which already counts: 10,000 from before plus
  // 40, not plus another 10,000.
  EXPECT_EQ(automations->examinedChanges(), 10040);
  EXPECT_EQ(queue(watcher, ws()), std::vector{Kind::workspaceChange});
  EXPECT_EQ(queue(second, ws()), std::vector{Kind::workspaceChange});
  // This event comes from the grant alone, as the test opens no document and runs no pass. The
  // file changes add nothing, since the opener does not trigger on them.
  EXPECT_TRUE(queue(opener, ws()) == std::vector{Kind::documentOpen});
  // At most the four kinds, once each, whatever arrives.
  for (int round = 0; round < 3; ++round) {
    for (Kind kind : {Kind::documentOpen, Kind::documentChange, Kind::workspaceChange, Kind::timer})
      automations->enqueue(kind, ws());
  }
  for (const auto& [grant, kinds] : stateOf(ws()).pending) EXPECT_LE(kinds.size(), 4u) << grant.id.toStdString();
  // Twelve events were offered, but a plugin gets just the kinds it triggers on, once each. The
  // workspace change keeps its place from the burst and the timer follows it.
  EXPECT_EQ(queue(second, ws()), (std::vector{Kind::workspaceChange, Kind::timer}));
}

}  // namespace
}  // namespace nv
