// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/DocumentIndex.h"

#include <sys/stat.h>

#include <QFile>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "Editor/workspace/DirectoryWatcher.h"
#include "Editor/workspace/WikiLinks.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

namespace {

QString documentIndexRefreshKey() { return QStringLiteral("DocumentIndex.refresh"); }

constexpr double documentIndexDebounceSeconds = 0.15;

// The name keys one document gives (WikiLinks::names of it alone).
QSet<QString> documentIndexKeys(const WorkspaceFile& file) { return WikiLinks::names({file}); }

void countKeys(QHash<QString, int>& counts, const WorkspaceFile& file) {
  for (const QString& key : documentIndexKeys(file)) ++counts[key];
}

bool isAtOrBelow(const QString& path, const QString& folder) {
  return path == folder || (path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == u'/');
}

// The documents at `path` as a listing of `root` holds them: the document
// itself, or every document below a folder; nothing for what a listing
// passes over (hidden names, paths outside the root, what is gone).
QList<WorkspaceFile> documentsAt(const QString& root, const QString& path) {
  if (!platform::paths::isStrictlyBelow(path, root)) return {};
  const QString relative = path.mid(root.size() + 1);
  for (const QStringView part : QStringView(relative).split(u'/'))
    if (part.startsWith(u'.')) return {};
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return {};
  if (S_ISDIR(status.st_mode)) {
    Workspace::DocumentListing below = Workspace::listDocuments(path, Workspace::noLimit);
    for (WorkspaceFile& file : below.files) {
      // Links out of the folder keep their own names, as in a listing.
      if (platform::paths::isStrictlyBelow(file.url, path)) file.relativePath = relative + u'/' + file.relativePath;
    }
    return below.files;
  }
  if (!Workspace::isDocument(path)) return {};
  const QString url = S_ISLNK(status.st_mode) ? Workspace::canonical(path) : path;
  const QString prefix = root + u'/';
  return {WorkspaceFile(url, url.startsWith(prefix) ? url.mid(prefix.size()) : platform::paths::lastComponent(path))};
}

}  // namespace

struct DocumentIndex::Listing {
  QList<WorkspaceFile> files;
  bool isTruncated = false;
  QHash<QString, int> nameCounts;
  // Made and compared with the names of `namesGeneration` on the pool
  // thread, so the main thread only swaps them in.
  WikiNameSet names;
  int namesGeneration = 0;
  bool sameNames = false;
};

// What a few changed paths make of the list, worked out off the main
// thread from the list, the names and their counts as they were.
struct DocumentIndex::Update {
  QList<WorkspaceFile> files;
  QHash<QString, int> nameCounts;
  WikiNameSet names;
  bool namesMoved = false;

  // Names move only where a count leaves or reaches zero; a document that
  // went and came back (saved text) leaves them as they were.
  void count(const QList<WorkspaceFile>& removed, const QList<WorkspaceFile>& added) {
    QHash<QString, bool> hadKey;
    const auto step = [&](const WorkspaceFile& file, int by) {
      for (const QString& key : documentIndexKeys(file)) {
        if (!hadKey.contains(key)) hadKey.insert(key, nameCounts.contains(key));
        const int now = nameCounts.value(key) + by;
        if (now > 0) {
          nameCounts.insert(key, now);
        } else {
          nameCounts.remove(key);
        }
      }
    };
    for (const WorkspaceFile& file : removed) step(file, -1);
    for (const WorkspaceFile& file : added) step(file, 1);
    for (auto at = hadKey.cbegin(); at != hadKey.cend(); ++at) {
      const bool has = nameCounts.contains(at.key());
      if (has == at.value()) continue;
      namesMoved = true;
      if (has) {
        names.insert(at.key());
      } else {
        names.remove(at.key());
      }
    }
  }
};

DocumentIndex::DocumentIndex() = default;

DocumentIndex::~DocumentIndex() { platform::Scheduler::instance().cancel(this, documentIndexRefreshKey()); }

bool DocumentIndex::isWatching() const { return watcher_ != nullptr || isSettingUpWatch_; }

