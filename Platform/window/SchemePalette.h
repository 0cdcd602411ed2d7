// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A complete application palette (active, inactive and disabled groups) made
// from the desktop's system colours resolved for one appearance, for a
// window that must be light or dark whatever the desktop's own theme is.
#include <QPalette>

#include "Platform/graphics/Color.h"

namespace nv::platform {

struct SchemePalette {
  static QPalette make(Appearance appearance);
};

}  // namespace nv::platform
