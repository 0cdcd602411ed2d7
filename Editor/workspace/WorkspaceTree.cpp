// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceTree.h"

#include <QPointer>
#include <algorithm>

#include "Editor/workspace/DirectoryWatcher.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"

namespace nv {

namespace {

using platform::paths::isInside;

// The canonical path of an absolute path or a file url; nothing for any
// other url.
std::optional<QString> canonicalPath(const QString& url) {
  const std::optional<QString> path = Workspace::localPath(url);
  return path ? std::optional(platform::paths::canonical(*path)) : std::nullopt;
}

// The path less its last component; "/" for a top-level item and for "/".
QString parentPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

}  // namespace

WorkspaceTree::WorkspaceTree(const QString& root, const WorkspaceListingOptions& options,
                             platform::FileManager& fileManager, bool watch)
    : root_(canonicalPath(root).value_or(platform::paths::canonical(root))),
      options_(registrar_, QStringLiteral("options"), options),
      fileManager_(fileManager),
      watchesChanges_(watch) {
  Listings initial;
  initial.insert(root_, Workspace::listing(root_, options, fileManager_));
  children_.setIfChanged(std::move(initial));
  startWatching(root_);
}

WorkspaceTree::~WorkspaceTree() = default;

std::optional<QString> WorkspaceTree::root(const QString& containing) const {
  const auto path = canonicalPath(containing);
  if (!path) return std::nullopt;
  return rootContainingPath(*path);
}

std::optional<QString> WorkspaceTree::rootContainingPath(const QString& canonicalPath) const {
  const QList<QString>& clouds = cloudFolders();  // read even when the answer does not need it
  if (isInside(canonicalPath, root_)) return root_;
  for (const QString& folder : clouds) {
    if (isInside(canonicalPath, folder)) return folder;
  }
  return std::nullopt;
}

QList<WorkspaceItem> WorkspaceTree::children(const QString& folder) {
  const auto path = canonicalPath(folder);
  if (!path || !rootContainingPath(*path)) return {};
  const auto cached = children().constFind(*path);
  if (cached != children().constEnd()) return *cached;
  const QList<WorkspaceItem> items = list(*path);
  children_.modify([&](Listings& listings) { listings.insert(*path, items); });
  return items;
}

QList<WorkspaceItem> WorkspaceTree::items(const QString& folder) const {
  const auto path = canonicalPath(folder);
  return path ? children().value(*path) : QList<WorkspaceItem>();
}

QList<WorkspaceItem> WorkspaceTree::rootItems() const { return children().value(root_); }

bool WorkspaceTree::isExpanded(const QString& folder) const {
  const auto path = canonicalPath(folder);
  return path && expanded().contains(*path);
}

bool WorkspaceTree::isCloudRoot(const QString& folder) const {
  const auto path = canonicalPath(folder);
  return path && cloudFolders().contains(*path);
}

QList<WorkspaceItem> WorkspaceTree::list(const QString& folder) const {
  const QList<WorkspaceItem> items = Workspace::listing(folder, options(), fileManager_);
  if (cloudFolders().isEmpty()) return items;
  const auto owner = rootContainingPath(folder);
  if (!owner) return items;
  // An entry whose link leads into another root is shown there only.
  QList<WorkspaceItem> result;
  for (const WorkspaceItem& item : items) {
    const auto itemRoot = rootContainingPath(item.url);
    if (itemRoot ? *itemRoot == *owner : *owner == root_) result.append(item);
  }
  return result;
}

bool WorkspaceTree::isDirectory(const QString& path) const {
  const auto attributes = fileManager_.attributes(path, true);
  return attributes && attributes.value().isDirectory();
}

void WorkspaceTree::raiseRevision() { revision_.set(revision_.peek() + 1); }

void WorkspaceTree::setExpanded(const QString& folder, bool expand) {
  const auto path = canonicalPath(folder);
  if (!path || !rootContainingPath(*path)) return;
  if (!expand) {
    if (expanded_.peek().contains(*path)) expanded_.modify([&](QSet<QString>& set) { set.remove(*path); });
    return;
  }
  // Listed first so that the view finds the children at once.
  if (!children_.peek().contains(*path)) {
    const QList<WorkspaceItem> items = list(*path);
    children_.modify([&](Listings& listings) { listings.insert(*path, items); });
  }
  if (!expanded_.peek().contains(*path)) expanded_.modify([&](QSet<QString>& set) { set.insert(*path); });
}

void WorkspaceTree::restoreExpanded(const QList<QString>& paths) {
  QList<QString> sorted = paths;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QString& a, const QString& b) { return a.size() < b.size(); });
  for (const QString& stored : sorted) {
    // Relative lists were stored against the workspace folder.
    const QString absolute = stored.startsWith(QLatin1Char('/')) || stored.startsWith(QLatin1String("file:"))
                                 ? stored
                                 : root_ + QLatin1Char('/') + stored;
    const auto path = canonicalPath(absolute);
    if (!path || *path == root_ || !rootContainingPath(*path) || !isDirectory(*path)) continue;
    setExpanded(*path, true);
  }
}

