#pragma once
// What the plugin automations ask of the application: the workspace session
// of the front window, the installed plugins in display order, a file
// watcher per workspace root, and the clock their instants are read from.
// The application's host answers with the real objects; tests hand the
// automations a host of their own. Main thread only.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "Editor/workspace/DirectoryWatcher.h"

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
};

}  // namespace nv
