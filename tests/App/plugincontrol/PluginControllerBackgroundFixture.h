// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Background plugin runs under test: a real workspace session on a
// temporary folder holding a.md, b.md and c.md with a.md open, a command
// gate on a clock the test moves (given to the controller), a scripted
// runtime that records every input and answers it (or holds it until
// released), and the controller's entries started as tasks whose answer the
// test reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginInvocationFactory.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginResult.h"
#include "Editor/plugins/PluginStore.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceFileOperations.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/async/ManualClock.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/files/Paths.h"
#include "tests/support/PluginTestHost.h"
#include "tests/support/RunUntil.h"

namespace nv::testing {

// The runtime's plugin: each input recorded, then answered by `reply`, at
// once or, while `holds`, when release() is called.
class ScriptedBackgroundRuns final : public PluginInvocationFactory {
 public:
  using Reply = std::function<PluginRunOutcome(const QJsonObject& input)>;

  static PluginRunOutcome result(PluginResult result) { return writeJSON(result.toJSON()); }

  // Applies to runs made from now on; a run already made keeps its outcome and whether it is held.
  void answer(Reply reply, bool holds = false) {
    const std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
    holds_ = holds;
  }
  // The outcome is worked out here, before the run starts, and a missing reply gives a noop. The
  // reply is called with the lock held, so it must not call answer(), inputs() or release() on
  // this object.
  std::shared_ptr<PluginRun> makeRun(const QUuid&, const PluginPackage::Payload&, const QByteArray& input) override {
    const std::lock_guard lock(mutex_);
    const QJsonObject object = QJsonDocument::fromJson(input).object();
    inputs_.push_back(object);
    auto run = std::make_shared<Run>(reply_ ? reply_(object) : result(PluginResult::Noop{}), holds_);
    runs_.push_back(run);
    return run;
  }
  std::vector<QJsonObject> inputs() {
    const std::lock_guard lock(mutex_);
    return inputs_;
  }
  std::size_t runCount() { return inputs().size(); }
  // The list is copied and the runs completed outside the lock, because a completion may lead to
  // makeRun. Runs that were answered or cancelled before have no completion left and are passed
  // over.
  void release() {
    std::vector<std::shared_ptr<Run>> runs;
    {
      const std::lock_guard lock(mutex_);
      runs = runs_;
    }
    for (const std::shared_ptr<Run>& run : runs) run->complete(run->outcome);
  }

 private:
  // A run that answers at most once, however start, cancel and release meet.
  struct Run final : PluginRun {
    Run(PluginRunOutcome outcome, bool holds) : outcome(std::move(outcome)), holds(holds) {}
    void start(std::function<void(PluginRunOutcome)> done) override {
      {
        const std::lock_guard lock(mutex);
        completion = std::move(done);
      }
      // A run that is not held answers inside start() itself, so the completion must be stored
      // before this point.
      if (!holds) complete(outcome);
    }
    // Also ends a held run; a release() coming later then finds nothing to call.
    void cancel() override { complete(QStringLiteral("cancelled")); }
    void complete(PluginRunOutcome value) {
      std::function<void(PluginRunOutcome)> call;
      {
        const std::lock_guard lock(mutex);
        // Taking the completion out under the lock lets one caller win. It is called after the
        // lock is dropped, so it may come back into this run.
        call = std::exchange(completion, {});
      }
      if (call) call(std::move(value));
    }
    PluginRunOutcome outcome;
    bool holds;
    std::mutex mutex;
    std::function<void(PluginRunOutcome)> completion;
  };
  std::mutex mutex_;
  Reply reply_;
  bool holds_ = false;
  std::vector<QJsonObject> inputs_;
  std::vector<std::shared_ptr<Run>> runs_;
};

// A call of runAutomation or renderFence running as a task of its own.
struct BackgroundCall {
  // Set after answer, so done with an empty answer means the entry finished without a result.
  bool done = false;
  std::optional<QString> answer;
  async::TaskHandle<void> task;
};

// Ties the shared controller and runtime to this test's gate and scripted runs, and unties them
// again in TearDown. A test installs a plugin, starts a call with automation() or render(), moves
// the clock if the gate holds it back, and waits with finished().
class PluginBackgroundTest : public PluginTestHost {
 protected:
  void SetUp() override {
    PluginTestHost::SetUp();
    ASSERT_TRUE(folder_.isValid());
    root = platform::paths::canonical(folder_.path()) + QStringLiteral("/ws");
    QDir().mkpath(root);
    for (const char* name : {"a.md", "b.md", "c.md"})
      write(root + u'/' + QLatin1StringView(name), QByteArray("# ") + name + "\n");
    session = std::make_unique<WorkspaceSession>(root, WorkspaceFileOperations(), false);
    // The session and the document each have a save delay, so both are raised to keep automatic
    // saves out of the test.
    session->saveDelay = 3600;
    ASSERT_TRUE(session->open(root + QStringLiteral("/a.md"), false));
    ASSERT_NE(session->document(), nullptr);
    session->document()->setSaveDelay(3600);
    controller().setBackgroundGateForTesting(&gate);
    runs = std::make_shared<ScriptedBackgroundRuns>();
    PluginRuntime::shared().setInvocationFactory(runs);
  }
  void TearDown() override {
    // The order matters: running work is cancelled and waited for while the gate, the factory and
    // the session it may use still exist. The controller and runtime outlive the test, so they
    // must not keep pointers to its members.
    controller().cancel();
    testwait::runUntil([] { return !PluginRuntime::shared().isActive(); });
    PluginRuntime::shared().setInvocationFactory(nullptr);
    controller().setBackgroundGateForTesting(nullptr);
    session.reset();
    PluginTestHost::TearDown();
  }

