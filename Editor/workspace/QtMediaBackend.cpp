// SPDX-License-Identifier: GPL-3.0-or-later
// The media backend on Qt Multimedia. The asset is an opened file fed to the
// players as a device, never as a URL, so the demuxer has no location from
// which to resolve a reference to another file. A probe player on its own
// descriptor of the same file answers the load; the shown player then takes
// the file as its source. Player signals come from decoder threads and are
// received queued on the main thread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QtMultimedia/QMediaPlayer>

#include "Editor/workspace/MediaBackend.h"
#include "Platform/posix/SystemCalls.h"

namespace nv {

namespace {

// A second open file description of the opened file (its own offset), made
// through the descriptor rather than the path.
std::unique_ptr<QFile> reopen(QFile& file) {
  return openMediaFile(QStringLiteral("/proc/self/fd/%1").arg(file.handle()));
}

MediaError errorOf(QMediaPlayer::Error error, const QString& message) {
  return {error == QMediaPlayer::FormatError ? MediaErrorCode::fileFormatNotRecognized : MediaErrorCode::other,
          message};
}

class QtMediaBackend final : public MediaBackend {
 public:
  QtMediaBackend() = default;
  ~QtMediaBackend() override {
    // The players stop reading before the files they read go.
    cancelLoading();
    observed_.reset();
    player_.setSource(QUrl());
  }

  QMediaPlayer* player() override { return &player_; }

  void openAsset(std::unique_ptr<QFile> file) override { asset_ = std::move(file); }

  void load(LoadHandler done) override {
    cancelLoading();
    probeFile_ = asset_ ? reopen(*asset_) : nullptr;
    if (!probeFile_) {
      // Answered later, like every load.
      probeContext_ = std::make_unique<QObject>();
      QMetaObject::invokeMethod(
          probeContext_.get(),
          [this, done] {
            finishLoad(done, {MediaError{MediaErrorCode::other, QString()}});
          },
          Qt::QueuedConnection);
      return;
    }
    probeContext_ = std::make_unique<QObject>();
    probe_ = std::make_unique<QMediaPlayer>();
    QObject::connect(
        probe_.get(), &QMediaPlayer::mediaStatusChanged, probeContext_.get(),
        [this, done](QMediaPlayer::MediaStatus status) {
          if (!probe_) return;
          // An error comes first where there is one: the player may still
          // call the media loaded afterwards.
          if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
            finishLoad(done, {std::nullopt, true, probe_->hasVideo() ? 1 : 0});
          } else if (status == QMediaPlayer::InvalidMedia) {
            const QMediaPlayer::Error error = probe_->error();
            finishLoad(done, {errorOf(error == QMediaPlayer::NoError ? QMediaPlayer::FormatError : error,
                                      probe_->errorString())});
          }
        },
        Qt::QueuedConnection);
    QObject::connect(
        probe_.get(), &QMediaPlayer::errorOccurred, probeContext_.get(),
        [this, done](QMediaPlayer::Error error, const QString& message) {
          if (probe_ && error != QMediaPlayer::NoError) finishLoad(done, {errorOf(error, message)});
        },
        Qt::QueuedConnection);
    probe_->setSourceDevice(probeFile_.get());
  }

  void cancelLoading() override {
    probeContext_.reset();
    if (probe_) probe_->setSource(QUrl());
    probe_.reset();
    probeFile_.reset();
  }

  ItemId makeItem() override { return ++lastItem_; }

