// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A host for the plugin automations in tests: the front session, the
// installed plugins and the command gate are set by the test, watchers are
// recorded (or real ones started when asked), time is a manual clock unless
// a real one is set, and the controller's automation run is recorded and
// answers the scripted text after the scripted time on the host's clock.
// Also plugin records that trigger on chosen events, and a sandbox with two
// workspace folders and their sessions.
#include <QDir>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "App/pluginpanels/AutomationHost.h"
#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/workspace/WorkspaceFileOperations.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/async/ManualClock.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv::testing {

class AutomationHostFake final : public AutomationHost {
 public:
  class RecordedWatcher final : public Watcher {
   public:
    RecordedWatcher(AutomationHostFake& host, QString root) : host_(host), root_(std::move(root)) {}
    void stop() override { std::erase(host_.watching, root_); }

   private:
    AutomationHostFake& host_;
    QString root_;
  };

  WorkspaceSession* activeSession() override { return front; }
  QList<InstalledPlugin> installed() override { return plugins; }
  std::unique_ptr<Watcher> watchFiles(const QString& root, ChangeHandler onChange) override {
    ++watchesStarted;
    if (realWatchers) return watchDirectory(root, std::move(onChange));
    watching.push_back(root);
    handlers[root] = std::move(onChange);
    return std::make_unique<RecordedWatcher>(*this, root);
  }
  const async::Clock& clock() override { return realClock ? *realClock : manualClock; }
  bool gateIsHeld() override { return gate.isHeld ? gate.isHeld() : gateHeld; }
  bool gateIsRendering() override { return gate.isRendering ? gate.isRendering() : gateRendering; }
  void resumeRenderWaiters() override {
    ++renderWakeUps;
    if (gate.resumeRenderWaiters) gate.resumeRenderWaiters();
  }
  async::Task<std::optional<QString>> runAutomation(InstalledPlugin plugin, WorkspaceSession* workspace,
                                                    PluginHostEvent::Kind kind, std::optional<QString> action,
                                                    std::function<bool()> stillCurrent) override {
    runs.push_back({plugin.manifest.id(), workspace, kind, action, clock().now()});
    current = std::move(stillCurrent);
    mostAtOnce = std::max(mostAtOnce, ++running);
    // Counted down however the run ends, also when its sleep is cancelled.
    const std::shared_ptr<void> leave(nullptr, [this](void*) { --running; });
    const std::optional<QString> text = reply;
    if (replyAfter > 0) co_await sleepClock().sleepUntil(clock().now() + replyAfter);
    co_return text;
  }

  async::Clock& sleepClock() { return realClock ? *realClock : manualClock; }

  struct Run {
    QString plugin;
    WorkspaceSession* workspace = nullptr;
    PluginHostEvent::Kind kind = PluginHostEvent::Kind::timer;
    std::optional<QString> action;
    double started = 0;
  };

  WorkspaceSession* front = nullptr;
  QList<InstalledPlugin> plugins;
  async::ManualClock manualClock{1000};
  async::Clock* realClock = nullptr;
  bool realWatchers = false;
  int watchesStarted = 0;
  std::vector<QString> watching;  // roots whose recorded watch runs
  std::map<QString, ChangeHandler> handlers;
  bool gateHeld = false;
  bool gateRendering = false;
  // A real gate's answers in place of the two flags, when set.
  struct Gate {
    std::function<bool()> isHeld;
    std::function<bool()> isRendering;
    std::function<void()> resumeRenderWaiters;
  } gate;
  int renderWakeUps = 0;
  // What the controller was asked to run, and what it answers.
  std::vector<Run> runs;
  std::optional<QString> reply;
  double replyAfter = 0;
  std::function<bool()> current;  // the latest run's currency check
  int running = 0;
  int mostAtOnce = 0;
};

using AutomationKind = PluginHostEvent::Kind;

// An enabled plugin "com.example.<name>" that triggers on `triggers` (and may run automations),
// or, without triggers, one that may not.
inline InstalledPlugin automationPlugin(const QString& name, std::vector<AutomationKind> triggers,
                                        bool enabled = true) {
  PluginManifest::Declaration declaration{.id = "com.example." + name, .version = "1.0.0", .name = name};
  declaration.ui = PluginForm::make({});
  declaration.api = 4;
  if (triggers.empty()) {
    declaration.permissions = std::vector{PluginManifest::Permission::documentRead};
  } else {
    declaration.permissions = std::vector{PluginManifest::Permission::automation};
    declaration.triggers = std::move(triggers);
  }
  return InstalledPlugin{PluginManifest::make(std::move(declaration)), QUuid::createUuid(), enabled};
}

// Two workspace folders, "ws" (with a.md, b.md and a picture) and "other"
// (with c.md), a session for each, and automations over a fake host.
class AutomationSandbox : public WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    WorkspaceSessionSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path("ws/notes")));
    ASSERT_TRUE(QDir().mkpath(path("other")));
    for (const char* name : {"a.md", "b.md", "notes/n.md"}) write(ws(name), QByteArray("# ") + name + '\n');
    write(ws("pic.png"), "not really a picture");
    write(other("c.md"), "# c\n");
    session = std::make_unique<WorkspaceSession>(path("ws"), WorkspaceFileOperations(), false);
    otherSession = std::make_unique<WorkspaceSession>(path("other"), WorkspaceFileOperations(), false);
    automations = std::make_unique<PluginAutomations>(host);
  }
  void TearDown() override {
    automations.reset();
    otherSession.reset();
    WorkspaceSessionSandbox::TearDown();
  }

  QString other(const QString& relative = {}) const {
    const QString folder = platform::paths::canonical(path(QStringLiteral("other")));
    return relative.isEmpty() ? folder : folder + u'/' + relative;
  }
  // The queue of `plugin` in `root`; empty when it has none.
  std::vector<AutomationKind> queue(const InstalledPlugin& plugin, const QString& root) const {
    const PluginAutomations::WorkspaceState* state = automations->state(root);
    if (!state) return {};
    const auto found = state->pending.find({plugin.manifest.id(), plugin.generation});
    return found == state->pending.end() ? std::vector<AutomationKind>{} : found->second;
  }
  double now() const { return host->manualClock.now(); }

  std::shared_ptr<AutomationHostFake> host = std::make_shared<AutomationHostFake>();
  std::unique_ptr<WorkspaceSession> otherSession;
  std::unique_ptr<PluginAutomations> automations;
};

}  // namespace nv::testing
