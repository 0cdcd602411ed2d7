// SPDX-License-Identifier: GPL-3.0-or-later
// The application palette, dialogs and frames in the chosen theme's light or
// dark: the desktop's own palette where its lightness matches, the complete
// system palette where it does not, each set once per change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include "App/appearance/ThemedWindow.h"
#include "App/appearance/WindowStyle.h"
#include "App/look/ThemeStore.h"
#include "Editor/documents/ThemeFile.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/window/SchemePalette.h"
#include "Platform/window/WindowAppearance.h"
#include "Platform/window/WindowFrame.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/support/SceneWindows.h"

namespace nv {
namespace {

using platform::Appearance;
using platform::AppearanceSetting;
using platform::EffectiveAppearance;
using platform::SchemePalette;
using platform::WindowAppearance;

QColor windowAppearancePaper() { return QColor(0xF0, 0xE0, 0xD0); }

// No accent is set here, so tests ask accentOf for the one that WindowStyle gives the theme.
ThemeEntry windowAppearanceEntry(const char* id, std::optional<ThemeFile::Appearance> appearance,
                                 std::optional<QColor> background) {
  ThemeFile theme(QString::fromLatin1(id));
  theme.appearance = appearance;
  if (background) theme.chrome.background = platform::Color::fromQColor(*background);
  return ThemeEntry(QString::fromLatin1(id), QUrl(), theme);
}

// Only an explicit dark resolves as dark; a theme without an appearance takes the light accent,
// just as its window is expected to be light.
QColor accentOf(const ThemeFile& theme) {
  return WindowStyle(theme).accent.resolved(theme.appearance == ThemeFile::Appearance::dark ? Appearance::dark
                                                                                            : Appearance::light);
}

// Builds the palette a test expects from a plain one. The disabled group is left out on purpose:
// there the highlight and the link stay those of the palette passed in.
QPalette withAccent(QPalette palette, const QColor& accent) {
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, accent);
    palette.setColor(group, QPalette::Link, accent);
  }
  return palette;
}

// The roles that differ between two palettes, for a readable failure.
QStringList differingRoles(const QPalette& a, const QPalette& b) {
  QStringList roles;
  // Each difference is written as group and role numbers: an active highlight that differs gives
  // "0/12". An empty list means equal colours in all three groups; brush styles are not compared.
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto colourRole = QPalette::ColorRole(role);
      if (a.color(group, colourRole) != b.color(group, colourRole))
        roles << QStringLiteral("%1/%2").arg(int(group)).arg(role);
    }
  }
  return roles;
}

class WindowAppearanceTest : public nv::testing::SceneWindowTest {
 protected:
  // The offscreen platform's palette, whatever an earlier test left set.
  void SetUp() override {
    // Asked of the style and not of the application, whose palette may still be a theme's from an
    // earlier test.
    desktop_ = QApplication::style()->standardPalette();
    useDesktopPalette(desktop_);
  }

  void TearDown() override {
    // Puts back what the whole process shares: the application's palette and the appearance
    // setting.
    SceneWindowTest::TearDown();
    QApplication::setPalette(desktop_);
    EffectiveAppearance::instance().setSetting(AppearanceSetting::system);
  }

  // Stands in for the desktop's own palette.
  static void useDesktopPalette(const QPalette& palette) {
    // The order matters: the capture is given no palette, so the one meant as the desktop's has to
    // be the application's by then.
    QApplication::setPalette(palette);
    WindowAppearance::captureDesktopPalette();
  }

  // A page carrying the themed window, with a line edit and a scroll area.
  platform::SceneWindow* themedPage(const QString& title, ThemeStore& themes) {
    // The page is returned without being shown. Tests activate it themselves, which lets them look
    // at what happens before and after it shows.
    platform::SceneWindow* window = make(title);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLineEdit(QStringLiteral("A field")));
    auto* scroll = new QScrollArea;
    auto* tall = new QWidget;
    tall->setMinimumSize(800, 2000);
    scroll->setWidget(tall);
    layout->addWidget(scroll);
    (new ThemedWindow(suite.get(), &themes))->placeOver(*content);
    window->setContentWidget(content);
    return window;
  }

  // Changing the setting is enough: the themed windows were given this suite and follow it without
  // a call to apply().
  void choose(const char* id) { suite->set(QString::fromLatin1(id), QStringLiteral("editorTheme")); }

  QPalette desktop_;
  std::unique_ptr<platform::UserDefaults> suite = platform::UserDefaults::inMemory();
  // One theme for each path: neither appearance nor background, light with a background, and dark
  // without one. The last can change the palette while leaving the frames' background alone.
  ThemeStore plainThemes{{windowAppearanceEntry("plain", std::nullopt, std::nullopt),
                          windowAppearanceEntry("papered", ThemeFile::Appearance::light, windowAppearancePaper()),
                          windowAppearanceEntry("night", ThemeFile::Appearance::dark, std::nullopt)}};
};

