// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduling pass and the detection of automation events: document and
// timer events of the root in front, workspace changes from each granted
// root's watcher, the application's own saves and the queues they feed.
#include <algorithm>

#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/async/Clock.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// The temporary name of an atomic write is the saved path followed by this.
constexpr QStringView atomicWriteMarker = u".sb-";

bool isDocumentEvent(PluginHostEvent::Kind kind) {
  return kind == PluginHostEvent::Kind::documentOpen || kind == PluginHostEvent::Kind::documentChange;
}

bool beginsWithComponents(const QStringList& components, const QStringList& prefix) {
  return components.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), components.begin());
}

void dropExpiredSaves(PluginAutomations::WorkspaceState& state, double now) {
  std::erase_if(state.recentSaves, [now](const auto& save) { return save.second.expires <= now; });
}

}  // namespace

QStringList PluginAutomations::pathComponents(const QString& path) { return path.split(u'/', Qt::SkipEmptyParts); }

void PluginAutomations::tick() {
  Q_ASSERT(platform::isMainThread());
  WorkspaceSession* session = host_->activeSession();
  if (!session || !session->isShowingWorkingDocument()) return;
  WorkspaceDocument* document = session->document();
  if (!document) return;
  const std::optional<QString> root = session->rootContainingDocument();
  if (!root) return;
  const auto stateEntry = states_.find(*root);
  const auto grantEntry = grants_.peek().find(*root);
  if (stateEntry == states_.end() || grantEntry == grants_.peek().end()) return;
  WorkspaceState& state = *stateEntry->second;
  const double now = host_->clock().now();

  if (state.document == document && state.url == document->url()) {
    if (state.revision != document->textRevision()) {
      state.revision = document->textRevision();
      state.documentReady = now + quietTime;
      enqueue(Kind::documentChange, *root);
    }
  } else {
    // Another document, or the same one under another name: it counts as
    // opened, and what was waiting for the previous one goes.
    state.document = document;
    state.url = document->url();
    state.revision = document->textRevision();
    state.documentReady = now;
    for (const Grant& grant : grantEntry->second) {
      if (const auto queue = state.pending.find(grant); queue != state.pending.end())
        std::erase_if(queue->second, isDocumentEvent);
    }
    enqueue(Kind::documentOpen, *root);
  }

  if (state.nextTimer <= now) {
    state.nextTimer = now + timerPeriod;
    enqueue(Kind::timer, *root);
  }

  dispatch(*session, *document, *root, state, grantEntry->second, now);
}

void PluginAutomations::enqueue(Kind kind, const QString& root) {
  const auto stateEntry = states_.find(root);
  const auto grantEntry = grants_.peek().find(root);
  if (stateEntry == states_.end() || grantEntry == grants_.peek().end()) return;
  for (const InstalledPlugin& plugin : host_->installed()) {
    const Grant grant{plugin.manifest.id(), plugin.generation};
    const auto& triggers = plugin.manifest.triggers();
    if (!grantEntry->second.contains(grant) || !triggers ||
        std::find(triggers->begin(), triggers->end(), kind) == triggers->end())
      continue;
    std::vector<Kind>& queue = stateEntry->second->pending[grant];
    if (std::find(queue.begin(), queue.end(), kind) == queue.end()) queue.push_back(kind);
  }
}

void PluginAutomations::workspaceDidChange(const QList<DirectoryWatcher::FileChange>& changes, const QString& root) {
  Q_ASSERT(platform::isMainThread());
  const auto stateEntry = states_.find(root);
  if (stateEntry == states_.end()) return;
  WorkspaceState& state = *stateEntry->second;
  const double now = host_->clock().now();
  const QStringList rootComponents = pathComponents(root);
  dropExpiredSaves(state, now);
  for (const DirectoryWatcher::FileChange& change : changes) {
    ++examinedChanges_;
    if (const auto save = state.recentSaves.find(change.url); save != state.recentSaves.end() && !save->second.stamp) {
      save->second.changedMeanwhile = true;
      continue;
    }
    if (!isRelevantChange(change, rootComponents, state)) continue;
    state.workspaceReady = now + quietTime;
    enqueue(Kind::workspaceChange, root);
    return;
  }
}

bool PluginAutomations::isRelevantChange(const DirectoryWatcher::FileChange& change, const QStringList& rootComponents,
                                         const WorkspaceState& state) {
  if (change.requiresRescan) return true;
  const QStringList components = pathComponents(change.url);
  if (!beginsWithComponents(components, rootComponents)) return false;
  if (components.size() == rootComponents.size()) return false;  // the root folder itself
  for (qsizetype index = rootComponents.size(); index < components.size(); ++index) {
    if (components[index].startsWith(u'.')) return false;
  }
  if (!change.isOwn) return true;
  // The watcher's echo of a save: the file on disk is still the one the
  // save made, by time, size and file number; another program's write
  // right after the save, even in place, differs.
  if (const auto save = state.recentSaves.find(change.url); save != state.recentSaves.end()) {
    if (const std::optional<platform::DiskStamp> stamp = fileStamp(change.url); stamp && stamp == save->second.stamp)
      return false;
  }
  // The temporary file of an atomic save.
  for (const auto& [saved, save] : state.recentSaves) {
    if (change.url.startsWith(saved) && QStringView(change.url).sliced(saved.size()).startsWith(atomicWriteMarker))
      return false;
  }
  return true;
}

void PluginAutomations::recordSave(const QString& url, bool landed) {
  Q_ASSERT(platform::isMainThread());
  // The watcher names items by their resolved paths, so saves are kept by
  // theirs: a root reached through a link still knows its own saves.
  const QString path = platform::paths::canonical(url);
  const std::optional<platform::DiskStamp> stamp = fileStamp(path);
  if (landed && !stamp) return;
  const double now = host_->clock().now();
  const QStringList components = pathComponents(path);
  QList<QString> recheck;
  for (auto& [root, state] : states_) {
    if (!beginsWithComponents(components, pathComponents(root))) continue;
    dropExpiredSaves(*state, now);
    const auto earlier = state->recentSaves.find(path);
    if (landed && earlier != state->recentSaves.end() && earlier->second.changedMeanwhile) recheck.append(root);
    state->recentSaves.insert_or_assign(path, RecentSave{landed ? stamp : std::nullopt, now + saveMemory});
  }
  // Changes reported while the write was on its way, judged against the
  // file the save made.
  for (const QString& root : recheck) workspaceDidChange({{path, true, false, false}}, root);
}

std::optional<platform::DiskStamp> PluginAutomations::fileStamp(const QString& url) {
  const auto attributes = platform::FileManager::defaultManager().attributes(url, false);
  if (!attributes) return std::nullopt;
  return platform::DiskStamp::of(attributes.value());
}

}  // namespace nv
