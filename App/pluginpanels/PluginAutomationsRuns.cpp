// SPDX-License-Identifier: GPL-3.0-or-later
// Automation runs: the dispatch at the end of each pass, the run's task
// around the controller's background run, whether a run still counts, its
// report or the opening put back, and the stop when a user command begins.
#include <algorithm>

#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/async/Cancellation.h"
#include "Platform/async/Clock.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

struct PluginAutomations::RunCapture {
  QPointer<PluginAutomations> automations;
  std::shared_ptr<AutomationHost> host;  // kept while the run awaits it
  QPointer<WorkspaceSession> session;
  InstalledPlugin plugin;
  QString root;
  Grant grant;
  PluginHostEvent event;
  QPointer<WorkspaceDocument> document;
  QString url;
  quint64 revision = 0;
};

namespace {

// Over `limit` bytes of UTF-8, without encoding: a UTF-16 unit takes one to
// three bytes (a pair four), so only lengths in between are counted.
bool isOverUtf8Bytes(const QString& text, qsizetype limit) {
  if (text.size() > limit) return true;
  if (text.size() <= limit / 3) return false;
  return platform::textutil::utf8Length(text) > limit;
}

bool isReady(PluginHostEvent::Kind kind, const PluginAutomations::WorkspaceState& state, double now) {
  switch (kind) {
    case PluginHostEvent::Kind::documentOpen:
    case PluginHostEvent::Kind::documentChange:
      return state.documentReady <= now;
    case PluginHostEvent::Kind::workspaceChange:
      return state.workspaceReady <= now;
    case PluginHostEvent::Kind::timer:
      return true;
    case PluginHostEvent::Kind::viewAction:
    case PluginHostEvent::Kind::renderBlock:
      break;
  }
  return false;
}

// Puts `kind` at the front of the queue unless the queue holds it already.
void putInFront(std::vector<PluginHostEvent::Kind>& queue, PluginHostEvent::Kind kind) {
  if (std::find(queue.begin(), queue.end(), kind) == queue.end()) queue.insert(queue.begin(), kind);
}

}  // namespace

void PluginAutomations::dispatch(WorkspaceSession& session, WorkspaceDocument& document, const QString& root,
                                 WorkspaceState& state, const std::set<Grant>& granted, double now) {
  if (task_) return;
  if (host_->gateIsHeld() || host_->gateIsRendering()) return;
  if (std::all_of(state.pending.begin(), state.pending.end(), [](const auto& queue) { return queue.second.empty(); }))
    return;
  // A note this large holds its root's events back for as long as it is shown.
  if (isOverUtf8Bytes(document.text(), maxDocumentBytes)) return;

  for (const InstalledPlugin& plugin : host_->installed()) {
    const Grant grant{plugin.manifest.id(), plugin.generation};
    if (!granted.contains(grant)) continue;
    const auto queue = state.pending.find(grant);
    if (queue == state.pending.end()) continue;
    std::vector<Kind>& kinds = queue->second;
    const auto ready = std::find_if(kinds.begin(), kinds.end(), [&](Kind kind) { return isReady(kind, state, now); });
    if (ready == kinds.end()) continue;
    const Kind kind = *ready;
    kinds.erase(ready);

    const PluginHostEvent event = PluginHostEvent::make(kind);
    active_ = ActiveEvent{root, grant, kind, &document, document.url()};
    RunCapture run{.automations = this,
                   .host = host_,
                   .session = &session,
                   .plugin = plugin,
                   .root = root,
                   .grant = grant,
                   .event = event,
                   .document = &document,
                   .url = document.url(),
                   .revision = document.textRevision()};
    task_ = std::make_unique<async::TaskHandle<void>>(async::spawnOnMain(performRun(std::move(run))));
    return;
  }
}

std::function<bool()> PluginAutomations::currencyCheck(const RunCapture& run) {
  return [automations = run.automations, plugin = run.plugin, root = run.root, session = run.session] {
    return automations && automations->isStillCurrent(plugin, root, session.data());
  };
}

async::Task<void> PluginAutomations::performRun(RunCapture run) {
  if (!run.automations) co_return;
  if (!run.session) {
    run.automations->finishRun();
    co_return;
  }
  std::optional<QString> text;
  try {
    text = co_await run.host->runAutomation(run.plugin, run.session.data(), run.event.kind(), run.event.action(),
                                            currencyCheck(run));
  } catch (...) {
    // A run that failed, or stopped by throwing, ends like one without text.
    text.reset();
  }
  PluginAutomations* const automations = run.automations;
  if (!automations) co_return;
  if (automations->isStillCurrent(run.plugin, run.root, run.session.data())) {
    if (text) {
      automations->addReport(run.plugin, run.root, *text);
    } else if (run.event.kind() == Kind::documentOpen) {
      automations->reopenAfterEdits(run);
    }
  }
  automations->finishRun();
}

void PluginAutomations::reopenAfterEdits(const RunCapture& run) {
  WorkspaceSession* const session = run.session;
  WorkspaceDocument* const document = run.document;
  if (!session || !document || !session->isShowingWorkingDocument() || session->document() != document) return;
  if (document->url() != run.url || document->textRevision() == run.revision) return;
  const auto state = states_.find(run.root);
  if (state == states_.end()) return;
  std::vector<Kind>& queue = state->second->pending[run.grant];
  if (std::find(queue.begin(), queue.end(), Kind::documentOpen) != queue.end()) return;
  state->second->documentReady = host_->clock().now() + reopenDelay;
  queue.insert(queue.begin(), Kind::documentOpen);
}

bool PluginAutomations::isStillCurrent(const InstalledPlugin& plugin, const QString& root,
                                       const WorkspaceSession* session) const {
  Q_ASSERT(platform::isMainThread());
  if (async::isCancelled() || isCancelling()) return false;
  if (!isGranted(plugin, root)) return false;
  if (!session || host_->activeSession() != session) return false;
  return session->rootContainingDocument() == root;
}

bool PluginAutomations::isCancelling() const { return task_ && task_->isCancelled(); }

void PluginAutomations::finishRun() {
  task_.reset();
  active_.reset();
  host_->resumeRenderWaiters();
}

void PluginAutomations::userCommandDidBegin() {
  Q_ASSERT(platform::isMainThread());
  if (!active_ || !task_ || task_->isCancelled()) return;
  const auto state = states_.find(active_->root);
  if (state == states_.end()) return;
  bool putBack = true;
  if (active_->kind == Kind::documentOpen || active_->kind == Kind::documentChange) {
    // A note event goes back only while the same note is still in front.
    const WorkspaceSession* const session = host_->activeSession();
    const WorkspaceDocument* const document = active_->document;
    putBack = session && session->rootContainingDocument() == active_->root && session->isShowingWorkingDocument() &&
              document && session->document() == document && document->url() == active_->url;
  }
  if (putBack) putInFront(state->second->pending[active_->grant], active_->kind);
  cancelActive();
}

}  // namespace nv
