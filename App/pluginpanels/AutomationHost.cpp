#include "App/pluginpanels/AutomationHost.h"

#include "Editor/plugins/InstalledPlugin.h"
#include "Platform/async/Clock.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

struct AutomationLookups {
  AutomationHost::ActiveSessionLookup activeSession = nullptr;
  AutomationHost::InstalledLookup installed = nullptr;
};

AutomationLookups& automationLookups() {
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

 private:
  async::ContinuousClock clock_;
};

}  // namespace

void AutomationHost::installLookups(ActiveSessionLookup activeSession, InstalledLookup installed) {
  Q_ASSERT(platform::isMainThread());
  automationLookups() = {activeSession, installed};
}

std::shared_ptr<AutomationHost> AutomationHost::application() { return std::make_shared<ApplicationAutomationHost>(); }

std::unique_ptr<AutomationHost::Watcher> AutomationHost::watchDirectory(const QString& root, ChangeHandler onChange) {
  return std::make_unique<DirectoryAutomationWatcher>(root, std::move(onChange));
}

}  // namespace nv