void WorkspaceTree::reveal(const QString& item) {
  const auto path = canonicalPath(item);
  if (!path) return;
  const auto owner = rootContainingPath(*path);
  if (!owner) return;
  QList<QString> collected;
  QString current = *path == *owner ? *owner : parentPath(*path);
  while (current != *owner) {
    collected.append(current);
    current = parentPath(current);
  }
  if (*owner != root_) collected.append(*owner);
  for (auto it = collected.crbegin(); it != collected.crend(); ++it) setExpanded(*it, true);
}

void WorkspaceTree::reload(const QList<QString>& folders) {
  QList<QString> paths;
  for (const QString& folder : folders) {
    if (const auto path = canonicalPath(folder)) paths.append(*path);
  }
  if (options_.peek().sortOrder == WorkspaceSortOrder::modified) {
    // A folder's modification date orders it among its siblings.
    const qsizetype count = paths.size();
    for (qsizetype i = 0; i < count; ++i) paths.append(parentPath(paths[i]));
  }
  for (const QString& path : std::as_const(paths)) {
    if (!children_.peek().contains(path)) continue;
    if (isDirectory(path)) {
      const QList<WorkspaceItem> items = list(path);
      if (items == children_.peek().value(path)) continue;
      children_.modify([&](Listings& listings) { listings.insert(path, items); });
    } else {
      forget(path);
    }
    raiseRevision();
  }
}

void WorkspaceTree::reloadAll() { reload(children_.peek().keys()); }

void WorkspaceTree::forget(const QString& path) {
  const Listings& listings = children_.peek();
  QList<QString> dropped;
  for (auto it = listings.cbegin(); it != listings.cend(); ++it) {
    if (isInside(it.key(), path)) dropped.append(it.key());
  }
  if (!dropped.isEmpty()) {
    children_.modify([&](Listings& all) {
      for (const QString& key : dropped) all.remove(key);
    });
  }
  QSet<QString> kept;
  for (const QString& folder : expanded_.peek()) {
    if (!isInside(folder, path)) kept.insert(folder);
  }
  expanded_.setIfChanged(std::move(kept));
}

void WorkspaceTree::relocated(const QString& from, const QString& to) {
  const auto oldPath = canonicalPath(from);
  const auto newPath = canonicalPath(to);
  if (!oldPath || !newPath) return;
  QList<QString> moved;
  for (const QString& folder : expanded_.peek()) {
    if (isInside(folder, *oldPath)) moved.append(*newPath + folder.mid(oldPath->size()));
  }
  if (!moved.isEmpty()) {
    forget(*oldPath);
    restoreExpanded(moved);
  }
  reload({parentPath(*oldPath), parentPath(*newPath)});
  raiseRevision();
}

void WorkspaceTree::apply(const WorkspaceListingOptions& options) {
  if (!options_.setIfChanged(options)) return;
  reloadAll();
  raiseRevision();
}

void WorkspaceTree::setCloudFolders(const QList<QString>& folders) {
  QList<QString> accepted{root_};
  for (const QString& folder : folders) {
    const auto path = canonicalPath(folder);
    if (!path) continue;
    const bool overlaps = std::any_of(accepted.cbegin(), accepted.cend(), [&](const QString& x) {
      return x == QLatin1String("/") || *path == QLatin1String("/") || isInside(*path, x) ||
             platform::paths::isStrictlyBelow(x, *path);
    });
    if (!overlaps) accepted.append(*path);
  }
  accepted.removeFirst();
  if (accepted == cloudFolders_.peek()) return;
  QList<QString> removed;
  for (const QString& folder : cloudFolders_.peek()) {
    if (!accepted.contains(folder)) removed.append(folder);
  }
  cloudFolders_.set(accepted);
  for (const QString& folder : removed) {
    if (const auto it = watchers_.find(folder); it != watchers_.end()) {
      it->second->stop();
      watchers_.erase(it);
    }
    forget(folder);
  }
  for (const QString& folder : accepted) startWatching(folder);
  reloadAll();
  raiseRevision();
}

void WorkspaceTree::startWatching(const QString& root) {
  if (!watchesChanges_ || watchers_.count(root) > 0) return;
  const QPointer<WorkspaceTree> tree(this);
  watchers_[root] = std::make_unique<DirectoryWatcher>(root, 0.25, [tree, root](const QList<QString>& folders) {
    // Batches for a freed tree, after stopWatching() or for a removed cloud
    // folder are dropped.
    if (!tree || tree->watchers_.count(root) == 0) return;
    tree->reload(folders);
    if (tree && tree->onFoldersChanged) tree->onFoldersChanged(folders);
  });
}

void WorkspaceTree::stopWatching() {
  watchesChanges_ = false;
  for (auto& [root, watcher] : watchers_) watcher->stop();
  watchers_.clear();
}

}  // namespace nv
