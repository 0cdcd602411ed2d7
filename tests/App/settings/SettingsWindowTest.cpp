// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window in the started application: Ctrl+, opens one window
// on General, the window follows the selected page's height at a width of
// 520, a new window starts on General again, the chosen theme recolours it
// at once, and the keyboard alone reaches and changes every control.
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "App/appearance/WindowStyle.h"
#include "App/chrome/BarColor.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeStore.h"
#include "App/settings/SettingsGroup.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsRow.h"
#include "App/settings/SettingsSlider.h"
#include "App/settings/SettingsTabs.h"
#include "App/settings/SettingsToggle.h"
#include "App/settings/SettingsView.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "tests/App/app/NorvelApplicationFixture.h"

namespace nv::testing {
namespace {

// What the controls of the fake General page change.
struct SettingsWindowValues {
  // Counts instead of flagging, so that two key presses can be told from one.
  int pressed = 0;
  QString width = QStringLiteral("medium");
  bool spelling = false;
  double size = 16;
};

// A page of `height` holding one of each control over `values`.
QWidget* settingsWindowPage(int height, SettingsWindowValues& values) {
  // The controls bind to `values` by reference, so `values` has to outlive the page. The widgets
  // belong to the page through its layout.
  auto* page = new QWidget;
  // Fixed, so that the window height can be computed exactly from the page height.
  page->setFixedHeight(height);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* group = new SettingsGroup(QStringLiteral("Fake"));
  auto* button = new SettingsButton(QStringLiteral("Press"));
  QObject::connect(button, &QAbstractButton::clicked, page, [&values] { ++values.pressed; });
  group->addRow(new SettingsRow(QStringLiteral("Button"), button));
  group->addRow(
      new SettingsRow(QStringLiteral("Width"), new SettingsMenu({{QStringLiteral("medium"), QStringLiteral("Medium")},
                                                                 {QStringLiteral("wide"), QStringLiteral("Wide")}},
                                                                Binding<QString>::to(values.width))));
  group->addRow(new SettingsToggle(QStringLiteral("Check Spelling"), Binding<bool>::to(values.spelling)));
  // Ranges from 11 to 32 and starts at 16, so an arrow key has room in both directions.
  auto* slider = new SettingsSlider(Binding<double>::to(values.size), 11, 32, 16);
  slider->setFixedWidth(180);
  group->addRow(new SettingsRow(QStringLiteral("Size"), slider));
  column->addWidget(group);
  // Takes the spare height, so the group keeps its own size at the top whether the page is 200 or
  // 500 high.
  column->addStretch(1);
  return page;
}

// The page's push button (the menu is a button too).
SettingsButton* plainButton(QWidget* page) {
  // The search also returns every SettingsMenu, as that class derives from SettingsButton; those
  // are skipped.
  for (SettingsButton* button : page->findChildren<SettingsButton*>()) {
    if (!qobject_cast<SettingsMenu*>(button)) return button;
  }
  return nullptr;
}

// Replaces the General and Appearance pages with fake ones of known heights, 200 and 500, so that
// sizes can be computed and every kind of control is at hand. Tests open the window through
// pressSettingsKey() and reach its content through viewOf().
class SettingsWindowTest : public NorvelApplicationTest {
 protected:
  void SetUp() override {
    NorvelApplicationTest::SetUp();
    // The factories are static and capture this fixture, so TearDown() has to clear them. They are
    // set before any test opens the settings window, which builds its pages from them.
    SettingsView::setPageFactory(SettingsPage::general, [this] { return settingsWindowPage(200, values); });
    SettingsView::setPageFactory(SettingsPage::appearance, [this] { return settingsWindowPage(500, values); });
  }
  void TearDown() override {
    for (SettingsPage page : allSettingsPages) SettingsView::setPageFactory(page, {});
    // Leaves no theme stored, so that the next test starts on the default one.
    appearanceSuite().remove(QStringLiteral("editorTheme"));
    NorvelApplicationTest::TearDown();
    // The appearance setting is shared by the process, so it goes back to following the system.
    platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::system);
  }

