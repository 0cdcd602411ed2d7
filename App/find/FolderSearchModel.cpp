// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FolderSearchModel.h"

#include <QPointer>
#include <QThreadPool>
#include <algorithm>

#include "App/notes/EditorReveals.h"
#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

namespace {

QString folderSearchDelayKey() { return QStringLiteral("FolderSearchModel.search"); }

// The thread that lists and searches, one of its own: a search holds its
// thread for as long as it runs, and the process's shared pool must stay
// free for short work the window waits on (Qt's painting splits large fills
// across that pool's threads and waits for them). Two, so that a new search
// need not wait for a cancelled one to wind down.
QThreadPool& folderSearchPool() {
  struct Pool {
    QThreadPool threads;
    Pool() { threads.setMaxThreadCount(2); }
  };
  static Pool pool;
  return pool.threads;
}

// Spaces and tabs; a line break is text.
bool isFolderSearchBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

}  // namespace

FolderSearchModel::FolderSearchModel(WorkspaceSession& session, EditorReveals& reveals)
    : session_(session), reveals_(reveals), lister_(&Workspace::documents) {}

FolderSearchModel::~FolderSearchModel() { cancelSearch(); }

void FolderSearchModel::setQuery(const QString& query) {
  Q_ASSERT(platform::isMainThread());
  if (query == query_.peek()) return;
  query_.set(query);
  scheduleSearch();
}

bool FolderSearchModel::hasQuery() const {
  const QString& query = query_.get();
  return !std::all_of(query.begin(), query.end(), isFolderSearchBlank);
}

void FolderSearchModel::requestFocus() { focusRequest_.set(focusRequest_.peek() + 1); }

void FolderSearchModel::setDocumentLister(DocumentLister lister) { lister_ = std::move(lister); }

void FolderSearchModel::cancelSearch() {
  platform::Scheduler::instance().cancel(this, folderSearchDelayKey());
  if (cancelled_) cancelled_->store(true);
  cancelled_.reset();
}

void FolderSearchModel::scheduleSearch() {
  cancelSearch();
  const qint64 generation = searchGeneration_.peek() + 1;
  searchGeneration_.set(generation);
  result_.set(WorkspaceSearch::Result());
  if (!hasQuery()) {
    isSearching_.setIfChanged(false);
    return;
  }
  isSearching_.setIfChanged(true);
  const QString query = query_.peek();
  const QString root = session_.tree().root();
  auto cancelled = std::make_shared<std::atomic_bool>(false);
  cancelled_ = cancelled;
  QPointer<FolderSearchModel> self(this);
  // Keyed on the model: a destroyed model's delay never fires.
  platform::Scheduler::instance().performAfter(this, folderSearchDelayKey(), debounceSeconds, platform::RunMode::common,
                                               [self, generation, query, root, cancelled] {
                                                 if (!self || cancelled->load()) return;
                                                 self->runSearch(generation, query, root, cancelled);
                                               });
}

void FolderSearchModel::runSearch(qint64 generation, const QString& query, const QString& root,
                                  const std::shared_ptr<std::atomic_bool>& cancelled) {
  // The open document's unsaved text goes to disk first; a failed save is
  // the session's to report, and the search reads what is on disk.
  session_.saveNow();
  QPointer<FolderSearchModel> self(this);
  DocumentLister lister = lister_;
  folderSearchPool().start([self, generation, query, root, cancelled, lister] {
    // Every document, however many the other listings stop at.
    const QList<WorkspaceFile> files = lister(root, Workspace::noLimit);
    // The hits found so far reach the list while the search goes on.
    const auto progress = [self, generation, cancelled](const WorkspaceSearch::Result& soFar) {
      platform::Scheduler::mainAsync([self, generation, cancelled, soFar] {
        if (self) self->apply(generation, cancelled, soFar, false);
      });
    };
    WorkspaceSearch::Result result = WorkspaceSearch::search(
        query, files, hitLimit, [&] { return cancelled->load(); }, progress);
    platform::Scheduler::mainAsync([self, generation, cancelled, result = std::move(result)]() mutable {
      if (self) self->apply(generation, cancelled, std::move(result), true);
    });
  });
}

void FolderSearchModel::apply(qint64 generation, const std::shared_ptr<std::atomic_bool>& cancelled,
                              WorkspaceSearch::Result result, bool finished) {
  // A newer scheduling owns `result` and `isSearching` now.
  if (cancelled->load() || generation != searchGeneration_.peek()) return;
  if (!finished) {
    result_.set(std::move(result));
    return;
  }
  cancelled_.reset();
  result_.set(std::move(result));
  isSearching_.setIfChanged(false);
}

void FolderSearchModel::open(const WorkspaceFile& file, const WorkspaceSearch::Hit& hit, qint64 generation) {
  if (generation != searchGeneration_.peek() || isSearching_.peek() || !hasQuery()) return;
  if (!session_.open(file.url, true)) return;
  reveals_.request(EditorReveal::find(query_.peek(), int(hit.line)), file.url);
  session_.tree().reveal(file.url);
}

}  // namespace nv
