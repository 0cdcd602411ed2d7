// SPDX-License-Identifier: GPL-3.0-or-later
// A window in the look of the chosen theme: the appearance for the whole
// application, the window's background and accent, and its frame's
// background only from a theme that sets one, following the setting and
// the window's moves between frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QUrl>

#include "App/appearance/ThemedWindow.h"
#include "App/appearance/WindowStyle.h"
#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "Editor/documents/ThemeFile.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/SceneWindows.h"

namespace nv {
namespace {

using platform::Appearance;
using platform::AppearanceSetting;
using platform::Color;
using platform::EffectiveAppearance;

// Ink, paper and accent are far apart in colour, so an equality check also tells which theme's
// value reached a widget.
QColor themedWindowInk() { return QColor(0x20, 0x20, 0x20); }
QColor themedWindowPaper() { return QColor(0xF0, 0xE0, 0xD0); }
QColor themedWindowAccent() { return QColor(0xFF, 0x00, 0x00); }

// Without a background the theme's chrome keeps its default, which stands for a theme that sets
// none. The accent is the same in each entry, so the highlight shows that a theme was applied but
// not which one.
ThemeEntry themedWindowEntry(const char* id, std::optional<ThemeFile::Appearance> appearance,
                             std::optional<QColor> background) {
  ThemeFile theme(QString::fromLatin1(id));
  theme.appearance = appearance;
  if (background) theme.chrome.background = Color::fromQColor(*background);
  theme.chrome.accent = Color::fromQColor(themedWindowAccent());
  return ThemeEntry(QString::fromLatin1(id), QUrl(), theme);
}

class ThemedWindowTest : public nv::testing::SceneWindowTest {
 protected:
  // The palette and the appearance setting belong to the whole process. Left as the last theme set
  // them, they would be the starting point of the next test.
  void TearDown() override {
    SceneWindowTest::TearDown();
    QApplication::setPalette(desktop_);
    EffectiveAppearance::instance().setSetting(AppearanceSetting::system);
  }

  // A window whose content carries the themed window.
  platform::SceneWindow* themedWindow() {
    // The themed window goes onto the content while the content has no window yet, so
    // setContentWidget is what brings it into one.
    platform::SceneWindow* window = make(QStringLiteral("themed"));
    auto* content = new QWidget;
    (new ThemedWindow(suite.get(), &store))->placeOver(*content);
    window->setContentWidget(content);
    return window;
  }

  // Reads the frame's palette and not the window's, because the two part ways under a theme
  // without a background.
  static QColor frameBackground(const platform::SceneWindow& window) {
    return window.frame()->palette().color(QPalette::Window);
  }

  // Read when the fixture is built, before the test body can choose a theme. The store and the
  // suite below are handed out as raw pointers; as members they live until TearDown is over.
  const QPalette desktop_ = QApplication::palette();
  ThemeStore store{{themedWindowEntry("night", ThemeFile::Appearance::dark, themedWindowInk()),
                    themedWindowEntry("plain", std::nullopt, std::nullopt),
                    themedWindowEntry("day", ThemeFile::Appearance::light, themedWindowPaper())}};
  std::unique_ptr<platform::UserDefaults> suite = platform::UserDefaults::inMemory();
};

TEST_F(ThemedWindowTest, FollowsTheSettingAndKeepsTheFrameBackgroundOfATheme) {
  // The value comes first and the key second.
  suite->set(QStringLiteral("night"), QStringLiteral("editorTheme"));
  // Whatever the desktop's, the theme's appearance holds.
  EffectiveAppearance::instance().setSetting(AppearanceSetting::light);
  platform::SceneWindow* window = themedWindow();
  ASSERT_TRUE(activate(*window));

  // The setting was light just before the window was made, so dark here can only have come from
  // the theme.
  EXPECT_EQ(EffectiveAppearance::instance().setting(), AppearanceSetting::dark);
  EXPECT_EQ(EffectiveAppearance::instance().current(), Appearance::dark);
  EXPECT_EQ(window->palette().color(QPalette::Window), themedWindowInk());
  EXPECT_EQ(window->palette().color(QPalette::Highlight), themedWindowAccent());
  EXPECT_EQ(frameBackground(*window), themedWindowInk());

  // No appearance: light. No window background: the window takes the
  // desktop's, the frame keeps the earlier theme's.
  suite->set(QStringLiteral("plain"), QStringLiteral("editorTheme"));
  EXPECT_EQ(EffectiveAppearance::instance().setting(), AppearanceSetting::light);
  // This theme names no colour to compare with, so the expected one is worked out through
  // WindowStyle, resolved for light because a missing appearance counts as light.
  const ThemeFile plain = store.theme(QStringLiteral("plain"));
  EXPECT_EQ(window->palette().color(QPalette::Window), WindowStyle(plain).background.resolved(Appearance::light));
  EXPECT_EQ(frameBackground(*window), themedWindowInk());

  // The frame's colour was kept, not frozen: the next theme with a background replaces it.
  suite->set(QStringLiteral("day"), QStringLiteral("editorTheme"));
  EXPECT_EQ(frameBackground(*window), themedWindowPaper());
}

TEST_F(ThemedWindowTest, AWindowMovedToAnotherFrameColoursThatFrame) {
  suite->set(QStringLiteral("day"), QStringLiteral("editorTheme"));
  // The neighbour carries no themed window, so the colour of the frame they share comes from the
  // other tab.
  platform::SceneWindow* neighbour = make(QStringLiteral("neighbour"));
  platform::SceneWindow* window = themedWindow();
  platform::WindowTabGroup::addTabbedWindow(*neighbour, *window, platform::WindowTabGroup::Ordering::above);
  ASSERT_TRUE(activate(*window));
  ASSERT_EQ(window->frame(), neighbour->frame());
  EXPECT_EQ(frameBackground(*window), themedWindowPaper());

  // The new frame takes the colour when it shows.
  platform::WindowFrame::moveTabToNewWindow(*window);
  ASSERT_NE(window->frame(), neighbour->frame());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->frame()->isVisible(); }));
  EXPECT_EQ(frameBackground(*window), themedWindowPaper());
}