  // Ctrl+, in `window`'s frame; the settings window once it is key.
  platform::SceneWindow* pressSettingsKey(platform::SceneWindow& window) {
    // The shortcut is sent to this window's frame, so the window has to be active first. That
    // matters on the second call, when the settings window was in front.
    window.makeKeyAndOrderFront();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.frame()));
    // Evaluated between activation and key press, so that the shortcut meets the commands as they
    // stand for this window.
    app().commands().evaluate();
    QTest::keyClick(window.frame(), Qt::Key_Comma, Qt::ControlModifier);
    platform::SceneWindow* settings = app().settingsWindow();
    // A missing window fails here without being dereferenced, and null is returned; viewOf()
    // passes it on for the caller to assert.
    EXPECT_TRUE(settings && testwait::until([&] { return settings->isKeyWindow(); }));
    return settings;
  }

  // Null for a missing window as well as for one with other content, so one assertion on the
  // result covers both.
  static SettingsView* viewOf(platform::SceneWindow* window) {
    return window ? dynamic_cast<SettingsView*>(window->contentWidget()) : nullptr;
  }

  // Goes over all the application's windows by scene, since settingsWindow() alone could not
  // reveal a second one.
  int settingsWindowCount() const {
    int count = 0;
    for (platform::SceneWindow* window : platform::WindowEnvironment::shared().windows())
      count += window->sceneIdentifier() == NorvelApp::settingsScene();
    return count;
  }

  // Shared by both fake pages, so a value survives a change of page.
  SettingsWindowValues values;
};

// Follows one settings window through a page change, an attempted resize and a second shortcut,
// then closes it and checks that the next one starts afresh.
TEST_F(SettingsWindowTest, OneWindowOnGeneralThatFollowsThePageHeightAtAWidthOf520) {
  start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  // Called with no files just to get the path of the folder made above.
  const auto entry = waitForWorkspace(makeFolder(QStringLiteral("Notes"), {}));
  ASSERT_TRUE(entry);
  platform::SceneWindow* settings = pressSettingsKey(*entry->window);
  SettingsView* view = viewOf(settings);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->page(), SettingsPage::general);
  EXPECT_EQ(settings->title(), QStringLiteral("General"));
  EXPECT_EQ(view->tabs()->titleFont(SettingsPage::general).weight(), QFont::DemiBold);
  EXPECT_EQ(view->tabs()->titleFont(SettingsPage::appearance).weight(), QFont::Normal);
  EXPECT_EQ(view->width(), 520);
  // Everything in the view besides the page, 113 in all: the view is 313 high on General and 613
  // on Appearance.
  const int chrome = 6 + 52 + 10 + 1 + 20 + 24;
  EXPECT_EQ(view->height(), chrome + 200);
  platform::WindowFrame* frame = settings->frame();
  ASSERT_TRUE(testwait::until([&] { return frame->isVisible(); }));
  // The frame may be larger than the view, so later checks compare it with this size: the pages
  // differ by 500 - 200 = 300.
  const QSize small = frame->size();

  view->tabs()->button(SettingsPage::appearance)->click();
  EXPECT_EQ(settings->title(), QStringLiteral("Appearance"));
  EXPECT_EQ(view->tabs()->titleFont(SettingsPage::appearance).weight(), QFont::DemiBold);
  EXPECT_EQ(view->height(), chrome + 500);
  // The view has its new height at once, while the frame may take some turns of the event loop to
  // follow.
  ASSERT_TRUE(testwait::until([&] { return frame->height() == small.height() + 300; }))
      << frame->height() << " from " << small.height();
  EXPECT_EQ(frame->width(), small.width());
  EXPECT_EQ(view->width(), 520);
  // The user cannot change it.
  frame->resize(frame->size() + QSize(200, 100));
  // Gives the window a turn to settle, after which the size must be the one from before the
  // resize.
  testwait::turn();
  EXPECT_EQ(frame->height(), small.height() + 300);
  EXPECT_EQ(frame->width(), small.width());

  // A second Ctrl+, brings the same window forward.
  EXPECT_EQ(pressSettingsKey(*entry->window), settings);
  EXPECT_EQ(settingsWindowCount(), 1);
  // Still on Appearance, which shows that the window was brought forward and not built again.
  EXPECT_EQ(view->page(), SettingsPage::appearance);

  settings->close();
  // Closing may finish later. Pressing the shortcut before the window is gone could bring back the
  // old one, still on Appearance.
  ASSERT_TRUE(testwait::until([&] { return !app().settingsWindow(); }));
  platform::SceneWindow* again = pressSettingsKey(*entry->window);
  ASSERT_TRUE(viewOf(again));
  EXPECT_EQ(viewOf(again)->page(), SettingsPage::general);
  EXPECT_EQ(settingsWindowCount(), 1);
}

