// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/ThemeLook.h"

#include <QHash>
#include <QStringList>
#include <cmath>

#include "Editor/documents/DiagramPalette.h"
#include "Editor/documents/ThemeFile.h"
#include "Editor/workspaceui/SidebarStyle.h"
#include "MarkdownEngine/commands/MarkdownOutlineStyle.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/text/NumberText.h"

namespace nv {

using platform::Color;

namespace {

// Turns one theme into what the editor, code blocks, diagrams, sidebar and outline draw with.
// Results are worked out on each call, except the code highlighters, which live in static storage
// and are shared. recipe supplies both a highlighter's settings and its key, so codeHighlighterKey
// and codeHighlighter agree on which themes share one. Colours a theme leaves out fall back to a
// related colour or a default, or make the whole result none where it needs them. A theme without
// an appearance counts as not dark here.
bool isDark(const ThemeFile& theme) { return theme.appearance == ThemeFile::Appearance::dark; }

// Tells colours apart: a system colour by its place in the system table, a
// fixed one by its components.
QString colorKey(const Color& color) {
  // The alpha is part of both forms, so a translucent variant of a colour gets its own key.
  const QColor resolved = color.resolved(platform::Appearance::light);
  if (const auto system = color.systemColor()) {
    return QStringLiteral("system:%1@%2").arg(int(*system)).arg(platform::formatDouble(resolved.alphaF()));
  }
  return QStringLiteral("srgb(%1,%2,%3,%4)")
      .arg(platform::formatDouble(resolved.redF()), platform::formatDouble(resolved.greenF()),
           platform::formatDouble(resolved.blueF()), platform::formatDouble(resolved.alphaF()));
}

// What a bridge is built from, together with the key it is cached under. Any new setting that
// changes the bridge must also go into the key, or different themes would share one bridge.
struct HighlighterRecipe {
  QString codeTheme;
  Color background;
  QStringList fonts;
  bool switchesAppearance = false;
  QString key;
};

std::optional<HighlighterRecipe> recipe(const ThemeFile& theme) {
  // Appearance alone does not call for a highlighter of its own; such a theme takes the default
  // one.
  if (!theme.syntaxTheme && !theme.colors.codeBackground && !theme.codeFont) return std::nullopt;
  HighlighterRecipe made;
  // A theme may set just one of the three, and the others follow its appearance: a dark theme with
  // only a code font gets atom-one-dark on white(0.13).
  made.codeTheme =
      theme.syntaxTheme.value_or(isDark(theme) ? QStringLiteral("atom-one-dark") : QStringLiteral("atom-one-light"));
  made.background = theme.colors.codeBackground.value_or(Color::white(isDark(theme) ? 0.13 : 0.95));
  if (theme.codeFont) made.fonts.append(*theme.codeFont);
  made.fonts << QStringLiteral("SF Mono") << QStringLiteral("Menlo");
  // True only when the theme sets no appearance. That is why the key says "auto" and not "light"
  // for it, although isDark is false for both.
  made.switchesAppearance = !theme.appearance;
  const QString mode = !theme.appearance ? QStringLiteral("auto")
                       : isDark(theme)   ? QStringLiteral("dark")
                                         : QStringLiteral("light");
  made.key = QStringList{made.codeTheme, colorKey(made.background), made.fonts.join(u','), mode}.join(u'|');
  return made;
}

}  // namespace

std::optional<QString> codeHighlighterKey(const ThemeFile& theme) {
  const auto made = recipe(theme);
  if (!made) return std::nullopt;
  return made->key;
}

// The cache has no lock, hence the main thread rule.
std::shared_ptr<CodeHighlighterBridge> codeHighlighter(const ThemeFile& theme) {
  Q_ASSERT(platform::isMainThread());
  const auto made = recipe(theme);
  if (!made) return defaultCodeHighlighter();
  // Never destroyed: bridges are shared for the life of the process.
  static auto* const cache = new QHash<QString, std::shared_ptr<CodeHighlighterBridge>>();
  // For a new key, operator[] inserts a null pointer, which is filled through this reference;
  // later calls find the bridge.
  auto& bridge = (*cache)[made->key];
  if (!bridge) {
    // The theme has one code theme and one background, so each is passed twice, where
    // defaultCodeHighlighter passes a light and a dark one.
    bridge = std::make_shared<CodeHighlighterBridge>(made->codeTheme, made->codeTheme, made->switchesAppearance,
                                                     made->background, made->background, made->fonts,
                                                     CodeHighlighterBridge::tokenHighlightRenderers(), false);
  }
  return bridge;
}

std::shared_ptr<CodeHighlighterBridge> defaultCodeHighlighter() {
  Q_ASSERT(platform::isMainThread());
  static auto* const bridge = new std::shared_ptr<CodeHighlighterBridge>(std::make_shared<CodeHighlighterBridge>(
      QStringLiteral("atom-one-light"), QStringLiteral("atom-one-dark"), true, Color::white(0.95), Color::white(0.13),
      QStringList{QStringLiteral("SF Mono"), QStringLiteral("Menlo")}, CodeHighlighterBridge::tokenHighlightRenderers(),
      false));
  return *bridge;
}

// Alpha is dropped. A component of 0.95 gives 242.25, rounded to 242, which is F2.
QString hexString(const Color& color, platform::Appearance appearance) {
  const QColor rgb = color.resolved(appearance).toRgb();
  const auto channel = [](float component) { return int(std::round(double(component) * 255)); };
  return QString::asprintf("#%02X%02X%02X", channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()));
}

