// SPDX-License-Identifier: GPL-3.0-or-later
// The video preview's model over a scripted media backend: where a file may
// be shown from, how load answers, item reports and playback failures move
// the phase, what stop() ends, and when the file on disk counts as changed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <thread>

#include "Editor/workspace/WorkspaceVideoPreview.h"
#include "Platform/files/Paths.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using Phase = WorkspaceVideoPreview::Phase;
using ItemId = MediaBackend::ItemId;

// What the scripted backend was asked, kept beyond the preview's life.
struct BackendLog {
  // Set from the handle as it was during openAsset(); it stays false when the preview turns the
  // file down before asking the backend.
  bool assetOpened = false;
  int loads = 0;
  int cancels = 0;
  int pauses = 0;
  // makeItem() increments before returning, so the first item of every log is 1 and 0 stays free
  // to mean "no item".
  ItemId lastItem = 0;
  // Written by the preview through setCurrentItem(), and by tests directly when another item is to
  // have taken over.
  ItemId current = 0;
  ItemId observed = 0;
  // Empty unless a load is waiting for its answer; both answer() and cancelLoading() empty it.
  MediaBackend::LoadHandler pendingLoad;
  MediaBackend::StatusHandler status;
  MediaBackend::FailureHandler failedToPlay;
  // Returned by itemError() for whatever id is asked, so a test sets it before it triggers the
  // failure that makes the preview look.
  std::optional<MediaError> itemError;

  // Plays the backend finishing a load. The handler is moved out before it is called, so one that
  // cancels or starts another load changes pendingLoad and not the function being run. With no
  // load pending the assertion fails and returns from here only; the calling test goes on.
  void answer(const MediaLoadResult& result) {
    ASSERT_TRUE(pendingLoad);
    auto done = std::exchange(pendingLoad, nullptr);
    done(result);
  }
};

// Does no media work: each call is written into the shared log, and the handlers it receives are
// parked there for the test to fire when it likes. That puts the order of answers, reports and
// stop() in the test's hands.
class ScriptedBackend final : public MediaBackend {
 public:
  explicit ScriptedBackend(std::shared_ptr<BackendLog> log) : log_(std::move(log)) {}
  QMediaPlayer* player() override { return nullptr; }
  // The file is owned by the parameter and closed when this call ends, so its open state has to be
  // read here.
  void openAsset(std::unique_ptr<QFile> file) override { log_->assetOpened = file && file->isOpen(); }
  void load(LoadHandler done) override {
    ++log_->loads;
    log_->pendingLoad = std::move(done);
  }
  // Dropping the handler means a later answer() fails its assertion. A test that wants an answer
  // to arrive after a cancel must copy pendingLoad beforehand.
  void cancelLoading() override {
    ++log_->cancels;
    log_->pendingLoad = nullptr;
  }
  ItemId makeItem() override { return ++log_->lastItem; }
  void setCurrentItem(ItemId item) override { log_->current = item; }
  ItemId currentItem() const override { return log_->current; }
  std::optional<MediaError> itemError(ItemId) const override { return log_->itemError; }
  // Reports unknown before returning, so the preview has to cope with a status arriving inside its
  // own observe() call. The handlers are stored first because that report goes through the stored
  // one.
  void observe(ItemId item, StatusHandler status, FailureHandler failedToPlay) override {
    log_->observed = item;
    log_->status = std::move(status);
    log_->failedToPlay = std::move(failedToPlay);
    log_->status(item, MediaItemStatus::unknown);
  }
  void stopObserving() override {
    log_->observed = 0;
    log_->status = nullptr;
    log_->failedToPlay = nullptr;
  }
  void pause() override { ++log_->pauses; }

 private:
  std::shared_ptr<BackendLog> log_;
};

// No error, true and 1. The load table below shows that false in the second place or 0 in the
// third is enough to make the answer unsupported.
const MediaLoadResult playableVideo{std::nullopt, true, 1};

class WorkspaceVideoPreviewTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    // Creates ws as well as sub. The sub folder is there so that the path ws/sub/../clip.mp4 can
    // be resolved on disk.
    ASSERT_TRUE(QDir().mkpath(path("ws/sub")));
    // Plain text will do, since the scripted backend does not read the file; only its path and
    // attributes matter.
    write(path("ws/clip.mp4"), "not really a movie");
  }

  // An empty root stands for the ws folder.
  std::unique_ptr<WorkspaceVideoPreview> make(const QString& file, const QString& root = {}) {
    log = std::make_shared<BackendLog>();
    return make(QUrl::fromLocalFile(file), QUrl::fromLocalFile(root.isEmpty() ? path("ws") : root));
  }
  // Every preview gets a fresh log, and `log` then points to the newest one. A test that makes a
  // second preview must copy the pointer first if it still wants to read the earlier log.
  std::unique_ptr<WorkspaceVideoPreview> make(const QUrl& file, const QUrl& root) {
    log = std::make_shared<BackendLog>();
    return std::make_unique<WorkspaceVideoPreview>(file, root, std::make_unique<ScriptedBackend>(log));
  }
  // A preview whose item is the backend's current one, still loading.
  std::unique_ptr<WorkspaceVideoPreview> playing() {
    // The load answer is handled within the call, but item reports are queued for the main thread.
    // The turn of the event loop delivers the unknown report from observe(), so that tests start
    // with nothing outstanding.
    auto preview = make(path("ws/clip.mp4"));
    log->answer(playableVideo);
    testwait::turn();
    return preview;
  }
  // Item 0 means the observed item. The loop is turned because a status only reaches the phase
  // once the main thread has run.
  void report(MediaItemStatus status, ItemId item = 0) {
    log->status(item ? item : log->observed, status);
    testwait::turn();
  }

  std::shared_ptr<BackendLog> log;
};

TEST_F(WorkspaceVideoPreviewTest, OnlyRegularFilesStrictlyInsideTheWorkspaceAreOpened) {
  write(path("outside.mp4"), "x");
  // The name ws2 begins with ws, so a plain string prefix check would wrongly take this folder as
  // part of the workspace.
  ASSERT_TRUE(QDir().mkpath(path("ws2")));
  write(path("ws2/clip.mp4"), "x");
  // A directory with a video's name: it lies inside the workspace but is not a regular file, hence
  // unreadable and not outsideWorkspace.
  ASSERT_TRUE(QDir().mkpath(path("ws/clip.mov")));
  // Both links lie in ws, but they are judged by their target: this one leads out and is refused,
  // the next one stays inside and loads.
  ASSERT_TRUE(QFile::link(path("outside.mp4"), path("ws/link.mp4")));
  ASSERT_TRUE(QFile::link(path("ws/clip.mp4"), path("ws/inner-link.mp4")));
  // Opening a pipe for reading normally blocks until a writer appears, so a preview that opened it
  // before checking the file type would hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("ws/pipe.mp4")).constData(), 0600), 0);
  const auto failed = [](VideoPreviewFailure f) { return Phase::failed(f); };
  const struct {
    QUrl file;
    QUrl root;
    Phase phase;
  } cases[] = {
      {QUrl::fromLocalFile(path("outside.mp4")), {}, failed(VideoPreviewFailure::outsideWorkspace)},
      {QUrl::fromLocalFile(path("ws/link.mp4")), {}, failed(VideoPreviewFailure::outsideWorkspace)},
      {QUrl::fromLocalFile(path("ws")), {}, failed(VideoPreviewFailure::outsideWorkspace)},
      {QUrl::fromLocalFile(path("ws2/clip.mp4")), {}, failed(VideoPreviewFailure::outsideWorkspace)},
      {QUrl(QStringLiteral("https://example.org/clip.mp4")), {}, failed(VideoPreviewFailure::outsideWorkspace)},
      {QUrl::fromLocalFile(path("ws/gone.mp4")), {}, failed(VideoPreviewFailure::missing)},
      {QUrl::fromLocalFile(path("ws/clip.mov")), {}, failed(VideoPreviewFailure::unreadable)},
      {QUrl::fromLocalFile(path("ws/pipe.mp4")), {}, failed(VideoPreviewFailure::unreadable)},
      {QUrl::fromLocalFile(path("ws/sub/../clip.mp4")), {}, Phase::loading()},
      {QUrl::fromLocalFile(path("ws/inner-link.mp4")), {}, Phase::loading()},
      // "/" holds every other path.
      {QUrl::fromLocalFile(path("ws/clip.mp4")), QUrl::fromLocalFile(QStringLiteral("/")), Phase::loading()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toString().toStdString());
    auto preview = make(c.file, c.root.isEmpty() ? QUrl::fromLocalFile(path("ws")) : c.root);
    EXPECT_EQ(preview->phase(), c.phase);
    // A refused file must reach neither openAsset() nor load(). An accepted one is loaded exactly
    // once and has no current item yet, because the load is still unanswered.
    const bool opened = c.phase == Phase::loading();
    EXPECT_EQ(log->assetOpened, opened);
    EXPECT_EQ(log->loads, opened ? 1 : 0);
    EXPECT_EQ(log->current, 0u);
  }
}

