// The application started as the executable starts it, on an X server: the
// first launch shows the default folder in a workspace window whose frame
// is exposed and drawn, with the welcome documents in the sidebar and the
// welcome note in the editor.
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"
#include "tests/App/app/NorvelApplicationFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv::testing {
namespace {

class NorvelApplicationWindowTest : public NorvelApplicationTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    NorvelApplicationTest::SetUp();
  }

  // Whether the picture holds more than one colour.
  static bool isDrawn(const QImage& image) {
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) {
        if (image.pixel(x, y) != first) return true;
      }
    }
    return false;
  }
};

TEST_F(NorvelApplicationWindowTest, FirstLaunchShowsTheWelcomeNoteOfTheDefaultFolder) {
  start();
  const auto entry = waitForWorkspace(defaultFolder());
  ASSERT_TRUE(entry) << "no workspace window on " << defaultFolder().toStdString();
  platform::WindowFrame* frame = entry->window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  EXPECT_EQ(frame->size(), QSize(1180, 760));

  expectDefaultFolderShown(entry);

  testwait::run(200);
  const QImage grab = frame->screen()->grabWindow(frame->winId()).toImage();
  EXPECT_TRUE(isDrawn(grab)) << "the frame is one flat colour";
  testshot::save(*frame, QStringLiteral("norvel-first-launch.png"));
}

}  // namespace
}  // namespace nv::testing