  static PluginController& controller() { return PluginController::shared(); }

  // Installed into the controller's store and listed by the controller.
  InstalledPlugin installed(const QString& name, const QByteArray& manifest,
                            const QByteArray& script = "function run(s) { return {kind: 'noop'}; }\n") {
    // Installing changes the store; the controller lists the plugin after relist().
    const InstalledPlugin plugin = install(writePackage(name, manifest, script), true);
    relist();
    return plugin;
  }
  void disable(const QString& id) {
    setEnabled(id, false);
    relist();
  }
  // The controller's store read again, and its list with it.
  static void relist() {
    ASSERT_TRUE(controller().store());
    // The store is read before the list is refreshed, or the list would show the old state.
    controller().store()->reload();
    controller().refreshInstalled();
  }
  // An automation plugin (API 4, triggers for opening and changing a
  // document) with these permissions and form.
  InstalledPlugin automationPlugin(const QByteArray& permissions = R"(["workspace.read","automation.run"])",
                                   const QByteArray& form = R"({"schema":1,"fields":[]})",
                                   const QByteArray& script = "function run(s) { return {kind: 'noop'}; }\n") {
    // Permissions and form are pasted into the manifest as they are, so they must be valid JSON.
    // The id and version are the same on each call.
    return installed(QStringLiteral("automation"),
                     R"({"format":4,"api":4,"id":"org.example.automation","version":"1.0.0","name":"Automation",)"
                     R"("scope":"document","ui":)" +
                         form + R"(,"permissions":)" + permissions +
                         R"(,"triggers":["document.open","document.change"]})",
                     script);
  }
  // A plugin drawing the fenced blocks of "norvel-shout" with its script.
  InstalledPlugin shoutPlugin(const QByteArray& script = "function run(s) { return {kind: 'noop'}; }\n") {
    return installed(QStringLiteral("shout"),
                     R"({"format":4,"api":4,"id":"org.example.shout","version":"1.0.0","name":"Shout",)"
                     R"("scope":"document","ui":{"schema":1,"fields":[]},"permissions":["editor.extend"],)"
                     R"("contributions":{"blocks":[{"language":"norvel-shout","renderer":"script"}]}})",
                     script);
  }

  std::shared_ptr<BackgroundCall> start(async::Task<std::optional<QString>> entry) {
    auto call = std::make_shared<BackgroundCall>();
    // The lambda captures nothing and takes the task and the call as parameters, which live in the
    // coroutine's frame. Captures would be gone with the temporary lambda while the coroutine is
    // still suspended.
    call->task = async::spawnOnMain(
        [](async::Task<std::optional<QString>> entry, std::shared_ptr<BackgroundCall> call) -> async::Task<void> {
          call->answer = co_await std::move(entry);
          call->done = true;
        }(std::move(entry), call));
    return call;
  }
  std::shared_ptr<BackgroundCall> automation(
      const InstalledPlugin& plugin, PluginHostEvent::Kind kind = PluginHostEvent::Kind::documentChange,
      std::function<bool()> stillCurrent = [] { return true; }) {
    // The session is passed as a plain pointer, so it must outlive the call; TearDown cancels
    // before resetting it.
    return start(controller().runAutomation(plugin, session.get(), kind, std::nullopt, std::move(stillCurrent)));
  }
  std::shared_ptr<BackgroundCall> render(const InstalledPlugin& plugin, const QString& source,
                                         const QString& language = QStringLiteral("norvel-shout")) {
    // The plugin is named by id and generation, so a copy kept from before a change still asks for
    // the generation it had.
    return start(controller().renderFence(plugin.manifest.id(), plugin.generation, language, source));
  }
  static bool finished(const std::shared_ptr<BackgroundCall>& call,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // The limit is real time, independent of the manual clock; false means it ran out.
    return testwait::runUntil([&] { return call->done; }, limit);
  }
  // Every posted turn has run.
  static void settle() {
    // The condition is never true, so this waits out the full 30 milliseconds while turns run.
    testwait::runUntil([] { return false; }, std::chrono::milliseconds(30));
  }
  void advance(double seconds) {
    clock.advance(seconds);
    settle();
  }
  // Exactly `instant`, however it was reached.
  void at(double instant) {
    // Setting the time avoids the rounding that adding a difference of doubles could bring, which
    // matters right at the gate's limit.
    clock.setNow(instant);
    settle();
  }

  // Declared before gate, which is constructed with it.
  async::ManualClock clock{100};
  PluginCommandGate gate{clock, {[] { return false; }, [] {}}};
  std::shared_ptr<ScriptedBackgroundRuns> runs;
  QString root;
  std::unique_ptr<WorkspaceSession> session;

 private:
  // Removes the folder when the fixture is destroyed, after TearDown has let go of the session
  // working in it.
  QTemporaryDir folder_;
};

}  // namespace nv::testing
