// SPDX-License-Identifier: GPL-3.0-or-later
// The chosen theme's light or dark on a real X server: the frames' theme
// variant property that title bars follow, and the menu bar and an alert as
// they are drawn on screen.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include "App/appearance/ThemedWindow.h"
#include "App/look/ThemeStore.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/window/WindowAppearance.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

using platform::WindowAppearance;

// `_GTK_THEME_VARIANT` of the frame's native window as the X server has it.
QString themeVariantOf(QWidget& frame) {
  // The X11 interface exists only on the xcb platform and is used here without a check, so callers
  // depend on the skip in SetUp. Asking over Qt's own connection also puts the query behind the
  // requests Qt has already sent on it, since the server takes one connection's requests in order.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  const QByteArray name = QByteArrayLiteral("_GTK_THEME_VARIANT");
  // The 1 asks only for an atom that already exists. If no client has ever interned the name, the
  // atom comes back as 0, the property request then fails, and the function returns an empty
  // string.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
  if (!atom) return {};
  // The first 0 keeps the property on the window after reading. The length counts four-byte units,
  // so 64 reads at most 256 bytes.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, xcb_window_t(frame.winId()), atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
      nullptr);
  free(atom);
  if (!reply) return {};
  // The property bytes carry no terminating zero, hence the explicit length. fromUtf8 copies them,
  // so the reply can be freed right after; a window without the property gives length 0 and an
  // empty string.
  const QString value =
      QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  free(reply);
  return value;
}

// The mean lightness of what the screen shows of `widget`.
int shownLightness(QWidget& widget) {
  // The screen is measured, not the widget, so a repaint that was only just asked for needs time
  // to get there.
  testwait::run(80);
  const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
  // Window id 0 grabs the screen itself, so anything lying over the widget counts as well.
  const QImage shot = widget.screen()->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height()).toImage();
  if (shot.isNull()) return -1;
  qint64 sum = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) sum += QColor(shot.pixel(x, y)).lightness();
  }
  // Lightness runs from 0 for black to 255 for white. Half black and half white pixels give 127,
  // as the division drops the fraction.
  return int(sum / (qint64(shot.width()) * shot.height()));
}

class WindowAppearanceWindowTest : public nv::testing::SceneWindowTest {
 protected:
  // Skipping here keeps the test body from running, but TearDown still runs afterwards.
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
  // Palette and appearance setting belong to the application, not to the fixture, so values left
  // by a chosen theme would carry over into the next test.
  void TearDown() override {
    SceneWindowTest::TearDown();
    QApplication::setPalette(desktop_);
    platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::system);
  }

  // The page listens to the same store that choose() writes, which is how a later choice reaches
  // windows already open.
  platform::SceneWindow* page(const QString& title) {
    platform::SceneWindow* window = make(title);
    auto* content = new QLabel(QStringLiteral("The page of ") + title);
    content->setAlignment(Qt::AlignCenter);
    (new ThemedWindow(suite.get(), &ThemeStore::shared()))->placeOver(*content);
    window->setContentWidget(content);
    return window;
  }

  // The value comes first and the key second. Nothing else is told about the change; the windows
  // have to notice it through the store.
  void choose(const char* id) { suite->set(QString::fromLatin1(id), QStringLiteral("editorTheme")); }

  // Read while the fixture is constructed, before a test can choose a theme, so this is the
  // palette to go back to.
  const QPalette desktop_ = QApplication::palette();
  // Pages get this store as a raw pointer. As a member it outlives TearDown, where the base class
  // still has its turn.
  std::unique_ptr<platform::UserDefaults> suite = platform::UserDefaults::inMemory();
};

TEST_F(WindowAppearanceWindowTest, TitleBarVariantMenuBarAndAlertFollowTheTheme) {
  choose("sumi");
  platform::SceneWindow* first = page(QStringLiteral("Notes"));
  platform::SceneWindow* second = page(QStringLiteral("Drafts"));
  platform::WindowTabGroup::addTabbedWindow(*first, *second, platform::WindowTabGroup::Ordering::above);
  platform::WindowFrame* frame = first->frame();
  frame->setGeometry(60, 60, 640, 360);
  QMenu* file = frame->menuBar()->addMenu(QStringLiteral("File"));
  file->addAction(QStringLiteral("Open…"));
  frame->menuBar()->addMenu(QStringLiteral("Edit"));
  ASSERT_TRUE(activate(*second));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));

  EXPECT_EQ(themeVariantOf(*frame), QStringLiteral("dark"));
  EXPECT_LT(shownLightness(*frame->menuBar()), 100);
  auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save changes?"),
                                QStringLiteral("The note has changes that are not saved."), QMessageBox::Ok, frame);
  // Shown with show() and not exec(), so the test goes on while the alert is open; close() at the
  // end then deletes it.
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
  EXPECT_LT(shownLightness(*alert), 100);
  testshot::save(*frame, QStringLiteral("window-appearance-sumi.png"));
  testshot::save(*alert, QStringLiteral("window-appearance-sumi-alert.png"));

  // The alert stays open across the change, so it has to be redrawn and not just created dark. The
  // variant is read without any wait, so it must be set by the time choose() returns.
  choose("kinari");
  EXPECT_EQ(themeVariantOf(*frame), QStringLiteral("light"));
  EXPECT_GT(shownLightness(*frame->menuBar()), 150);
  EXPECT_GT(shownLightness(*alert), 150);
  testshot::save(*frame, QStringLiteral("window-appearance-kinari.png"));
  alert->close();
}

TEST_F(WindowAppearanceWindowTest, FramesMadeOrJoinedLaterCarryTheVariant) {
  choose("sumi");
  platform::SceneWindow* first = page(QStringLiteral("Notes"));
  platform::SceneWindow* second = page(QStringLiteral("Drafts"));
  platform::WindowTabGroup::addTabbedWindow(*first, *second, platform::WindowTabGroup::Ordering::above);
  ASSERT_TRUE(activate(*first));
  EXPECT_EQ(themeVariantOf(*first->frame()), QStringLiteral("dark"));

  // A tab moved out gets a frame of its own, set once at its first show.
  const int before = WindowAppearance::counts().themeVariant;
  platform::WindowFrame::moveTabToNewWindow(*second);
  ASSERT_NE(second->frame(), first->frame());
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->frame()->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second->frame()));
  EXPECT_EQ(themeVariantOf(*second->frame()), QStringLiteral("dark"));
  // The counter runs on for the whole process, so only its difference from `before` means
  // anything: one new frame, one set.
  EXPECT_EQ(WindowAppearance::counts().themeVariant, before + 1);

  // Moved back into a frame that already carries it: nothing is set.
  platform::WindowTabGroup::addTabbedWindow(*first, *second, platform::WindowTabGroup::Ordering::above);
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->frame() == first->frame(); }));
  ASSERT_TRUE(activate(*second));
  EXPECT_EQ(WindowAppearance::counts().themeVariant, before + 1);

  // A window made after a change carries the new variant from its first show.
  choose("kinari");
  platform::SceneWindow* late = page(QStringLiteral("Archive"));
  ASSERT_TRUE(activate(*late));
  EXPECT_EQ(themeVariantOf(*late->frame()), QStringLiteral("light"));
  EXPECT_EQ(themeVariantOf(*first->frame()), QStringLiteral("light"));
}

}  // namespace
}  // namespace nv
