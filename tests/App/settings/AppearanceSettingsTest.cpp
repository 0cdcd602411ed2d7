// SPDX-License-Identifier: GPL-3.0-or-later
// The Appearance page on its own suites, offscreen: the scroll height for a
// screen, the size row for stored sizes in and out of range, every menu's
// cases in order, values written elsewhere shown at once, and the theme
// grid with broken, missing and unknown themes and its swatches' drawing.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/look/ThemeStore.h"
#include "App/settings/AppearanceSettings.h"
#include "App/settings/SettingsButton.h"
#include "App/settings/SettingsMenu.h"
#include "App/settings/SettingsSlider.h"
#include "App/settings/ThemeGrid.h"
#include "App/settings/ThemeSwatch.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/graphics/FontFamilies.h"
#include "Platform/runtime/Localization.h"

namespace nv {
namespace {

// The built-in entry with this id.
ThemeEntry appearanceBuiltIn(const QString& id) {
  const std::optional<ThemeEntry> entry = ThemeStore::shared().entry(id);
  EXPECT_TRUE(entry && entry->theme()) << id.toStdString();
  return *entry;
}

// An entry built with an error text in place of a theme, as one that failed to load. Such entries
// take part in the store's list, but the grid makes no swatch for them.
ThemeEntry appearanceBroken(const QString& id) {
  return ThemeEntry(id, QUrl::fromLocalFile(QStringLiteral("/nowhere/") + id + QStringLiteral(".json")),
                    QStringLiteral("not JSON"));
}

class AppearanceSettingsTest : public ::testing::Test {
 protected:
  // Each call builds a new page over the same suites and store, so a test can store a value first
  // and then see how a fresh page reads it. The page holds pointers to the fixture's sources; the
  // tests keep it in a local variable, so it is gone before they are.
  std::unique_ptr<AppearanceSettings> page() {
    return std::make_unique<AppearanceSettings>(AppearanceSettings::Sources{appearance.get(), standard.get(), &store});
  }

