// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/ExportLook.h"

#include <cmath>

#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "Editor/documents/ThemeLibrary.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"

namespace nv {

namespace {

using platform::Color;

// Picks the grey when the page is plain or the theme lacks the colour. A plain page's text is
// therefore grey 0.1 even when the theme defines a text colour.
Color exportLookColor(const ExportLook& look, const std::optional<Color>& themed, double grey) {
  if (look.plain || !themed) return Color::white(grey);
  return *themed;
}

}  // namespace

ExportLook::ExportLook(bool plain, const platform::UserDefaults& defaults)
    : ExportLook(make(plain, lookValues(defaults))) {}

ExportLook ExportLook::make(bool plain, const LookValues& values) {
  const QString id = values.value(QStringLiteral("editorTheme"), ThemeLibrary::defaultID());
  ExportLook look(ThemeStore::shared().theme(id), MarkdownEditorConfiguration::defaults());
  // The typography is applied to the look's own theme and configuration, so the theme store's copy
  // stays as it was.
  look.typography = TypographySettings::fromLookValues(values);
  look.typography.apply(look.config, look.theme);
  const double width = look.typography.readingWidth();
  // An infinite or NaN width leaves readingWidth empty, which stands for the window width.
  if (std::isfinite(width)) look.readingWidth = width;
  look.plain = plain;
  return look;
}

Color ExportLook::pageBackground() const { return exportLookColor(*this, theme.colors.background, 1.0); }
Color ExportLook::textColor() const { return exportLookColor(*this, theme.colors.text, 0.1); }
Color ExportLook::mutedColor() const { return exportLookColor(*this, theme.colors.mutedText, 0.42); }
Color ExportLook::linkColor() const {
  // A theme without a link colour uses its text colour first; the grey comes only when both are
  // missing or the page is plain.
  return exportLookColor(*this, theme.colors.link ? theme.colors.link : theme.colors.text, 0.1);
}
Color ExportLook::codeBackground() const { return exportLookColor(*this, theme.colors.codeBackground, 0.955); }
Color ExportLook::highlightColor() const { return exportLookColor(*this, theme.colors.highlight, 0.88); }

DiagramAppearance ExportLook::diagramAppearance() const {
  if (!plain) {
    if (std::optional<DiagramPalette> palette = diagramPalette(theme)) return DiagramAppearance::palette(*palette);
    return DiagramAppearance::light();
  }
  // Since plain is true here, the colour methods below return their greys: 1.0 for the background,
  // 0.1 for the text, 0.42 for the secondary text, border and lines.
  DiagramPalette printing;
  printing.isDark = false;
  printing.background = hexString(pageBackground());
  printing.text = hexString(textColor());
  printing.secondaryText = hexString(mutedColor());
  printing.border = printing.secondaryText;
  printing.line = printing.secondaryText;
  printing.fill = hexString(Color::white(0.95));
  printing.soft = hexString(highlightColor());
  // The only value in this palette that can still come from the theme.
  printing.accent = hexString(theme.chrome.accent.value_or(mutedColor()));
  return DiagramAppearance::palette(printing);
}

MarkdownEditorTheme ExportLook::mathTheme() const {
  MarkdownEditorTheme math = MarkdownEditorTheme::defaults();
  // Both modes get the same colour, so a formula matches the page whichever mode the typesetter
  // picks.
  math.latexLightModeText = textColor();
  math.latexDarkModeText = textColor();
  return math;
}

}  // namespace nv