TEST_F(WorkspaceVideoPreviewTest, LoadAnswersDecideBetweenAnItemAndAFailure) {
  const MediaError format{MediaErrorCode::fileFormatNotRecognized, {}};
  const struct {
    MediaLoadResult result;
    Phase phase;
  } cases[] = {
      {{std::nullopt, false, 1}, Phase::failed(VideoPreviewFailure::unsupported)},
      {{std::nullopt, true, 0}, Phase::failed(VideoPreviewFailure::unsupported)},
      {{format}, Phase::failed(VideoPreviewFailure::unsupported)},
      {{MediaError{MediaErrorCode::decoderNotFound, {}}}, Phase::failed(VideoPreviewFailure::unsupported)},
      {{MediaError{MediaErrorCode::operationNotSupportedForAsset, {}}},
       Phase::failed(VideoPreviewFailure::unsupported)},
      {{MediaError{MediaErrorCode::other, {}}}, Phase::failed(VideoPreviewFailure::unreadable)},
      {playableVideo, Phase::loading()},
  };
  for (const auto& c : cases) {
    auto preview = make(path("ws/clip.mp4"));
    log->answer(c.result);
    testwait::turn();
    EXPECT_EQ(preview->phase(), c.phase);
    // After a good answer the phase is still loading, as only an item report can make it ready.
    // The item is 1 because each case has a new log; after a failure nothing is current or
    // observed.
    const bool item = c.phase == Phase::loading();
    EXPECT_EQ(log->current, item ? 1u : 0u);
    EXPECT_EQ(log->observed, item ? 1u : 0u);
  }
}

TEST_F(WorkspaceVideoPreviewTest, ALoadThatFailsForADeletedFileIsMissing) {
  auto preview = make(path("ws/clip.mp4"));
  // The answer's error alone would mean unsupported, as in the table above. With the file gone by
  // then, the preview must look at the disk again and name that reason instead.
  ASSERT_TRUE(QFile::remove(path("ws/clip.mp4")));
  log->answer({MediaError{MediaErrorCode::fileFormatNotRecognized, {}}});
  // Checked without turning the event loop: a load failure takes effect inside the answer, and
  // playback is paused once.
  EXPECT_EQ(preview->phase(), Phase::failed(VideoPreviewFailure::missing));
  EXPECT_EQ(log->pauses, 1);
}

TEST_F(WorkspaceVideoPreviewTest, ItemReportsMoveThePhaseOnTheMainThread) {
  auto preview = playing();
  report(MediaItemStatus::unknown);
  EXPECT_EQ(preview->phase(), Phase::loading());
  // A report from a decoder thread is applied only once the main thread runs.
  std::thread([this] { log->status(log->observed, MediaItemStatus::readyToPlay); }).join();
  EXPECT_EQ(preview->phase(), Phase::loading());
  testwait::turn();
  EXPECT_EQ(preview->phase(), Phase::ready());

  const struct {
    std::optional<MediaError> error;
    VideoPreviewFailure reason;
  } failures[] = {
      {MediaError{MediaErrorCode::decoderNotFound, {}}, VideoPreviewFailure::unsupported},
      {MediaError{MediaErrorCode::other, {}}, VideoPreviewFailure::unreadable},
      {std::nullopt, VideoPreviewFailure::unreadable},
  };
  // Each round makes a new preview and log, and the first preview stays alive on its own log.
  for (const auto& f : failures) {
    auto item = playing();
    // A status report carries no error, so the preview has to fetch it from the backend. It must
    // be in place before the report; with none at all the reason falls back to unreadable.
    log->itemError = f.error;
    report(MediaItemStatus::failed);
    EXPECT_EQ(item->phase(), Phase::failed(f.reason));
    EXPECT_EQ(log->current, 1u) << "a failure keeps the item";
  }
}