void DocumentIndex::watch(const std::optional<QString>& root, qsizetype limit) {
  if (watcher_) {
    watcher_->stop();
    watcher_.reset();
  }
  const quint64 watchRequest = ++watchRequest_;
  root_ = root ? std::optional(platform::paths::canonical(*root)) : std::nullopt;
  limit_ = limit;
  source_ = [root, limit]() -> QList<WorkspaceFile> {
    if (!root) return {};
    return Workspace::documents(*root, limit);
  };
  isSettingUpWatch_ = root.has_value();
  if (!root) {
    refresh();
    return;
  }
  // The folder's watches are set up on a pool thread (one for each folder
  // below it, which in a large folder takes a while): the window's first
  // frame does not wait for them. The first listing starts once they are
  // up, so whatever changes meanwhile is in that listing or reported by
  // the watch; until then an earlier listing or update is dropped.
  ++request_;
  pendingPaths_.clear();
  platform::Scheduler::instance().cancel(this, documentIndexRefreshKey());
  isRefreshing_.setIfChanged(true);
  QPointer<DocumentIndex> self(this);
  auto onChange = [self, watchRequest](const QList<DirectoryWatcher::FileChange>& changes) {
    if (!self || self->watchRequest_ != watchRequest) return;
    QSet<QString> paths;
    for (const DirectoryWatcher::FileChange& change : changes) {
      // Lost events: only a whole listing can tell what changed.
      if (change.requiresRescan) {
        self->refresh();
        return;
      }
      if (change.isDirectory || Workspace::isDocument(change.url)) paths.insert(change.url);
    }
    if (!paths.isEmpty()) self->update(paths);
  };
  platform::workqueue::async(platform::workqueue::QualityOfService::utility,
                             [self, watchRequest, folder = *root_, onChange = std::move(onChange)]() mutable {
                               std::shared_ptr<DirectoryWatcher> watcher =
                                   DirectoryWatcher::watchFiles(folder, std::move(onChange));
                               // A watch no longer wanted stops as this is let go of.
                               platform::Scheduler::mainAsync([self, watchRequest, watcher = std::move(watcher)] {
                                 if (!self || self->watchRequest_ != watchRequest) return;
                                 self->watcher_ = watcher;
                                 self->isSettingUpWatch_ = false;
                                 self->refresh();
                               });
                             });
}

void DocumentIndex::refresh() {
  if (!source_) return;
  const quint64 request = ++request_;
  // The listing covers whatever was waiting to be looked at.
  pendingPaths_.clear();
  isRefreshing_.setIfChanged(true);
  QPointer<DocumentIndex> self(this);
  const std::optional<QString> root = root_;
  const qsizetype limit = limit_;
  platform::Scheduler::instance().performAfter(
      this, documentIndexRefreshKey(), documentIndexDebounceSeconds, platform::RunMode::common,
      [self, request, root, limit] {
        if (!self || self->request_ != request) return;
        platform::workqueue::async(
            platform::workqueue::QualityOfService::utility,
            [self, request, root, limit, names = self->names_, namesGeneration = self->resolverGeneration_]() mutable {
              const auto post = [&](Workspace::DocumentListing found) {
                Listing listing;
                listing.files = std::move(found.files);
                listing.isTruncated = found.isTruncated;
                for (const WorkspaceFile& file : listing.files) countKeys(listing.nameCounts, file);
                for (auto at = listing.nameCounts.keyBegin(); at != listing.nameCounts.keyEnd(); ++at)
                  listing.names.insert(*at);
                listing.namesGeneration = namesGeneration;
                listing.sameNames = listing.names == names;
                // The next listing compares with these names, which the
                // main thread takes up unless they are the same.
                if (!listing.sameNames) {
                  names = listing.names;
                  ++namesGeneration;
                }
                platform::Scheduler::mainAsync([self, request, listing = std::move(listing)]() mutable {
                  if (self) self->apply(request, std::move(listing));
                });
              };
              if (!root) return post({});
              // The first documents up to the limit come first; the rest of
              // a larger folder follows, so that no document is missing.
              Workspace::DocumentListing first = Workspace::listDocuments(*root, limit);
              const bool more = first.isTruncated;
              post(std::move(first));
              if (more) post(Workspace::listDocuments(*root, Workspace::noLimit));
            });
      });
}

void DocumentIndex::update(const QSet<QString>& paths) {
  // A listing on its way covers these paths too.
  if (!source_ || !root_ || isRefreshing_.peek()) return;
  pendingPaths_.unite(paths);
  // Shares the refresh's delay: a refresh replaces a waiting update.
  platform::Scheduler::instance().performAfter(this, documentIndexRefreshKey(), documentIndexDebounceSeconds,
                                               platform::RunMode::common, [self = QPointer(this)] {
                                                 if (self) self->runUpdate();
                                               });
}