  // Two separate suites, so that a test can tell which of them the page reads, writes or clears.
  std::unique_ptr<platform::UserDefaults> appearance = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> standard = platform::UserDefaults::inMemory();
  // The broken theme stands between the good ones, so the grid has to close the gap: sumi is the
  // third entry but the second item.
  ThemeStore store{{appearanceBuiltIn(QStringLiteral("kinari")), appearanceBroken(QStringLiteral("broken")),
                    appearanceBuiltIn(QStringLiteral("sumi"))}};
};

TEST(AppearanceScrollHeightTest, TheScreensVisibleHeightLessTwoHundredWithinBounds) {
  const struct {
    std::optional<double> visible;
    int height;
  } cases[] = {{820, 620},
               {900, 620},
               {440, 240},
               {300, 240},
               {700, 500},
               {std::nullopt, 600},
               {std::numeric_limits<double>::quiet_NaN(), 240}};
  // 820 less 200 gives 620, the upper bound; 900 would give 700 and is cut to 620. 300 would give
  // 100 and is raised to 240. Without a screen the height is 600, and a height that is not a
  // number gives the lower bound rather than spreading into the layout.
  for (const auto& row : cases) {
    // In the trace, -1 stands for no screen.
    SCOPED_TRACE(row.visible.value_or(-1));
    EXPECT_EQ(AppearanceSettings::scrollHeight(row.visible), row.height);
  }
}

TEST_F(AppearanceSettingsTest, TheSizeRowShowsTheStoredSizeWithinRangeAndLeavesItStored) {
  // The distance the knob can move, worked out from the same constants the page uses, so the
  // expected offsets follow if they change.
  const double travel = SettingsSlider::travel(AppearanceSettings::sliderWidth, AppearanceSettings::sliderKnob);
  const struct {
    QVariant stored;
    QString text;
    double knobAt;  // the value the knob stands at
  } cases[] = {{40.0, QStringLiteral("32 pt"), 32},
               {13.7, QStringLiteral("13 pt"), 13.7},
               {QStringLiteral("nan"), QStringLiteral("16 pt"), 16},
               {11, QStringLiteral("11 pt"), 11},
               {QStringLiteral("20"), QStringLiteral("16 pt"), 16},
               {true, QStringLiteral("16 pt"), 16},
               {QVariant(), QStringLiteral("16 pt"), 16}};
  // The label and the knob can differ: 13.7 is written as 13 pt while the knob stands at 13.7. 40
  // is shown as the largest size, 32. Only numbers count, so the text "20" and the value true both
  // read as the default 16.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.stored.toString().toStdString());
    if (row.stored.isValid()) {
      ASSERT_TRUE(appearance->set(row.stored, QStringLiteral("editorFontSize")));
    } else {
      appearance->remove(QStringLiteral("editorFontSize"));
    }
    const auto shown = page();
    EXPECT_EQ(shown->sizeLabel()->text(), row.text);
    // The expected offset was computed for this width, so another width would make the next check
    // meaningless.
    ASSERT_EQ(shown->sizeSlider()->width(), AppearanceSettings::sliderWidth);
    // Sizes run from 11 to 32, a span of 21. The default 16 therefore stands at 5/21 of the
    // travel, and the stored 40 at its end.
    EXPECT_NEAR(shown->sizeSlider()->knobOffset(), travel * (row.knobAt - 11) / 21, 1e-9);
    // Showing a page must not write: the stored 40 stays 40, and a missing key stays missing.
    EXPECT_EQ(appearance->object(QStringLiteral("editorFontSize")),
              row.stored.isValid() ? std::optional<QVariant>(row.stored) : std::nullopt);
  }
  // A size that is not finite cannot be stored; the page reads it as 16 all the same.
  EXPECT_FALSE(appearance->set(std::numeric_limits<double>::infinity(), QStringLiteral("editorFontSize")));
  EXPECT_EQ(AppearanceSettings::sizeText(16), QStringLiteral("16 pt"));
}

TEST_F(AppearanceSettingsTest, TheSliderWritesWholeSizesUnclampedAndFollowsOtherWriters) {
  const auto shown = page();
  SettingsSlider* slider = shown->sizeSlider();
  // Gives the page a real size before positions on the slider are worked out.
  shown->resize(480, shown->sizeHint().height());
  // The last pixel on the right lies beyond the centre of the knob at its furthest, so the press
  // asks for the largest size.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
  EXPECT_EQ(appearance->object(QStringLiteral("editorFontSize")), QVariant(32.0));
  EXPECT_EQ(shown->sizeLabel()->text(), QStringLiteral("32 pt"));
  // One key press moves one whole size, from 32 to 31.
  QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_EQ(appearance->object(QStringLiteral("editorFontSize")), QVariant(31.0));

  // Another window (the zoom commands) writes the size.
  appearance->set(18.0, QStringLiteral("editorFontSize"));
  // The page that is already open follows the store; it is not built again.
  EXPECT_EQ(shown->sizeLabel()->text(), QStringLiteral("18 pt"));
  EXPECT_EQ(slider->value(), 18);
  // 18 is 7 above the smallest size, 11, so the knob stands at 7/21, a third of the travel.
  EXPECT_NEAR(slider->knobOffset(), SettingsSlider::travel(slider->width(), slider->knob()) * 7 / 21, 1e-9);
  appearance->set(QStringLiteral("wide"), QStringLiteral("editorLineWidth"));
  // Menu 3 is the line width; the menus are found by their position on the page.
  EXPECT_EQ(shown->menus().at(3)->title(), QStringLiteral("Wide"));
}

TEST_F(AppearanceSettingsTest, EveryMenuListsItsCasesInOrderAndStoresTheCaseName) {
  // The code fonts: the special names, then the installed monospaced families.
  QList<std::pair<QString, QString>> codeFonts = {{"legacy", "Default"}, {"theme", "Theme"}};
  // The installed families differ between machines, so the expected list is built from the same
  // function the fonts come from. The two checks that follow need the DejaVu fonts to be
  // installed.
  const QStringList monospaced = platform::fontfamilies::monospacedFamilies();
  EXPECT_TRUE(monospaced.contains(QStringLiteral("DejaVu Sans Mono"))) << monospaced.join(u',').toStdString();
  EXPECT_FALSE(monospaced.contains(QStringLiteral("DejaVu Sans"))) << "a proportional family";
  for (const QString& family : monospaced) codeFonts.append({family, family});
  // One list for each menu, from top to bottom, as pairs of stored value and shown title. The
  // keys, labels and defaults below follow the same order, so a new menu needs an entry at the
  // same place in all four lists.
  const QList<QList<std::pair<QString, QString>>> expected = {
      {{"system", "Default"}, {"serif", "Serif"}, {"monospaced", "Monospaced"}, {"rounded", "Rounded"}},
      {{"legacy", "Default"},
       {"theme", "Theme"},
       {"system", "System"},
       {"serif", "Serif"},
       {"monospaced", "Monospaced"},
       {"rounded", "Rounded"}},
      codeFonts,
      {{"narrow", "Narrow"}, {"medium", "Medium"}, {"wide", "Wide"}, {"window", "Fit Window"}},
      {{"compact", "Compact"}, {"standard", "Standard"}, {"relaxed", "Relaxed"}},
      {{"none", "None"}, {"oneEm", "1 em"}, {"twoEm", "2 em"}},
      {{"automatic", "Automatic"},
       {"none", "None"},
       {"small", "Small (4 pt)"},
       {"medium", "Medium (8 pt)"},
       {"large", "Large (16 pt)"}}};
  const QStringList keys = {"editorFont",        "editorHeadingFont",     "editorCodeFont",        "editorLineWidth",
                            "editorLineSpacing", "editorFirstLineIndent", "editorParagraphSpacing"};
  const QStringList labels = {"Body Font",    "Heading Font",      "Code Font",        "Line Width",
                              "Line Spacing", "First Line Indent", "Paragraph Spacing"};
  const QStringList defaults = {"Default", "Default", "Default", "Medium", "Standard", "None", "Automatic"};
  const auto shown = page();
  // The loop indexes the menus by the expected rows, so a different count has to stop the test
  // here.
  ASSERT_EQ(shown->menus().size(), expected.size());
  for (qsizetype row = 0; row < expected.size(); ++row) {
    SCOPED_TRACE(keys[row].toStdString());
    SettingsMenu* menu = shown->menus().at(row);
    QList<std::pair<QString, QString>> options;
    for (const SettingsMenu::Option& option : menu->options()) options.append({option.value, option.title});
    EXPECT_EQ(options, expected[row]);
    EXPECT_EQ(menu->accessibleName(), labels[row]);
    EXPECT_EQ(menu->title(), defaults[row]) << "nothing stored";
    // Choosing the last option stores its case name.
    QObject::connect(menu, &SettingsMenu::menuAboutToShow, menu, [](QMenu* running) {
      // The zero timer lets the pop-up start running before it gets the key. The value is checked
      // straight after click() below, so the choice has to be made from inside the running menu,
      // and this hook must be connected first.
      QTimer::singleShot(0, running, [running] {
        // The last option is never the default in these lists, so choosing it must change both the
        // store and the title.
        running->setActiveAction(running->actions().last());
        QTest::keyClick(running, Qt::Key_Return);
      });
    });
    menu->click();
    // The case name goes into the store while the title is what the menu shows: "window" is stored
    // for "Fit Window".
    EXPECT_EQ(appearance->object(keys[row]), QVariant(expected[row].last().first));
    EXPECT_EQ(menu->title(), expected[row].last().second);
  }
  // A text that names no case (letter case counts) shows the default.
  appearance->set(QStringLiteral("Wide"), QStringLiteral("editorLineWidth"));
  EXPECT_EQ(shown->menus().at(3)->title(), QStringLiteral("Medium"));
  // The unusable text is left as it was; showing the default does not overwrite it.
  EXPECT_EQ(appearance->object(QStringLiteral("editorLineWidth")), QVariant(QStringLiteral("Wide")));
}

TEST_F(AppearanceSettingsTest, AStoredCodeFontThatIsNotOfferedIsShownAndKept) {
  const auto shown = page();
  SettingsMenu* code = shown->menus().at(2);
  // Counted while nothing is stored, so this is the plain list without an extra entry.
  const qsizetype offered = code->options().size();
  const struct {
    const char* stored;
    const char* title;
  } cases[] = {
      {"menlo", "Menlo (not installed)"},
      {"sfMono", "SF Mono (not installed)"},
      {"Iosevka Term", "Iosevka Term (not installed)"},
      {"DejaVu Sans", "DejaVu Sans"},  // installed, not monospaced
  };
  // The first two are stored names that get a readable title, the third is a family name shown as
  // it is. All three count as not installed, so the test needs a machine without these fonts.
  for (const auto& c : cases) {
    appearance->set(QString::fromLatin1(c.stored), QStringLiteral("editorCodeFont"));
    EXPECT_EQ(code->title(), QString::fromLatin1(c.title)) << c.stored;
    // The size stays at one more than the plain list through all the cases, so each stored font
    // replaces the extra entry of the one before instead of adding to it.
    ASSERT_EQ(code->options().size(), offered + 1) << c.stored;
    EXPECT_EQ(code->options().last().value, QString::fromLatin1(c.stored));
  }
  // An offered family adds nothing; nor does the default once chosen again.
  for (const char* stored : {"DejaVu Sans Mono", "legacy"}) {
    // Going back to an offered font must also take the extra entry away again.
    appearance->set(QString::fromLatin1(stored), QStringLiteral("editorCodeFont"));
    EXPECT_EQ(code->options().size(), offered) << stored;
  }
  EXPECT_EQ(code->title(), QStringLiteral("Default"));
}

TEST_F(AppearanceSettingsTest, RestoringTheDefaultsKeepsTheThemeAndEmptiesTheTypographyKeys) {
  // The theme is stored beside the typography keys, so the restore has to pick out what it
  // removes.
  appearance->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  // Each of the seven menus gets a value other than its default, so a key that was missed would
  // show in the titles below.
  for (const auto& [key, value] :
       {std::pair{"editorFont", "serif"}, std::pair{"editorHeadingFont", "rounded"},
        std::pair{"editorCodeFont", "menlo"}, std::pair{"editorLineWidth", "wide"},
        std::pair{"editorLineSpacing", "relaxed"}, std::pair{"editorFirstLineIndent", "twoEm"},
        std::pair{"editorParagraphSpacing", "large"}}) {
    appearance->set(QString::fromLatin1(value), QString::fromLatin1(key));
  }
  appearance->set(24.0, QStringLiteral("editorFontSize"));
  // The size is stored in both suites, with different values. The restore has to clear the
  // standard suite's copy as well as the appearance suite's.
  standard->set(20.0, QStringLiteral("editorFontSize"));
  const auto shown = page();
  shown->restoreButton()->click();
  QStringList titles;
  for (SettingsMenu* menu : shown->menus()) titles.append(menu->title());
  EXPECT_EQ(titles, (QStringList{"Default", "Default", "Default", "Medium", "Standard", "None", "Automatic"}));
  EXPECT_EQ(shown->sizeLabel()->text(), QStringLiteral("16 pt"));
  // Comparing the whole list of keys also catches a restore that writes the defaults out instead
  // of removing the keys.
  EXPECT_EQ(appearance->dictionary().keys(), QStringList{QStringLiteral("editorTheme")});
  EXPECT_FALSE(standard->contains(QStringLiteral("editorFontSize")));
  // Guards the index in the next line. Item 1 is sumi, since the broken theme takes no place in
  // the grid.
  ASSERT_EQ(shown->themeGrid()->items().size(), 2);
  EXPECT_TRUE(shown->themeGrid()->items().at(1)->isSelected());
}

TEST_F(AppearanceSettingsTest, TheGridShowsLoadedThemesInOrderAndWritesThePressedOne) {
  const auto shown = page();
  ThemeGrid* grid = shown->themeGrid();
  // The store has three entries, and only the two that loaded get an item.
  ASSERT_EQ(grid->items().size(), 2) << "the theme that failed to load has no swatch";
  ThemeGridItem* kinari = grid->items().at(0);
  ThemeGridItem* sumi = grid->items().at(1);
  EXPECT_EQ(kinari->id(), QStringLiteral("kinari"));
  EXPECT_EQ(sumi->id(), QStringLiteral("sumi"));
  EXPECT_TRUE(kinari->isSelected()) << "the default theme";
  EXPECT_FALSE(sumi->isSelected());
  // The selection is read through the accessibility interface too, because the ring alone tells a
  // screen reader nothing.
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(kinari);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Kinari"));
  EXPECT_TRUE(reader->state().selected);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(sumi)->state().selected);

