// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace preview pane over a display the test drives: the header,
// each phase of an image and a video, the fitted picture's pixels, the real
// video player kept across redraws and theme changes, and "Back to Note".
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimediaWidgets/QVideoWidget>

#include "App/appearance/WindowStyle.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/look/ThemeStore.h"
#include "App/shell/WorkspacePreviewPane.h"
#include "App/shell/WorkspaceVideoPlayer.h"
#include "Editor/documents/ThemeFile.h"
#include "Editor/workspace/MediaBackend.h"
#include "Editor/workspace/WorkspaceVideoPreview.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Observation.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"
#include "tests/support/MediaFiles.h"

namespace nv {
namespace {

using ImagePhase = WorkspaceImagePreview::Phase;
using VideoPhase = WorkspaceVideoPreview::Phase;

// The session's observed display, as far as the pane reads it.
class PreviewDisplayModel : public platform::ObservableObject {
 public:
  // Declared before display, which takes a reference to it: members are initialised in declaration
  // order, so swapping the two would hand display a registrar that does not exist yet.
  platform::ObservationRegistrar registrar{this};
  platform::Observed<WorkspaceDisplay> display{registrar, QStringLiteral("display")};
};

// A backend that answers its load when the test says so.
class HeldVideoBackend final : public MediaBackend {
 public:
  // No media player stands behind this backend, so it suits the loading and failed phases; the
  // tests that need a playing video use a preview made without a backend of its own.
  QMediaPlayer* player() override { return nullptr; }
  void openAsset(std::unique_ptr<QFile>) override {}
  // Keeps the completion handler instead of calling it, which holds the preview in its loading
  // phase until the test calls pending with a result of its choice.
  void load(LoadHandler done) override { pending = std::move(done); }
  // Dropping the handler means a cancelled load can no longer be answered from the test.
  void cancelLoading() override { pending = nullptr; }
  ItemId makeItem() override { return 1; }
  void setCurrentItem(ItemId) override {}
  ItemId currentItem() const override { return 0; }
  std::optional<MediaError> itemError(ItemId) const override { return std::nullopt; }
  void observe(ItemId, StatusHandler, FailureHandler) override {}
  void stopObserving() override {}
  void pause() override {}
  LoadHandler pending;
};

// Drives the pane through model alone: the pane reads its display from there, and a click on the
// back button only raises returns. Previews load from files under "ws", the folder each of them is
// given as its workspace.
class WorkspacePreviewPaneTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path("ws")));
  }
  void TearDown() override {
    // The pane goes first because it may still show a player owned by one of the videos; both go
    // before the sandbox that holds their files is torn down.
    pane.reset();
    videos.clear();
    FileSandbox::TearDown();
  }
  WorkspacePreviewPane& make() {
    // The pane gets a function that reads the display, not a display, so show() may run before or
    // after this. Called afterwards, make() draws what was already set.
    pane = std::make_unique<WorkspacePreviewPane>([this] { return model.display.get(); }, [this] { ++returns; },
                                                  look.get());
    pane->resize(500, 400);
    pane->show();
    return *pane;
  }
  // Works without a pane too, since it touches only the model; the tests use that to choose the
  // first display the pane ever sees.
  void show(WorkspaceDisplay display) {
    model.display.set(std::move(display));
    settle();
  }
  // Two turns, so that work queued by a change runs, and then the work which that queued in turn,
  // before the test looks at the widgets.
  static void settle() {
    testwait::turn();
    testwait::turn();
  }
  QUrl file(const QString& name) const { return QUrl::fromLocalFile(path("ws/") + name); }
  // With a null backend the preview comes up with a real media player, which readyVideo() relies
  // on. The copy kept in videos lets the preview outlive its time on display, so its player can
  // still be examined then.
  std::shared_ptr<WorkspaceVideoPreview> video(const QString& name, std::unique_ptr<MediaBackend> backend = nullptr) {
    auto preview =
        std::make_shared<WorkspaceVideoPreview>(file(name), QUrl::fromLocalFile(path("ws")), std::move(backend));
    videos.push_back(preview);
    return preview;
  }
  // The file is written first because the preview loads without being shown. The wait ends on a
  // failure as well as on success, and the next check tells the two apart; it is an EXPECT since a
  // function that returns a value cannot use ASSERT.
  std::shared_ptr<WorkspaceVideoPreview> readyVideo(const QString& name) {
    write(path("ws/") + name, mediafiles::rawVideo());
    auto preview = video(name);
    EXPECT_TRUE(testwait::until([&] { return preview->phase() != VideoPhase::loading(); }, 15000));
    EXPECT_EQ(preview->phase(), VideoPhase::ready());
    return preview;
  }
  // Gives an empty text when there is no content or no caption, so a comparison fails instead of
  // reading through a null pointer. The pane itself must have been made.
  QString caption() const {
    auto* label =
        pane->content() ? pane->content()->findChild<QLabel*>(QStringLiteral("workspacePreviewCaption")) : nullptr;
    return label ? label->text() : QString();
  }
  // Null both when the pane has no content and when its content is something else, so a non-null
  // result by itself shows that the failure view is up.
  ContentUnavailableView* unavailable() const { return dynamic_cast<ContentUnavailableView*>(pane->content()); }

  PreviewDisplayModel model;
  std::unique_ptr<platform::UserDefaults> look = platform::UserDefaults::inMemory();
  std::vector<std::shared_ptr<WorkspaceVideoPreview>> videos;
  // Null until make() runs. Declared after videos, so it is also destroyed before them should
  // TearDown not have reset it.
  std::unique_ptr<WorkspacePreviewPane> pane;
  int returns = 0;
};

