// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/AutomationHost.h"

#include "Editor/plugins/InstalledPlugin.h"
#include "Platform/async/Clock.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Connects plugin automations to the application through function pointers held in one
// process-wide record. installLookups and installRunner each fill their part, in either order, and
// the host reads the record on each call, so a host made earlier sees pointers installed later.
// While a pointer is null, its call gives an empty answer or does nothing. File watching and the
// clock do not depend on the record.
struct AutomationLookups {
  AutomationHost::ActiveSessionLookup activeSession = nullptr;
  AutomationHost::InstalledLookup installed = nullptr;
  AutomationHost::Runner runner;
};

AutomationLookups& automationLookups() {
  // Built on first use, so it does not depend on the order of static initialisation. It has no
  // lock; both installers assert the main thread.
  static AutomationLookups lookups;
  return lookups;
}

class DirectoryAutomationWatcher final : public AutomationHost::Watcher {
 public:
  DirectoryAutomationWatcher(const QString& root, AutomationHost::ChangeHandler onChange)
      : watcher_(DirectoryWatcher::watchFiles(root, std::move(onChange))) {}
  void stop() override { watcher_->stop(); }

 private:
  std::unique_ptr<DirectoryWatcher> watcher_;
};

class ApplicationAutomationHost final : public AutomationHost {
 public:
  WorkspaceSession* activeSession() override {
    const ActiveSessionLookup lookup = automationLookups().activeSession;
    return lookup ? lookup() : nullptr;
  }
  QList<InstalledPlugin> installed() override {
    const InstalledLookup lookup = automationLookups().installed;
    return lookup ? lookup() : QList<InstalledPlugin>();
  }
  std::unique_ptr<Watcher> watchFiles(const QString& root, ChangeHandler onChange) override {
    return watchDirectory(root, std::move(onChange));
  }
  const async::Clock& clock() override { return clock_; }
  bool gateIsHeld() override {
    const auto held = automationLookups().runner.gateIsHeld;
    // A gate without an installed function counts as free.
    return held && held();
  }
  bool gateIsRendering() override {
    const auto rendering = automationLookups().runner.gateIsRendering;
    return rendering && rendering();
  }
  void resumeRenderWaiters() override {
    if (const auto resume = automationLookups().runner.resumeRenderWaiters) resume();
  }
  // The plugin, action and stillCurrent arrive by value, so the coroutine's frame owns them while
  // it is suspended; workspace is only borrowed.
  async::Task<std::optional<QString>> runAutomation(InstalledPlugin plugin, WorkspaceSession* workspace,
                                                    PluginHostEvent::Kind kind, std::optional<QString> action,
                                                    std::function<bool()> stillCurrent) override {
    const AutomationRun run = automationLookups().runner.runAutomation;
    // Without a runner the caller still gets a task it can await, which ends with no text.
    if (!run) co_return std::nullopt;
    co_return co_await run(std::move(plugin), workspace, kind, std::move(action), std::move(stillCurrent));
  }

 private:
  // clock() hands out a reference to this member, so that reference is valid only as long as the
  // host.
  async::ContinuousClock clock_;
};

}  // namespace

void AutomationHost::installLookups(ActiveSessionLookup activeSession, InstalledLookup installed) {
  Q_ASSERT(platform::isMainThread());
  // Both pointers are replaced together; passing null brings back the empty answer.
  automationLookups().activeSession = activeSession;
  automationLookups().installed = installed;
}

void AutomationHost::installRunner(const Runner& runner) {
  Q_ASSERT(platform::isMainThread());
  // The whole record is replaced: a field left null in the new runner clears the one installed
  // before.
  automationLookups().runner = runner;
}

// Each call makes a separate host with its own clock, but all of them read the same installed
// pointers.
std::shared_ptr<AutomationHost> AutomationHost::application() { return std::make_shared<ApplicationAutomationHost>(); }

std::unique_ptr<AutomationHost::Watcher> AutomationHost::watchDirectory(const QString& root, ChangeHandler onChange) {
  return std::make_unique<DirectoryAutomationWatcher>(root, std::move(onChange));
}

}  // namespace nv
