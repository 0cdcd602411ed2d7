// SPDX-License-Identifier: GPL-3.0-or-later
// The video preview on Qt Multimedia's FFmpeg backend, end to end, with
// movies made on the spot.
#include <gtest/gtest.h>

#include <QtMultimedia/QMediaPlayer>

#include "Editor/workspace/WorkspaceVideoPreview.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"
#include "tests/support/MediaFiles.h"

namespace nv {
namespace {

using Phase = WorkspaceVideoPreview::Phase;

class VideoPreviewPlaybackTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path("ws")));
  }
  std::unique_ptr<WorkspaceVideoPreview> show(const QString& name, const QByteArray& bytes) {
    write(path("ws/") + name, bytes);
    return std::make_unique<WorkspaceVideoPreview>(QUrl::fromLocalFile(path("ws/") + name),
                                                   QUrl::fromLocalFile(path("ws")));
  }
  static bool settled(const WorkspaceVideoPreview& preview) {
    return testwait::until([&] { return preview.phase() != Phase::loading(); }, 15000);
  }
};

TEST_F(VideoPreviewPlaybackTest, AVideoBecomesReadyInThePlayer) {
  auto preview = show(QStringLiteral("clip.avi"), mediafiles::rawVideo());
  ASSERT_EQ(preview->phase(), Phase::loading());
  ASSERT_TRUE(settled(*preview));
  EXPECT_EQ(preview->phase(), Phase::ready());
  QMediaPlayer* player = preview->player();
  ASSERT_NE(player, nullptr);
  EXPECT_NE(player->sourceDevice(), nullptr);
  EXPECT_TRUE(player->source().isEmpty()) << "the player reads the opened file, not a location";
  EXPECT_TRUE(player->hasVideo());

  preview->stop();
  EXPECT_EQ(preview->phase(), Phase::ready());
  EXPECT_EQ(player->sourceDevice(), nullptr);
  EXPECT_EQ(preview->player(), player);
}

TEST_F(VideoPreviewPlaybackTest, SoundWithoutPicturesIsUnsupported) {
  auto preview = show(QStringLiteral("sound.mov"), mediafiles::audioOnly());
  ASSERT_TRUE(settled(*preview));
  EXPECT_EQ(preview->phase(), Phase::failed(VideoPreviewFailure::unsupported));
  EXPECT_EQ(preview->player()->sourceDevice(), nullptr);
}

TEST_F(VideoPreviewPlaybackTest, TextNamedLikeAMovieFailsForTheReasonItsErrorNames) {
  auto preview = show(QStringLiteral("notes.mp4"), QByteArray("Just some notes, no movie at all.\n").repeated(20));
  ASSERT_TRUE(settled(*preview));
  // What the backend itself reports for these bytes decides the reason: a
  // format error means unsupported, anything else unreadable.
  QFile file(path("ws/notes.mp4"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QMediaPlayer player;
  QMediaPlayer::Error error = QMediaPlayer::NoError;
  QObject::connect(&player, &QMediaPlayer::errorOccurred, [&](QMediaPlayer::Error e) { error = e; });
  player.setSourceDevice(&file);
  ASSERT_TRUE(testwait::until([&] { return error != QMediaPlayer::NoError; }));
  EXPECT_EQ(preview->phase(), Phase::failed(error == QMediaPlayer::FormatError ? VideoPreviewFailure::unsupported
                                                                               : VideoPreviewFailure::unreadable));
}

TEST_F(VideoPreviewPlaybackTest, StopWhileLoadingLeavesThePlayerEmpty) {
  auto preview = show(QStringLiteral("clip.avi"), mediafiles::rawVideo());
  preview->stop();
  testwait::run(300);
  EXPECT_EQ(preview->phase(), Phase::loading());
  EXPECT_EQ(preview->player()->sourceDevice(), nullptr);
  EXPECT_TRUE(preview->player()->source().isEmpty());
}

}  // namespace
}  // namespace nv
