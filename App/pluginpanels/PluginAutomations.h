// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The automations of installed plugins: the workspace roots in which the
// user let each plugin run by itself (granted for one install of the plugin
// and one root, kept in memory only), the detection of what happens there
// (the note in front opened or changed, files of the root changed, a minute
// passed) into bounded per-plugin queues, the one automation run at a time
// that the end of each pass may start, and the reports runs leave.
//
// A root is the canonical path that WorkspaceSession::rootContainingDocument
// gives, compared as text. While any grant exists a one-second timer runs
// the scheduling pass, an observer of the documents' did-save notification
// remembers the application's own saves for 5 s so that the watcher's echo
// of them does not count, and each granted root has a file watcher.
//
// A run starts only while no run is in progress, no user command holds the
// command gate and no fenced-block render its render slot, and the note in
// front is at most 1 MiB of UTF-8; it runs in a task of its own on the main
// thread, gives way when a user command takes the gate, and counts only
// while its grant stands and its workspace is still the one in front.
//
// Main thread only. `grants` and `reports` are observed: reading registers
// the reader, every change tells it; assigning an equal grant map tells no
// one. One shared instance, made on first use.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "App/pluginpanels/AutomationHost.h"
#include "Editor/plugins/PluginHostEvent.h"
#include "Editor/workspace/DirectoryWatcher.h"
#include "Platform/files/FileManager.h"
#include "Platform/runtime/Observation.h"

class QTimer;

namespace nv {

namespace async {
template <class T>
class TaskHandle;
}
struct InstalledPlugin;
class WorkspaceDocument;
class WorkspaceSession;

class PluginAutomations : public platform::ObservableObject {
  Q_OBJECT

 public:
  using Kind = PluginHostEvent::Kind;

  // One install of one plugin: a reinstall makes a new generation, so a
  // grant never outlives the plugin it was given to.
  struct Grant {
    QString id;
    QUuid generation;
    bool operator==(const Grant&) const = default;
    bool operator<(const Grant& other) const { return id != other.id ? id < other.id : generation < other.generation; }
  };
  using Grants = std::map<QString, std::set<Grant>>;

  struct Report {
    QUuid id;  // fresh for each report
    QString plugin;
    QUuid generation;
    QString name;
    QString workspace;  // the last name of the root
    QString text;
    bool operator==(const Report&) const = default;
  };

  // A save of the application: the file it made and until when the
  // watcher's changes of it are taken for the save's echo. While the save's
  // write is on its way there is no file to compare with yet: a change of
  // it reported meanwhile is judged once the save has landed.
  struct RecentSave {
    std::optional<platform::DiskStamp> stamp;  // the file the save made; none while on its way
    double expires = 0;
    bool changedMeanwhile = false;
  };

  // What the scheduling pass remembers of one granted root. Instants are
  // seconds of the host's clock.
  struct WorkspaceState {
    QPointer<WorkspaceDocument> document;  // the document last seen in front for this root
    std::optional<QString> url;            // its url then
    quint64 revision = 0;                  // its text revision then
    double documentReady = 0;              // document events wait until then
    double workspaceReady = 0;             // workspace changes wait until then
    double nextTimer = 0;                  // when the next timer event falls due
    std::map<QString, RecentSave> recentSaves;
    // Each grant's waiting events, oldest first, each kind at most once.
    std::map<Grant, std::vector<Kind>> pending;
    std::unique_ptr<AutomationHost::Watcher> watcher;
  };

  // What the run in progress was started for.
  struct ActiveEvent {
    QString root;
    Grant grant;
    Kind kind = Kind::timer;
    QPointer<WorkspaceDocument> document;
    QString url;
  };

  static constexpr double passInterval = 1.0;
  static constexpr double quietTime = 2.0;
  static constexpr double timerPeriod = 60.0;
  static constexpr double saveMemory = 5.0;
  // The largest note, in UTF-8 bytes, for which a run starts.
  static constexpr qsizetype maxDocumentBytes = 1048576;
  // How long a note must be quiet before an opening run it outran runs again.
  static constexpr double reopenDelay = 2.0;

  // The application's instance over AutomationHost::application().
  static PluginAutomations& shared();

  explicit PluginAutomations(std::shared_ptr<AutomationHost> host);
  ~PluginAutomations() override;

  platform::ObservationRegistrar& registrar() { return registrar_; }
  const Grants& grants() const { return grants_.get(); }
  const std::vector<Report>& reports() const { return reports_.get(); }

