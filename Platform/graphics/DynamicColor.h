// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A colour chosen per appearance when it is drawn: one Color for the light
// appearance and one for the dark. Each may itself be a system colour.
#include <QColor>

#include "Platform/graphics/Color.h"

namespace nv::platform {

struct DynamicColor {
  Color light;
  Color dark;

  DynamicColor() = default;
  // The same colour in both appearances.
  DynamicColor(const Color& both) : light(both), dark(both) {}  // NOLINT: a Color is a DynamicColor
  DynamicColor(const Color& light, const Color& dark) : light(light), dark(dark) {}

  QColor resolved(Appearance appearance) const {
    return (appearance == Appearance::dark ? dark : light).resolved(appearance);
  }

  friend bool operator==(const DynamicColor& a, const DynamicColor& b) {
    return a.light == b.light && a.dark == b.dark;
  }
};

}  // namespace nv::platform
