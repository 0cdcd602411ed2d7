// SPDX-License-Identifier: GPL-3.0-or-later
// Automation grants: who may be granted, what a grant starts (the root's
// state and watcher, the pass timer, the save observer) and what revoking
// and reconciling take away again.
#include <gtest/gtest.h>

#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/Observation.h"
#include "tests/App/pluginpanels/AutomationHostFake.h"

namespace nv {
namespace {

using Kind = PluginHostEvent::Kind;
using testing::automationPlugin;

// Checks the bookkeeping of PluginAutomations against a fake host, with grants made and revoked
// directly and no test calling a pass itself. A grant pairs a plugin id with its install
// generation and is stored under a root. The first grant of a root brings its state and watcher,
// the first of all brings the pass timer and save observer, and the last one to go takes these
// away. Reconciling compares the grants, queues and reports with the plugins now installed.
class PluginAutomationsGrants : public testing::AutomationSandbox {
 protected:
  int saveObservers() const {
    // The default centre is shared by the whole process and may hold observers of other objects,
    // so tests compare this count with one taken before the grant instead of expecting 0 or 1.
    return platform::NotificationCenter::defaultCenter().observerCount(WorkspaceDocument::didSaveNotification());
  }
};

TEST_F(PluginAutomationsGrants, GrantsStartAndRevokesStopTheTimerObserverStatesAndWatchers) {
  const int observersBefore = saveObservers();
  EXPECT_TRUE(automations->grants().empty());
  EXPECT_FALSE(automations->isPassScheduled());
  EXPECT_FALSE(automations->observesSaves());

  const InstalledPlugin first = automationPlugin("first", {Kind::timer});
  const InstalledPlugin second = automationPlugin("second", {Kind::workspaceChange});
  ASSERT_TRUE(session->open(ws("a.md"), false));
  // The front window has to be set before the grant, because the new state takes its document and
  // URL from it at that moment.
  host->front = session.get();

  automations->setGranted(first, ws(), true);
  EXPECT_TRUE(automations->isGranted(first, ws()));
  EXPECT_TRUE(automations->isPassScheduled());
  EXPECT_TRUE(automations->observesSaves());
  EXPECT_EQ(saveObservers(), observersBefore + 1);
  const PluginAutomations::WorkspaceState* state = automations->state(ws());
  ASSERT_NE(state, nullptr);
  // Seeded from the front window, which shows this root.
  EXPECT_EQ(state->document.data(), session->document());
  EXPECT_EQ(state->url, ws("a.md"));
  // The first timer event is due a full minute after the grant, not at once.
  EXPECT_EQ(state->nextTimer, now() + 60.0);
  EXPECT_EQ(host->watching, std::vector<QString>{ws()});

  // A second plugin in the same root: no second watcher, no re-seeding.
  automations->setGranted(second, ws(), true);
  // This counts watchers ever started, while the watching list holds those still alive; together
  // they show that the second grant reused the first watcher.
  EXPECT_EQ(host->watchesStarted, 1);
  automations->setGranted(second, other(), true);
  EXPECT_EQ(host->watching, (std::vector<QString>{ws(), other()}));
  // A grant made while another root is in front is not seeded.
  ASSERT_NE(automations->state(other()), nullptr);
  EXPECT_EQ(automations->state(other())->document, nullptr);
  EXPECT_EQ(automations->state(other())->url, std::nullopt);

  // This was the only grant on that root, so its state, its watcher and its key in the grants all
  // go, while the pass timer stays for the grants on the first root.
  automations->setGranted(second, other(), false);
  EXPECT_EQ(automations->state(other()), nullptr);
  EXPECT_EQ(host->watching, std::vector<QString>{ws()});
  EXPECT_FALSE(automations->grants().contains(other()));
  EXPECT_TRUE(automations->isPassScheduled());

  automations->setGranted(first, ws(), false);
  // Only with this last revoke is no grant left anywhere, which is what ends the pass timer and
  // the save observer.
  automations->setGranted(second, ws(), false);
  EXPECT_TRUE(automations->grants().empty());
  EXPECT_EQ(automations->state(ws()), nullptr);
  EXPECT_TRUE(host->watching.empty());
  EXPECT_FALSE(automations->isPassScheduled());
  EXPECT_FALSE(automations->observesSaves());
  EXPECT_EQ(saveObservers(), observersBefore);

  // Granting again makes everything anew.
  automations->setGranted(first, ws(), true);
  EXPECT_TRUE(automations->isPassScheduled());
  EXPECT_EQ(host->watching, std::vector<QString>{ws()});
  // Three starts in all: the first root, the other root, and the first root again, whose earlier
  // watcher ended with its last grant.
  EXPECT_EQ(host->watchesStarted, 3);
}

TEST_F(PluginAutomationsGrants, OnlyEnabledPluginsThatAllowAutomationsAreGranted) {
  const InstalledPlugin disabled = automationPlugin("off", {Kind::timer}, false);
  const InstalledPlugin withoutPermission = automationPlugin("plain", {});
  for (const InstalledPlugin& plugin : {disabled, withoutPermission}) {
    // A refused grant is silent: the call returns nothing, so the caller learns of it only through
    // isGranted, and no state or watcher may be left behind.
    automations->setGranted(plugin, ws(), true);
    EXPECT_FALSE(automations->isGranted(plugin, ws()));
  }
  EXPECT_TRUE(automations->grants().empty());
  EXPECT_EQ(automations->state(ws()), nullptr);
  EXPECT_FALSE(automations->isPassScheduled());
  EXPECT_EQ(host->watchesStarted, 0);

  // Revoking what was never granted changes nothing.
  automations->setGranted(disabled, ws(), false);
  EXPECT_TRUE(automations->grants().empty());
}

TEST_F(PluginAutomationsGrants, GrantingAgainResetsOnlyTheQueueOfAnOpeningPlugin) {
  const InstalledPlugin opener = automationPlugin("opener", {Kind::documentOpen, Kind::timer});
  const InstalledPlugin ticker = automationPlugin("ticker", {Kind::timer});
  host->plugins = {opener, ticker};
  automations->setGranted(opener, ws(), true);
  automations->setGranted(ticker, ws(), true);
  // Granting a plugin that listens for openings queues one straight away, since a note is already
  // in front. The ticker has no such trigger and starts with an empty queue.
  EXPECT_EQ(queue(opener, ws()), std::vector{Kind::documentOpen});
  EXPECT_TRUE(queue(ticker, ws()).empty());

  // One event for a root goes to the plugins granted there that list its kind, behind what they
  // already have waiting.
  automations->enqueue(Kind::timer, ws());
  EXPECT_EQ(queue(opener, ws()), (std::vector{Kind::documentOpen, Kind::timer}));
  EXPECT_EQ(queue(ticker, ws()), std::vector{Kind::timer});

  automations->setGranted(opener, ws(), true);
  automations->setGranted(ticker, ws(), true);
  EXPECT_EQ(automations->grants().at(ws()).size(), 2u);
  // The opener's queue went from opening and timer back to the opening alone, so its waiting timer
  // event is lost, while the ticker's timer event survives the same call.
  EXPECT_EQ(queue(opener, ws()), std::vector{Kind::documentOpen});
  EXPECT_EQ(queue(ticker, ws()), std::vector{Kind::timer});
  EXPECT_EQ(host->watchesStarted, 1);
}

TEST_F(PluginAutomationsGrants, TwoGenerationsOfOneIdAreTwoGrants) {
  const InstalledPlugin before = automationPlugin("same", {Kind::timer});
  InstalledPlugin after = before;
  // Only the generation differs, as when a plugin is installed again under its old id. Such an
  // install must not inherit the grant the user gave to the earlier one.
  after.generation = QUuid::createUuid();
  automations->setGranted(before, ws(), true);
  EXPECT_TRUE(automations->isGranted(before, ws()));
  EXPECT_FALSE(automations->isGranted(after, ws()));
  // Roots are compared as text.
  EXPECT_FALSE(automations->isGranted(before, ws() + u'/'));
  automations->setGranted(after, ws(), true);
  EXPECT_EQ(automations->grants().at(ws()).size(), 2u);
}

TEST_F(PluginAutomationsGrants, ReconcileKeepsEnabledInstallsAsTheyAreAndTheirReports) {
  const InstalledPlugin kept = automationPlugin("kept", {Kind::timer});
  const InstalledPlugin disabled = automationPlugin("disabled", {Kind::timer});
  const InstalledPlugin reinstalled = automationPlugin("again", {Kind::timer});
  const InstalledPlugin removed = automationPlugin("removed", {Kind::timer});
  host->plugins = {kept, disabled, reinstalled, removed};
  for (const InstalledPlugin& plugin : host->plugins) automations->setGranted(plugin, ws(), true);
  // This plugin is granted on two roots, so its removal has to be carried through both, and the
  // second root is left without any grant.
  automations->setGranted(removed, other(), true);
  automations->enqueue(Kind::timer, ws());
  for (const InstalledPlugin& plugin : host->plugins)
    automations->addReport(plugin, ws(), "report " + plugin.manifest.id());

  InstalledPlugin nowDisabled = disabled;
  nowDisabled.enabled = false;
  InstalledPlugin newInstall = reinstalled;
  // Same id, new generation: the grant, queue and report belong to the earlier install and must
  // go, although a plugin with this id is still installed and enabled.
  newInstall.generation = QUuid::createUuid();
  host->plugins = {kept, nowDisabled, newInstall};
  automations->reconcile(host->plugins);

  EXPECT_EQ(automations->grants().size(), 1u);
  // Of four grants on this root only one matches an enabled install by both id and generation. The
  // new install is not granted in place of the old one.
  EXPECT_EQ(automations->grants().at(ws()),
            (std::set<PluginAutomations::Grant>{{kept.manifest.id(), kept.generation}}));
  EXPECT_EQ(automations->state(other()), nullptr);
  EXPECT_EQ(host->watching, std::vector<QString>{ws()});
  ASSERT_NE(automations->state(ws()), nullptr);
  // The queues of the three dropped plugins are gone as well, and the kept plugin's waiting timer
  // event has not been touched.
  EXPECT_EQ(automations->state(ws())->pending.size(), 1u);
  EXPECT_EQ(queue(kept, ws()), std::vector{Kind::timer});
  ASSERT_EQ(automations->reports().size(), 1u);
  EXPECT_EQ(automations->reports().front().plugin, kept.manifest.id());
  EXPECT_EQ(automations->reports().front().name, "kept");
  EXPECT_EQ(automations->reports().front().workspace, "ws");

  // An empty list takes everything away, the timer and observer too.
  automations->reconcile({});
  EXPECT_TRUE(automations->grants().empty());
  EXPECT_TRUE(automations->reports().empty());
  EXPECT_FALSE(automations->isPassScheduled());
  EXPECT_FALSE(automations->observesSaves());
}

TEST_F(PluginAutomationsGrants, ObserversHearGrantChangesButNotEqualAssignments) {
  const InstalledPlugin plugin = automationPlugin("watched", {Kind::timer});
  int heard = 0;
  // The read of the grants inside the first function is what ties the tracking to them; its value
  // is not needed. The second function counts the changes heard.
  const auto track = [&] { platform::withObservationTracking([&] { (void)automations->grants(); }, [&] { ++heard; }); };
  track();
  automations->setGranted(plugin, ws(), true);
  EXPECT_EQ(heard, 1);
  // Tracking is set up anew after the change was heard, so the calls that follow would be counted
  // if they touched the grants.
  track();
  automations->setGranted(plugin, ws(), true);  // already granted
  automations->reconcile({plugin});             // already consistent
  automations->setGranted(automationPlugin("never", {Kind::timer}), ws(), false);
  // Still one: granting twice, reconciling a matching list and revoking an unknown plugin all
  // leave the grants equal, and an equal value must not wake observers.
  EXPECT_EQ(heard, 1);
  automations->setGranted(plugin, ws(), false);
  EXPECT_EQ(heard, 2);
}

TEST_F(PluginAutomationsGrants, ReportsAreNewestFirstAtMostTwentyAndCutToWholeCharacters) {
  const InstalledPlugin plugin = automationPlugin("reporter", {Kind::timer});
  for (int index = 0; index < 21; ++index) automations->addReport(plugin, ws(), QString::number(index));
  ASSERT_EQ(automations->reports().size(), 20u);
  // Of the texts "0" to "20" the oldest, "0", was pushed out, so the list runs from "20" down to
  // "1".
  EXPECT_EQ(automations->reports().front().text, "20");
  EXPECT_EQ(automations->reports().back().text, "1");
  EXPECT_NE(automations->reports()[0].id, automations->reports()[1].id);

  // 20000 characters, each an "e" with a combining accent (two code units).
  automations->addReport(plugin, ws(), QStringLiteral(u"e\u0301").repeated(20000));
  // The limit of 16384 counts characters as a reader sees them: the kept text has 32768 code
  // units, and no accent is parted from its letter.
  EXPECT_EQ(automations->reports().front().text, QStringLiteral(u"e\u0301").repeated(16384));
}

TEST_F(PluginAutomationsGrants, ANewInstanceStartsWithNothing) {
  // It shares the host with the fixture's own automations, and still must not take over anything
  // from them.
  PluginAutomations fresh(host);
  EXPECT_TRUE(fresh.grants().empty());
  EXPECT_TRUE(fresh.reports().empty());
  EXPECT_FALSE(fresh.isRunning());
  EXPECT_FALSE(fresh.isPassScheduled());
}

}  // namespace
}  // namespace nv
