// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginAutomations.h"

#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/async/Clock.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/NotificationCenter.h"

namespace nv {

namespace {

// Keeps the grants, the per-root state behind them and the reports. The first grant in a root
// builds its state and watcher, and the first grant of all starts the timer whose tick queues
// events and dispatches runs. Withdrawal goes the other way: the grant leaves the map first, then
// its queue and run, and releaseIdleWorkspaces drops roots left without grants and stops the pass
// after the last one. Changes to the grants are made on a copy that setIfChanged puts back, so
// observers see whole maps.
constexpr std::size_t maxAutomationReports = 20;
constexpr qsizetype maxAutomationReportCharacters = 16384;

PluginAutomations::Grant grantOf(const InstalledPlugin& plugin) { return {plugin.manifest.id(), plugin.generation}; }

bool triggersOn(const InstalledPlugin& plugin, PluginHostEvent::Kind kind) {
  const auto& triggers = plugin.manifest.triggers();
  return triggers && std::find(triggers->begin(), triggers->end(), kind) != triggers->end();
}

// The first `count` user-perceived characters of `text`.
QString leadingGraphemes(const QString& text, qsizetype count) {
  // A text never has more graphemes than UTF-16 units, so one this short needs no scan.
  if (text.size() <= count) return text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  // Cuts only at grapheme boundaries. With count 2 and an "e", a combining accent, "a" and "b"
  // (four units), the boundaries passed are 2 and 3, so the first three units are kept. Running
  // past the end leaves position() at -1, and the whole text is returned.
  qsizetype seen = 0;
  while (seen < count && finder.toNextBoundary() >= 0) ++seen;
  return finder.position() < 0 ? text : text.left(finder.position());
}

}  // namespace

PluginAutomations& PluginAutomations::shared() {
  Q_ASSERT(platform::isMainThread());
  // Allocated once and never deleted, so the destructor does not run for the shared instance at
  // exit.
  static PluginAutomations* const automations = new PluginAutomations(AutomationHost::application());
  return *automations;
}

PluginAutomations::PluginAutomations(std::shared_ptr<AutomationHost> host) : host_(std::move(host)) { Q_ASSERT(host_); }

PluginAutomations::~PluginAutomations() {
  for (auto& [root, state] : states_) {
    if (state->watcher) state->watcher->stop();
  }
  stopPass();
}

bool PluginAutomations::isGranted(const InstalledPlugin& plugin, const QString& root) const {
  const Grants& all = grants_.get();
  const auto entry = all.find(root);
  return entry != all.end() && entry->second.contains(grantOf(plugin));
}

void PluginAutomations::setGranted(const InstalledPlugin& plugin, const QString& root, bool granted) {
  Q_ASSERT(platform::isMainThread());
  const Grant grant = grantOf(plugin);
  if (!granted) {
    if (grants_.peek().contains(root)) {
      Grants next = grants_.peek();
      // The contains check above keeps this operator[] from adding an empty entry for a root that
      // was never granted.
      next[root].erase(grant);
      grants_.setIfChanged(std::move(next));
    }
    if (const auto state = states_.find(root); state != states_.end()) state->second->pending.erase(grant);
    // The grant is already gone here, so isStillCurrent refuses the run's result even if it
    // finishes before it notices the cancellation.
    if (active_ && active_->root == root && active_->grant == grant) cancelActive();
    releaseIdleWorkspaces();
    return;
  }

  if (!plugin.enabled || !plugin.manifest.allows(PluginManifest::Permission::automation)) return;
  Grants next = grants_.peek();
  next[root].insert(grant);
  grants_.setIfChanged(std::move(next));
  auto state = states_.find(root);
  // A root that already has a state keeps it, so a second plugin shares the running watcher and
  // the known document.
  WorkspaceState& rootState = state != states_.end() ? *state->second : makeState(root);
  // Replaces whatever the grant had waiting with a single opening, so a newly granted plugin can
  // run for the note already in front. makeState keeps tick from seeing that note as new, so
  // nothing else would queue it.
  if (triggersOn(plugin, Kind::documentOpen)) rootState.pending[grant] = {Kind::documentOpen};
  if (!timer_) startPass();
}

PluginAutomations::WorkspaceState& PluginAutomations::makeState(const QString& root) {
  const double now = host_->clock().now();
  auto state = std::make_unique<WorkspaceState>();
  state->documentReady = now;
  state->workspaceReady = now;
  // The first timer event waits a full period: a root granted at 100 s gets it at 160 s, while
  // both ready times are already due.
  state->nextTimer = now + timerPeriod;
  // Seeded from the front window when it shows this root, so that the next
  // pass does not take the document in front for a newly opened one.
  if (WorkspaceSession* session = host_->activeSession();
      session && session->rootContainingDocument() == root && session->isShowingWorkingDocument()) {
    if (WorkspaceDocument* document = session->document()) {
      state->document = document;
      state->url = document->url();
      state->revision = document->textRevision();
    }
  }
  // The callback holds a guarded pointer and its own copy of the root. A batch arriving after the
  // root was released finds no state in workspaceDidChange and is ignored.
  state->watcher = host_->watchFiles(root, [automations = QPointer<PluginAutomations>(this),
                                            root](const QList<DirectoryWatcher::FileChange>& changes) {
    if (automations) automations->workspaceDidChange(changes, root);
  });
  return *states_.insert_or_assign(root, std::move(state)).first->second;
}

void PluginAutomations::startPass() {
  timer_ = std::make_unique<QTimer>();
  timer_->setInterval(int(passInterval * 1000));
  connect(timer_.get(), &QTimer::timeout, this, &PluginAutomations::tick);
  timer_->start();
  saveObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      WorkspaceDocument::didSaveNotification(), nullptr,
      [automations = QPointer<PluginAutomations>(this)](const platform::Notification& notification) {
        // Only a file URL names a saved file; any other sender is ignored.
        if (!automations || notification.value.metaType() != QMetaType::fromType<QUrl>()) return;
        const QUrl url = notification.value.toUrl();
        if (url.isLocalFile()) automations->recordSave(url.toLocalFile());
      });
  // Noted before the write, the save has no stamp yet, so workspaceDidChange only marks changes of
  // that file. The did-save observer above then records the stamp and has a marked change judged
  // again.
  writeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      WorkspaceDocument::willSaveNotification(), nullptr,
      [automations = QPointer<PluginAutomations>(this)](const platform::Notification& notification) {
        if (!automations || notification.value.metaType() != QMetaType::fromType<QUrl>()) return;
        const QUrl url = notification.value.toUrl();
        if (url.isLocalFile()) automations->recordSave(url.toLocalFile(), false);
      });
}