  // The page is laid out at a real size first, so that the centre of the item is a place the click
  // can land on.
  shown->resize(480, 600);
  QTest::mouseClick(sumi, Qt::LeftButton, {}, sumi->rect().center());
  EXPECT_EQ(appearance->object(QStringLiteral("editorTheme")), QVariant(QStringLiteral("sumi")));
  EXPECT_TRUE(sumi->isSelected());
  EXPECT_FALSE(kinari->isSelected());
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(sumi)->state().selected);
  // Both swatches take the chrome of the chosen theme, not each its own: kinari's surroundings
  // turn dark when sumi is pressed.
  const WindowStyle dark(*appearanceBuiltIn(QStringLiteral("sumi")).theme());
  EXPECT_EQ(kinari->swatch()->chrome(), dark);
  EXPECT_EQ(sumi->swatch()->chrome(), dark);
}

TEST_F(AppearanceSettingsTest, AnUnknownThemeSelectsNoSwatchAndTakesTheFallbacksChrome) {
  appearance->set(QStringLiteral("nowhere"), QStringLiteral("editorTheme"));
  const auto shown = page();
  // For an id it does not know, the store answers with its fallback theme; the page must take its
  // chrome from the same answer.
  const WindowStyle fallback(store.theme(QStringLiteral("nowhere")));
  for (ThemeGridItem* item : shown->themeGrid()->items()) {
    EXPECT_FALSE(item->isSelected()) << item->id().toStdString();
    EXPECT_EQ(item->swatch()->chrome(), fallback);
  }
  // Nothing loaded: an empty row.
  ThemeStore broken{{appearanceBroken(QStringLiteral("a")), appearanceBroken(QStringLiteral("b"))}};
  CurrentTheme current(appearance.get(), &broken);
  // The grid is bound to this variable, so it has to be declared before the grid and outlive it.
  QString selection = QStringLiteral("a");
  ThemeGrid empty(broken.entries(), Binding<QString>::to(selection), current);
  empty.show();
  EXPECT_TRUE(empty.items().isEmpty());
  // With no items, only the margins above and below are left.
  EXPECT_EQ(empty.sizeHint().height(), 2 * ThemeGrid::verticalMargin);
}

