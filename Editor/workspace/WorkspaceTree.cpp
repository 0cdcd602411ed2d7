// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceTree.h"

#include <QPointer>
#include <algorithm>

#include "Editor/workspace/DirectoryWatcher.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"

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
  // "/w/a.md" has its last slash at 2 and gives "/w"; "/w" has it at 0 and gives "/". Climbing
  // therefore stays at "/" once there, so a loop over parents needs another end.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The workspace folder when the path lies inside it, else the first cloud
// folder holding it.
std::optional<QString> rootAmong(const QString& path, const QString& root, const QList<QString>& clouds) {
  if (isInside(path, root)) return root;
  for (const QString& folder : clouds) {
    if (isInside(path, folder)) return folder;
  }
  return std::nullopt;
}

// `path` as it reads once the item at `from` has moved to `to`.
QString movedPath(const QString& path, const QString& from, const QString& to) {
  // With `from` "/w/a" and `to` "/w/b", "/w/a/n.md" keeps its tail "/n.md" and becomes
  // "/w/b/n.md".
  return isInside(path, from) ? to + path.mid(from.size()) : path;
}

}  // namespace

// Only the workspace folder is listed here, on the calling thread, so rootItems() has an answer
// from the start. Other folders are listed when first asked for, expanded or revealed.
WorkspaceTree::WorkspaceTree(const QString& root, const WorkspaceListingOptions& options,
                             platform::FileManager& fileManager, bool watch)
    : root_(canonicalPath(root).value_or(platform::paths::canonical(root))),
      options_(registrar_, QStringLiteral("options"), options),
      fileManager_(fileManager),
      watchesChanges_(watch) {
  Listings initial;
  initial.insert(root_, Workspace::listing(root_, options, fileManager_));
  // listingClock_ is a counter, not a time. Each listing is stamped with it so that a slow
  // background result can be told from a newer one.
  listedAt_.insert(root_, ++listingClock_);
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
  return rootAmong(canonicalPath, root_, clouds);
}