TEST_F(WorkspaceVideoPreviewTest, ReportsAboutAnItemNoLongerCurrentAreIgnored) {
  auto preview = playing();
  const ItemId old = log->observed;
  // Puts another item in the current place while the handlers for the old one are still installed,
  // as when a report is overtaken by a change of item. Both the status and the failure handler
  // must compare the id with the current item.
  log->current = 7;
  report(MediaItemStatus::readyToPlay, old);
  log->failedToPlay(old, MediaError{});
  EXPECT_EQ(preview->phase(), Phase::loading());
}

// The reason is chosen in this order: a deleted file, then the reported error, then the item's own
// error, then unreadable. The row with MediaError{} shows that even a default error counts as
// reported and keeps the item's format error from being used.
TEST_F(WorkspaceVideoPreviewTest, PlaybackFailuresNameTheirReason) {
  const MediaError format{MediaErrorCode::fileFormatNotRecognized, {}};
  const struct {
    std::optional<MediaError> reported;
    std::optional<MediaError> ofItem;
    bool deleted;
    VideoPreviewFailure reason;
  } cases[] = {
      {format, std::nullopt, false, VideoPreviewFailure::unsupported},
      {std::nullopt, format, false, VideoPreviewFailure::unsupported},  // the item's own error stands in
      {std::nullopt, std::nullopt, false, VideoPreviewFailure::unreadable},
      {MediaError{}, format, false, VideoPreviewFailure::unreadable},
      {format, std::nullopt, true, VideoPreviewFailure::missing},
  };
  for (const auto& c : cases) {
    // Written anew for each case, so that no case depends on whether an earlier one removed the
    // file.
    write(path("ws/clip.mp4"), "movie");
    auto preview = playing();
    report(MediaItemStatus::readyToPlay);
    ASSERT_EQ(preview->phase(), Phase::ready());
    if (c.deleted) {
      ASSERT_TRUE(QFile::remove(path("ws/clip.mp4")));
    }
    log->itemError = c.ofItem;
    // Counted as a difference, so that pauses made while getting to ready do not matter.
    const int pauses = log->pauses;
    // Unlike a status report, this takes effect without a turn of the event loop.
    log->failedToPlay(log->observed, c.reported);
    EXPECT_EQ(preview->phase(), Phase::failed(c.reason));
    EXPECT_EQ(log->pauses, pauses + 1);
  }
}

TEST_F(WorkspaceVideoPreviewTest, StopEndsTheWorkAndLeavesThePhase) {
  auto loading = make(path("ws/clip.mp4"));
  // Copied because stop() makes the backend drop its handler; the copy is the late answer.
  auto answer = log->pendingLoad;
  auto loadingLog = log;
  loading->stop();
  EXPECT_EQ(loadingLog->cancels, 1);
  answer(playableVideo);  // an answer already on its way
  EXPECT_EQ(loading->phase(), Phase::loading());
  EXPECT_EQ(loadingLog->current, 0u);
  const int pauses = loadingLog->pauses;
  // A second stop() finds no load to cancel, so cancels stays at 1, yet it still pauses. Calling
  // it repeatedly must do no harm.
  loading->stop();
  EXPECT_EQ(loadingLog->cancels, 1);
  EXPECT_EQ(loadingLog->current, 0u);
  EXPECT_EQ(loadingLog->pauses, pauses + 1);

  auto preview = playing();
  // stopObserving() clears the logged handler, so the copy is needed to reach it. The report is
  // queued while the item is still current, and must be dropped when its turn comes after stop().
  auto status = log->status;
  const ItemId item = log->observed;
  status(item, MediaItemStatus::readyToPlay);  // scheduled before stop, run after
  preview->stop();
  testwait::turn();
  EXPECT_EQ(preview->phase(), Phase::loading());
  EXPECT_EQ(log->current, 0u);
  EXPECT_EQ(log->observed, 0u);

  // Destruction stops, too.
  auto dropped = playing();
  auto droppedLog = log;
  // The backend goes with the preview, but the log is shared and can still be read.
  dropped.reset();
  EXPECT_EQ(droppedLog->current, 0u);
  EXPECT_EQ(droppedLog->observed, 0u);
}