TEST_F(ThemedWindowTest, OutsideAWindowItChangesNothingUntilItJoinsOne) {
  suite->set(QStringLiteral("night"), QStringLiteral("editorTheme"));
  EffectiveAppearance::instance().setSetting(AppearanceSetting::light);
  auto* content = new QWidget;
  (new ThemedWindow(suite.get(), &store))->placeOver(*content);
  // The setting changes twice while the content is in no window, ending on the dark theme. Had
  // either change been acted on as it came, the light set above would now be dark.
  suite->set(QStringLiteral("day"), QStringLiteral("editorTheme"));
  suite->set(QStringLiteral("night"), QStringLiteral("editorTheme"));
  EXPECT_EQ(EffectiveAppearance::instance().setting(), AppearanceSetting::light);

  platform::SceneWindow* window = make(QStringLiteral("late"));
  window->setContentWidget(content);
  ASSERT_TRUE(activate(*window));
  EXPECT_EQ(EffectiveAppearance::instance().setting(), AppearanceSetting::dark);
  EXPECT_EQ(window->palette().color(QPalette::Window), themedWindowInk());
}

TEST_F(ThemedWindowTest, ThePlainFormColoursItsOwnTopLevelAndFollowsTheSetting) {
  suite->set(QStringLiteral("day"), QStringLiteral("editorTheme"));
  platform::SceneWindow* window = themedWindow();
  ASSERT_TRUE(activate(*window));
  const QColor pageBackground = window->palette().color(QPalette::Window);
  // A dialog parented to the page takes the colours itself; the page keeps its own.
  QDialog dialog(window);
  ThemedWindow::placeOverTopLevel(dialog, suite.get(), &store);
  // The colour a theme should give: its background resolved for its own light or dark, or for
  // light when it names neither.
  const auto background = [&](const char* id) {
    return WindowStyle(store.theme(QString::fromLatin1(id)))
        .background.resolved(colorScheme(store.theme(QString::fromLatin1(id))).value_or(Appearance::light));
  };
  EXPECT_EQ(dialog.palette().color(QPalette::Window), background("day"));
  EXPECT_TRUE(dialog.autoFillBackground());
  suite->set(QStringLiteral("night"), QStringLiteral("editorTheme"));
  EXPECT_EQ(dialog.palette().color(QPalette::Window), background("night"));
  EXPECT_EQ(dialog.palette().color(QPalette::Highlight), themedWindowAccent());
  // Were the two backgrounds equal, the checks above would pass even if the dialog had ignored the
  // change.
  EXPECT_NE(background("night"), background("day"));
  // The page's colour was noted under this theme, so the theme has to be chosen again before the
  // two are compared.
  suite->set(QStringLiteral("day"), QStringLiteral("editorTheme"));
  EXPECT_EQ(window->palette().color(QPalette::Window), pageBackground);
}

}  // namespace
}  // namespace nv
