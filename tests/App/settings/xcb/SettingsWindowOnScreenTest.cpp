// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window on a real X server: a real click on the taller page's
// tab makes the mapped window taller at the same width, the view inside
// 520 wide; real clicks flip a switch and move a slider; a real Escape
// closes the window. Screenshots of both pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "App/settings/SettingsGroup.h"
#include "App/settings/SettingsRow.h"
#include "App/settings/SettingsSlider.h"
#include "App/settings/SettingsTabs.h"
#include "App/settings/SettingsToggle.h"
#include "App/settings/SettingsView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

// Checks the settings window with two pages built by the test, 200 and 500 high, so the growth to
// expect is known exactly. The page's switch and slider are bound to the fixture's own `spelling`
// and `size`, and a click is verified by reading those variables. Each test puts a SettingsView
// into a window, waits until the frame is exposed and only then sends input to it.
class SettingsWindowOnScreenTest : public nv::testing::SceneWindowTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    // The factories capture `this`, so TearDown has to clear them before the fixture is destroyed;
    // a view made later would otherwise call into a dead object.
    SettingsView::setPageFactory(SettingsPage::general, [this] { return page(200); });
    SettingsView::setPageFactory(SettingsPage::appearance, [this] { return page(500); });
  }
  void TearDown() override {
    for (SettingsPage page : allSettingsPages) SettingsView::setPageFactory(page, {});
    SceneWindowTest::TearDown();
  }

  // Both pages have the same content and differ only in their fixed height. The controls hold
  // bindings to the fixture's members, so a page must not be used after the fixture is gone.
  QWidget* page(int height) {
    auto* page = new QWidget;
    page->setFixedHeight(height);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new SettingsGroup(QStringLiteral("Editing"),
                                    SettingsGroup::footerText(QStringLiteral("Changes apply to every window.")));
    group->addRow(new SettingsToggle(QStringLiteral("Check Spelling"), Binding<bool>::to(spelling)));
    auto* slider = new SettingsSlider(Binding<double>::to(size), 11, 32, 16);
    slider->setFixedWidth(180);
    group->addRow(new SettingsRow(QStringLiteral("Size"), slider));
    column->addWidget(group);
    // The stretch takes up the height left over, so the group sits at the top of either page
    // instead of being spread out.
    column->addStretch(1);
    return page;
  }

  bool spelling = false;
  // Starts away from the maximum, so the 32 read after the click must come from the slider.
  double size = 16;
};

TEST_F(SettingsWindowOnScreenTest, ARealClickOnTheTallerPagesTabGrowsTheWindowAtTheSameWidth) {
  platform::SceneWindow* window = make(QStringLiteral("Settings"), QStringLiteral("settings"));
  window->setTabbingMode(platform::SceneWindow::TabbingMode::disallowed);
  auto* view = new SettingsView;
  window->setContentWidget(view);
  ASSERT_TRUE(activate(*window));
  platform::WindowFrame* frame = window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  testwait::run(200);
  testshot::save(*frame, QStringLiteral("settings-general.png"));
  // Taken after the wait, since a frame still settling would give a wrong base for the comparison.
  const QRect before = frame->geometry();

  testing::WindowInput input(*frame);
  QAbstractButton* tab = view->tabs()->button(SettingsPage::appearance);
  input.click(*tab, tab->rect().center());
  // The difference between the pages is 500 - 200 = 300, and the window's other parts keep their
  // height.
  ASSERT_TRUE(testwait::until([&] { return frame->height() == before.height() + 300; }))
      << frame->height() << " from " << before.height();
  EXPECT_EQ(view->page(), SettingsPage::appearance);
  EXPECT_EQ(frame->width(), before.width());
  EXPECT_EQ(view->width(), 520);

  // Searched within the current page and only after the switch, as the general page holds a switch
  // and a slider of the same types.
  auto* toggle = view->pageWidget()->findChild<SettingsToggle*>();
  auto* slider = view->pageWidget()->findChild<SettingsSlider*>();
  ASSERT_TRUE(toggle && slider);
  // Aimed near the left end at half height rather than at the center of the wide row.
  input.click(*toggle, QPoint(30, toggle->height() / 2));
  EXPECT_TRUE(spelling);
  // The last pixel column gives the upper end of the range, 32.
  input.click(*slider, QPoint(slider->width() - 1, slider->height() / 2));
  EXPECT_EQ(size, 32);
  testwait::run(400);  // the knob settles
  testshot::save(*frame, QStringLiteral("settings-appearance.png"));
}

TEST_F(SettingsWindowOnScreenTest, EscapeClosesTheWindow) {
  // Closing may delete the window and its frame while the test still looks at them. A QPointer
  // turns null then, and a plain pointer would dangle.
  QPointer<platform::SceneWindow> window = make(QStringLiteral("Settings"), QStringLiteral("settings"));
  window->setTabbingMode(platform::SceneWindow::TabbingMode::disallowed);
  auto* view = new SettingsView;
  window->setContentWidget(view);
  ASSERT_TRUE(activate(*window));
  QPointer<platform::WindowFrame> frame = window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  testing::WindowInput input(*frame);
  // After a click on a switch too, which takes the focus.
  auto* toggle = view->pageWidget()->findChild<SettingsToggle*>();
  ASSERT_TRUE(toggle);
  input.click(*toggle, QPoint(30, toggle->height() / 2));
  input.key(QStringLiteral("Escape"), Qt::Key_Escape);
  // A deleted frame and a hidden one both count as closed.
  EXPECT_TRUE(testwait::until([&] { return !frame || !frame->isVisible(); })) << "Escape left the window open";
  EXPECT_TRUE(!window || !window->frame());
}

}  // namespace
}  // namespace nv