TEST_F(AppearanceSettingsTest, ThePageIsTranslatedWhenItIsMade) {
  ASSERT_TRUE(platform::Localization::setLanguage(QStringLiteral("ja")));
  const auto shown = page();
  // The language is set back before the checks, so the Japanese texts below can only come from
  // when the page was built. The setting belongs to the process, and later tests expect English.
  platform::Localization::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(shown->restoreButton()->text(), QStringLiteral("タイポグラフィをデフォルトに戻す"));
  EXPECT_EQ(shown->menus().at(0)->title(), QStringLiteral("デフォルト"));
  EXPECT_EQ(shown->menus().at(0)->accessibleName(), QStringLiteral("本文のフォント"));
  // The unit is the same in Japanese.
  EXPECT_EQ(shown->sizeLabel()->text(), QStringLiteral("16 pt"));
  EXPECT_EQ(shown->themeGrid()->items().at(1)->accessibleName(), QStringLiteral("墨"));
}

// The swatch of `theme` drawn alone on the chrome of kinari.
QImage appearanceSwatchImage(const ThemeFile& theme, bool selected) {
  ThemeSwatch swatch(theme, selected, WindowStyle(*appearanceBuiltIn(QStringLiteral("kinari")).theme()));
  // No layout holds the swatch, so it is given its preferred size by hand; grab() then draws it
  // without showing it.
  swatch.resize(swatch.sizeHint());
  return swatch.grab().toImage();
}

