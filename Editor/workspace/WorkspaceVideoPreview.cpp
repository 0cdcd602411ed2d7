// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceVideoPreview.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include "Editor/workspace/PreviewFiles.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

using platform::FileManager;
namespace paths = platform::paths;

}  // namespace

// The three optionals stay empty when the attributes can't be read, and equality compares every
// member. A file whose attributes could be read once but not later therefore differs, while one
// that was unreadable both times compares equal.
WorkspaceVideoPreview::Fingerprint WorkspaceVideoPreview::Fingerprint::of(const QUrl& url) {
  Fingerprint print;
  print.path = paths::canonical(url.toLocalFile());
  const auto attributes = FileManager::defaultManager().attributes(print.path, true);
  if (attributes) {
    print.size = quint64(attributes.value().size);
    print.modifiedNs = attributes.value().modificationTimeNs;
    print.inode = attributes.value().inode;
  }
  return print;
}

// Member order matters: `backend_` and the fingerprint exist before the first check, so `player()`
// and `stop()` work even when a check returns early. On those paths no flag is set, and `stop()`
// only pauses and empties the player.
WorkspaceVideoPreview::WorkspaceVideoPreview(const QUrl& url, const QUrl& root, std::unique_ptr<MediaBackend> backend)
    : url_(url), backend_(backend ? std::move(backend) : makeQtMediaBackend()), fingerprint_(Fingerprint::of(url)) {
  Q_ASSERT(platform::isMainThread());
  // Comes first, so a missing file outside the root is reported as `outsideWorkspace`, not as
  // `missing`.
  if (!previewfiles::liesInside(url, root)) {
    phase_.set(Phase::failed(VideoPreviewFailure::outsideWorkspace));
    return;
  }
  FileManager& files = FileManager::defaultManager();
  if (!files.itemExists(url.toLocalFile())) {
    phase_.set(Phase::failed(VideoPreviewFailure::missing));
    return;
  }
  const auto attributes = files.attributes(url.toLocalFile(), true);
  if (!attributes || attributes.value().type != platform::FileType::regular) {
    phase_.set(Phase::failed(VideoPreviewFailure::unreadable));
    return;
  }
  // The asset is the opened file of the checked path, never a location: the
  // demuxer has nothing from which to reach another file.
  std::unique_ptr<QFile> file = openMediaFile(paths::canonical(url.toLocalFile()));
  // The file may have gone since the checks above; `fail` looks again and tells `missing` from
  // `unreadable`.
  if (!file) {
    fail(std::nullopt);
    return;
  }
  backend_->openAsset(std::move(file));
  hasAsset_ = true;
  // Set before the call, because `load` drops a result that arrives while `loading_` is false, as
  // one delivered at once would be.
  loading_ = true;
  QPointer<WorkspaceVideoPreview> self(this);
  backend_->load([self](const MediaLoadResult& result) {
    if (self) self->load(result);
  });
}

WorkspaceVideoPreview::~WorkspaceVideoPreview() { stop(); }

void WorkspaceVideoPreview::load(const MediaLoadResult& result) {
  // Takes one result per preview and none after `stop()`.
  if (!loading_ || stopped_) return;
  loading_ = false;
  if (result.error) {
    fail(result.error);
    return;
  }
  // A file with sound alone has 0 video tracks and ends here even if it is playable.
  if (!result.playable || result.videoTracks < 1) {
    phase_.set(Phase::failed(VideoPreviewFailure::unsupported));
    return;
  }
  const MediaBackend::ItemId item = backend_->makeItem();
  // Must precede `observe`: both report handlers drop an item that is not the current one.
  backend_->setCurrentItem(item);
  QPointer<WorkspaceVideoPreview> self(this);
  observing_ = true;
  backend_->observe(
      item,
      [self](MediaBackend::ItemId reported, MediaItemStatus status) {
        // Reports may come from any thread; the work is done on the main one.
        QObject* context = self.data();
        if (!context) return;
        // Queued even when already on the main thread, so the preview may be stopped before the
        // report is handled; `statusChanged` checks for that.
        QMetaObject::invokeMethod(
            context,
            [self, reported, status] {
              if (self) self->statusChanged(reported, status);
            },
            Qt::QueuedConnection);
      },
      [self](MediaBackend::ItemId reported, const std::optional<MediaError>& error) {
        if (self) self->itemFailedToPlay(reported, error);
      });
}

void WorkspaceVideoPreview::statusChanged(MediaBackend::ItemId item, MediaItemStatus status) {
  // Item 0 stands for an empty player, so a report carrying it must not match `currentItem()`.
  if (stopped_ || item == 0 || backend_->currentItem() != item) return;
  switch (status) {
    case MediaItemStatus::readyToPlay:
      phase_.set(Phase::ready());
      break;
    case MediaItemStatus::failed:
      fail(backend_->itemError(item));
      break;
    case MediaItemStatus::unknown:
      break;
  }
}

void WorkspaceVideoPreview::itemFailedToPlay(MediaBackend::ItemId item, const std::optional<MediaError>& error) {
  if (stopped_ || item == 0 || backend_->currentItem() != item) return;
  fail(error ? error : backend_->itemError(item));
}

// The reason is picked in order: a file that is gone is `missing` whatever the error says, then
// `unsupported` if the error means that, else `unreadable`, also without an error.
void WorkspaceVideoPreview::fail(const std::optional<MediaError>& error) {
  backend_->pause();
  if (!FileManager::defaultManager().itemExists(url_.toLocalFile())) {
    phase_.set(Phase::failed(VideoPreviewFailure::missing));
    return;
  }
  const bool unsupported = error && error->meansUnsupported();
  phase_.set(Phase::failed(unsupported ? VideoPreviewFailure::unsupported : VideoPreviewFailure::unreadable));
}

void WorkspaceVideoPreview::stop() {
  Q_ASSERT(platform::isMainThread());
  // Set first, so that reports arriving during the calls below are ignored. The flags cleared on
  // the way make a second call, such as the destructor's, harmless.
  stopped_ = true;
  if (loading_ || hasAsset_) backend_->cancelLoading();
  loading_ = false;
  hasAsset_ = false;
  if (observing_) backend_->stopObserving();
  observing_ = false;
  backend_->pause();
  backend_->setCurrentItem(0);
}

bool WorkspaceVideoPreview::isCurrent() const { return Fingerprint::of(url_) == fingerprint_; }

}  // namespace nv