// A folder not cached yet is listed on the calling thread and kept. A path outside every root
// gives an empty list and is not cached. items() reads the cache alone and never lists.
QList<WorkspaceItem> WorkspaceTree::children(const QString& folder) {
  const auto path = canonicalPath(folder);
  if (!path || !rootContainingPath(*path)) return {};
  const auto cached = children().constFind(*path);
  if (cached != children().constEnd()) return *cached;
  const QList<WorkspaceItem> items = list(*path);
  store(*path, items);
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

WorkspaceTree::ListingContext WorkspaceTree::listingContext() const {
  return {options(), root_, cloudFolders(), &fileManager_};
}

QList<WorkspaceItem> WorkspaceTree::list(const QString& folder) const { return list(folder, listingContext()); }

// Being static, it takes all it needs from the context, so background work can call it without
// reading the tree.
QList<WorkspaceItem> WorkspaceTree::list(const QString& folder, const ListingContext& context) {
  const QList<WorkspaceItem> items = Workspace::listing(folder, context.options, *context.fileManager);
  if (context.cloudFolders.isEmpty()) return items;
  const auto owner = rootAmong(folder, context.root, context.cloudFolders);
  if (!owner) return items;
  // An entry whose link leads into another root is shown there only.
  QList<WorkspaceItem> result;
  for (const WorkspaceItem& item : items) {
    const auto itemRoot = rootAmong(item.url, context.root, context.cloudFolders);
    // With the workspace at /w and a cloud folder at /c, an entry listed in /w whose url lies in
    // /c is left out. One that leads outside both roots is kept in the workspace's listing but
    // dropped from a cloud folder's.
    if (itemRoot ? *itemRoot == *owner : *owner == context.root) result.append(item);
  }
  return result;
}

// Returns whether the cached listing changed. The stamp is renewed even for equal items, so a
// background listing begun earlier can't replace this one; children_ is left untouched then.
bool WorkspaceTree::store(const QString& path, const QList<WorkspaceItem>& items) {
  listedAt_.insert(path, ++listingClock_);
  const Listings& listings = children_.peek();
  if (const auto cached = listings.constFind(path); cached != listings.constEnd() && *cached == items) return false;
  children_.modify([&](Listings& all) { all.insert(path, items); });
  return true;
}

// A failed lookup counts as no directory, which makes reload() forget a folder that has vanished.
bool WorkspaceTree::isDirectory(const QString& path) const {
  const auto attributes = fileManager_.attributes(path, true);
  return attributes && attributes.value().isDirectory();
}

void WorkspaceTree::raiseRevision() { revision_.set(revision_.peek() + 1); }

// Collapsing keeps the cached listing, so expanding again needs no new one. A folder outside every
// root is ignored.
void WorkspaceTree::setExpanded(const QString& folder, bool expand) {
  const auto path = canonicalPath(folder);
  if (!path || !rootContainingPath(*path)) return;
  if (!expand) {
    if (expanded_.peek().contains(*path)) expanded_.modify([&](QSet<QString>& set) { set.remove(*path); });
    return;
  }
  // Listed first so that the view finds the children at once.
  if (!children_.peek().contains(*path)) store(*path, list(*path));
  if (!expanded_.peek().contains(*path)) expanded_.modify([&](QSet<QString>& set) { set.insert(*path); });
}

void WorkspaceTree::restoreExpanded(const QList<QString>& paths) {
  QList<QString> sorted = paths;
  // A parent's path is shorter than its child's, so parents are expanded and listed before the
  // folders inside them.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QString& a, const QString& b) { return a.size() < b.size(); });
  for (const QString& stored : sorted) {
    // Relative lists were stored against the workspace folder.
    const QString absolute = stored.startsWith(QLatin1Char('/')) || stored.startsWith(QLatin1String("file:"))
                                 ? stored
                                 : root_ + QLatin1Char('/') + stored;
    const auto path = canonicalPath(absolute);
    // Stored folders that are gone, are no longer directories or lie outside the roots are skipped
    // silently. The workspace folder is skipped too, as its listing is shown without being
    // expanded.
    if (!path || *path == root_ || !rootContainingPath(*path) || !isDirectory(*path)) continue;
    setExpanded(*path, true);
  }
}

// Expands the folders above the item, not the item itself, unless the item is a cloud root.
void WorkspaceTree::reveal(const QString& item) {
  const auto path = canonicalPath(item);
  if (!path) return;
  const auto owner = rootContainingPath(*path);
  if (!owner) return;
  QList<QString> collected;
  QString current = *path == *owner ? *owner : parentPath(*path);
  // For /w/a/b/n.md this collects /w/a/b and /w/a and stops at /w. It ends only because the path
  // is known to lie inside the owner; otherwise it would stay at "/" forever.
  while (current != *owner) {
    collected.append(current);
    current = parentPath(current);
  }
  // A cloud folder is a row that must be open as well, whereas the workspace folder is not.
  if (*owner != root_) collected.append(*owner);
  // Expanded at once; the folders not listed yet (a folder of thousands of
  // notes takes a while) are listed off the main thread.
  for (auto it = collected.crbegin(); it != collected.crend(); ++it) {
    if (!expanded_.peek().contains(*it)) expanded_.modify([&](QSet<QString>& set) { set.insert(*it); });
  }
  listAbove(*path, [] {});
}

// Walks from the root down to the item's parent and returns the folders that need listing, root
// first. The root itself and paths outside every root need none.
QList<QString> WorkspaceTree::unlistedAbove(const QString& path) const {
  const auto owner = rootAmong(path, root_, cloudFolders_.peek());
  if (!owner || path == *owner) return {};
  QList<QString> chain{parentPath(path)};
  while (chain.front() != *owner) chain.prepend(parentPath(chain.front()));
  const Listings& listings = children_.peek();
  QList<QString> unlisted;
  for (qsizetype i = 0; i < chain.size(); ++i) {
    const auto cached = listings.constFind(chain[i]);
    // A cached listing without the next folder on the way is out of date. If /w is cached without
    // "a", then for /w/a/n.md both /w and the uncached /w/a are returned. Whether the last folder
    // holds the item is not tested.
    const bool lacksNext = cached != listings.constEnd() && i + 1 < chain.size() &&
                           std::none_of(cached->begin(), cached->end(),
                                        [&](const WorkspaceItem& entry) { return entry.url == chain[i + 1]; });
    if (cached == listings.constEnd() || lacksNext) unlisted.append(chain[i]);
  }
  return unlisted;
}

// `done` runs at once when nothing needs listing, otherwise after the results are in. If the tree
// has been destroyed meanwhile, it does not run.
void WorkspaceTree::listAbove(const QString& item, std::function<void()> done) {
  const auto path = canonicalPath(item);
  const QList<QString> unlisted = path ? unlistedAbove(*path) : QList<QString>();
  if (unlisted.isEmpty()) {
    done();
    return;
  }
  // Results carry the stamp of their start. If this work starts at 7 and store() lists the same
  // folder at 8, the result is dropped since 8 > 7.
  const quint64 started = ++listingClock_;
  const ListingContext context{options_.peek(), root_, cloudFolders_.peek(), &fileManager_};
  const QPointer<WorkspaceTree> self(this);
  const auto apply = [self, started,
                      done = std::move(done)](const QList<std::pair<QString, QList<WorkspaceItem>>>& listed) {
    if (!self) return;
    bool changed = false;
    for (const auto& [folder, items] : listed) {
      // Listed again since, or outside every root now.
      if (self->listedAt_.value(folder) > started || !rootAmong(folder, self->root_, self->cloudFolders_.peek()))
        continue;
      const bool wasCached = self->children_.peek().contains(folder);
      // The starting stamp is kept rather than a new one, so work begun later can still replace
      // this result even if it ends afterwards.
      self->listedAt_.insert(folder, started);
      if (wasCached && self->children_.peek().value(folder) == items) continue;
      self->children_.modify([&](Listings& all) { all.insert(folder, items); });
      // A folder listed for the first time replaces nothing, so it alone does not raise the
      // revision.
      changed = changed || wasCached;
    }
    if (changed) self->raiseRevision();
    done();
  };
  // A file manager of the owner's own may not be safe on another thread.
  if (&fileManager_ != &platform::FileManager::defaultManager()) {
    QList<std::pair<QString, QList<WorkspaceItem>>> listed;
    for (const QString& folder : unlisted) listed.append({folder, list(folder, context)});
    apply(listed);
    return;
  }
  platform::workqueue::async(platform::workqueue::QualityOfService::userInteractive, [unlisted, context, apply] {
    QList<std::pair<QString, QList<WorkspaceItem>>> listed;
    for (const QString& folder : unlisted) listed.append({folder, list(folder, context)});
    // The tree's caches are changed on the main thread only in this path; the worker hands over
    // finished listings.
    platform::Scheduler::mainAsync([apply, listed = std::move(listed)] { apply(listed); });
  });
}

QList<QString> WorkspaceTree::reloadPaths(const QList<QString>& folders) const {
  QList<QString> paths;
  for (const QString& folder : folders) {
    if (const auto path = canonicalPath(folder)) paths.append(*path);
  }
  if (options_.peek().sortOrder == WorkspaceSortOrder::modified) {
    // A folder's modification date orders it among its siblings.
    const qsizetype count = paths.size();
    // The count is fixed beforehand because the list grows in the loop: /w/a/b adds /w/a, but the
    // added parent does not add its own.
    for (qsizetype i = 0; i < count; ++i) paths.append(parentPath(paths[i]));
  }
  return paths;
}

// Folders that aren't cached are passed over, since they will be read when first needed. The
// revision rises only for a changed listing or a folder that is gone.
void WorkspaceTree::reload(const QList<QString>& folders) {
  for (const QString& path : reloadPaths(folders)) {
    if (!children_.peek().contains(path)) continue;
    if (isDirectory(path)) {
      if (!store(path, list(path))) continue;
    } else {
      forget(path);
    }
    raiseRevision();
  }
}

void WorkspaceTree::reloadInBackground(const QString& root, const QList<QString>& folders) {
  // A file manager of the owner's own may not be safe on another thread.
  if (&fileManager_ != &platform::FileManager::defaultManager()) {
    reload(folders);
    if (onFoldersChanged) onFoldersChanged(folders);
    return;
  }
  QList<QString> paths = reloadPaths(folders);
  // Only cached folders are read again, yet the full list of folders still goes to
  // onFoldersChanged, as a change may concern a document in a folder never listed.
  paths.removeIf([&](const QString& path) { return !children_.peek().contains(path); });
  const quint64 started = ++listingClock_;
  const ListingContext context{options_.peek(), root_, cloudFolders_.peek(), &fileManager_};
  const QPointer<WorkspaceTree> self(this);
  platform::workqueue::async(
      platform::workqueue::QualityOfService::userInteractive, [self, root, started, folders, paths, context] {
        QList<std::pair<QString, std::optional<QList<WorkspaceItem>>>> listed;
        for (const QString& path : paths) {
          const auto attributes = context.fileManager->attributes(path, true);
          if (attributes && attributes.value().isDirectory()) {
            listed.append({path, list(path, context)});
          } else {
            // An empty optional marks a folder that is gone, as distinct from an empty folder,
            // whose list is present but has no items.
            listed.append({path, std::nullopt});
          }
        }
        platform::Scheduler::mainAsync([self, root, started, folders, listed = std::move(listed)] {
          if (self) self->applyBackgroundListings(root, started, folders, listed);
        });
      });
}

void WorkspaceTree::applyBackgroundListings(
    const QString& root, quint64 started, const QList<QString>& folders,
    const QList<std::pair<QString, std::optional<QList<WorkspaceItem>>>>& listed) {
  // Dropped after stopWatching() or for a cloud folder no longer watched.
  if (watchers_.count(root) == 0) return;
  for (const auto& [path, items] : listed) {
    // Listed here since it started, or no longer cached.
    if (!children_.peek().contains(path) || listedAt_.value(path) > started) continue;
    if (items) {
      // The stamp is recorded before the comparison, so an unchanged folder also counts as looked
      // at.
      listedAt_.insert(path, started);
      if (*items == children_.peek().value(path)) continue;
      children_.modify([&](Listings& all) { all.insert(path, *items); });
    } else {
      forget(path);
    }
    raiseRevision();
  }
  // Called after the listings are in place, so the handler sees the tree up to date, and also when
  // no listing changed.
  if (onFoldersChanged) onFoldersChanged(folders);
}

// keys() returns a list of its own, so reload() may forget folders while going through it.
void WorkspaceTree::reloadAll() { reload(children_.peek().keys()); }

// Drops the listings, stamps and expansion of the path and everything below it. The keys are
// gathered first because removing them during the walk would upset the iteration.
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
  for (const QString& key : std::as_const(dropped)) listedAt_.remove(key);
  QSet<QString> kept;
  for (const QString& folder : expanded_.peek()) {
    if (!isInside(folder, path)) kept.insert(folder);
  }
  expanded_.setIfChanged(std::move(kept));
}

