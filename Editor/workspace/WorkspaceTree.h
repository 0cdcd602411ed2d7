// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file tree of one workspace window: the workspace folder and the cloud
// folders beside it as roots, folder listings cached on first use and kept
// in step with the disk by one watcher per root, the folders shown
// expanded, and a change counter for views.
//
// A main-thread object. Every path it stores is canonical. The observed
// properties (cloudFolders, children, expanded, revision, options) register
// their readers; a write of an equal value tells no one.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "Editor/workspace/WorkspaceItem.h"
#include "Editor/workspace/WorkspaceSortOrder.h"
#include "Platform/runtime/Observation.h"

namespace nv {

namespace platform {
class FileManager;
}
class DirectoryWatcher;

class WorkspaceTree : public platform::ObservableObject {
 public:
  using Listings = QHash<QString, QList<WorkspaceItem>>;
  using FoldersChanged = std::function<void(const QList<QString>& folders)>;

  // Lists the root at once and, when `watch` is set, starts watching it.
  WorkspaceTree(const QString& root, const WorkspaceListingOptions& options, platform::FileManager& fileManager,
                bool watch);
  ~WorkspaceTree() override;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  const QString& root() const { return root_; }
  const QList<QString>& cloudFolders() const { return cloudFolders_.get(); }
  const Listings& children() const { return children_.get(); }
  const QSet<QString>& expanded() const { return expanded_.get(); }
  qint64 revision() const { return revision_.get(); }
  const WorkspaceListingOptions& options() const { return options_.get(); }
  platform::FileManager& fileManager() const { return fileManager_; }
  bool watchesChanges() const { return watchesChanges_; }
  // Called after a watcher batch has been applied, with its folders.
  FoldersChanged onFoldersChanged;

  // The workspace folder when the url lies inside it, else the first cloud
  // folder holding it; nothing for a url that is not a file path.
  std::optional<QString> root(const QString& containing) const;
  std::optional<QString> rootContainingPath(const QString& canonicalPath) const;
  // The cached items, listing the folder on first use; empty outside every root.
  QList<WorkspaceItem> children(const QString& folder);
  // The cached items only; never lists.
  QList<WorkspaceItem> items(const QString& folder) const;
  QList<WorkspaceItem> rootItems() const;
  bool isExpanded(const QString& folder) const;
  bool isCloudRoot(const QString& folder) const;

  void setExpanded(const QString& folder, bool expanded);
  // Stored folders expanded again, parents first; a relative path is taken
  // from the workspace folder. Missing folders are skipped.
  void restoreExpanded(const QList<QString>& paths);
  // Expands every folder from the root down to the item's parent; those not
  // listed yet are listed as `listAbove` lists them.
  void reveal(const QString& item);
  // Lists the folders from the item's root down to its parent that are not
  // cached, or whose cached listing lacks the next of them (made on disk
  // before the watcher told of it), off the main thread; stores them as a
  // reload would, then calls `done` on the main thread. At once when all
  // are listed; never once the tree is gone.
  void listAbove(const QString& item, std::function<void()> done);
  // Re-lists those of the folders that are cached.
  void reload(const QList<QString>& folders);
  void reloadAll();
  // The item at `from` now lives at `to` on disk.
  void relocated(const QString& from, const QString& to);
  void apply(const WorkspaceListingOptions& options);
  void setCloudFolders(const QList<QString>& folders);
  // For good: no watcher exists afterwards and batches on their way are dropped.
  void stopWatching();

 private:
  // What a listing needs besides the folder, so that it can run off the main thread.
  struct ListingContext {
    WorkspaceListingOptions options;
    QString root;
    QList<QString> cloudFolders;
    platform::FileManager* fileManager = nullptr;
  };
  static QList<WorkspaceItem> list(const QString& folder, const ListingContext& context);
  QList<WorkspaceItem> list(const QString& folder) const;
  ListingContext listingContext() const;
  // Caches a listing made now on the main thread; whether it changed the cache.
  bool store(const QString& path, const QList<WorkspaceItem>& items);
  // The canonical paths `reload` looks at for these folders, in order.
  QList<QString> reloadPaths(const QList<QString>& folders) const;
  // A watcher batch: the cached folders among `folders` listed on a pool
  // thread, then applied as `reload` would, then `onFoldersChanged`.
  void reloadInBackground(const QString& root, const QList<QString>& folders);
  void applyBackgroundListings(const QString& root, quint64 started, const QList<QString>& folders,
                               const QList<std::pair<QString, std::optional<QList<WorkspaceItem>>>>& listed);
  // The folders `listAbove` lists for the canonical `path`, root first.
  QList<QString> unlistedAbove(const QString& path) const;
  void forget(const QString& path);
  void startWatching(const QString& root);
  void raiseRevision();
  bool isDirectory(const QString& path) const;

  platform::ObservationRegistrar registrar_{this};
  const QString root_;
  platform::Observed<QList<QString>> cloudFolders_{registrar_, QStringLiteral("cloudFolders")};
  platform::Observed<Listings> children_{registrar_, QStringLiteral("children")};
  platform::Observed<QSet<QString>> expanded_{registrar_, QStringLiteral("expanded")};
  platform::Observed<qint64> revision_{registrar_, QStringLiteral("revision"), 0};
  platform::Observed<WorkspaceListingOptions> options_;
  platform::FileManager& fileManager_;
  bool watchesChanges_;
  std::map<QString, std::unique_ptr<DirectoryWatcher>> watchers_;
  // When each cached listing was made, on a clock that also counts the
  // background listings started: one started before the cached listing
  // was made is older than it and is dropped.
  quint64 listingClock_ = 0;
  QHash<QString, quint64> listedAt_;
};

}  // namespace nv
