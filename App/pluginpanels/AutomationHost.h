// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the plugin automations ask of the application: the workspace session
// of the front window, the installed plugins in display order, a file
// watcher per workspace root, the clock their instants are read from, the
// plugin command gate and the plugin controller's automation run. The
// application's host answers with the real objects; tests hand the
// automations a host of their own. Main thread only.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Editor/plugins/PluginHostEvent.h"
#include "Editor/workspace/DirectoryWatcher.h"
#include "Platform/async/Task.h"

namespace nv {

namespace async {
class Clock;
}
struct InstalledPlugin;
class WorkspaceSession;

class AutomationHost {
 public:
  // A running watch of one root; it reports until stop() or its end.
  class Watcher {
   public:
    virtual ~Watcher() = default;
    virtual void stop() = 0;
  };
  using ChangeHandler = std::function<void(const QList<DirectoryWatcher::FileChange>& changes)>;

  // The layers above answer the two questions only they can: the workspace
  // window registry installs both when it registers a window.
  using ActiveSessionLookup = WorkspaceSession* (*)();
  using InstalledLookup = QList<InstalledPlugin> (*)();
  static void installLookups(ActiveSessionLookup activeSession, InstalledLookup installed);

  // The command gate and the controller's automation run, which live above
  // as well: the workspace window registry installs them with the lookups.
  // Before that the gate is free and a run answers nothing.
  using AutomationRun = async::Task<std::optional<QString>> (*)(InstalledPlugin plugin, WorkspaceSession* workspace,
                                                                PluginHostEvent::Kind kind,
                                                                std::optional<QString> action,
                                                                std::function<bool()> stillCurrent);
  struct Runner {
    bool (*gateIsHeld)() = nullptr;
    bool (*gateIsRendering)() = nullptr;
    void (*resumeRenderWaiters)() = nullptr;
    AutomationRun runAutomation = nullptr;
  };
  static void installRunner(const Runner& runner);

  // The application's host: the installed lookups (no session and no
  // plugins before they are installed), real directory watchers and the
  // continuous clock.
  static std::shared_ptr<AutomationHost> application();
  // A real file watch of `root` (DirectoryWatcher's file mode), delivering
  // on the main thread.
  static std::unique_ptr<Watcher> watchDirectory(const QString& root, ChangeHandler onChange);

  virtual ~AutomationHost() = default;
  virtual WorkspaceSession* activeSession() = 0;
  virtual QList<InstalledPlugin> installed() = 0;
  virtual std::unique_ptr<Watcher> watchFiles(const QString& root, ChangeHandler onChange) = 0;
  virtual const async::Clock& clock() = 0;
  // Whether a user's plugin command holds the command gate.
  virtual bool gateIsHeld() = 0;
  // Whether a fenced-block render holds the gate's render slot.
  virtual bool gateIsRendering() = 0;
  // Wakes the renders waiting for the gate, when they may start.
  virtual void resumeRenderWaiters() = 0;
  // Runs `plugin` in the background for an event in `workspace`; the text to
  // report, or nothing. `stillCurrent` answers whether the run still counts.
  virtual async::Task<std::optional<QString>> runAutomation(InstalledPlugin plugin, WorkspaceSession* workspace,
                                                            PluginHostEvent::Kind kind, std::optional<QString> action,
                                                            std::function<bool()> stillCurrent) = 0;
};

}  // namespace nv