// Must be called after the item has moved on disk, because the new path is tested and both parents
// are read again.
void WorkspaceTree::relocated(const QString& from, const QString& to) {
  const auto oldPath = canonicalPath(from);
  const auto newPath = canonicalPath(to);
  if (!oldPath || !newPath) return;
  QList<QString> moved;
  for (const QString& folder : expanded_.peek()) {
    if (isInside(folder, *oldPath)) moved.append(*newPath + folder.mid(oldPath->size()));
  }
  if (!moved.isEmpty()) {
    // Within one root the listings below the item move with it: their
    // entries are the same ones under new paths, so nothing is listed
    // again here (the watcher's batch for the moved folders looks at them
    // again off the main thread, links that now lead elsewhere included).
    Listings carried;
    if (rootContainingPath(*oldPath) == rootContainingPath(*newPath) && isDirectory(*newPath)) {
      const Listings& listings = children_.peek();
      for (auto it = listings.cbegin(); it != listings.cend(); ++it) {
        if (!isInside(it.key(), *oldPath)) continue;
        QList<WorkspaceItem> items = it.value();
        // Entry urls are rewritten along with the keys, since an entry still naming the old path
        // would lead to a folder that no longer exists.
        for (WorkspaceItem& item : items) item.url = movedPath(item.url, *oldPath, *newPath);
        carried.insert(movedPath(it.key(), *oldPath, *newPath), std::move(items));
      }
    }
    // The expanded folders and listings were copied out above, because this erases both. Storing
    // comes before expanding, so setExpanded() finds the carried listings and reads nothing.
    forget(*oldPath);
    for (auto it = carried.cbegin(); it != carried.cend(); ++it) store(it.key(), it.value());
    restoreExpanded(moved);
  }
  // Either parent may be uncached, such as a folder in the Trash, and is then skipped.
  reload({parentPath(*oldPath), parentPath(*newPath)});
  raiseRevision();
}

