// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>

#include "App/look/ExportLook.h"
#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "Editor/documents/ThemeLibrary.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "Platform/files/UserDefaults.h"

namespace nv {
using platform::Color;
using platform::UserDefaults;

namespace {

// Checks how ExportLook turns stored look settings into the colours, typography, layout and
// diagram palette of an exported page. Most tests build a look with ExportLook::make from a plain
// flag and a map of strings, then compare what it derives; the last one builds it from a
// UserDefaults suite and expects the same result. Some tests change look.theme afterwards, which
// works because the colour and diagram methods read the theme when they are called. Values already
// worked out while the look was built, such as config, are checked on looks left as they were
// made. Colours are compared as hex text.
struct ExportLookColours {
  QString background, text, muted, link, code, highlight;
};

// The values are matched to the struct's fields by position, so both must keep the same order.
ExportLookColours exportLookColours(const ExportLook& look) {
  return {hexString(look.pageBackground()), hexString(look.textColor()),      hexString(look.mutedColor()),
          hexString(look.linkColor()),      hexString(look.codeBackground()), hexString(look.highlightColor())};
}

}  // namespace

TEST(ExportLook, ColoursOfThemesPlainAndNot) {
  // A plain look gives this set whichever theme is chosen. Its link colour equals its text colour,
  // #1A1A1A.
  const ExportLookColours fallbacks{"#FFFFFF", "#1A1A1A", "#6B6B6B", "#1A1A1A", "#F4F4F4", "#E0E0E0"};
  struct Case {
    const char* theme;
    bool plain;
    ExportLookColours colours;
  };
  const Case cases[] = {
      {"kinari", false, {"#F7F3E9", "#2B2722", "#736A5F", "#2C5A88", "#EEE7D7", "#F3E29B"}},
      {"kinari", true, fallbacks},
      {"sumi", false, {"#1C1B19", "#E6E0D4", "#A0978A", "#86AFDB", "#262421", "#6B5A2A"}},
      {"sumi", true, fallbacks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.theme) + (c.plain ? " plain" : ""));
    const ExportLook look = ExportLook::make(c.plain, {{"editorTheme", c.theme}});
    const ExportLookColours got = exportLookColours(look);
    EXPECT_EQ(got.background, c.colours.background);
    EXPECT_EQ(got.text, c.colours.text);
    EXPECT_EQ(got.muted, c.colours.muted);
    EXPECT_EQ(got.link, c.colours.link);
    EXPECT_EQ(got.code, c.colours.code);
    EXPECT_EQ(got.highlight, c.colours.highlight);
    EXPECT_EQ(look.plain, c.plain);
    // Formulas are drawn in the page's text colour in either appearance.
    const MarkdownEditorTheme math = look.mathTheme();
    EXPECT_EQ(hexString(math.latexLightModeText), c.colours.text);
    EXPECT_EQ(hexString(math.latexDarkModeText), c.colours.text);
    // Only the formula colours come from the page; the body text colour stays that of the default
    // editor theme.
    EXPECT_EQ(math.bodyText, MarkdownEditorTheme::defaults().bodyText);
  }
}

TEST(ExportLook, LinksTakeTheTextColourWithoutALinkColour) {
  ExportLook look = ExportLook::make(false, {});
  look.theme = ThemeFile("Ink only");
  // With only a text colour in the theme, links fall back to it, (1, 0, 0) giving #FF0000, and the
  // background falls back to white.
  look.theme.colors.text = Color::srgb(1, 0, 0);
  EXPECT_EQ(hexString(look.linkColor()), "#FF0000");
  EXPECT_EQ(hexString(look.pageBackground()), "#FFFFFF");
}

TEST(ExportLook, UnknownOrMissingThemeIsTheDefault) {
  const QString kinari = ThemeStore::shared().theme(ThemeLibrary::defaultID()).name;
  EXPECT_EQ(ExportLook::make(false, {}).theme.name, kinari);
  EXPECT_EQ(ExportLook::make(false, {{"editorTheme", "no-such-theme"}}).theme.name, kinari);
  // Pins the default by name; without this the checks above would pass for whichever theme
  // happened to be the default.
  EXPECT_EQ(kinari, "Kinari");
}

TEST(ExportLook, ConfigurationForPaper) {
  const ExportLook look = ExportLook::make(false, {});
  const MarkdownEditorConfiguration& config = look.config;
  // One entry for each of the six Markdown heading levels, largest first; the last two levels keep
  // the size of the body text.
  EXPECT_EQ(config.headings.fontMultipliers, (std::vector<double>{1.75, 1.4, 1.2, 1.05, 1.0, 1.0}));
  EXPECT_EQ(config.headings.topSpacingEm, (std::vector<double>{0.8, 0.7, 0.6, 0.5, 0.5, 0.5}));
  EXPECT_EQ(config.headings.bottomSpacingLines, 0.3);
  EXPECT_EQ(config.lists.itemSpacingLines, 0.1);
  EXPECT_EQ(config.lists.indentPerLevel, 24);
  EXPECT_EQ(config.codeBlock.horizontalIndent, 14);
  EXPECT_EQ(config.codeBlock.cornerRadius, 6);
  EXPECT_EQ(config.inlineCode.fontSizeScale, 0.88);
  EXPECT_EQ(config.inlineCode.horizontalPadding, 4);
  EXPECT_EQ(config.inlineCode.cornerRadius, 4);
  EXPECT_EQ(config.table.cellHorizontalPadding, 12);
  EXPECT_EQ(config.table.cellVerticalPadding, 7);
  EXPECT_TRUE(config.table.showsOuterBorder);
  EXPECT_TRUE(config.table.showsColumnRules);
  EXPECT_EQ(config.table.ruleAlpha, 0.3);
  EXPECT_EQ(config.table.headerRuleAlpha, 0.55);
  EXPECT_EQ(config.table.headerFillAlpha, 0.05);
  EXPECT_EQ(config.link.underlineAlpha, 0.45);
  EXPECT_EQ(config.blockquote.calloutPadding, 8);
  // Here and for the font names below, the expected value is asked of the look's own typography,
  // so the check is that config was filled from it and not from separate defaults.
  EXPECT_EQ(config.paragraph, look.typography.paragraphStyle());
  // The same width that size 16 with medium gives in the next test.
  EXPECT_EQ(config.readingWidth, 660.0);
  EXPECT_EQ(config.headings.fontName, look.typography.headingFamily(look.theme));
  EXPECT_EQ(config.headings.isBold, look.typography.headingIsBold(look.theme));
  EXPECT_EQ(config.codeBlock.fontName, look.typography.codeFontName(look.theme));
  // Untouched fields keep their defaults.
  EXPECT_EQ(config.codeBlock.fontSizeScale, MarkdownEditorConfiguration::defaults().codeBlock.fontSizeScale);
}

