// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The model of the player that a workspace window shows in place of the
// editor for a video file. Made for one file and the workspace root, it
// checks that the file lies inside the workspace and is a regular file,
// opens it so the media reaches no other file, loads in the background
// whether it plays and has video, then gives an item to its player and
// follows the item's reports. The observed `phase` tells the window what to
// draw; every write of it tells the observers. A main-thread object.
#include <QUrl>
#include <memory>
#include <optional>

#include "Editor/workspace/MediaBackend.h"
#include "Editor/workspace/VideoPreviewFailure.h"
#include "Platform/runtime/Observation.h"

class QMediaPlayer;

namespace nv {

class WorkspaceVideoPreview : public platform::ObservableObject {
 public:
  struct Phase {
    enum class Kind { failed, loading, ready };
    Kind kind = Kind::loading;
    VideoPreviewFailure failure = VideoPreviewFailure::unreadable;  // read only when failed

    static Phase failed(VideoPreviewFailure reason) { return {Kind::failed, reason}; }
    static Phase loading() { return {}; }
    static Phase ready() { return {Kind::ready}; }
    bool isFailed() const { return kind == Kind::failed; }
    bool operator==(const Phase& other) const {
      return kind == other.kind && (kind != Kind::failed || failure == other.failure);
    }
  };

  // The file's identity on disk: its canonical path and, when its attributes
  // can be read, size, modification time and inode.
  struct Fingerprint {
    QString path;
    std::optional<quint64> size;
    std::optional<qint64> modifiedNs;
    std::optional<quint64> inode;

    static Fingerprint of(const QUrl& url);
    bool operator==(const Fingerprint&) const = default;
  };

  // Never fails: every outcome shows in `phase`. Without a backend the
  // preview plays through Qt Multimedia.
  WorkspaceVideoPreview(const QUrl& url, const QUrl& root, std::unique_ptr<MediaBackend> backend = nullptr);
  ~WorkspaceVideoPreview() override;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  const QUrl& url() const { return url_; }
  const Phase& phase() const { return phase_.get(); }
  // The same player for the preview's whole life; the window shows it.
  QMediaPlayer* player() const { return backend_->player(); }
  const Fingerprint& fingerprint() const { return fingerprint_; }

  // Ends loading and observation and empties the player; the phase stays.
  // Nothing changes the phase or the player afterwards.
  void stop();
  // Whether the file's fingerprint is still the one taken at construction.
  bool isCurrent() const;

 private:
  void load(const MediaLoadResult& result);
  void statusChanged(MediaBackend::ItemId item, MediaItemStatus status);
  void itemFailedToPlay(MediaBackend::ItemId item, const std::optional<MediaError>& error);
  void fail(const std::optional<MediaError>& error);

  platform::ObservationRegistrar registrar_{this};
  const QUrl url_;
  platform::Observed<Phase> phase_{registrar_, QStringLiteral("phase"), Phase::loading()};
  std::unique_ptr<MediaBackend> backend_;
  bool hasAsset_ = false;
  bool loading_ = false;
  bool observing_ = false;
  bool stopped_ = false;
  const Fingerprint fingerprint_;
};

}  // namespace nv
