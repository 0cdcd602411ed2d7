// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QUrl>

#include "App/appearance/WindowStyle.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "Editor/documents/DiagramPalette.h"
#include "Editor/documents/ThemeFile.h"
#include "Editor/workspaceui/SidebarStyle.h"
#include "MarkdownEngine/commands/MarkdownOutlineStyle.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/ApplicationIdentifier.h"

namespace nv {
using platform::Color;
using platform::SystemColor;

namespace {

// Sets nothing but the name and the appearance, so a test that starts from it shows the effect of
// each further field.
ThemeFile themed(const char* name, std::optional<ThemeFile::Appearance> appearance) {
  ThemeFile theme(QString::fromLatin1(name));
  theme.appearance = appearance;
  return theme;
}

const Color red = Color::srgb(1, 0, 0);
const Color ink = Color::srgb(0.1, 0.1, 0.1);
const Color paper = Color::srgb(0.95, 0.95, 0.8);

}  // namespace

TEST(ThemeStore, FallsBackToTheDefaultThenToTheNameOnlyKinari) {
  ThemeStore& store = ThemeStore::shared();
  ASSERT_TRUE(store.entry("sumi").has_value());
  EXPECT_EQ(store.theme("sumi").name, "Sumi");
  // An unknown identifier gives the default theme from the store, complete with its appearance.
  EXPECT_EQ(store.theme("no-such-theme").name, "Kinari");
  EXPECT_EQ(store.theme("no-such-theme").appearance, ThemeFile::Appearance::light);
  // Entries are found by their exact identifier. "Sumi" is the name shown for the theme, not its
  // key.
  EXPECT_EQ(store.entry("Sumi"), std::nullopt);

  // With no entries at all, even the default is missing, and theme answers a file that has just
  // the name. The functions that read it then give their own defaults: the shared default
  // highlighter, no diagram palette and the default editor theme.
  const ThemeStore empty({});
  const ThemeFile fallback = empty.theme("kinari");
  EXPECT_EQ(fallback.name, "Kinari");
  EXPECT_FALSE(fallback.appearance || fallback.colors.text || fallback.codeFont || fallback.chrome.background);
  EXPECT_EQ(codeHighlighter(fallback), defaultCodeHighlighter());
  defaultCodeHighlighter()->highlightExactly("x", std::nullopt);  // let its background loading finish
  EXPECT_EQ(diagramPalette(fallback), std::nullopt);
  EXPECT_EQ(editorTheme(fallback), MarkdownEditorTheme::defaults());

  // A theme that failed to load is passed over like a missing one.
  const ThemeStore broken(
      {ThemeEntry("kinari", QUrl(), QStringLiteral("not JSON")), ThemeEntry("sumi", QUrl(), ThemeFile("Sumi"))});
  EXPECT_EQ(broken.theme("kinari").name, "Kinari");
  // The missing appearance shows that this is the name-only fallback. The real theme of that name
  // is light, as the shared store showed above.
  EXPECT_FALSE(broken.theme("kinari").appearance);
  EXPECT_EQ(broken.theme("sumi").name, "Sumi");
}

// Bridges are kept under a key made from the theme's syntax theme, backgrounds, code font and
// appearance. The theme's name is no part of it, so A and B share one bridge while C, with the
// other appearance, gets its own.
TEST(ThemeLook, CodeHighlightersAreSharedPerKey) {
  ThemeFile light = themed("A", ThemeFile::Appearance::light);
  light.codeFont = QStringLiteral("Iosevka");
  ThemeFile sameAsLight = themed("B", ThemeFile::Appearance::light);
  sameAsLight.codeFont = QStringLiteral("Iosevka");
  ThemeFile dark = themed("C", ThemeFile::Appearance::dark);
  dark.codeFont = QStringLiteral("Iosevka");

  const auto lightBridge = codeHighlighter(light);
  EXPECT_EQ(codeHighlighter(sameAsLight), lightBridge);
  EXPECT_NE(lightBridge, defaultCodeHighlighter());
  // Without a syntax theme in the file, the appearance picks one, and likewise the background:
  // white at 0.95 for light, at 0.13 for dark.
  EXPECT_EQ(lightBridge->currentTheme(), "atom-one-light");
  EXPECT_EQ(lightBridge->backgroundColor(), Color::white(0.95));
  // A bridge for a fixed appearance has nothing to follow. The one for a theme without an
  // appearance, further down, does name a notification.
  EXPECT_EQ(lightBridge->appearanceDidChangeNotification(), std::nullopt);

  const auto darkBridge = codeHighlighter(dark);
  EXPECT_NE(darkBridge, lightBridge);
  EXPECT_EQ(darkBridge->currentTheme(), "atom-one-dark");
  EXPECT_EQ(darkBridge->backgroundColor(), Color::white(0.13));

  ThemeFile automatic = themed("D", std::nullopt);
  automatic.syntaxTheme = QStringLiteral("github");
  ASSERT_TRUE(codeHighlighterKey(automatic).has_value());
  // The parts of the key are joined by bars, with the syntax theme first and the font list and
  // appearance last. A theme without a code font gets the default list, and one without an
  // appearance gets "auto".
  EXPECT_TRUE(codeHighlighterKey(automatic)->startsWith(u"github|"));
  EXPECT_TRUE(codeHighlighterKey(automatic)->endsWith(u"|SF Mono,Menlo|auto"));
  EXPECT_TRUE(codeHighlighter(automatic)->appearanceDidChangeNotification().has_value());

  // Backgrounds that differ make different bridges.
  ThemeFile greener = light;
  greener.colors.codeBackground = Color::srgb(0.9, 1, 0.9);
  EXPECT_NE(codeHighlighterKey(greener), codeHighlighterKey(light));
  EXPECT_EQ(codeHighlighter(greener)->backgroundColor(), Color::srgb(0.9, 1, 0.9));
  // An appearance alone gives no key; A, C and D above each set a code font or a syntax theme as
  // well.
  EXPECT_EQ(codeHighlighterKey(themed("E", ThemeFile::Appearance::dark)), std::nullopt);
  // Each bridge loads highlight.js in the background; the program must not end while one does.
  for (const auto& bridge : {lightBridge, darkBridge, codeHighlighter(automatic), codeHighlighter(greener)}) {
    bridge->highlightExactly("x", std::nullopt);
  }
}

TEST(ThemeLook, HexStringsAndDiagramPalettes) {
  EXPECT_EQ(hexString(red), "#FF0000");
  // 0.1 * 255 is 25.5, which rounds up to 26, or 1A in hexadecimal.
  EXPECT_EQ(hexString(Color::white(0.1)), "#1A1A1A");
  // A system colour has no fixed value of its own, so the appearance has to be given to turn it
  // into a number.
  EXPECT_EQ(hexString(Color::system(SystemColor::textBackgroundColor), platform::Appearance::dark), "#1E1E1E");

  ThemeFile theme = themed("P", ThemeFile::Appearance::dark);
  theme.colors.text = ink;
  // A palette needs both text and background. Each is tried alone here, and neither is enough.
  EXPECT_EQ(diagramPalette(theme), std::nullopt);
  theme.colors.text.reset();
  theme.colors.background = paper;
  EXPECT_EQ(diagramPalette(theme), std::nullopt);

  theme.colors.text = ink;
  DiagramPalette bare;
  bare.isDark = true;
  // 0.95 * 255 is 242.25, or F2, and 0.8 * 255 is 204, or CC. With only two colours set, the text
  // colour also serves for secondary text, border, line and accent, and the background for both
  // fills.
  bare.background = "#F2F2CC";
  bare.text = bare.secondaryText = bare.border = bare.line = bare.accent = "#1A1A1A";
  bare.fill = bare.soft = "#F2F2CC";
  EXPECT_EQ(diagramPalette(theme), bare);

  // The muted colour takes over secondary text, border and line, where 127.5 rounds up to 128, or
  // 80 in hexadecimal. The chrome's control colour takes over both fills, and its accent the
  // accent.
  theme.colors.mutedText = Color::srgb(0.5, 0.5, 0.5);
  theme.chrome.control = Color::system(SystemColor::textBackgroundColor);  // resolved dark
  theme.chrome.accent = red;
  DiagramPalette full = bare;
  full.secondaryText = full.border = full.line = "#808080";
  full.fill = full.soft = "#1E1E1E";
  full.accent = "#FF0000";
  EXPECT_EQ(diagramPalette(theme), full);
  // A highlight colour comes before the control colour, but for soft only.
  theme.colors.highlight = Color::srgb(1, 1, 0);
  EXPECT_EQ(diagramPalette(theme)->soft, "#FFFF00");
}

TEST(ThemeLook, EditorThemeOverlaysOnlyWhatTheThemeSets) {
  const MarkdownEditorTheme defaults = MarkdownEditorTheme::defaults();
  ThemeFile theme = themed("E", std::nullopt);
  theme.colors.text = ink;
  theme.colors.link = red;
  theme.colors.callouts.insert("Note", red);
  theme.colors.callouts.insert("tip", red);
  MarkdownEditorTheme editor = editorTheme(theme);
  EXPECT_EQ(editor.bodyText, ink);
  EXPECT_EQ(editor.link, red);
  // A colour the theme leaves out can follow a related one that it sets: incomplete links follow
  // the link colour, struck text the body text.
  EXPECT_EQ(editor.incompleteLink, red);
  EXPECT_EQ(editor.strikethroughColor, ink);
  // Without an appearance the formula colours stay, as does what is unset.
  EXPECT_EQ(editor.latexLightModeText, defaults.latexLightModeText);
  EXPECT_EQ(editor.latexDarkModeText, defaults.latexDarkModeText);
  EXPECT_EQ(editor.mutedText, defaults.mutedText);
  EXPECT_EQ(editor.findCurrentMatchHighlight, defaults.findCurrentMatchHighlight);
  // Callout names are matched by case. "Note" finds no callout and the default stays, while "tip"
  // takes the theme's colour.
  EXPECT_EQ(editor.color(MarkdownCallout::note), defaults.color(MarkdownCallout::note));
  EXPECT_EQ(editor.color(MarkdownCallout::tip), red);

  // Once the theme has an appearance, its text colour goes to both formula colours, the light and
  // the dark one, since the editor then keeps to one appearance.
  theme.appearance = ThemeFile::Appearance::light;
  theme.colors.strikethrough = paper;
  theme.colors.findMatch = paper;
  editor = editorTheme(theme);
  EXPECT_EQ(editor.latexLightModeText, ink);
  EXPECT_EQ(editor.latexDarkModeText, ink);
  EXPECT_EQ(editor.strikethroughColor, paper);
  EXPECT_EQ(editor.findMatchHighlight, paper);
  // The colour for matches does not carry over to the current match, which keeps its default.
  EXPECT_EQ(editor.findCurrentMatchHighlight, defaults.findCurrentMatchHighlight);

  EXPECT_EQ(colorScheme(theme), platform::Appearance::light);
  EXPECT_EQ(colorScheme(themed("D", ThemeFile::Appearance::dark)), platform::Appearance::dark);
  EXPECT_EQ(colorScheme(themed("N", std::nullopt)), std::nullopt);
}

TEST(ThemeLook, WindowAndSidebarStylesFallBackToTheDesktop) {
  // A theme with nothing set gives the desktop's own colours throughout. They are kept as system
  // colours, not as fixed numbers, so they can still be resolved for light or dark.
  const WindowStyle plain{ThemeFile("Plain")};
  EXPECT_EQ(plain.background, Color::system(SystemColor::windowBackgroundColor));
  EXPECT_EQ(plain.sidebar, Color::system(SystemColor::windowBackgroundColor));
  EXPECT_EQ(plain.selection, Color::system(SystemColor::unemphasizedSelectedContentBackgroundColor));
  EXPECT_EQ(plain.selectionMarker, std::nullopt);
  EXPECT_EQ(plain.text, Color::system(SystemColor::labelColor));
  EXPECT_EQ(plain.secondaryText, Color::system(SystemColor::secondaryLabelColor));
  EXPECT_EQ(plain.line, Color::system(SystemColor::separatorColor));
  EXPECT_EQ(plain.surface, Color::system(SystemColor::textBackgroundColor));
  EXPECT_EQ(plain.control, Color::system(SystemColor::quaternaryLabelColor));
  EXPECT_EQ(plain.accent, Color::system(SystemColor::controlAccentColor));
  EXPECT_EQ(plain.field, Color::system(SystemColor::textBackgroundColor));
  EXPECT_EQ(plain.radius, 10);
  // Unlike WindowStyle, this does not fill the gaps with system colours but answers that there is
  // no style.
  EXPECT_EQ(sidebarStyle(ThemeFile("Plain")), std::nullopt);

  const ThemeFile kinari = ThemeStore::shared().theme("kinari");
  const WindowStyle style(kinari);
  EXPECT_EQ(style.line, *kinari.chrome.hairline);
  EXPECT_EQ(style.selectionMarker, kinari.chrome.selectionMarker);
  EXPECT_EQ(style.radius, 8);

  ThemeFile chrome("Chrome");
  chrome.chrome.selection = paper;
  chrome.chrome.text = ink;
  // Selection and text are set but the secondary text is not, and without it there is still no
  // style.
  EXPECT_EQ(sidebarStyle(chrome), std::nullopt);
  chrome.chrome.secondaryText = Color::srgb(0.5, 0.5, 0.5);
  // With neither accent nor marker, the folder icon takes the secondary text's colour. An accent
  // set below takes its place.
  EXPECT_EQ(sidebarStyle(chrome)->folderIcon, Color::srgb(0.5, 0.5, 0.5));
  EXPECT_EQ(sidebarStyle(chrome)->radius, 10);
  chrome.chrome.accent = red;
  chrome.chrome.radius = 4;
  const SidebarStyle accented{paper, std::nullopt, ink, Color::srgb(0.5, 0.5, 0.5), red, 4};
  EXPECT_EQ(sidebarStyle(chrome), accented);
  chrome.chrome.selectionMarker = red;
  // A selection marker changes the icon back to the secondary text's colour, although the accent
  // is still red.
  EXPECT_EQ(sidebarStyle(chrome)->folderIcon, Color::srgb(0.5, 0.5, 0.5));
  EXPECT_EQ(sidebarStyle(chrome)->selectionMarker, red);
}

// The outline list takes the chrome's colours only when all three of the
// selection, text and secondary text are set; the radius falls back to 10.
TEST(ThemeLook, OutlineStyleNeedsTheThreeChromeColours) {
  const Color grey = Color::srgb(0.5, 0.5, 0.5);
  ThemeFile theme("Chrome");
  theme.chrome.selection = red;
  theme.chrome.text = grey;
  EXPECT_EQ(outlineStyle(theme), std::nullopt) << "no secondary text";
  theme.chrome.secondaryText = grey;
  const MarkdownOutlineStyle plain{red, std::nullopt, grey, grey, 10};
  EXPECT_EQ(outlineStyle(theme), plain);
  theme.chrome.selectionMarker = grey;
  theme.chrome.radius = 6;
  const MarkdownOutlineStyle marked{red, grey, grey, grey, 6};
  EXPECT_EQ(outlineStyle(theme), marked);
  // The marker and radius are still set here, but they cannot stand in for one of the three
  // colours.
  theme.chrome.text.reset();
  EXPECT_EQ(outlineStyle(theme), std::nullopt) << "no text";
}

TEST(AppearanceSuite, IsTheLookSuiteOfTheApplication) {
  EXPECT_EQ(platform::applicationIdentifier(), "app.norvel.Norvel");
  // Switched on before the suite is asked for, so that paths looked up in between lead to Qt's
  // test folders and not to the user's settings. It is switched off again because the mode holds
  // for the whole process.
  QStandardPaths::setTestModeEnabled(true);
  platform::UserDefaults& suite = appearanceSuite();
  EXPECT_EQ(suite.name(), "app.norvel.Norvel.look");
  // Each call has to return the same object, or readers connected to one would not hear changes
  // made through another.
  EXPECT_EQ(&appearanceSuite(), &suite);
  QStandardPaths::setTestModeEnabled(false);
}

}  // namespace nv
