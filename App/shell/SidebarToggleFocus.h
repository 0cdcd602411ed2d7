// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The focused value under which a focused workspace window publishes its
// sidebar column: whether it is shown and the switch that shows or hides
// it. Document windows publish none. Main thread only.
#include <functional>

#include "Platform/window/FocusedValues.h"

namespace nv {

struct SidebarToggle {
  bool visible = true;
  std::function<void()> toggle;
};

// "sidebarToggle".
const platform::FocusedValueKey<SidebarToggle>& sidebarToggleKey();

}  // namespace nv