TEST_F(WindowAppearanceTest, BuiltInThemesColourTheWholeApplicationAndItsAlerts) {
  // The light half of this test expects the desktop's own palette back, which holds only while the
  // desktop is itself light.
  ASSERT_EQ(EffectiveAppearance::fromPalette(desktop_), Appearance::light) << "the offscreen desktop is light";
  ThemeStore& themes = ThemeStore::shared();
  const QColor sumiAccent = accentOf(themes.theme(QStringLiteral("sumi")));
  const QColor kinariAccent = accentOf(themes.theme(QStringLiteral("kinari")));
  choose("sumi");
  // Both pages are made with the theme already chosen and then share one frame, so that its tab
  // bar shows and can be checked along with the menu bar.
  platform::SceneWindow* first = themedPage(QStringLiteral("first"), themes);
  platform::SceneWindow* second = themedPage(QStringLiteral("second"), themes);
  platform::WindowTabGroup::addTabbedWindow(*first, *second, platform::WindowTabGroup::Ordering::above);
  first->frame()->menuBar()->addMenu(QStringLiteral("File"));
  ASSERT_TRUE(activate(*second));
  ASSERT_TRUE(first->frame()->tabBar()->isVisible());
  // The alert carries no themed window of its own, so its colours have to come from the
  // application's palette. It stays open through the change of theme to show that open dialogs
  // follow too.
  auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Alert"), QStringLiteral("Dark?"), QMessageBox::Ok,
                                first->frame());
  // Closing deletes it, so the pointer must not be used after close() at the end.
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->show();

  const QPalette dark = QApplication::palette();
  // Lightness runs from 0 to 255 and 128 splits it: a dark palette has its window below and its
  // text above.
  EXPECT_LT(dark.color(QPalette::Window).lightness(), 128);
  EXPECT_GT(dark.color(QPalette::Text).lightness(), 128);
  EXPECT_EQ(dark.color(QPalette::Highlight), sumiAccent);
  EXPECT_EQ(alert->palette().color(QPalette::Window), dark.color(QPalette::Window));
  EXPECT_LT(first->frame()->menuBar()->palette().color(QPalette::Window).lightness(), 128);
  EXPECT_GT(first->frame()->menuBar()->palette().color(QPalette::WindowText).lightness(), 128);
  // Tool tips have a palette of their own in Qt, apart from the application's, so it has to be
  // checked separately.
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), dark.color(QPalette::ToolTipBase));
  EXPECT_EQ(EffectiveAppearance::instance().current(), Appearance::dark);

  choose("kinari");
  QCoreApplication::processEvents();  // windows hear of the palette through their native window
  const QPalette light = QApplication::palette();
  // Every role is compared, since one left over from the dark palette would otherwise go
  // unnoticed. Only the accent's highlight and link may differ from the desktop's.
  EXPECT_EQ(differingRoles(light, withAccent(desktop_, kinariAccent)), QStringList());
  EXPECT_EQ(light.color(QPalette::Highlight), kinariAccent);
  EXPECT_EQ(alert->palette().color(QPalette::Window), desktop_.color(QPalette::Window));
  alert->close();
}

