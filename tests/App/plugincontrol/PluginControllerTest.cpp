// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin controller over a real store in a temporary data home: what it
// lists at start, what it says about records that failed to load, the
// approval of the built Markdown check, cancelling, the quit wait and the
// plugin alerts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QUuid>

#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "Editor/plugins/PluginKitError.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "Platform/async/Cancellation.h"
#include "Platform/async/OneShot.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PluginTestHost.h"

namespace nv::plugincontrollertest {
namespace {

using testing::PluginTestHost;
using Phase = PluginController::Phase;

// Keeps the order of the list, so comparing the result checks the sequence of the plugins as well
// as which ones are there.
QStringList idsOf(const QList<InstalledPlugin>& plugins) {
  QStringList ids;
  for (const InstalledPlugin& plugin : plugins) ids.append(plugin.manifest.id());
  return ids;
}

// A task that runs until the test resumes `finish` or the task is cancelled.
async::TaskHandle<void> waitingTask(const async::OneShot<void>& finish) {
  // The one-shot is passed as a parameter rather than captured. A coroutine copies its parameters
  // into its own frame, while captures live in the lambda object, which is gone once this
  // statement ends.
  return async::spawnOnMain([](async::OneShot<void> until) -> async::Task<void> {
    // Cancelling resumes the same one-shot the task awaits, so a cancelled task runs to its end
    // instead of staying suspended. The test may resume it as well, hence tryResume on both sides.
    const async::CancellationHandler stop([until] { until.tryResume(); });
    co_await until;
  }(finish));
}

class PluginControllerTest : public PluginTestHost {};

TEST_F(PluginControllerTest, TheFirstControllerListsTheStoreInItsOrder) {
  // Installed in reverse of the expected order: zeta goes in first, yet alpha must be listed
  // first, so a list in order of installation would fail.
  install(scriptPackage(QStringLiteral("org.example.zeta")));
  install(scriptPackage(QStringLiteral("org.example.alpha")));

  PluginController& controller = PluginController::shared();
  EXPECT_EQ(idsOf(controller.installed()), (QStringList{"org.example.alpha", "org.example.zeta"}));
  EXPECT_TRUE(controller.status().isEmpty());
  EXPECT_TRUE(QDir(storePath()).exists()) << "under the data home, named by the application";
  // The exact folder name is checked just for the case where the application has set no desktop
  // file name.
  if (QGuiApplication::desktopFileName().isEmpty()) {
    EXPECT_TRUE(QDir(dataHome() + QStringLiteral("/app.norvel.Norvel/Plugins")).exists());
  }
}

TEST_F(PluginControllerTest, ADamagedRecordIsLeftOutAndSaidOnlyIntoAnEmptyStatus) {
  install(scriptPackage(QStringLiteral("org.example.kept")));
  const InstalledPlugin damaged = install(scriptPackage(QStringLiteral("org.example.damaged")));
  // Change the damaged one's installed script behind the store's back.
  bool changed = false;
  // The store's folder names are not assumed here; the right folder is found by the plugin id
  // inside its manifest.
  for (const QString& folder : QDir(storePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile manifest(storePath() + u'/' + folder + QStringLiteral("/manifest.json"));
    if (!manifest.open(QIODevice::ReadOnly) || !manifest.readAll().contains("org.example.damaged")) continue;
    QFile script(storePath() + u'/' + folder + QStringLiteral("/command.js"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The manifest stays as installed and the script alone differs, so the record can still be
    // read but its content no longer matches what was installed.
    script.write("export default () => 2;\n");
    changed = true;
  }
  // Without this check, a search that found no folder would show up further down as a confusing
  // mismatch in the list.
  ASSERT_TRUE(changed);

  PluginController& controller = PluginController::shared();
  EXPECT_EQ(idsOf(controller.installed()), QStringList{"org.example.kept"});
  EXPECT_EQ(controller.status(), QStringLiteral("Some plugins could not be loaded. Reinstall the affected plugins."));

  controller.setStatus(QStringLiteral("Plugin installed."));
  // The damaged folder is still in the store, so this refresh meets the same failure again, now
  // with a status already showing.
  controller.refreshInstalled();
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin installed.")) << "a status shown is never replaced";
  EXPECT_NE(damaged.generation, QUuid());
}

TEST_F(PluginControllerTest, AStoreThatCannotBeMadeLeavesNoPlugins) {
  // The data home is a file, so no folder can be made below it.
  write(dataHome(), "not a folder");
  PluginController& controller = PluginController::shared();
  EXPECT_EQ(controller.store(), nullptr);
  EXPECT_TRUE(controller.installed().isEmpty());
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin storage is unavailable."));
  // A refresh must also cope with the null store: it leaves the list empty rather than reaching
  // through the pointer.
  controller.refreshInstalled();
  EXPECT_TRUE(controller.installed().isEmpty());
}

TEST_F(PluginControllerTest, TheBuiltMarkdownCheckIsApprovedUntilDisabled) {
  const PluginPackage built = PluginPackage::load(QUrl::fromLocalFile(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE)));
  install(built);
  PluginController& controller = PluginController::shared();
  ASSERT_EQ(controller.installed().size(), 1);
  // A copy, not a reference into the controller's list. It keeps the record as it was before the
  // plugin is disabled below, which lets the test ask for approval with an outdated record.
  const InstalledPlugin check = controller.installed().first();

  const std::optional<PluginPackage> approved = controller.approvedOfficialPackage(check);
  ASSERT_TRUE(approved.has_value());
  EXPECT_EQ(approved->contentHash(), built.contentHash());

  // Disabled behind the controller's back: the store says so, and the list follows it.
  setEnabled(check.manifest.id(), false);
  controller.store()->reload();
  // Approval goes by what the store holds now, not by the record passed in. The call also
  // refreshes the controller's list, which the next two expectations rely on.
  EXPECT_FALSE(controller.approvedOfficialPackage(check).has_value());
  ASSERT_EQ(controller.installed().size(), 1);
  EXPECT_FALSE(controller.installed().first().enabled) << "a list that differs from the store is refreshed";
  EXPECT_FALSE(controller.approvedOfficialPackage(controller.installed().first()).has_value());

  // Not the approved release: a table without this build's digest approves nothing.
  setEnabled(check.manifest.id(), true);
  controller.store()->reload();
  // Enabled and listed again, so the refusal below can come from the release table alone and not
  // from the enabled flag.
  controller.refreshInstalled();
  OfficialPlugin::setApprovedReleasesForTesting(std::vector<OfficialPlugin::Release>{
      {OfficialPlugin::Kind::markdownCheck, QStringLiteral("1.1.0"), QString(64, u'0')}});
  EXPECT_FALSE(controller.approvedOfficialPackage(controller.installed().first()).has_value());
}

TEST_F(PluginControllerTest, AnEqualValueNotifiesNobody) {
  PluginController& controller = PluginController::shared();
  int changes = 0;
  // The first closure reads the status and thereby registers interest in it; the second counts
  // changes. One registration serves both steps: setting the equal value must leave the count at
  // 0, and the different value then brings it to 1.
  platform::withObservationTracking([&] { (void)controller.status(); }, [&] { ++changes; });
  controller.setStatus(controller.status());
  EXPECT_EQ(changes, 0);
  controller.setStatus(QStringLiteral("Plugin installed."));
  EXPECT_EQ(changes, 1);
}

// A command in progress on a document window, with its panel.
class PluginCancelTest : public PluginTestHost {
 protected:
  // Puts the controller in the middle of a run through its setters instead of running a plugin.
  // Each test then picks the phase or changes the parts it needs before it cancels.
  void SetUp() override {
    PluginTestHost::SetUp();
    transaction = document.captureSource();
    ASSERT_TRUE(transaction);
    ASSERT_EQ(transaction->state(), MarkdownSourceTransaction::State::active);
    // The invocation shares the transaction with the fixture, so a test can still read the
    // transaction's state after the controller has dropped the pending command.
    auto invocation = std::make_shared<PluginController::Invocation>(
        QUuid::createUuid(), testing::scriptPlugin(), transaction, PluginSnapshot{}, 0, &document.window,
        [] { return true; }, [] { return true; });
    invocation->panel = PluginNativePanel::present(QStringLiteral("Plugin"), PluginScope::document, false,
                                                   &document.window, PluginNativePanel::Mode::text, {}, {}, {}, {}, {});
    PluginController& controller = PluginController::shared();
    controller.setPending(invocation);
    controller.setRunningID(invocation->id);
    controller.setTask(waitingTask(finish));
  }
  void TearDown() override {
    // Resumed before the base class tears down, so the task can end even in a test that does not
    // cancel it. After a cancel this is a second resume of the same one-shot.
    finish.tryResume();
    PluginTestHost::TearDown();
  }

  testing::PluginDocumentWindow document;
  std::shared_ptr<MarkdownSourceTransaction> transaction;
  async::OneShot<void> finish;
};

TEST_F(PluginCancelTest, CancellingARunningCommandStopsIt) {
  PluginController& controller = PluginController::shared();
  controller.setPhase(Phase::running);
  controller.cancel();

  EXPECT_EQ(controller.phase(), Phase::stopping);
  EXPECT_EQ(controller.status(), QStringLiteral("Cancelling plugin…"));
  EXPECT_EQ(transaction->state(), MarkdownSourceTransaction::State::consumed);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0]->model().content(), PluginNativePanel::Model::Content::closed);
  // The pending command goes at once, while the task has merely been asked to stop. The running id
  // therefore stays set until the run itself ends.
  EXPECT_EQ(controller.pending(), nullptr);
  EXPECT_TRUE(controller.task()->isCancelled());
  EXPECT_TRUE(controller.runningID().has_value()) << "the run clears it as it ends";
}

TEST_F(PluginCancelTest, CancellingAReviewEndsItsAlert) {
  PluginController& controller = PluginController::shared();
  controller.setPhase(Phase::preview);
  // Starts at a value that is no button index, so the check below also shows that the handler was
  // called.
  int answered = -2;
  // The controller keeps what beginAlert returns, which is how cancel can end an alert that is
  // still open.
  controller.setPreviewAlert(platform::Dialogs::shared().beginAlert(
      &document.window,
      {QStringLiteral("Review Plugin Changes"), {}, {"Apply Changes", "Cancel"}, std::nullopt, false, {}},
      [&](int button) { answered = button; }));

  controller.cancel();
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes cancelled."));
  // Unlike a running command, a review does not move to the stopping phase on cancel.
  EXPECT_EQ(controller.phase(), Phase::preview);
  // The dialog is ended with abortResponse, but the handler receives noButton, so it cannot take
  // the cancel for a click on either button.
  EXPECT_EQ(dialogs->endedResponses, std::vector<int>{platform::Dialogs::abortResponse});
  EXPECT_EQ(answered, platform::Dialogs::noButton);
  EXPECT_FALSE(controller.previewAlert().has_value());
}

TEST_F(PluginCancelTest, WithNoCommandOnlyTheRenderStops) {
  PluginController& controller = PluginController::shared();
  controller.setPending(nullptr);
  controller.setRunningID(std::nullopt);
  // Separate from the fixture's one-shot, so the render task and the command's task end
  // independently.
  const async::OneShot<void> rendering;
  controller.setRenderTask(waitingTask(rendering));
  controller.setStatus(QStringLiteral("No changes needed."));

  controller.cancel();
  EXPECT_TRUE(controller.renderTask()->isCancelled());
  EXPECT_EQ(controller.status(), QStringLiteral("No changes needed."));
  EXPECT_EQ(transaction->state(), MarkdownSourceTransaction::State::active) << "it belonged to no pending command";
  // Lets the render task end even if the cancel did not reach it.
  rendering.tryResume();
}

TEST_F(PluginCancelTest, QuittingWaitsOnlyForStagedWrites) {
  PluginController& controller = PluginController::shared();
  // The staging flag is not set yet, so the call returns nothing and leaves the command pending.
  // Setting the flag is the one difference before the second call.
  EXPECT_FALSE(controller.cancelStagedWorkspaceWrites().has_value());
  EXPECT_NE(controller.pending(), nullptr) << "nothing staged: nothing cancelled";

  controller.setStagingWorkspaceWrites(true);
  const std::optional<PluginController::StagedWritesRun> staged = controller.cancelStagedWorkspaceWrites();
  ASSERT_TRUE(staged.has_value());
  EXPECT_EQ(controller.pending(), nullptr);
  bool ended = false;
  staged->whenFinished([&] { ended = true; });
  // The cancel is a request, and the task still has to run to its end. The wait keeps the event
  // loop turning until the callback fires, and keeps the captured flag alive meanwhile.
  EXPECT_TRUE(testwait::until([&] { return ended; })) << "the cancelled task ends and tells the quit";
}

TEST_F(PluginCancelTest, PluginsThatChangedLoseTheirToolViews) {
  // Built by hand and not installed, so its generation is unknown to the store even though the
  // record itself is complete and enabled.
  const InstalledPlugin kept{PluginManifest::make({.id = "org.example.tool", .version = "1.0.0", .name = "Tool"}),
                             QUuid::createUuid(),
                             true,
                             QString(64, u'a'),
                             {}};
  PluginToolHost& tools = PluginToolHost::shared();
  const PluginToolView view =
      PluginToolView::make(QStringLiteral("Tool"), std::nullopt, {PluginToolView::Text{QStringLiteral("Ready.")}});
  tools.present(view, kept, &document.window, {});
  ASSERT_EQ(tools.tools().size(), 1u);

  PluginController::shared().pluginsDidChange();
  EXPECT_TRUE(tools.tools().empty()) << "the store does not hold it";
}

TEST_F(PluginControllerTest, ErrorsAndMessagesShowAsOneAlert) {
  PluginController& controller = PluginController::shared();
  // The error carries a short code, and the user is shown the sentence that belongs to it. The
  // same text goes to the status and to the alert.
  controller.showError(std::make_exception_ptr(PluginRuntimeError(QStringLiteral("timeout"))));
  EXPECT_EQ(controller.status(), QStringLiteral("The plugin took too long. Your document was not changed."));
  ASSERT_EQ(dialogs->alerts.size(), 1u) << "no window: application-modal";
  EXPECT_TRUE(dialogs->sheets.empty());
  EXPECT_EQ(dialogs->alerts[0].messageText, QStringLiteral("Plugins"));
  EXPECT_EQ(dialogs->alerts[0].informativeText, controller.status());
  EXPECT_EQ(dialogs->alerts[0].buttons, QStringList{"OK"});

  testing::PluginDocumentWindow document;
  int runs = 0;
  // Passing a window turns the alert into a sheet on it, and passing an action adds Run Again as
  // the second button, index 1.
  controller.showMessage(QStringLiteral("Plugin changes cancelled."), &document.window, [&]() -> async::Task<void> {
    ++runs;
    co_return;
  });
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheetWindows[0], &document.window);
  EXPECT_EQ(dialogs->sheets[0].first.buttons, (QStringList{"OK", "Run Again"}));
  dialogs->sheets[0].second(1);
  // The same answer is delivered twice on purpose: the action must start for the first and be
  // ignored for the second.
  dialogs->sheets[0].second(1);
  EXPECT_TRUE(testwait::until([&] { return runs == 1; }));
  // The condition is never true, so this simply lets the event loop run for the whole wait. A
  // wrongly started second action would get its chance to raise the count to 2.
  testwait::until([] { return false; }, 50);
  EXPECT_EQ(runs, 1) << "Run Again starts the action once";

  controller.showMessage(QStringLiteral("No changes needed."), &document.window, [&]() -> async::Task<void> {
    ++runs;
    co_return;
  });
  // This is the second sheet, answered with index 0, which is OK. The count stays at the 1 left by
  // the first sheet.
  dialogs->sheets[1].second(0);
  testwait::until([] { return false; }, 50);
  EXPECT_EQ(runs, 1) << "OK starts nothing";
}

}  // namespace
}  // namespace nv::plugincontrollertest