TEST(ThemeSwatchTest, TheSelectedBarCarriesTheMarkerStripOnlyWhenTheThemeHasOne) {
  const ThemeFile kinari = *appearanceBuiltIn(QStringLiteral("kinari")).theme();
  // A copy that differs from kinari in the marker alone, so any difference between the two
  // pictures comes from the strip.
  ThemeFile plain = kinari;
  plain.chrome.selectionMarker.reset();
  // This swatch is used for its geometry and as the widget that colours are resolved for; the
  // pictures come from separate swatches of the same size.
  ThemeSwatch probe(kinari, false, WindowStyle(kinari));
  probe.resize(probe.sizeHint());
  // The bar's rectangle is given relative to the card, so it is moved by the card's corner to get
  // positions in the picture.
  const QRectF bar = ThemeSwatch::selectedBar().translated(probe.cardRect().topLeft());
  // One pixel inside the left edge, where the strip lies; the next point is the middle of the bar,
  // away from it.
  const QPoint strip(int(bar.left()) + 1, int(bar.center().y()));
  const QPoint middle(int(bar.center().x()), int(bar.center().y()));

  const QImage marked = appearanceSwatchImage(kinari, false);
  EXPECT_EQ(marked.pixelColor(strip).rgb(), barColor(*WindowStyle(kinari).selectionMarker, &probe).rgb());
  EXPECT_NE(marked.pixelColor(strip), marked.pixelColor(middle));
  const QImage unmarked = appearanceSwatchImage(plain, false);
  EXPECT_EQ(unmarked.pixelColor(strip), unmarked.pixelColor(middle));
  // Taking the marker away must leave the rest of the bar as it was.
  EXPECT_EQ(unmarked.pixelColor(middle), marked.pixelColor(middle));
}