std::optional<DiagramPalette> diagramPalette(const ThemeFile& theme) {
  const auto& colors = theme.colors;
  const auto& chrome = theme.chrome;
  if (!colors.text || !colors.background) return std::nullopt;
  const platform::Appearance appearance = isDark(theme) ? platform::Appearance::dark : platform::Appearance::light;
  const auto hex = [&](const Color& color) { return hexString(color, appearance); };
  // Without a muted colour, borders, lines and secondary text take the text colour.
  const Color muted = colors.mutedText.value_or(*colors.text);
  DiagramPalette palette;
  palette.isDark = isDark(theme);
  palette.background = hex(*colors.background);
  palette.text = hex(*colors.text);
  palette.secondaryText = hex(muted);
  palette.fill = hex(chrome.control.value_or(*colors.background));
  palette.border = hex(muted);
  palette.line = hex(muted);
  // Tries the highlight, then the control colour, then the background, which is known to be set.
  palette.soft = hex(colors.highlight.value_or(chrome.control.value_or(*colors.background)));
  palette.accent = hex(chrome.accent.value_or(*colors.text));
  return palette;
}

MarkdownEditorTheme editorTheme(const ThemeFile& theme) {
  MarkdownEditorTheme editor = MarkdownEditorTheme::defaults();
  const auto& colors = theme.colors;
  // An unset colour leaves the default in place.
  const auto overlay = [](Color& field, const std::optional<Color>& color) {
    if (color) field = *color;
  };
  overlay(editor.bodyText, colors.text);
  // A theme with a fixed appearance uses its text colour for formulas in both modes. Without one,
  // the defaults stay, since one colour would have to suit light and dark.
  if (theme.appearance) {
    overlay(editor.latexLightModeText, colors.text);
    overlay(editor.latexDarkModeText, colors.text);
  }
  overlay(editor.mutedText, colors.mutedText);
  overlay(editor.disabledText, colors.disabledText);
  overlay(editor.headingMarker, colors.headingMarker);
  overlay(editor.link, colors.link);
  overlay(editor.incompleteLink, colors.link);
  overlay(editor.highlightColor, colors.highlight);
  overlay(editor.findMatchHighlight, colors.findMatch);
  overlay(editor.strikethroughColor, colors.strikethrough ? colors.strikethrough : colors.text);
  for (auto it = colors.callouts.cbegin(); it != colors.callouts.cend(); ++it) {
    // Names that are no known callout kind are skipped.
    if (const auto kind = callout::fromRawValue(it.key())) editor.calloutColors.insert(*kind, it.value());
  }
  return editor;
}

// Keeps an unset appearance apart from light, which isDark alone cannot do.
std::optional<platform::Appearance> colorScheme(const ThemeFile& theme) {
  if (!theme.appearance) return std::nullopt;
  return isDark(theme) ? platform::Appearance::dark : platform::Appearance::light;
}

std::optional<SidebarStyle> sidebarStyle(const ThemeFile& theme) {
  const auto& chrome = theme.chrome;
  if (!chrome.selection || !chrome.text || !chrome.secondaryText) return std::nullopt;
  SidebarStyle style;
  style.selection = *chrome.selection;
  style.selectionMarker = chrome.selectionMarker;
  style.text = *chrome.text;
  style.icon = *chrome.secondaryText;
  // With a selection marker, folders look like other icons; without one they take the accent, if
  // set.
  style.folderIcon = chrome.selectionMarker ? *chrome.secondaryText : chrome.accent.value_or(*chrome.secondaryText);
  style.radius = chrome.radius.value_or(10);
  return style;
}

// Asks for the same three colours as sidebarStyle, so a theme styles both lists or neither.
std::optional<MarkdownOutlineStyle> outlineStyle(const ThemeFile& theme) {
  const auto& chrome = theme.chrome;
  if (!chrome.selection || !chrome.text || !chrome.secondaryText) return std::nullopt;
  MarkdownOutlineStyle style;
  style.selection = *chrome.selection;
  style.selectionMarker = chrome.selectionMarker;
  style.text = *chrome.text;
  style.secondaryText = *chrome.secondaryText;
  style.radius = chrome.radius.value_or(10);
  return style;
}

}  // namespace nv
