#include "App/notes/DocumentIndex.h"

#include <QPointer>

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

}  // namespace

DocumentIndex::DocumentIndex() = default;

DocumentIndex::~DocumentIndex() { platform::Scheduler::instance().cancel(this, documentIndexRefreshKey()); }

bool DocumentIndex::isWatching() const { return watcher_ != nullptr; }

void DocumentIndex::watch(const std::optional<QString>& root, qsizetype limit) {
  if (watcher_) {
    watcher_->stop();
    watcher_.reset();
  }
  source_ = [root, limit]() -> QList<WorkspaceFile> {
    if (!root) return {};
    return Workspace::documents(*root, limit);
  };
  refresh();
  if (!root) return;

  QPointer<DocumentIndex> self(this);
  watcher_ = DirectoryWatcher::watchFiles(
      platform::paths::canonical(*root), [self](const QList<DirectoryWatcher::FileChange>& changes) {
        // One relevant change is enough: the listing looks at everything.
        for (const DirectoryWatcher::FileChange& change : changes) {
          if (change.requiresRescan || change.isDirectory || Workspace::isDocument(change.url)) {
            if (self) self->refresh();
            return;
          }
        }
      });
}

void DocumentIndex::refresh() {
  if (!source_) return;
  const quint64 request = ++request_;
  isRefreshing_.setIfChanged(true);
  QPointer<DocumentIndex> self(this);
  Source source = source_;
  platform::Scheduler::instance().performAfter(
      this, documentIndexRefreshKey(), documentIndexDebounceSeconds, platform::RunMode::common,
      [self, request, source] {
        if (!self || self->request_ != request) return;
        platform::workqueue::async(platform::workqueue::QualityOfService::utility, [self, request, source] {
          QList<WorkspaceFile> files = source();
          platform::Scheduler::mainAsync([self, request, files = std::move(files)]() mutable {
            if (self) self->apply(request, std::move(files));
          });
        });
      });
}

void DocumentIndex::apply(quint64 request, QList<WorkspaceFile> files) {
  // A newer refresh owns `isRefreshing` now.
  if (request != request_) return;
  QSet<QString> names = WikiLinks::names(files);
  files_.setIfChanged(std::move(files));
  if (names != names_) {
    names_ = std::move(names);
    ++resolverGeneration_;
  }
  isRefreshing_.setIfChanged(false);
  generation_.set(generation_.peek() + 1);
}

}  // namespace nv