TEST(ThemeSwatchTest, TheRingIsDrawnInTheChromesTextOnlyWhenSelected) {
  const ThemeFile sumi = *appearanceBuiltIn(QStringLiteral("sumi")).theme();
  // The chrome comes from another theme than the one drawn, so the ring's colour shows which of
  // the two it is taken from.
  const WindowStyle chrome(*appearanceBuiltIn(QStringLiteral("kinari")).theme());
  ThemeSwatch probe(sumi, true, chrome);
  probe.resize(probe.sizeHint());
  // Halfway down the left side, where the ring runs straight and clear of its corners.
  const QPoint ring(int(probe.ringRect().left()), int(probe.ringRect().center().y()));
  const QColor text = barColor(chrome.text, &probe);
  EXPECT_EQ(appearanceSwatchImage(sumi, true).pixelColor(ring).rgb(), text.rgb());
  // The same point without selection, so the colour found above belongs to the ring and not to
  // what lies under it.
  EXPECT_NE(appearanceSwatchImage(sumi, false).pixelColor(ring).rgb(), text.rgb());
  // The card's page colour is the theme's editor background.
  const QPoint page(int(probe.cardRect().right()) - 6, int(probe.cardRect().bottom()) - 6);
  // The point is 6 pixels in from the card's lower right corner, to stay clear of its edge.
  EXPECT_EQ(appearanceSwatchImage(sumi, true).pixelColor(page).rgb(), barColor(*sumi.colors.background, &probe).rgb());
}

}  // namespace
}  // namespace nv