void DocumentIndex::runUpdate() {
  if (pendingPaths_.isEmpty() || !root_) return;
  const QSet<QString> paths = std::exchange(pendingPaths_, {});
  const quint64 request = request_;
  const int generation = generation_.peek();
  QPointer<DocumentIndex> self(this);
  platform::workqueue::async(
      platform::workqueue::QualityOfService::utility,
      [self, request, generation, paths, files = files_.peek(), root = *root_, nameCounts = nameCounts_,
       names = names_]() mutable {
        Update update;
        QList<WorkspaceFile> removed, added;
        // Each entry is tested against every changed path: the cheap test
        // of the length and the path's last character first, since nearly
        // every entry of a large folder fails it.
        const std::vector<QString> changed(paths.begin(), paths.end());
        const auto isChanged = [&](const WorkspaceFile& file) {
          for (const QString& path : changed) {
            const qsizetype length = path.size();
            if (length == 0 || file.url.size() < length || file.url[length - 1] != path[length - 1]) continue;
            if (isAtOrBelow(file.url, path)) return true;
          }
          return false;
        };
        // The list is copied only when something leaves it.
        if (std::any_of(files.cbegin(), files.cend(), isChanged)) {
          files.removeIf([&](const WorkspaceFile& file) {
            if (!isChanged(file)) return false;
            removed.append(file);
            return true;
          });
        }
        for (const QString& path : paths) {
          for (WorkspaceFile& file : documentsAt(root, path)) {
            // Looked up without copying the list, which only an entry that
            // comes in needs.
            const auto at = std::lower_bound(files.cbegin(), files.cend(), file, Workspace::listsBefore);
            if (at != files.cend() && at->url == file.url) continue;
            added.append(file);
            files.insert(at - files.cbegin(), std::move(file));
          }
        }
        update.files = std::move(files);
        update.nameCounts = std::move(nameCounts);
        update.names = std::move(names);
        update.count(removed, added);
        platform::Scheduler::mainAsync([self, request, generation, paths, update = std::move(update)]() mutable {
          if (self) self->applyUpdate(request, generation, paths, std::move(update));
        });
      });
}

void DocumentIndex::applyUpdate(quint64 request, int generation, const QSet<QString>& paths, Update change) {
  // A listing since covers these paths.
  if (request != request_) return;
  // Another change came in first: look again from the list as it is now.
  if (generation != generation_.peek()) {
    update(paths);
    return;
  }
  // Counted from the names as they are: the generation has not moved since.
  nameCounts_ = std::move(change.nameCounts);
  if (change.namesMoved) {
    names_ = std::move(change.names);
    ++resolverGeneration_;
  }
  files_.setIfChanged(std::move(change.files));
  const int next = generation_.peek() + 1;
  changeLog_.append({next, paths});
  if (changeLog_.size() > changeLogLength) {
    changesFrom_ = changeLog_.first().first;
    changeLog_.removeFirst();
  }
  generation_.set(next);
}

void DocumentIndex::apply(quint64 request, Listing listing) {
  // A newer refresh owns `isRefreshing` now.
  if (request != request_) return;
  files_.setIfChanged(std::move(listing.files));
  isTruncated_ = listing.isTruncated;
  setNames(listing);
  // The rest of a folder past the limit is on its way.
  isRefreshing_.setIfChanged(listing.isTruncated);
  const int next = generation_.peek() + 1;
  changeLog_.clear();
  changesFrom_ = next;
  generation_.set(next);
}

void DocumentIndex::setNames(Listing& listing) {
  // The names moved since the listing compared them: compare here.
  const bool sameNames = listing.namesGeneration == resolverGeneration_ ? listing.sameNames : listing.names == names_;
  nameCounts_ = std::move(listing.nameCounts);
  if (sameNames) return;
  names_ = std::move(listing.names);
  ++resolverGeneration_;
}

std::optional<QSet<QString>> DocumentIndex::changes(int since) const {
  if (since < changesFrom_ || since > generation_.peek()) return std::nullopt;
  QSet<QString> paths;
  for (const auto& [generation, changed] : changeLog_)
    if (generation > since) paths.unite(changed);
  return paths;
}

}  // namespace nv
