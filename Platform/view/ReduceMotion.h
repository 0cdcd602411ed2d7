// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's accessibility wish for less motion: views then show and
// remove things without animating them. Read from Qt's general UI effects
// switch, which the desktop's platform theme sets from its animation
// setting; a session without such a theme animates nothing, so it counts as
// reducing motion too. Tests and settings can override it. Main thread only.
#include <optional>

namespace nv::platform::motion {

// True when animations should be left out.
bool shouldReduceMotion();
// Replaces the desktop's answer; none goes back to it.
void setReduceMotionOverride(std::optional<bool> reduce);

}  // namespace nv::platform::motion
