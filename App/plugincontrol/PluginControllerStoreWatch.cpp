// SPDX-License-Identifier: GPL-3.0-or-later
// The store's folder watched for changes made behind the controller's back:
// a payload edited on disk fails its hash at the next reload and leaves the
// list (with its "Official" badge and menu title) at once, not at the next
// start.
#include <QDirIterator>
#include <QFileSystemWatcher>
#include <QTimer>

#include "App/plugincontrol/PluginController.h"
#include "Editor/plugins/PluginStore.h"

namespace nv {

namespace {

// Long enough for a copy or an editor's save to land as one change.
constexpr int settleMs = 200;

}  // namespace

void PluginController::watchStore() {
  if (!store_ || storeFolder_.isEmpty()) return;
  if (!storeWatcher_) {
    storeWatcher_ = new QFileSystemWatcher(this);
    storeSettle_ = new QTimer(this);
    storeSettle_->setSingleShot(true);
    storeSettle_->setInterval(settleMs);
    connect(storeWatcher_, &QFileSystemWatcher::directoryChanged, storeSettle_, qOverload<>(&QTimer::start));
    connect(storeWatcher_, &QFileSystemWatcher::fileChanged, storeSettle_, qOverload<>(&QTimer::start));
    connect(storeSettle_, &QTimer::timeout, this, [this] { storeDidChangeOnDisk(); });
  }
  // A file replaced by a rename is no longer the one watched: every path
  // is taken afresh.
  QStringList watched = storeWatcher_->files() + storeWatcher_->directories();
  if (!watched.isEmpty()) storeWatcher_->removePaths(watched);
  QStringList paths{storeFolder_};
  QDirIterator entries(storeFolder_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) paths.append(entries.next());
  storeWatcher_->addPaths(paths);
}

void PluginController::storeDidChangeOnDisk() {
  if (!store_) return;
  const std::vector<InstalledPlugin> before = store_->list();
  const std::size_t issuesBefore = store_->issues().size();
  store_->reload();
  watchStore();
  if (store_->list() == before) return;
  // A plugin that just failed its check is said, whatever the status held.
  if (store_->issues().size() > issuesBefore) setStatus(QString());
  pluginsDidChange();
}

}  // namespace nv