TEST_F(WindowAppearanceTest, ATrueDesktopPaletteOnlyWhereItsLightnessMatches) {
  // A dark desktop: a theme without an appearance stays light, with the
  // complete light palette; a dark theme takes the desktop's own again.
  const QPalette darkDesktop = SchemePalette::make(Appearance::dark);
  // The dark palette has to be captured before a theme is chosen, as it is what the themes'
  // appearance is matched against.
  useDesktopPalette(darkDesktop);
  const QColor lightAccent = accentOf(plainThemes.theme(QStringLiteral("plain")));
  const QColor darkAccent = accentOf(plainThemes.theme(QStringLiteral("night")));
  choose("plain");
  ASSERT_TRUE(activate(*themedPage(QStringLiteral("plain"), plainThemes)));
  EXPECT_EQ(EffectiveAppearance::instance().current(), Appearance::light);
  // Desktop dark, theme light: they do not match, so the expected palette is the complete light
  // one with the theme's accent, and nothing of the desktop's.
  EXPECT_EQ(differingRoles(QApplication::palette(), withAccent(SchemePalette::make(Appearance::light), lightAccent)),
            QStringList());

  choose("night");
  EXPECT_EQ(differingRoles(QApplication::palette(), withAccent(darkDesktop, darkAccent)), QStringList());
  // There and back once more: the light palette set in between must not be taken for the
  // desktop's, or the dark theme could not return to the captured one.
  choose("plain");
  choose("night");
  EXPECT_EQ(differingRoles(QApplication::palette(), withAccent(darkDesktop, darkAccent)), QStringList());
  EXPECT_EQ(EffectiveAppearance::instance().current(), Appearance::dark);
}

TEST_F(WindowAppearanceTest, TheSchemePaletteIsCompleteAndReadable) {
  for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
    const QPalette palette = SchemePalette::make(appearance);
    // The palette has to be recognised as what it was made for, as the same function tells whether
    // a desktop is light or dark.
    EXPECT_EQ(EffectiveAppearance::fromPalette(palette), appearance);
    const int text = palette.color(QPalette::Text).lightness();
    const int base = palette.color(QPalette::Base).lightness();
    EXPECT_GT(std::abs(text - base), 150) << "text on its base";
    // Disabled text must lie nearer to its base than enabled text does, or the two could not be
    // told apart by contrast.
    EXPECT_LT(std::abs(palette.color(QPalette::Disabled, QPalette::Text).lightness() - base), std::abs(text - base));
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      for (int role = 0; role < QPalette::NColorRoles; ++role) {
        // Qt fills a role that is not set from another palette, so a single gap would let a colour
        // of the other lightness in.
        EXPECT_TRUE(palette.isBrushSet(group, QPalette::ColorRole(role))) << group << " " << role;
      }
    }
    // Nothing of the desktop's shows through it.
    QApplication::setPalette(palette);
    EXPECT_EQ(differingRoles(QApplication::palette(), palette), QStringList());
  }
}

TEST_F(WindowAppearanceTest, EachChangeIsSetOnceHoweverManyWindowsFollowIt) {
  choose("papered");
  platform::SceneWindow* first = themedPage(QStringLiteral("first"), plainThemes);
  // Made before its window is shown: the application's palette at once, so
  // the first frame is drawn as it stays; the frame's own once it shows.
  const WindowAppearance::Counts before = WindowAppearance::counts();
  // The themed window is found below the content it was placed over, which gives the test a way to
  // call apply() itself.
  ThemedWindow* late = first->contentWidget()->findChild<ThemedWindow*>();
  ASSERT_NE(late, nullptr);
  late->apply();
  EXPECT_EQ(WindowAppearance::counts().background, before.background);
  ASSERT_TRUE(activate(*first));
  EXPECT_EQ(WindowAppearance::counts().palette, before.palette + 1);
  EXPECT_EQ(WindowAppearance::counts().background, before.background + 1);
  EXPECT_EQ(first->frame()->palette().color(QPalette::Window), windowAppearancePaper());

  platform::SceneWindow* second = themedPage(QStringLiteral("second"), plainThemes);
  ASSERT_TRUE(activate(*second));
  const WindowAppearance::Counts shown = WindowAppearance::counts();
  EXPECT_EQ(shown.palette, before.palette + 1) << "the second window found the palette set";

  // The same values again: nothing is set.
  late->apply();
  // The whole of the counts is compared, so setting either the palette or a background again would
  // fail here.
  EXPECT_EQ(WindowAppearance::counts(), shown);

  // One change, two windows: the palette once; no background leaves the
  // frames as they were.
  choose("night");
  // Both windows follow the setting, yet the count rises by one and not by two: the second finds
  // the palette already as it wants it.
  EXPECT_EQ(WindowAppearance::counts().palette, shown.palette + 1);
  EXPECT_EQ(WindowAppearance::counts().background, shown.background);
  EXPECT_EQ(first->frame()->palette().color(QPalette::Window), windowAppearancePaper());
  // The desktop is light here and the theme dark, so the window colour is the complete dark
  // palette's.
  EXPECT_EQ(QApplication::palette().color(QPalette::Window),
            SchemePalette::make(Appearance::dark).color(QPalette::Window));
}

}  // namespace
}  // namespace nv
