// SPDX-License-Identifier: GPL-3.0-or-later
// The Appearance page on a real X server: real clicks reach the page's tab,
// a theme's swatch and the size slider; the workspace window behind turns
// dark with the chosen theme at once. Screenshots of both windows.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "App/appearance/WindowStyle.h"
#include "App/chrome/BarColor.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeStore.h"
#include "App/look/TypographyKeys.h"
#include "App/settings/AppearanceSettings.h"
#include "App/settings/SettingsSlider.h"
#include "App/settings/SettingsTabs.h"
#include "App/settings/SettingsView.h"
#include "App/settings/ThemeGrid.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "tests/App/app/NorvelApplicationFixture.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"

namespace nv::testing {
namespace {

// Works the running application through clicks on exposed windows and checks each choice in up to
// three places: the widget, the value stored in appearanceSuite() and the pixels grabbed from a
// window. The stored look keys, the page factory and EffectiveAppearance outlive a single test, so
// TearDown puts them back. Results are polled with testwait::until, because resizing and painting
// follow a click on later turns of the event loop.
class AppearanceSettingsOnScreenTest : public NorvelApplicationTest {
 protected:
  void SetUp() override {
    // The skip comes before the base class is set up. GoogleTest calls TearDown even after a
    // skipped SetUp, so TearDown makes the same platform check and returns before it takes down
    // what was not set up.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    NorvelApplicationTest::SetUp();
    // A theme or size left in the suite would change the starting look, and the click on the
    // second swatch might then change nothing.
    for (const QString& key : lookKeys()) appearanceSuite().remove(key);
    // An empty factory takes out a page another test may have put in; the cast to
    // AppearanceSettings below needs the real page.
    SettingsView::setPageFactory(SettingsPage::appearance, {});
  }
  void TearDown() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    for (const QString& key : lookKeys()) appearanceSuite().remove(key);
    NorvelApplicationTest::TearDown();
    SettingsView::setPageFactory(SettingsPage::appearance, {});
    platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::system);
  }
};

TEST_F(AppearanceSettingsOnScreenTest, RealClicksChooseTheDarkThemeAndTheLargestSize) {
  const QString folder = makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")});
  start({folder});
  const auto entry = waitForWorkspace(folder);
  ASSERT_TRUE(entry);
  // The note gives the workspace an editor, whose page color is sampled further down.
  ASSERT_TRUE(entry->session->open(folder + QStringLiteral("/a.md"), true));
  platform::WindowFrame* workspace = entry->window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace));
  app().openWindow(NorvelApp::settingsScene());
  platform::SceneWindow* settings = app().settingsWindow();
  ASSERT_TRUE(settings && testwait::until([&] { return settings->isKeyWindow(); }));
  auto* view = dynamic_cast<SettingsView*>(settings->contentWidget());
  ASSERT_TRUE(view);
  platform::WindowFrame* frame = settings->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));

  WindowInput input(*frame);
  QAbstractButton* tab = view->tabs()->button(SettingsPage::appearance);
  input.click(*tab, tab->rect().center());
  ASSERT_TRUE(testwait::until([&] { return view->page() == SettingsPage::appearance; }));
  auto* page = dynamic_cast<AppearanceSettings*>(view->pageWidget());
  ASSERT_TRUE(page);
  // The frame has to be taller than the page's scroll area before clicks are aimed into the page
  // or a screenshot is taken.
  ASSERT_TRUE(testwait::until([&] { return frame->height() > page->scrollArea()->height(); }));
  testwait::run(200);
  testshot::save(*frame, QStringLiteral("appearance-kinari.png"));

  ASSERT_EQ(page->themeGrid()->items().size(), 2);
  ThemeGridItem* sumi = page->themeGrid()->items().at(1);
  input.click(*sumi, sumi->rect().center());
  ASSERT_TRUE(testwait::until([&] { return sumi->isSelected(); }));
  // The stored name also confirms that the item at index 1 is the theme looked up below.
  EXPECT_EQ(appearanceSuite().object(QStringLiteral("editorTheme")), QVariant(QStringLiteral("sumi")));
  const WindowStyle dark(ThemeStore::shared().theme(QStringLiteral("sumi")));
  const QColor background = barColor(dark.background, view);
  // Samples a point 4 pixels in from the left and bottom edges, where the window's own background
  // shows.
  EXPECT_TRUE(
      testwait::until([&] { return frame->grab().toImage().pixelColor(4, frame->height() - 4) == background; }));
  // The workspace window behind follows at once: its editor is on the dark page.
  const QColor pageColor = barColor(*ThemeStore::shared().theme(QStringLiteral("sumi")).colors.background, view);
  EXPECT_TRUE(testwait::until([&] {
    // Grabbed anew on each try, since an image taken before the repaint would keep the old color.
    // The point lies 30 pixels in from the right edge at half height.
    const QImage shot = workspace->grab().toImage();
    return shot.pixelColor(shot.width() - 30, shot.height() / 2) == pageColor;
  }));

  SettingsSlider* slider = page->sizeSlider();
  // The slider may lie below the visible part of the scroll area, and a real click lands only on
  // what is visible.
  page->scrollArea()->ensureWidgetVisible(slider);
  testwait::run(100);
  // The last pixel column stands for the slider's maximum, hence the 32 expected in both the label
  // and the stored value.
  input.click(*slider, QPoint(slider->width() - 1, slider->height() / 2));
  ASSERT_TRUE(testwait::until([&] { return page->sizeLabel()->text() == QStringLiteral("32 pt"); }));
  EXPECT_EQ(appearanceSuite().object(QStringLiteral("editorFontSize")), QVariant(32.0));
  testwait::run(400);  // the knob settles
  testshot::save(*frame, QStringLiteral("appearance-sumi.png"));
  testshot::save(*workspace, QStringLiteral("appearance-sumi-workspace.png"));
}

}  // namespace
}  // namespace nv::testing
