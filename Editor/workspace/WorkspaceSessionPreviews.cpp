// SPDX-License-Identifier: GPL-3.0-or-later
// The previews of a workspace session and what it does about changes on
// disk: videos, the image decode pipeline, and reloading or closing the
// working document.
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "Editor/workspace/ImagePreviewDecoder.h"
#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspace/WorkspaceVideoPreview.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"

namespace nv {

namespace paths = platform::paths;

namespace {

using Phase = WorkspaceImagePreview::Phase;

// The phase a decode outcome shows; nothing for a cancelled decode.
std::optional<Phase> phaseOf(const ImageDecodeResult& result) {
  if (result) return Phase::ready(result.value());
  const ImageDecodeError& error = result.error();
  switch (error.kind) {
    case ImageDecodeError::Kind::cancelled:
      return std::nullopt;
    case ImageDecodeError::Kind::failure:
      return Phase::failed(error.failure);
    case ImageDecodeError::Kind::file:
      break;
  }
  return Phase::failed(ImagePreviewFailure::unreadable);
}

bool anyCovers(const QList<QString>& folders, const QString& path) {
  return std::any_of(folders.cbegin(), folders.cend(),
                     [&](const QString& folder) { return paths::isInside(path, folder); });
}

}  // namespace

void WorkspaceSession::stopPreviews() {
  if (display_.peek().kind == WorkspaceDisplay::Kind::video) display_.peek().video->stop();
  ++imageGeneration_;
  pendingImage_.reset();
  if (imageDecodeTask_) imageDecodeTask_->store(true);
}

void WorkspaceSession::showVideo(const QString& url) {
  const std::optional<QString> owner = rootOf(paths::canonical(url));
  if (!url.startsWith(u'/') || !owner) return;
  stopPreviews();
  auto preview = std::make_shared<WorkspaceVideoPreview>(QUrl::fromLocalFile(url), QUrl::fromLocalFile(*owner),
                                                         videoBackend_ ? videoBackend_() : nullptr);
  display_.set(WorkspaceDisplay::ofVideo(std::move(preview)));
}

void WorkspaceSession::showImage(const QString& url, bool retryingFailure) {
  if (isShutDown_ || !url.startsWith(u'/')) return;
  const std::optional<QString> owner = rootOf(paths::canonical(url));
  if (!owner) return;
  const QUrl fileURL = QUrl::fromLocalFile(url);
  const ImagePreviewFingerprint fingerprint = ImagePreviewFingerprint::of(fileURL);
  const WorkspaceDisplay& shown = display_.peek();
  if (shown.kind == WorkspaceDisplay::Kind::image && shown.image.url == fileURL && imageFingerprint_ == fingerprint) {
    // The same file unchanged: a decode in progress or its image stays.
    if (shown.image.phase.kind != Phase::Kind::failed || !retryingFailure) return;
  }
  stopPreviews();
  imageFingerprint_ = fingerprint;
  display_.set(WorkspaceDisplay::ofImage({fileURL, Phase::loading()}));
  pendingImage_ = ImageJob{url, *owner, imageGeneration_};
  if (imageWorker_) return;  // it takes the job when its decode ends
  imageWorker_ = true;
  QMetaObject::invokeMethod(
      this, [this] { runImageWorker(); }, Qt::QueuedConnection);
}

void WorkspaceSession::runImageWorker() {
  if (!pendingImage_) {
    imageWorker_ = false;
    return;
  }
  const ImageJob job = *std::exchange(pendingImage_, std::nullopt);
  imageDecodeTask_ = std::make_shared<std::atomic_bool>(false);
  // The result comes back only while the session exists.
  imageDecoder_->decode(QUrl::fromLocalFile(job.url), QUrl::fromLocalFile(job.root), imageDecodeTask_, this,
                        [this, job](const ImageDecodeResult& result) {
                          imageDecodeTask_.reset();
                          applyImageResult(job, phaseOf(result));
                          runImageWorker();
                        });
}

void WorkspaceSession::applyImageResult(const ImageJob& job, const std::optional<Phase>& phase) {
  const WorkspaceDisplay& shown = display_.peek();
  if (isShutDown_ || job.generation != imageGeneration_ || shown.kind != WorkspaceDisplay::Kind::image ||
      shown.image.url != QUrl::fromLocalFile(job.url) || !phase) {
    return;
  }
  display_.set(WorkspaceDisplay::ofImage({QUrl::fromLocalFile(job.url), *phase}));
}

void WorkspaceSession::handleFoldersChanged(const QList<QString>& folders) {
  if (isShutDown_) return;
  const WorkspaceDisplay& shown = display_.peek();
  if (shown.kind == WorkspaceDisplay::Kind::image) {
    const QString image = shown.image.url.toLocalFile();
    if (anyCovers(folders, paths::deletingLastComponent(image))) showImage(image, false);
  } else if (shown.kind == WorkspaceDisplay::Kind::video && !shown.video->isCurrent()) {
    showVideo(shown.video->url().toLocalFile());
  }
  const std::shared_ptr<WorkspaceDocument> working = document_.peek();
  if (!working || !documentCloud_) return;
  const QString url = working->url();
  const bool affected = anyCovers(folders, paths::deletingLastComponent(url)) ||
                        (documentCloud_->isEnabled() && documentCloud_->touchesRevisions(url, folders));
  if (!affected) return;
  if (platform::FileManager::defaultManager().fileExists(url)) {
    working->reloadIfChangedOnDisk();
    return;
  }
  QList<QString> searched{paths::deletingLastComponent(url)};
  for (const QString& folder : folders) {
    if (!searched.contains(folder) && contains(folder)) searched.append(folder);
  }
  // Another editor's save renames the note to a backup ("Notes.md~") and
  // writes a new file under its name: the moment between the two is no
  // move, so the gap is looked at again a little later.
  const QPointer<WorkspaceSession> self(this);
  QTimer::singleShot(backupSaveGraceMs, this, [self, working, url, searched] {
    if (self && !self->isShutDown_ && self->document_.peek() == working && working->url() == url)
      self->documentFileGone(searched);
  });
}

void WorkspaceSession::documentFileGone(const QList<QString>& searched) {
  const std::shared_ptr<WorkspaceDocument> working = document_.peek();
  const QString url = working->url();
  // A new file under the note's name is another program's version of it.
  if (platform::FileManager::defaultManager().fileExists(url)) {
    working->reloadIfChangedOnDisk();
    return;
  }
  // Moved by another program: the document follows its file with its text,
  // to a name that is still a note's.
  if (const std::optional<QString> moved = working->movedFileIn(searched);
      moved && contains(*moved) && Workspace::isDocument(*moved)) {
    const bool selected = selection == url;
    working->moved(*moved);
    if (selected) selection = working->url();
  } else if (!working->isDirty()) {
    document_.set(nullptr);
  } else {
    working->fileVanished();
  }
}

}  // namespace nv
