// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media framework behind a video preview: one asset opened from a file
// that is already open, an asynchronous answer whether it plays and has
// video, items made from it for the backend's player, and the reports about
// those items. Every call is made on the main thread; load answers and
// failed-to-play reports arrive there too, status reports on any thread.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QFile;
class QMediaPlayer;

namespace nv {

enum class MediaErrorCode {
  fileFormatNotRecognized,
  decoderNotFound,
  operationNotSupportedForAsset,
  other,
};

struct MediaError {
  MediaErrorCode code = MediaErrorCode::other;
  QString message;

  // The format or the codec cannot be played, as opposed to every other failure.
  bool meansUnsupported() const { return code != MediaErrorCode::other; }
  bool operator==(const MediaError&) const = default;
};

struct MediaLoadResult {
  std::optional<MediaError> error;  // set when a load failed; the rest is then meaningless
  bool playable = false;
  int videoTracks = 0;
};

enum class MediaItemStatus { unknown, readyToPlay, failed };

class MediaBackend {
 public:
  // An item's identity; 0 stands for no item.
  using ItemId = quint64;
  using LoadHandler = std::function<void(const MediaLoadResult&)>;
  using StatusHandler = std::function<void(ItemId, MediaItemStatus)>;
  using FailureHandler = std::function<void(ItemId, const std::optional<MediaError>&)>;

  virtual ~MediaBackend() = default;

  // The player that shows the current item; null where the backend has none.
  virtual QMediaPlayer* player() = 0;
  // Takes the opened file as the asset; the media reaches no other file.
  virtual void openAsset(std::unique_ptr<QFile> file) = 0;
  // Answers once, later, with whether the asset plays and its video tracks.
  virtual void load(LoadHandler done) = 0;
  // Ends an outstanding load without an answer.
  virtual void cancelLoading() = 0;
  virtual ItemId makeItem() = 0;
  // Gives the item (0: none) to the player.
  virtual void setCurrentItem(ItemId item) = 0;
  virtual ItemId currentItem() const = 0;
  virtual std::optional<MediaError> itemError(ItemId item) const = 0;
  // Reports the item's status, the current one at once, and its failures to
  // play to the end, until stopObserving.
  virtual void observe(ItemId item, StatusHandler status, FailureHandler failedToPlay) = 0;
  virtual void stopObserving() = 0;
  virtual void pause() = 0;
};

// Opens a regular file for reading as a device, without blocking on an item
// of any other kind; null when that fails or the item is no regular file.
std::unique_ptr<QFile> openMediaFile(const QString& path);

// The backend on Qt Multimedia.
std::unique_ptr<MediaBackend> makeQtMediaBackend();

}  // namespace nv