TEST(ExportLook, ReadingWidthScalesWithTheFontSize) {
  struct Case {
    const char* size;
    const char* width;
    // No value stands for a page without a fixed width, as the window setting gives.
    std::optional<double> points;
  };
  // Width grows in proportion to the font size. Wide is 1025 at size 20, or 51.25 for each point
  // of size, so size 18.5 gives 18.5 * 51.25 = 948.125.
  const Case cases[] = {
      {"20", "wide", 1025},      {"16", "narrow", 560},          {"16", "medium", 660},
      {"18.5", "wide", 948.125}, {"20", "window", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " " + c.width);
    const ExportLook look = ExportLook::make(false, {{"editorFontSize", c.size}, {"editorLineWidth", c.width}});
    EXPECT_EQ(look.readingWidth, c.points);
    // The configuration holds a plain double, so a missing width is written there as infinity.
    EXPECT_EQ(look.config.readingWidth, c.points.value_or(std::numeric_limits<double>::infinity()));
  }
}

TEST(ExportLook, PrintingPaletteTakesOnlyTheChromeAccent) {
  const DiagramAppearance plain = ExportLook::make(true, {{"editorTheme", "kinari"}}).diagramAppearance();
  ASSERT_EQ(plain.kind, DiagramAppearance::Kind::palette);
  const DiagramPalette& p = plain.colors;
  EXPECT_FALSE(p.isDark);
  EXPECT_EQ(p.background, "#FFFFFF");
  EXPECT_EQ(p.text, "#1A1A1A");
  EXPECT_EQ(p.secondaryText, "#6B6B6B");
  EXPECT_EQ(p.border, "#6B6B6B");
  EXPECT_EQ(p.line, "#6B6B6B");
  // Not the code background of a plain page, which is #F4F4F4.
  EXPECT_EQ(p.fill, "#F2F2F2");
  EXPECT_EQ(p.soft, "#E0E0E0");
  // The one value taken from kinari; the rest of the palette is the neutral set although a theme
  // was named.
  EXPECT_EQ(p.accent, "#2C5A88");

  ExportLook noAccent = ExportLook::make(true, {});
  noAccent.theme.chrome.accent.reset();
  // Without an accent in the theme, the muted grey of the plain page takes its place.
  EXPECT_EQ(noAccent.diagramAppearance().colors.accent, "#6B6B6B");

  const ExportLook dark = ExportLook::make(false, {{"editorTheme", "sumi"}});
  // A look that is not plain uses the theme's own palette. The dereference relies on sumi having
  // one.
  EXPECT_EQ(dark.diagramAppearance(), DiagramAppearance::palette(*diagramPalette(dark.theme)));
  ExportLook bare = ExportLook::make(false, {});
  bare.theme = ThemeFile("Bare");
  // A theme with no colours yields no palette of its own, so the built-in light appearance is
  // used.
  EXPECT_EQ(bare.diagramAppearance(), DiagramAppearance::light());
}

TEST(ExportLook, FromASuiteEqualsFromItsValues) {
  auto suite = UserDefaults::inMemory();
  suite->set("sumi", "editorTheme");
  // Stored as a number, but lookValues() hands it over as the string "18", the form that make()
  // takes.
  suite->set(18, "editorFontSize");
  suite->set("wide", "editorLineWidth");
  suite->set("serif", "editorFont");
  suite->set("twoEm", "editorFirstLineIndent");
  suite->set("blue", "editorColor");  // not a look key
  const LookValues values = lookValues(*suite);
  EXPECT_EQ(values, (LookValues{{"editorTheme", "sumi"},
                                {"editorFontSize", "18"},
                                {"editorLineWidth", "wide"},
                                {"editorFont", "serif"},
                                {"editorFirstLineIndent", "twoEm"}}));
  const ExportLook fromSuite(false, *suite);
  const ExportLook fromValues = ExportLook::make(false, values);
  EXPECT_EQ(fromSuite.theme.name, fromValues.theme.name);
  EXPECT_EQ(fromSuite.typography, fromValues.typography);
  EXPECT_EQ(fromSuite.readingWidth, fromValues.readingWidth);
  EXPECT_EQ(fromSuite.typography, TypographySettings(*suite));
  EXPECT_EQ(fromSuite.typography.fontSize, 18);
}

}  // namespace nv
