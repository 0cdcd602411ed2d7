// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window chrome colours and corner radius of a theme; every colour the
// theme leaves out is the desktop's own.
#include <optional>

#include "Platform/graphics/Color.h"

namespace nv {

struct ThemeFile;

struct WindowStyle {
  platform::Color background;
  platform::Color sidebar;
  platform::Color selection;
  std::optional<platform::Color> selectionMarker;
  platform::Color text;
  platform::Color secondaryText;
  platform::Color line;
  platform::Color surface;
  platform::Color control;
  platform::Color accent;
  platform::Color field;
  double radius = 10;  // points

  explicit WindowStyle(const ThemeFile& theme);

  friend bool operator==(const WindowStyle&, const WindowStyle&) = default;
};

}  // namespace nv