void WorkspaceTree::apply(const WorkspaceListingOptions& options) {
  if (!options_.setIfChanged(options)) return;
  reloadAll();
  // Raised even if no listing differs: showExtensions changes how names are shown but not the
  // items.
  raiseRevision();
}

// Folders are accepted in the order given and the first of two overlapping ones wins. After /c,
// both /c/x and a second /c are refused; after /c/x, its parent /c is refused.
void WorkspaceTree::setCloudFolders(const QList<QString>& folders) {
  // The workspace folder stands in the list during the tests so that no cloud folder may overlap
  // it, and is taken out again afterwards.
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
  // Set before anything is forgotten or reloaded, because list() filters entries by the current
  // roots.
  cloudFolders_.set(accepted);
  for (const QString& folder : removed) {
    if (const auto it = watchers_.find(folder); it != watchers_.end()) {
      it->second->stop();
      // Erasing the entry also makes a batch still on its way for this folder count as stale, as
      // its handlers look for the watcher first.
      watchers_.erase(it);
    }
    forget(folder);
  }
  for (const QString& folder : accepted) startWatching(folder);
  // A changed set of roots can alter which linked entries any folder shows, so each cached listing
  // is read again, not just those of the changed folders.
  reloadAll();
  raiseRevision();
}

// A root that already has a watcher keeps it, so setCloudFolders() can pass its whole list each
// time.
void WorkspaceTree::startWatching(const QString& root) {
  if (!watchesChanges_ || watchers_.count(root) > 0) return;
  const QPointer<WorkspaceTree> tree(this);
  watchers_[root] = std::make_unique<DirectoryWatcher>(root, 0.25, [tree, root](const QList<QString>& folders) {
    // Batches for a freed tree, after stopWatching() or for a removed cloud
    // folder are dropped.
    if (!tree || tree->watchers_.count(root) == 0) return;
    tree->reloadInBackground(root, folders);
  });
}

void WorkspaceTree::stopWatching() {
  // Cleared first and for good, so cloud folders set later start no watcher. Emptying watchers_
  // then makes batches still under way find no entry and be dropped.
  watchesChanges_ = false;
  for (auto& [root, watcher] : watchers_) watcher->stop();
  watchers_.clear();
}

}  // namespace nv