void PluginAutomations::stopPass() {
  timer_.reset();
  if (saveObserver_) platform::NotificationCenter::defaultCenter().removeObserver(saveObserver_);
  if (writeObserver_) platform::NotificationCenter::defaultCenter().removeObserver(writeObserver_);
  // Zero means no observer, which makes a second call harmless, as when the destructor runs after
  // the last grant was released.
  saveObserver_ = 0;
  writeObserver_ = 0;
}

void PluginAutomations::releaseIdleWorkspaces() {
  Grants next = grants_.peek();
  for (auto entry = next.begin(); entry != next.end();) {
    if (!entry->second.empty()) {
      ++entry;
      continue;
    }
    if (const auto state = states_.find(entry->first); state != states_.end()) {
      // The whole state goes with the root, including its remembered saves and timer, so a later
      // grant starts afresh.
      if (state->second->watcher) state->second->watcher->stop();
      states_.erase(state);
    }
    entry = next.erase(entry);
  }
  grants_.setIfChanged(std::move(next));
  if (grants_.peek().empty()) stopPass();
}

void PluginAutomations::reconcile(const QList<InstalledPlugin>& installed) {
  Q_ASSERT(platform::isMainThread());
  // The permission is not asked again: a changed manifest comes with a new generation.
  std::set<Grant> valid;
  for (const InstalledPlugin& plugin : installed) {
    // Id and generation must both match: after a reinstall, a grant for the old generation is
    // missing from this set and is dropped, though the id is the same.
    if (plugin.enabled) valid.insert(grantOf(plugin));
  }
  Grants next = grants_.peek();
  for (auto& [root, set] : next) {
    // This may leave a root with an empty set, which releaseIdleWorkspaces removes at the end
    // together with its watcher.
    std::erase_if(set, [&](const Grant& grant) { return !valid.contains(grant); });
    if (const auto state = states_.find(root); state != states_.end()) {
      std::erase_if(state->second->pending, [&](const auto& queue) { return !valid.contains(queue.first); });
    }
  }
  grants_.setIfChanged(std::move(next));

  std::vector<Report> kept = reports_.peek();
  std::erase_if(kept, [&](const Report& report) { return !valid.contains(Grant{report.plugin, report.generation}); });
  // Reports were only removed, so an equal count means nothing changed and observers need not be
  // told.
  if (kept.size() != reports_.peek().size()) reports_.set(std::move(kept));

  cancelActive();
  releaseIdleWorkspaces();
}

void PluginAutomations::cancelActive() {
  // Only a request: task_ and active_ stay until finishRun, so isRunning remains true and dispatch
  // starts nothing new while the run winds down.
  if (task_) task_->cancel();
}

bool PluginAutomations::isRunning() const { return task_ != nullptr; }

void PluginAutomations::addReport(const InstalledPlugin& plugin, const QString& root, const QString& text) {
  reports_.modify([&](std::vector<Report>& reports) {
    reports.insert(reports.begin(),
                   Report{QUuid::createUuid(), plugin.manifest.id(), plugin.generation, plugin.manifest.name(),
                          platform::paths::lastComponent(root), leadingGraphemes(text, maxAutomationReportCharacters)});
    // Each call adds one report, so dropping one from the back is enough: the 21st pushes out the
    // oldest.
    if (reports.size() > maxAutomationReports) reports.pop_back();
  });
}

const PluginAutomations::WorkspaceState* PluginAutomations::state(const QString& root) const {
  const auto state = states_.find(root);
  // The pointer is good only until the root's last grant goes, since releaseIdleWorkspaces
  // destroys the state.
  return state == states_.end() ? nullptr : state->second.get();
}

}  // namespace nv
