// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/SchemePalette.h"

#include <algorithm>

namespace nv::platform {

namespace {

// Builds the palette in layers: surface colours resolved for the appearance, then text, bevels and
// accents, then the disabled text, and last a pass that marks each role as set. Translucent system
// colours are flattened by over() against the surface they will lie on, so the same label colour
// can give different results for window, base and button. The order matters, because setAll()
// writes all three groups and would overwrite disabled colours set before it.
QColor systemColour(SystemColor name, Appearance appearance) { return Color::system(name).resolved(appearance); }

// `top` painted over the opaque `bottom`, its alpha scaled by `strength`.
QColor over(const QColor& top, const QColor& bottom, double strength = 1) {
  // The strength can push alpha past 1, hence the clamp: 0.1 at strength 4 gives 0.4, while 0.25
  // at strength 7 gives 1.75 and is held at 1, which is plain `top`.
  const double alpha = std::clamp(top.alphaF() * strength, 0.0, 1.0);
  return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
                          float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
                          float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

}  // namespace

QPalette SchemePalette::make(Appearance appearance) {
  const auto colour = [appearance](SystemColor name) { return systemColour(name, appearance); };
  const QColor window = colour(SystemColor::windowBackgroundColor);
  const QColor base = colour(SystemColor::textBackgroundColor);
  const QColor label = colour(SystemColor::labelColor);
  const QColor separator = colour(SystemColor::separatorColor);
  // Flattened first, because ButtonText is blended over it and the palette's constructor derives
  // further roles from it.
  const QColor button = over(colour(SystemColor::quaternaryLabelColor), window);

  // Every role set from the two, then the desktop's semantic colours over it.
  QPalette palette(button, window);
  const auto setAll = [&palette](QPalette::ColorRole role, const QColor& value) {
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setColor(group, role, value);
  };
  setAll(QPalette::Window, window);
  setAll(QPalette::AlternateBase, window);
  setAll(QPalette::Base, base);
  setAll(QPalette::ToolTipBase, base);
  setAll(QPalette::Button, button);
  setAll(QPalette::WindowText, over(label, window));
  setAll(QPalette::Text, over(label, base));
  setAll(QPalette::ButtonText, over(label, button));
  setAll(QPalette::ToolTipText, over(label, base));
  // Bevels and frames, from faint to strong.
  setAll(QPalette::Light, over(separator, window, 0.5));
  setAll(QPalette::Midlight, over(separator, window, 1));
  setAll(QPalette::Mid, over(separator, window, 2.5));
  setAll(QPalette::Dark, over(separator, window, 4));
  setAll(QPalette::Shadow, over(separator, window, 7));
  setAll(QPalette::Highlight, colour(SystemColor::controlAccentColor));
  setAll(QPalette::HighlightedText, Qt::white);
  setAll(QPalette::Link, colour(SystemColor::linkColor));
  setAll(QPalette::PlaceholderText, over(colour(SystemColor::placeholderTextColor), base));

  // These replace the Disabled entries that setAll() filled with the enabled colours, one blend
  // for each surface the text lies on.
  const QColor disabledOnWindow = over(colour(SystemColor::tertiaryLabelColor), window);
  const QColor disabledOnBase = over(colour(SystemColor::tertiaryLabelColor), base);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledOnWindow);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, over(colour(SystemColor::tertiaryLabelColor), button));
  palette.setColor(QPalette::Disabled, QPalette::Text, disabledOnBase);
  palette.setColor(QPalette::Disabled, QPalette::ToolTipText, disabledOnBase);
  palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledOnBase);
  // Every role counts as set, so nothing is filled in from the desktop's.
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto colourRole = QPalette::ColorRole(role);
      // Writing a brush back changes no colour but sets the role's bit in the resolve mask, which
      // Qt consults when it merges palettes. The loop also reaches roles not named above, such as
      // LinkVisited.
      palette.setBrush(group, colourRole, palette.brush(group, colourRole));
    }
  }
  return palette;
}

}  // namespace nv::platform
