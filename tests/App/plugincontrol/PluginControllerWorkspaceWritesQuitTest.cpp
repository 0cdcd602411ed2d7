// SPDX-License-Identifier: GPL-3.0-or-later
// Quitting while a plugin's workspace writes are staging: the quit waits for
// the run to end, its staged files discarded, and then quits; with nothing
// staging it quits at once.
#include "App/shell/NorvelDelegate.h"
#include "App/shell/QuitController.h"
#include "App/shell/WindowRestoration.h"
#include "Platform/files/UserDefaults.h"
#include "tests/App/plugincontrol/PluginControllerWorkspaceWritesFixture.h"

namespace nv {
namespace {

using Event = PluginNativePanel::Event;

// Checks that a quit asked for while a plugin is staging is held back until the run is over.
// QuitController is shared and outlives each test, so SetUp resets it and installs an exit action
// that only counts; TearDown clears that action, which captures the fixture, and the restoration
// pointer before the restoration object is destroyed. The first test holds the staging job at a
// gate, asks to quit, then opens the gate and waits for the count. The second asks with no run
// started.
class WorkspaceWritesQuitTest : public testing::WorkspaceWritesTest {
 protected:
  void SetUp() override {
    WorkspaceWritesTest::SetUp();
    ASSERT_TRUE(state_.isValid());
    QuitController& quit = QuitController::shared();
    quit.reset();
    quit.setExitAction([this] { ++exits; });
    restoration_ = std::make_unique<WindowRestoration>(state_.filePath(QStringLiteral("windows.json")));
    quit.setWindowRestoration(restoration_.get());
    delegate_ = std::make_unique<NorvelDelegate>(defaults_.get());
  }
  void TearDown() override {
    QuitController& quit = QuitController::shared();
    delegate_.reset();
    quit.setExitAction({});
    quit.setWindowRestoration(nullptr);
    quit.reset();
    restoration_.reset();
    WorkspaceWritesTest::TearDown();
  }

  int exits = 0;

 private:
  QTemporaryDir state_;
  std::unique_ptr<platform::UserDefaults> defaults_ = platform::UserDefaults::inMemory();
  std::unique_ptr<WindowRestoration> restoration_;
  std::unique_ptr<NorvelDelegate> delegate_;
};

TEST_F(WorkspaceWritesQuitTest, QuittingWaitsForAStagingRunAndLeavesNoStagedFile) {
  testing::CommandWindow document(index);
  ASSERT_TRUE(document.bound());
  bind(document.window);
  answering(PluginResult::WorkspaceWrites{
      {PluginWorkspaceWrite::make(QStringLiteral("notes/new.md"), PluginWorkspaceWrite::Document{"# New\n"})}});
  reviewPanels({Event{Event::Kind::apply}});
  PluginController& controller = PluginController::shared();
  // Set before the run starts, so the job cannot get past the pause first and the quit is sure to
  // arrive during staging.
  controller.setStagingPauseForTesting(gate.pause());
  runWriter(document);
  ASSERT_TRUE(testwait::runUntil([&] { return gate.reached(); }, std::chrono::seconds(20)));

  QuitController::shared().requestQuit();
  EXPECT_EQ(QuitController::shared().state(), QuitController::State::waitingForReply);
  // The predicate never holds, so this just lets events run for 100 ms, in which an early exit
  // would show.
  testwait::runUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(exits, 0) << "the staging job is still running";
  EXPECT_TRUE(controller.runningID());

  gate.release();
  ASSERT_TRUE(testwait::runUntil([&] { return exits == 1; }, std::chrono::seconds(20)));
  EXPECT_FALSE(controller.runningID());
  EXPECT_FALSE(controller.stagingWorkspaceWrites());
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/notes/new.md")));
  EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(WorkspaceWritesQuitTest, WithNothingStagingTheQuitIsImmediate) {
  QuitController::shared().requestQuit();
  // Checked with no wait in between, so the exit action has to run inside requestQuit() itself.
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(QuitController::shared().state(), QuitController::State::terminating);
}

}  // namespace
}  // namespace nv