// Compares styles first, then pixels, so that it covers what is drawn and not only what the
// controls report.
TEST_F(SettingsWindowTest, WritingTheThemeRecoloursTabsRuleAndControlsAtOnce) {
  start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  const auto entry = waitForWorkspace(makeFolder(QStringLiteral("Notes"), {}));
  ASSERT_TRUE(entry);
  SettingsView* view = viewOf(pressSettingsKey(*entry->window));
  ASSERT_TRUE(view);
  SettingsButton* button = plainButton(view->pageWidget());
  ASSERT_TRUE(button);
  const WindowStyle sumi(ThemeStore::shared().theme(QStringLiteral("sumi")));
  // If the test already began on this theme, the checks below would pass without any change.
  ASSERT_NE(button->style(), sumi) << "the test starts on another theme";

  appearanceSuite().set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  // No turn of the event loop lies between the write and this check: the new style has to be there
  // when set() returns.
  EXPECT_EQ(button->style(), sumi);
  // The rule over the window's background just above it.
  const QImage shot = view->grab().toImage();
  const QColor line = barColor(sumi.line, view);
  // 260 is the middle of the 520 wide view. Positions are used directly as pixels, which takes a
  // device pixel ratio of 1 for granted.
  const QColor below = shot.pixelColor(260, view->rule()->y() - 1);
  EXPECT_EQ(below, barColor(sumi.background, view));
  // The line colour may be translucent, so the expected pixel is a mix. With alpha 0.1, a line
  // channel of 0 and 0.5 below it, the result is 0 * 0.1 + 0.5 * 0.9 = 0.45. The tolerance of 0.01
  // covers rounding to 8 bits, where a step is about 0.004.
  const double a = line.alphaF();
  const QColor rule = shot.pixelColor(260, view->rule()->y());
  EXPECT_NEAR(rule.redF(), line.redF() * a + below.redF() * (1 - a), 0.01);
  EXPECT_NEAR(rule.blueF(), line.blueF() * a + below.blueF() * (1 - a), 0.01);
  QAbstractButton* selected = view->tabs()->button(SettingsPage::general);
  const QImage tab = selected->grab().toImage();
  EXPECT_EQ(tab.pixelColor(8, 10), barColor(sumi.control, selected));
  auto* toggle = view->pageWidget()->findChild<SettingsToggle*>();
  ASSERT_TRUE(toggle);
  const QImage row = toggle->grab().toImage();
  // The spelling value is false, so the switch is off, and this point right of its centre has to
  // show the control colour.
  const QPoint capsuleEdge = toggle->switchRect().center().toPoint() + QPoint(10, 0);
  EXPECT_EQ(row.pixelColor(capsuleEdge), barColor(sumi.control, toggle));
}

