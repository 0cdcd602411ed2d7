#pragma once
// A host for the plugin automations in tests: the front session and the
// installed plugins are set by the test, watchers are recorded (or real ones
// started when asked), and time is a manual clock unless a real one is set.
// Also plugin records that trigger on chosen events, and a sandbox with two
// workspace folders and their sessions.
#include <QDir>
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

  WorkspaceSession* front = nullptr;
  QList<InstalledPlugin> plugins;
  async::ManualClock manualClock{1000};
  const async::Clock* realClock = nullptr;
  bool realWatchers = false;
  int watchesStarted = 0;
  std::vector<QString> watching;  // roots whose recorded watch runs
  std::map<QString, ChangeHandler> handlers;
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
