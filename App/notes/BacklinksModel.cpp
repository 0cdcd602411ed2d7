// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/BacklinksModel.h"

#include <QHash>
#include <QStringView>
#include <algorithm>

#include "Editor/workspace/WikiLinks.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

// The link's target as typed: the hit's match (counted in characters of the
// preview) without its two brackets on each side, cut before the alias.
QString backlinkQuery(const WorkspaceSearch::Hit& hit) {
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(hit.preview);
  const qsizetype characters = qsizetype(bounds.size()) - 1;
  const qsizetype first = std::clamp<qsizetype>(hit.match.location + 2, 0, characters);
  const qsizetype last = std::clamp<qsizetype>(hit.match.end() - 2, first, characters);
  const QString inner = hit.preview.mid(bounds[size_t(first)], bounds[size_t(last)] - bounds[size_t(first)]);
  const qsizetype bar = inner.indexOf(u'|');
  return bar < 0 ? inner : inner.left(bar);
}

}  // namespace

BacklinksModel::~BacklinksModel() {
  cancel(running_);
  cancel(opening_);
}

void BacklinksModel::cancel(Flag& flag) {
  if (flag) flag->store(true);
  flag.reset();
}

void BacklinksModel::load(const std::optional<QString>& target, DocumentIndex& index) {
  Q_ASSERT(platform::isMainThread());
  // The same document's results, and an index that can tell what changed.
  if (target && target == requestedTarget_ && &index == index_ && target_ && resultsIndexGeneration_ >= 0 &&
      !isLoading_.peek() && !index.isRefreshing()) {
    if (const auto changed = index.changes(resultsIndexGeneration_); changed && loadChanges(*changed, index)) return;
  }
  startOver(target, index);
}

void BacklinksModel::startOver(const std::optional<QString>& target, DocumentIndex& index) {
  cancel(running_);
  cancel(opening_);
  generation_.set(generation_.peek() + 1);
  resultsIndexGeneration_ = -1;
  isPartial_ = false;
  results_.set({});
  requestedTarget_ = target;
  target_.reset();
  index_ = &index;
  isLoading_.setIfChanged(target.has_value() && index.isRefreshing());
  // The pane loads again once the listing arrives.
  if (index.isRefreshing() || !target || index.files().isEmpty()) return;

  isLoading_.setIfChanged(true);
  auto job = std::make_shared<std::atomic_bool>(false);
  running_ = job;
  QPointer<BacklinksModel> self(this);
  const int indexGeneration = index.generation();
  const bool partial = index.isTruncated();
  // The document is looked up among the index's documents on the pool too:
  // in a large folder that walk alone holds a turn for milliseconds.
  platform::workqueue::async(platform::workqueue::QualityOfService::utility, [self, job, indexGeneration, partial,
                                                                              target = *target, files = index.files()] {
    const QString url = platform::paths::resolvingSymlinks(target);
    const auto found =
        std::find_if(files.begin(), files.end(), [&](const WorkspaceFile& file) { return file.url == url; });
    std::optional<WorkspaceFile> to;
    QList<WorkspaceSearch::FileResult> results;
    if (found != files.end()) {
      to = *found;
      results = WikiLinks::backlinks(*to, files, [&job] { return job->load(); });
    }
    platform::Scheduler::mainAsync(
        [self, job, indexGeneration, partial, to = std::move(to), results = std::move(results)]() mutable {
          if (self) self->applySearch(job, indexGeneration, partial, std::move(results), std::move(to));
        });
  });
}