TEST_F(WorkspacePreviewPaneTest, AnImageFromLoadingToFittedPixelsAndItsFailure) {
  show(WorkspaceDisplay::ofImage({file(QStringLiteral("wide.png")), ImagePhase::loading()}));
  WorkspacePreviewPane& p = make();
  EXPECT_EQ(p.titleLabel()->text(), QStringLiteral("Image Preview"));
  EXPECT_EQ(p.backButton()->text(), QStringLiteral("Back to Note"));
  EXPECT_EQ(caption(), QStringLiteral("Loading Image…"));

  // 40 × 20 red pixels: twice as wide as high, fitted inside 20 points of padding.
  QImage red(40, 20, QImage::Format_RGB32);
  // A QImage made from a size alone has uninitialised pixels, so the colour checks below need this
  // fill.
  red.fill(Qt::red);
  show(WorkspaceDisplay::ofImage({file(QStringLiteral("wide.png")), ImagePhase::ready(red)}));
  QWidget* content = p.content();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->accessibleName(), QStringLiteral("wide.png"));
  const QImage painted = content->grab().toImage();
  // 20 points of padding on each side take 40 from the width and 40 from the height.
  const QSize area = content->size() - QSize(40, 40);
  // The smaller ratio wins, so the whole picture fits. With content of 500 × 360 the area is 460 ×
  // 320, the ratios are 11.5 and 16, and the picture is painted 460 × 230.
  const double scale = qMin(area.width() / 40.0, area.height() / 20.0);
  ASSERT_GT(scale, 1.0) << "scaled up to fit";
  const QPoint centre = QRect(QPoint(), content->size()).center();
  const int halfHeight = int(20 * scale / 2);
  // The grabbed image is measured in device pixels while the positions below are in points: at a
  // ratio of 2, point 25 is pixel 50.
  const int dpr = int(content->devicePixelRatioF());
  const auto at = [&](int x, int y) { return painted.pixelColor(x * dpr, y * dpr); };
  EXPECT_EQ(at(centre.x(), centre.y()), QColor(Qt::red));
  // Point 25 is 5 inside the padding. It is red only when the width limits the scale; if the
  // height did, the picture would start further to the right.
  EXPECT_EQ(at(25, centre.y()), QColor(Qt::red)) << "full width inside the padding";
  EXPECT_NE(at(10, centre.y()), QColor(Qt::red)) << "the padding stays clear";
  // Three points above the picture's top edge. At a scale of 11.5 that is 118 above the centre,
  // which a picture stretched over an area 320 high would still cover, as it reaches 160.
  EXPECT_NE(at(centre.x(), centre.y() - halfHeight - 3), QColor(Qt::red)) << "the aspect ratio is kept";

  show(
      WorkspaceDisplay::ofImage({file(QStringLiteral("wide.png")), ImagePhase::failed(ImagePreviewFailure::tooLarge)}));
  ASSERT_NE(unavailable(), nullptr);
  EXPECT_EQ(unavailable()->title(), QStringLiteral("Unable to Preview Image"));
  EXPECT_EQ(unavailable()->symbol(), QStringLiteral("photo"));
  EXPECT_EQ(unavailable()->description(), QStringLiteral("The image exceeds the preview limits."));

  show(WorkspaceDisplay::workingDocument());
  EXPECT_EQ(p.content(), nullptr);
}

