// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/appearance/WindowStyle.h"

#include "Editor/documents/ThemeFile.h"

namespace nv {

using platform::Color;
using platform::SystemColor;

// Fills the style from a theme's chrome section, one field at a time, putting a system colour
// wherever the theme gives none. The fallbacks stay appearance-neutral here and are resolved to
// light or dark by the code that draws with them.
WindowStyle::WindowStyle(const ThemeFile& theme) {
  const auto& chrome = theme.chrome;
  const auto pick = [](const std::optional<Color>& color, SystemColor fallback) {
    return color.value_or(Color::system(fallback));
  };
  background = pick(chrome.background, SystemColor::windowBackgroundColor);
  sidebar = pick(chrome.sidebar, SystemColor::windowBackgroundColor);
  selection = pick(chrome.selection, SystemColor::unemphasizedSelectedContentBackgroundColor);
  // Stays optional, so a user of the style can tell that the theme names none; BarItem::foreground
  // then takes the text colour.
  selectionMarker = chrome.selectionMarker;
  text = pick(chrome.text, SystemColor::labelColor);
  secondaryText = pick(chrome.secondaryText, SystemColor::secondaryLabelColor);
  line = pick(chrome.hairline, SystemColor::separatorColor);
  surface = pick(chrome.surface, SystemColor::textBackgroundColor);
  control = pick(chrome.control, SystemColor::quaternaryLabelColor);
  accent = pick(chrome.accent, SystemColor::controlAccentColor);
  field = pick(chrome.field, SystemColor::textBackgroundColor);
  // A radius of 0 in the theme is kept; only a missing one becomes 10.
  radius = chrome.radius.value_or(10.0);
}

}  // namespace nv