TEST_F(WorkspaceVideoPreviewTest, EveryWriteOfThePhaseTellsItsObservers) {
  auto preview = playing();
  int changes = 0;
  QObject::connect(preview.get(), &platform::ObservableObject::didChange, [&](const QString& property) {
    EXPECT_EQ(property, QStringLiteral("phase"));
    ++changes;
  });
  bool tracked = false;
  // The first closure's read of the phase is what registers the interest; the second runs when
  // that phase is written.
  platform::withObservationTracking([&] { (void)preview->phase(); }, [&] { tracked = true; });
  report(MediaItemStatus::readyToPlay);
  // Repeats the value the phase already has. It still counts as a change, giving 2 in total, so
  // observers must not take a notification as proof of a different value.
  report(MediaItemStatus::readyToPlay);
  EXPECT_TRUE(tracked);
  EXPECT_EQ(changes, 2);
}

TEST_F(WorkspaceVideoPreviewTest, IsCurrentFollowsTheFileOnDisk) {
  const QString clip = path("ws/clip.mp4");
  // Sets access and modification time to a whole second, so that a date can be restored exactly
  // later on.
  const auto setTime = [](const QString& file, qint64 seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
  };
  // Has to come before make(), which records the state that isCurrent() compares with.
  setTime(clip, 1000000);
  auto preview = make(clip);
  EXPECT_TRUE(preview->isCurrent());
  write(path("ws/other.mp4"), "neighbour");
  EXPECT_TRUE(preview->isCurrent()) << "another file of the folder changed";

  write(clip, "not really a movie");  // same size, new date
  EXPECT_FALSE(preview->isCurrent());
  // Putting the date back makes the preview current again: the answer is worked out anew at each
  // call, and the inode change time, which utimensat() also moves, plays no part.
  setTime(clip, 1000000);
  EXPECT_TRUE(preview->isCurrent());

  // Same bytes and date in a new file.
  write(path("ws/copy.mp4"), "not really a movie");
  // The copy exists beside the original until the rename, so the two cannot share an inode number.
  // Path, size and date then all match, and only the file's identity tells them apart.
  setTime(path("ws/copy.mp4"), 1000000);
  ASSERT_EQ(::rename(QFile::encodeName(path("ws/copy.mp4")).constData(), QFile::encodeName(clip).constData()), 0);
  EXPECT_FALSE(preview->isCurrent());

  // Files whose attributes cannot be read compare by path.
  auto gone = make(path("ws/gone.mp4"));
  EXPECT_TRUE(gone->isCurrent());
  // All other members keep their defaults, which is what the fingerprint of a file without
  // readable attributes has to look like. Two of these are equal when their canonical paths are.
  WorkspaceVideoPreview::Fingerprint pathOnly;
  pathOnly.path = platform::paths::canonical(path("ws/gone.mp4"));
  EXPECT_EQ(gone->fingerprint(), pathOnly);
}

TEST(VideoPreviewFailure, MessagesReadInEnglish) {
  // The exact wording is pinned here, so a change to a message has to be made in this test too.
  EXPECT_EQ(errorDescription(VideoPreviewFailure::missing), QStringLiteral("The video no longer exists."));
  EXPECT_EQ(errorDescription(VideoPreviewFailure::unsupported),
            QStringLiteral("This video format or encoding cannot be played."));
  EXPECT_EQ(errorDescription(VideoPreviewFailure::unreadable), QStringLiteral("The video could not be read."));
  EXPECT_EQ(errorDescription(VideoPreviewFailure::outsideWorkspace),
            QStringLiteral("The video is outside this workspace."));
}

}  // namespace
}  // namespace nv