TEST_F(WorkspacePreviewPaneTest, AVideoFollowsItsPhase) {
  write(path("ws/clip.mov"), "bytes");
  auto backend = std::make_unique<HeldVideoBackend>();
  // Taken before the move, as backend is empty afterwards; the pointer stays good because the
  // preview, held in videos, owns the object.
  HeldVideoBackend* held = backend.get();
  auto preview = video(QStringLiteral("clip.mov"), std::move(backend));
  show(WorkspaceDisplay::ofVideo(preview));
  WorkspacePreviewPane& p = make();
  EXPECT_EQ(p.titleLabel()->text(), QStringLiteral("Video Preview"));
  EXPECT_EQ(caption(), QStringLiteral("Loading Video…"));

  // The phase changes on the preview alone; the pane follows it.
  ASSERT_TRUE(testwait::until([&] { return bool(held->pending); }));
  // Answers the load by hand. The model's display is not set again, so the failure view can appear
  // only if the pane observes the preview itself.
  held->pending(MediaLoadResult{MediaError{MediaErrorCode::fileFormatNotRecognized, {}}, false, 0});
  ASSERT_TRUE(testwait::until([&] { return unavailable() != nullptr; }));
  EXPECT_EQ(unavailable()->title(), QStringLiteral("Unable to Preview Video"));
  EXPECT_EQ(unavailable()->symbol(), QStringLiteral("video"));
  // Compared with the failure the preview holds, not a fixed text, so this checks that the pane
  // passes on the preview's own error.
  EXPECT_EQ(unavailable()->description(), errorDescription(preview->phase().failure));
}

TEST_F(WorkspacePreviewPaneTest, TheRealPlayerKeepsPlayingAcrossRedrawsAndPausesOnTheWayBack) {
  auto first = readyVideo(QStringLiteral("clip.avi"));
  show(WorkspaceDisplay::ofVideo(first));
  WorkspacePreviewPane& p = make();
  WorkspaceVideoPlayer* player = p.videoPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->objectName(), QStringLiteral("workspaceVideoPlayer"));
  EXPECT_EQ(player->accessibleName(), QStringLiteral("clip.avi"));
  // The view shows the preview's own media player and makes no second one, so playback state
  // belongs to the preview.
  EXPECT_EQ(player->player(), first->player());
  EXPECT_EQ(first->player()->videoOutput(), player->videoWidget());

  // Looping keeps a short clip from reaching its end during the theme change, which would fail the
  // playing check for the wrong reason.
  first->player()->setLoops(QMediaPlayer::Infinite);
  first->player()->play();
  ASSERT_TRUE(testwait::until([&] { return first->player()->playbackState() == QMediaPlayer::PlayingState; }));
  const QColor before = p.grab().toImage().pixelColor(2, 2);
  // The value comes first and the key second. The pane was built on these defaults, so writing the
  // theme here is enough to restyle it.
  look->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  settle();
  const QColor sumiSurface = WindowStyle(ThemeStore::shared().theme(QStringLiteral("sumi"))).surface.toQColor();
  EXPECT_EQ(p.grab().toImage().pixelColor(2, 2), sumiSurface);
  // Rules out a first theme with the same surface colour, with which the check above would pass
  // without any redraw.
  EXPECT_NE(before, sumiSurface);
  EXPECT_EQ(p.videoPlayer(), player) << "the same player view";
  EXPECT_EQ(first->player()->playbackState(), QMediaPlayer::PlayingState);

  // Another ready video reuses the view and pauses the first.
  auto second = readyVideo(QStringLiteral("other.avi"));
  show(WorkspaceDisplay::ofVideo(second));
  EXPECT_EQ(p.videoPlayer(), player);
  EXPECT_EQ(player->player(), second->player());
  EXPECT_EQ(player->accessibleName(), QStringLiteral("other.avi"));
  EXPECT_NE(first->player()->playbackState(), QMediaPlayer::PlayingState);
  // The one video widget moves between players, so the first must let go of it as the second takes
  // it.
  EXPECT_EQ(first->player()->videoOutput(), nullptr);
  EXPECT_EQ(second->player()->videoOutput(), player->videoWidget());

  second->player()->play();
  ASSERT_TRUE(testwait::until([&] { return second->player()->playbackState() == QMediaPlayer::PlayingState; }));
  // The click only calls the callback, which here counts. The display does not change by itself,
  // so the test then sets the working document by hand.
  p.backButton()->click();
  EXPECT_EQ(returns, 1);
  show(WorkspaceDisplay::workingDocument());
  EXPECT_EQ(p.videoPlayer(), nullptr);
  // The preview is still alive in videos, so playback stopped because the pane let go of it and
  // not because its player was destroyed.
  EXPECT_NE(second->player()->playbackState(), QMediaPlayer::PlayingState);
  EXPECT_EQ(second->player()->videoOutput(), nullptr);
}

}  // namespace
}  // namespace nv
