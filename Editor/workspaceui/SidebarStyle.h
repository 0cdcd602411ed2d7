// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours and corner radius of a styled file sidebar. The application
// builds one from its window theme; without one the sidebar keeps the plain
// tree look.
#include <optional>

#include "Platform/graphics/Color.h"

namespace nv {

struct SidebarStyle {
  platform::Color selection;                       // fill of the selected row
  std::optional<platform::Color> selectionMarker;  // bar drawn with the selection
  platform::Color text;                            // row labels
  platform::Color icon;                            // file icon tint
  platform::Color folderIcon;                      // folder and cloud root tint
  double radius = 0;                               // selection corner radius

  // Colours compare by value; an absent marker equals only an absent one.
  bool operator==(const SidebarStyle&) const = default;
};

}  // namespace nv