  bool isGranted(const InstalledPlugin& plugin, const QString& root) const;
  // Granting needs an enabled plugin whose manifest allows automations;
  // anything else changes nothing. Never fails, reports nothing.
  void setGranted(const InstalledPlugin& plugin, const QString& root, bool granted);
  // Keeps only the grants, queues and reports of enabled plugins as they are
  // installed now, and cancels the run in progress, whatever its plugin.
  void reconcile(const QList<InstalledPlugin>& installed);
  // Asks the run in progress, if any, to stop.
  void cancelActive();
  // A user command took the command gate: the automation run stops.
  void userCommandDidBegin();
  bool isRunning() const;
  // What the run in progress was started for, while it runs.
  const std::optional<ActiveEvent>& active() const { return active_; }
  // Whether the run in progress was asked to stop.
  bool isCancelling() const;
  // Whether a run of `plugin` in `root`, started from `session`, still
  // counts: not cancelled, still granted, `session` still in front and
  // still showing a note of `root`.
  bool isStillCurrent(const InstalledPlugin& plugin, const QString& root, const WorkspaceSession* session) const;
  // Keeps what a run of `plugin` returned in `root`: newest first, at most
  // 20 reports, each text cut to its first 16384 characters.
  void addReport(const InstalledPlugin& plugin, const QString& root, const QString& text);

  // The scheduling pass: document and timer events of the root in front,
  // then the dispatch.
  void tick();
  // Appends `kind` to the queue of every plugin granted in `root` that
  // triggers on it and does not have it queued yet.
  void enqueue(Kind kind, const QString& root);
  // The handler of a root's watcher: a workspace change is queued at the
  // first change of the batch that counts, and the rest is not looked at.
  void workspaceDidChange(const QList<DirectoryWatcher::FileChange>& changes, const QString& root);
  // Whether a watcher's change counts as a change of the workspace.
  static bool isRelevantChange(const DirectoryWatcher::FileChange& change, const QStringList& rootComponents,
                               const WorkspaceState& state);
  // Remembers a save of the application in every root that holds the file:
  // `landed` once it is on disk, else as on its way.
  void recordSave(const QString& url, bool landed = true);
  // The stamp (time in nanoseconds, size, device and inode) of the item at
  // `url` itself (links not followed), or nothing when it cannot be read.
  static std::optional<platform::DiskStamp> fileStamp(const QString& url);
  // The components of a path, empty names left out.
  static QStringList pathComponents(const QString& path);

  // The state of a granted root, or null.
  const WorkspaceState* state(const QString& root) const;
  bool isPassScheduled() const { return timer_ != nullptr; }
  bool observesSaves() const { return saveObserver_ != 0; }
  // How many changes workspaceDidChange has looked at, for tests of its bounds.
  qint64 examinedChanges() const { return examinedChanges_; }

 private:
  void releaseIdleWorkspaces();
  void startPass();
  void stopPass();
  WorkspaceState& makeState(const QString& root);
  // What a run took along when it started (PluginAutomationsRuns.cpp).
  struct RunCapture;

  // The end of the pass: starts at most one run of the first plugin, in
  // installed order, with a ready event in `root`.
  void dispatch(WorkspaceSession& session, WorkspaceDocument& document, const QString& root, WorkspaceState& state,
                const std::set<Grant>& granted, double now);
  // The body of a run's task: the controller's run, then a report or an
  // opening put back, then finishRun.
  static async::Task<void> performRun(RunCapture run);
  // The check the controller may call while it runs: isStillCurrent for the run.
  static std::function<bool()> currencyCheck(const RunCapture& run);
  // An opening run that gave no text while its note changed runs again
  // once the note has been quiet for a while.
  void reopenAfterEdits(const RunCapture& run);
  // Ends a run's bookkeeping and wakes the renders that waited for it.
  void finishRun();

  std::shared_ptr<AutomationHost> host_;
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<Grants> grants_{registrar_, QStringLiteral("grants")};
  platform::Observed<std::vector<Report>> reports_{registrar_, QStringLiteral("reports")};
  std::map<QString, std::unique_ptr<WorkspaceState>> states_;
  std::unique_ptr<QTimer> timer_;
  quint64 saveObserver_ = 0;
  quint64 writeObserver_ = 0;
  std::unique_ptr<async::TaskHandle<void>> task_;
  std::optional<ActiveEvent> active_;
  qint64 examinedChanges_ = 0;
};

}  // namespace nv
