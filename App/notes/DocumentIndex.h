// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Markdown documents below one folder, kept current while documents come
// and go on disk: the list behind wiki-link resolution, "[[" completion and
// backlinks. Listing runs on a pool thread 150 ms after the last request;
// each applied list bumps `generation`, and `resolverGeneration` moves only
// when the set of names changes. The limit bounds only the first list of a
// large folder: every document of it follows in a second list, and the
// index stays refreshing until then, so no document is ever left out. A change on disk costs what changed: the
// changed documents and folders are looked at again, 150 ms after the last
// of a burst, and the list, the names and `generation` move by that much;
// only lost events (and `refresh`) list the whole folder again. Users that
// keep work done on `files` ask `changes` what moved since.
//
// A main-thread object. `files`, `generation` and `isRefreshing` are
// observed; writing an equal value tells no one.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Editor/workspace/WikiNameSet.h"
#include "Editor/workspace/WorkspaceFile.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class DirectoryWatcher;

class DocumentIndex : public platform::ObservableObject {
 public:
  // Runs on a pool thread.
  using Source = std::function<QList<WorkspaceFile>()>;

  static constexpr qsizetype workspaceLimit = 20000;
  static constexpr qsizetype documentWindowLimit = 5000;

  DocumentIndex();
  ~DocumentIndex() override;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Lists the documents below `root` (the first `limit` of them first, then
  // all; none without a root) from now on, refreshes, and follows the folder's changes. Replaces the
  // previous root and its watch. The watch is set up on a pool thread and
  // the first listing follows it; `isWatching` holds from the call on.
  void watch(const std::optional<QString>& root, qsizetype limit);
  // Lists again 150 ms after the last request; nothing before `watch`.
  void refresh();
  // Looks again at these paths (documents or folders, resolved) 150 ms
  // after the last such request: what the folder's watcher asks for.
  void update(const QSet<QString>& paths);

  const QList<WorkspaceFile>& files() const { return files_.get(); }
  int generation() const { return generation_.get(); }
  bool isRefreshing() const { return isRefreshing_.get(); }
  // Not observed. Copies share the names: a document that comes or goes
  // later costs the index one entry, whoever holds a copy.
  const WikiNameSet& names() const { return names_; }
  int resolverGeneration() const { return resolverGeneration_; }
  // The names and their generation, for a FileWikiResolver; not observed.
  std::pair<WikiNameSet, int> wikiResolver() const { return {names_, resolverGeneration_}; }
  bool isWatching() const;
  // The last list stopped at the limit: the rest of the folder is being
  // listed, and documents are left out until it comes.
  bool isTruncated() const { return isTruncated_; }
  // The paths whose documents may have changed between `generation` and
  // now (a changed folder stands for everything below it); nothing when a
  // whole listing came in between, or when that is too long ago.
  std::optional<QSet<QString>> changes(int since) const;

  struct Listing;
  struct Update;

 private:
  void apply(quint64 request, Listing listing);
  void runUpdate();
  void applyUpdate(quint64 request, int generation, const QSet<QString>& paths, Update update);
  void setNames(Listing& listing);

  // The paths' changes for each generation since `changesFrom_`.
  static constexpr qsizetype changeLogLength = 64;

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QList<WorkspaceFile>> files_{registrar_, QStringLiteral("files")};
  platform::Observed<int> generation_{registrar_, QStringLiteral("generation"), 0};
  platform::Observed<bool> isRefreshing_{registrar_, QStringLiteral("isRefreshing"), false};
  WikiNameSet names_;
  int resolverGeneration_ = 0;
  // How many documents give each name, so one document can come or go.
  QHash<QString, int> nameCounts_;
  bool isTruncated_ = false;
  std::optional<QString> root_;  // resolved
  qsizetype limit_ = 0;
  Source source_;
  // The newest refresh; an older one's listing is dropped, and so is an
  // update that a listing overtook.
  quint64 request_ = 0;
  QSet<QString> pendingPaths_;
  int changesFrom_ = 0;
  QList<std::pair<int, QSet<QString>>> changeLog_;
  // The current watch; set up on a pool thread, so it comes a moment after
  // `watch`. Changes reported by an earlier watch are ignored.
  std::shared_ptr<DirectoryWatcher> watcher_;
  quint64 watchRequest_ = 0;
  bool isSettingUpWatch_ = false;
};

}  // namespace nv