bool BacklinksModel::loadChanges(const QSet<QString>& changed, DocumentIndex& index) {
  const WorkspaceFile to = *target_;
  const QString toKey = WikiLinks::nameKey(to.name());
  const auto atOrBelow = [](const QString& path, const QString& folder) {
    return path == folder || (path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == u'/');
  };
  for (const QString& path : changed) {
    // A changed folder above the document, or another document of the same
    // name (which may take over links) needs the whole search. The
    // document's own saves change none of the links to it.
    if (path == to.url) continue;
    if (!Workspace::isDocument(path) || atOrBelow(to.url, path) ||
        WikiLinks::nameKey(platform::paths::deletingExtension(platform::paths::lastComponent(path))) == toKey)
      return false;
  }
  cancel(running_);
  cancel(opening_);
  const int indexGeneration = index.generation();
  const bool partial = index.isTruncated();
  if (changed.isEmpty()) {
    resultsIndexGeneration_ = indexGeneration;
    if (partial != isPartial_) {
      isPartial_ = partial;
      results_.set(results_.peek());
    }
    return true;
  }
  auto job = std::make_shared<std::atomic_bool>(false);
  running_ = job;
  QPointer<BacklinksModel> self(this);
  platform::workqueue::async(platform::workqueue::QualityOfService::utility, [self, job, indexGeneration, partial, to,
                                                                              changed, files = index.files(),
                                                                              kept = results_.peek()] {
    QList<WorkspaceFile> searched;
    bool listed = false;
    for (const WorkspaceFile& file : files) {
      if (changed.contains(file.url)) searched.append(file);
      listed = listed || file.url == to.url;
    }
    // The document itself is gone: the whole load tells what is left.
    if (!listed) {
      platform::Scheduler::mainAsync([self, job, indexGeneration] {
        if (!self || job->load() || !self->index_ || self->index_->generation() != indexGeneration) return;
        self->startOver(self->requestedTarget_, *self->index_);
      });
      return;
    }
    QList<WorkspaceSearch::FileResult> found =
        WikiLinks::backlinks(to, files, searched, [&job] { return job->load(); });
    if (job->load()) return;
    // The unchanged documents' results and the new ones, in index order:
    // the places of these few documents alone, found in one pass.
    QList<WorkspaceSearch::FileResult> results;
    for (const WorkspaceSearch::FileResult& result : kept)
      if (!changed.contains(result.file.url)) results.append(result);
    results.append(found);
    QHash<QString, qsizetype> order;
    order.reserve(results.size());
    for (const WorkspaceSearch::FileResult& result : std::as_const(results)) order.insert(result.file.url, -1);
    for (qsizetype i = 0; i < files.size(); ++i) {
      const auto at = order.find(files[i].url);
      if (at != order.end() && at.value() < 0) at.value() = i;
    }
    // A document no longer in the index links here no more.
    results.removeIf([&](const WorkspaceSearch::FileResult& result) { return order.value(result.file.url) < 0; });
    std::stable_sort(results.begin(), results.end(),
                     [&](const WorkspaceSearch::FileResult& a, const WorkspaceSearch::FileResult& b) {
                       return order.value(a.file.url) < order.value(b.file.url);
                     });
    platform::Scheduler::mainAsync([self, job, indexGeneration, partial, to, results = std::move(results)]() mutable {
      if (self) self->applySearch(job, indexGeneration, partial, std::move(results), to);
    });
  });
  return true;
}

void BacklinksModel::applySearch(const Flag& job, int indexGeneration, bool partial,
                                 QList<WorkspaceSearch::FileResult> results, std::optional<WorkspaceFile> target) {
  // A newer load owns the results now, or the index listed again and a new
  // load follows; `isLoading` stays on until then.
  if (job->load() || !index_ || index_->isRefreshing() || index_->generation() != indexGeneration) return;
  if (running_ == job) running_.reset();
  target_ = std::move(target);
  resultsIndexGeneration_ = indexGeneration;
  // An outside change that leaves the list as it was redraws nothing.
  const bool same = partial == isPartial_ && !isLoading_.peek() && results == results_.peek();
  isPartial_ = partial;
  if (!same) results_.set(std::move(results));
  isLoading_.setIfChanged(false);
}

void BacklinksModel::open(const WorkspaceFile& file, const WorkspaceSearch::Hit& hit, int generation,
                          Navigate navigate) {
  Q_ASSERT(platform::isMainThread());
  if (generation != generation_.peek() || isLoading_.peek() || !target_ || !index_ || index_->isRefreshing()) return;
  const QList<WorkspaceFile> files = index_->files();
  const int indexGeneration = index_->generation();
  cancel(opening_);
  auto job = std::make_shared<std::atomic_bool>(false);
  opening_ = job;
  QPointer<BacklinksModel> self(this);
  platform::workqueue::async(
      platform::workqueue::QualityOfService::userInteractive,
      [self, job, generation, indexGeneration, file, hit, to = *target_, files, navigate = std::move(navigate)] {
        if (job->load()) return;
        const bool stillLinks = WikiLinks::isCurrentBacklink(hit, file, to, files);
        platform::Scheduler::mainAsync([self, job, generation, indexGeneration, stillLinks, file, hit, navigate] {
          if (self) self->finishOpening(job, generation, indexGeneration, stillLinks, file, hit, navigate);
        });
      });
}

void BacklinksModel::finishOpening(const Flag& job, int generation, int indexGeneration, bool stillLinks,
                                   const WorkspaceFile& file, const WorkspaceSearch::Hit& hit,
                                   const Navigate& navigate) {
  if (job->load()) return;
  if (opening_ == job) opening_.reset();
  if (generation != generation_.peek() || !index_ || index_->isRefreshing() || index_->generation() != indexGeneration)
    return;
  if (!stillLinks) {
    // The document changed since the search: list again, which loads again.
    index_->refresh();
    return;
  }
  if (navigate) navigate(file.url, backlinkQuery(hit), int(hit.line));
}

}  // namespace nv