// Goes through the tabs with the arrow keys, then with Tab from control to control, and checks the
// bound values after each key.
TEST_F(SettingsWindowTest, TheKeyboardAloneReachesAndChangesEveryControl) {
  start({makeFolder(QStringLiteral("Notes"), {QStringLiteral("a.md")})});
  const auto entry = waitForWorkspace(makeFolder(QStringLiteral("Notes"), {}));
  ASSERT_TRUE(entry);
  platform::SceneWindow* settings = pressSettingsKey(*entry->window);
  SettingsView* view = viewOf(settings);
  ASSERT_TRUE(view);
  QWidget* frame = settings->frame();
  // Sets a known starting point; from here on the focus moves by keys alone.
  view->tabs()->button(SettingsPage::general)->setFocus(Qt::TabFocusReason);
  // Right moves to the next tab and selects it; Left comes back.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(view->page(), SettingsPage::appearance);
  EXPECT_EQ(QApplication::focusWidget(), view->tabs()->button(SettingsPage::appearance));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(view->page(), SettingsPage::general);
  // Lets work queued by the two page changes finish before the Tab presses begin.
  testwait::turn();

  // Presses Tab until the widget has the focus, with no press if it already has. The limit of 12
  // makes an unreachable control fail instead of looping for ever.
  const auto tabTo = [&](auto* expected) {
    for (int press = 0; press < 12 && QApplication::focusWidget() != expected; ++press)
      QTest::keyClick(frame, Qt::Key_Tab);
    return QApplication::focusWidget() == expected;
  };
  // Fetched only after the tabs went to Appearance and back, because changing pages may have
  // replaced the earlier page.
  QWidget* page = view->pageWidget();
  SettingsButton* button = plainButton(page);
  auto* menu = page->findChild<SettingsMenu*>();
  auto* toggle = page->findChild<SettingsToggle*>();
  auto* slider = page->findChild<SettingsSlider*>();
  ASSERT_TRUE(button && menu && toggle && slider);
  // Each tab has to be a stop of its own. General already has the focus, so the first one needs no
  // press.
  for (SettingsPage tab : allSettingsPages) ASSERT_TRUE(tabTo(view->tabs()->button(tab)));

  ASSERT_TRUE(tabTo(button));
  QTest::keyClick(button, Qt::Key_Return);
  QTest::keyClick(button, Qt::Key_Space);
  // Return and Space each have to count once. The wait allows for a click that arrives after its
  // key event.
  EXPECT_TRUE(testwait::until([&] { return values.pressed == 2; }));

  ASSERT_TRUE(tabTo(menu));
  // Connected before Space opens the menu. The timer fires while the menu is up, where Down moves
  // from "medium" to "wide" and Return takes it.
  QObject::connect(menu, &SettingsMenu::menuAboutToShow, menu, [](QMenu* shown) {
    QTimer::singleShot(50, shown, [shown] {
      QTest::keyClick(shown, Qt::Key_Down);
      QTest::keyClick(shown, Qt::Key_Return);
    });
  });
  QTest::keyClick(menu, Qt::Key_Space);
  EXPECT_EQ(values.width, QStringLiteral("wide"));

  ASSERT_TRUE(tabTo(toggle));
  // Space turns the switch on and Return turns it off again, so each key proves itself by a change
  // of its own.
  QTest::keyClick(toggle, Qt::Key_Space);
  EXPECT_TRUE(values.spelling);
  QTest::keyClick(toggle, Qt::Key_Return);
  EXPECT_TRUE(testwait::until([&] { return !values.spelling; }));

  ASSERT_TRUE(tabTo(slider));
  // One step is 1: Right goes from 16 to 17, and the two Lefts below go by 16 to 15, which ends
  // under the starting value.
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(values.size, 17);
  QTest::keyClick(slider, Qt::Key_Left);
  QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_EQ(values.size, 15);
}

}  // namespace
}  // namespace nv::testing