  void setCurrentItem(ItemId item) override {
    if (item == current_) return;
    observed_.reset();
    itemContext_.reset();
    current_ = item;
    status_ = MediaItemStatus::unknown;
    error_.reset();
    if (item == 0 || !asset_) {
      player_.stop();
      player_.setSource(QUrl());
      return;
    }
    itemContext_ = std::make_unique<QObject>();
    QObject::connect(
        &player_, &QMediaPlayer::mediaStatusChanged, itemContext_.get(),
        [this, item](QMediaPlayer::MediaStatus status) { mediaStatusChanged(item, status); }, Qt::QueuedConnection);
    QObject::connect(
        &player_, &QMediaPlayer::errorOccurred, itemContext_.get(),
        [this, item](QMediaPlayer::Error error, const QString& message) { errorOccurred(item, error, message); },
        Qt::QueuedConnection);
    asset_->seek(0);
    player_.setSourceDevice(asset_.get());
  }

  ItemId currentItem() const override { return current_; }

  std::optional<MediaError> itemError(ItemId item) const override { return item == current_ ? error_ : std::nullopt; }

  void observe(ItemId item, StatusHandler status, FailureHandler failedToPlay) override {
    observed_ = Observer{item, std::move(status), std::move(failedToPlay)};
    if (item == current_) observed_->status(item, status_);
  }

  void stopObserving() override { observed_.reset(); }

  void pause() override {
    if (player_.playbackState() == QMediaPlayer::PlayingState) player_.pause();
  }

 private:
  struct Observer {
    ItemId item;
    StatusHandler status;
    FailureHandler failedToPlay;
  };

  void finishLoad(const LoadHandler& done, const MediaLoadResult& result) {
    // The probe goes after this turn: its own signal may be running.
    if (probe_) {
      QMediaPlayer* probe = probe_.release();
      probe->setSource(QUrl());
      probe->deleteLater();
    }
    if (probeContext_) probeContext_.release()->deleteLater();
    probeFile_.reset();
    done(result);
  }

  void mediaStatusChanged(ItemId item, QMediaPlayer::MediaStatus status) {
    // After an error the player may still call the media loaded.
    if (item != current_ || status_ == MediaItemStatus::failed) return;
    switch (status) {
      case QMediaPlayer::LoadedMedia:
      case QMediaPlayer::BufferedMedia:
        report(item, MediaItemStatus::readyToPlay);
        break;
      case QMediaPlayer::InvalidMedia:
        if (!error_) error_ = errorOf(QMediaPlayer::FormatError, player_.errorString());
        report(item, MediaItemStatus::failed);
        break;
      default:
        break;
    }
  }

  void errorOccurred(ItemId item, QMediaPlayer::Error error, const QString& message) {
    if (item != current_ || error == QMediaPlayer::NoError || status_ == MediaItemStatus::failed) return;
    error_ = errorOf(error, message);
    if (status_ == MediaItemStatus::readyToPlay) {
      // Playback of a ready item broke off.
      if (observed_ && observed_->item == item) observed_->failedToPlay(item, error_);
    } else {
      report(item, MediaItemStatus::failed);
    }
  }

  void report(ItemId item, MediaItemStatus status) {
    status_ = status;
    if (observed_ && observed_->item == item) observed_->status(item, status);
  }

  // Declared before the players, so they stop reading before the files go.
  std::unique_ptr<QFile> asset_;
  std::unique_ptr<QFile> probeFile_;
  QMediaPlayer player_;
  std::unique_ptr<QMediaPlayer> probe_;
  std::unique_ptr<QObject> probeContext_;
  std::unique_ptr<QObject> itemContext_;
  ItemId lastItem_ = 0;
  ItemId current_ = 0;
  MediaItemStatus status_ = MediaItemStatus::unknown;
  std::optional<MediaError> error_;
  std::optional<Observer> observed_;
};

}  // namespace

std::unique_ptr<QFile> openMediaFile(const QString& path) {
  int error = 0;
  platform::posix::UniqueFd fd = platform::posix::openFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, error);
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  auto file = std::make_unique<QFile>();
  const int raw = fd.release();
  if (!file->open(raw, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(raw);
    return nullptr;
  }
  return file;
}

std::unique_ptr<MediaBackend> makeQtMediaBackend() { return std::make_unique<QtMediaBackend>(); }

}  // namespace nv
